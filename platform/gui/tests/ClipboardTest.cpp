/*
 * Puts a text block on the clipboard, reads it back, and checks which calls work while the
 * clipboard is open, closed or emptied.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/GlobalMemory.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

HGLOBAL Block(const char* text)
{
    // A movable block has to be locked to get an address to write to; the extra byte holds the
    // terminating zero.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(block), text, strlen(text) + 1);
    GlobalUnlock(block);
    return block;
}

TEST(Clipboard, TextGoesInAndComesBackWhileOpen)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "open once at a time";
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    const HGLOBAL block = Block("Price \xc3\xa9t\xc3\xa9\n1,2");
    // As in Win32, an accepted block belongs to the clipboard, so the test must not free it. The
    // refused call below leaves the text in place.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_EQ(SetClipboardData(2, block), nullptr) << "text only";
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "not while closed";
    ASSERT_TRUE(OpenClipboard(nullptr));
    const HANDLE back = GetClipboardData(CF_TEXT);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(back)), "Price \xc3\xa9t\xc3\xa9\n1,2");
    GlobalUnlock(back);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard()) << "only while open";
}

} // namespace
