/*
 * Checks font objects through IFont, through IDispatch properties and through CFontHolder. Each
 * test starts from OleCreateFontIndirect, with a FONTDESC from Desc or with null for the standard
 * font, and reads the outcome back as properties or as a LOGFONT. Font interfaces are reference
 * counted, so what a test obtains is released by it or left to a driver.
 */
#include "platform/gui/FontHolder.h"

#include <gtest/gtest.h>

#include "platform/gui/DC.h"
#include "platform/gui/OleDispatchDriver.h"

namespace {

// The size counts ten-thousandths of a point, so 100000 is 10 points. Only the name's pointer is
// stored: the string must live until the font is made, which is why the callers keep a named
// CString.
FONTDESC Desc(LPOLESTR name, LONGLONG tenThousandths, SHORT weight)
{
    FONTDESC d{sizeof(FONTDESC), name, CY{}, weight, ANSI_CHARSET, FALSE, FALSE, FALSE};
    d.cySize.int64 = tenThousandths;
    return d;
}

} // namespace

TEST(FontHolder, BoldAndWeightFollowEachOther)
{
    CString face = "Arial";
    FONTDESC d = Desc(const_cast<LPOLESTR>(face.GetString()), 100000, FW_NORMAL);
    IFont* font = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(&d, IID_IFont, reinterpret_cast<void**>(&font)), S_OK);
    BOOL bold = TRUE;
    font->get_Bold(&bold);
    EXPECT_FALSE(bold);
    font->put_Weight(600);
    font->get_Bold(&bold);
    EXPECT_TRUE(bold); // 600 and more is bold
    // Bold is kept as a weight: FALSE turns 600 into FW_NORMAL (400), and TRUE gives FW_BOLD
    // (700), not the earlier 600.
    font->put_Bold(FALSE);
    SHORT weight = 0;
    font->get_Weight(&weight);
    EXPECT_EQ(weight, FW_NORMAL);
    font->put_Bold(TRUE);
    font->get_Weight(&weight);
    EXPECT_EQ(weight, FW_BOLD);

    HFONT gdi = nullptr;
    ASSERT_EQ(font->get_hFont(&gdi), S_OK);
    LOGFONT lf{};
    ASSERT_EQ(::GetObject(gdi, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    // 10 * 96 / 72 is 13.3, rounded to 13.
    EXPECT_EQ(lf.lfHeight, -13); // 10 points at 96 DPI, as a character height

    IFont* clone = nullptr;
    ASSERT_EQ(font->Clone(&clone), S_OK);
    EXPECT_EQ(clone->IsEqual(font), S_OK);
    clone->put_Italic(TRUE);
    // S_FALSE is a success code, so a SUCCEEDED test could not tell equal from different.
    EXPECT_EQ(clone->IsEqual(font), S_FALSE);

    IFont* loaded = nullptr;
    // The clone is italic by now, so equality shows that the saved bytes carry the style too.
    ASSERT_EQ(QxLoadFont(QxSaveFont(clone), &loaded), S_OK);
    EXPECT_EQ(loaded->IsEqual(clone), S_OK);
    IFont* broken = nullptr;
    EXPECT_NE(QxLoadFont(std::vector<BYTE>{1, 2}, &broken), S_OK);
    EXPECT_EQ(broken, nullptr);
    loaded->Release();
    clone->Release();
    font->Release();
}

TEST(FontHolder, TheDispatchFormReadsAndWritesByStandardIds)
{
    IDispatch* disp = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(nullptr, IID_IFontDisp, reinterpret_cast<void**>(&disp)), S_OK);
    COleDispatchDriver driver(disp);
    BSTR name = nullptr; // the caller frees the string
    driver.GetProperty(DISPID_FONT_NAME, VT_BSTR, &name);
    EXPECT_STREQ(name, "MS Sans Serif"); // the standard font
    SysFreeString(name);
    CY size{};
    driver.GetProperty(DISPID_FONT_SIZE, VT_CY, &size);
    // 8 points in ten-thousandths.
    EXPECT_EQ(size.int64, 80000);
    driver.SetProperty(DISPID_FONT_ITALIC, VT_BOOL, TRUE);
    BOOL italic = FALSE;
    driver.GetProperty(DISPID_FONT_ITALIC, VT_BOOL, &italic);
    EXPECT_TRUE(italic);
}

TEST(FontHolder, HolderClonesTheAmbientFontAndSelectsIt)
{
    CString face = "Courier New";
    FONTDESC d = Desc(const_cast<LPOLESTR>(face.GetString()), 120000, FW_BOLD);
    IDispatch* ambient = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(&d, IID_IFontDisp, reinterpret_cast<void**>(&ambient)), S_OK);
    CFontHolder holder;
    // With no description given, the holder falls back on the ambient font.
    holder.InitializeFont(nullptr, ambient);
    LOGFONT lf{};
    ASSERT_TRUE(holder.GetLogFont(&lf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    // A clone: changing the ambient font leaves the holder's as it was.
    COleDispatchDriver(ambient, FALSE).SetProperty(DISPID_FONT_NAME, VT_BSTR, "Arial");
    ASSERT_TRUE(holder.GetLogFont(&lf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    ambient->Release();

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* before = holder.Select(&dc);
    EXPECT_NE(before, nullptr);
    // The old font goes back first, since a GDI font must not be deleted while it is selected in a
    // device context.
    dc.SelectObject(before);
    holder.ReleaseFont();
    EXPECT_EQ(holder.GetFontHandle(), nullptr);
}
