/*
 * Runs one set of properties through the three kinds of property exchange and checks what comes
 * out. A single Exchange method both saves and loads, since the exchange object passed in decides
 * the direction. The tests pin down the exact stream bytes, the names written to a property bag,
 * and the default that each value falls back to on missing or unusable input. The last test does
 * the same for fonts, pictures and memory blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gui/DialogStyles.h"
#include "platform/gui/FontHolder.h"
#include "platform/gui/PictureHolder.h"
#include "platform/gui/PropExchange.h"

namespace {

// A small property set, exchanged the way a control's DoPropExchange does.
struct Props {
    DWORD version = 0;
    LONG count = 3;
    BOOL shown = TRUE;
    CString caption = "Go";
    double ratio = 0.5;
    CString tagA, tagB;

    BOOL Exchange(CPropExchange* px)
    {
        // Results are joined with &= and not &&, so a failed exchange does not stop the later
        // ones. They still run and put their properties to the defaults.
        BOOL ok = px->ExchangeVersion(version, 0x00020001, TRUE);
        ok &= PX_Long(px, "Count", count, 3);
        ok &= PX_Bool(px, "Shown", shown, TRUE);
        ok &= PX_String(px, "Caption", caption, CString("Go"));
        ok &= PX_Double(px, "Ratio", ratio, 0.5);
        // The same name is used twice on purpose. The stream tells the two apart by order alone,
        // while the keyed form has to make the second name different.
        ok &= PX_String(px, "Tag", tagA, CString());
        ok &= PX_String(px, "Tag", tagB, CString());
        return ok;
    }
};

TEST(PropExchange, TheStreamedFormIsTypedRecordsInExchangeOrder)
{
    Props p;
    p.count = 0x1234;
    p.shown = FALSE;
    p.caption = "Ok";
    p.ratio = 1.0;
    p.tagA = "a";
    p.tagB = "b";
    CStreamPropExchange save;
    ASSERT_TRUE(p.Exchange(&save));
    // Each record is a two-byte type followed by the value, low byte first, and no names are
    // stored. Count 0x1234 becomes 34 12 00 00. A text has a four-byte length and then its
    // characters without a terminating zero, so "Ok" takes 2 + 4 + 2 = 8 bytes.
    const std::vector<BYTE> expected{
        0x13, 0x00, 0x01, 0x00, 0x02, 0x00,                       // "_Version" VT_UI4 2.1
        0x03, 0x00, 0x34, 0x12, 0x00, 0x00,                       // "Count" VT_I4
        0x0B, 0x00, 0x00, 0x00,                                   // "Shown" VT_BOOL false
        0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 'O', 'k',             // "Caption" VT_BSTR
        0x05, 0x00, 0,    0,    0,    0,    0,   0,   0xF0, 0x3F, // "Ratio" VT_R8 1.0
        0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 'a',                  // "Tag"
        0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 'b',                  // "Tag" again
    };
    EXPECT_EQ(save.GetBytes(), expected);

    Props back;
    // Loading starts from the bytes written out above, so reading is checked against the format
    // and not just against the writer.
    CStreamPropExchange load(expected.data(), expected.size());
    EXPECT_TRUE(back.Exchange(&load));
    EXPECT_EQ(back.version, 0x00020001u);
    EXPECT_EQ(back.count, 0x1234);
    EXPECT_EQ(back.shown, FALSE);
    EXPECT_EQ(back.caption, "Ok");
    EXPECT_EQ(back.ratio, 1.0);
    EXPECT_EQ(back.tagA, "a");
    EXPECT_EQ(back.tagB, "b");
}

TEST(PropExchange, BrokenStreamsFailToTheDefaultsWithoutReadingPastTheData)
{
    Props p;
    CStreamPropExchange save;
    p.Exchange(&save);
    const std::vector<BYTE> good = save.GetBytes();
    // The nine-byte cut keeps the six bytes of the version, the type of Count and one of its four
    // value bytes. The overlong text claims 0x7FFFFFFF characters but has one; Count was read
    // before it and so keeps 5. In the last case a text stands where Count expects a number.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        LONG count; // what Count holds afterwards
    } cases[] = {
        {"empty", {}, 3},
        {"cut in a value", std::vector<BYTE>(good.begin(), good.begin() + 9), 3},
        {"a text longer than the data",
         {0x13, 0x00, 1, 0, 2,    0,    0x03, 0x00, 5,    0,    0,  0,
          0x0B, 0x00, 0, 0, 0x08, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 'x'},
         5},
        {"a value of another type", {0x13, 0x00, 1, 0, 2, 0, 0x08, 0x00, 1, 0, 0, 0, '7'}, 3},
    };
    for (const auto& c : cases) {
        Props q;
        // Both start values differ from the defaults, so a property that was merely left alone
        // would show.
        q.count = 99;
        q.tagB = "kept?";
        CStreamPropExchange load(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(q.Exchange(&load)) << c.what;
        EXPECT_EQ(q.count, c.count) << c.what;
        EXPECT_EQ(q.tagB, "") << c.what; // past the break every value takes its default
    }
    // A record of another type is left for the exchange that asks for it.
    const std::vector<BYTE> mixed{0x08, 0x00, 1, 0, 0, 0, 'z'};
    CStreamPropExchange load(mixed.data(), mixed.size());
    LONG n = 5;
    CString s;
    EXPECT_FALSE(PX_Long(&load, "N", n, 8));
    EXPECT_EQ(n, 8);
    EXPECT_TRUE(PX_String(&load, "S", s));
    EXPECT_EQ(s, "z");
}

TEST(PropExchange, TheKeyedFormKeepsARepeatedNameApart)
{
    Props p;
    p.tagA = "first";
    p.tagB = "second";
    p.count = 11;
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    CKeyedPropExchange save(bag.Get(), FALSE);
    ASSERT_TRUE(p.Exchange(&save));
    // Entries come back in the order of the exchange, and the second "Tag" is stored as "Tag#2".
    std::vector<CString> names;
    for (const auto& e : bag->Entries())
        names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<CString>{"_Version", "Count", "Shown", "Caption", "Ratio", "Tag", "Tag#2"}));

    Props back;
    CKeyedPropExchange load(bag.Get(), TRUE);
    EXPECT_TRUE(back.Exchange(&load));
    EXPECT_EQ(back.tagA, "first");
    EXPECT_EQ(back.tagB, "second");
    EXPECT_EQ(back.count, 11);

    // Names are found without regard to case; a value that does not convert fails to the default.
    const ComPtr<CQxPropertyBag> odd = CQxPropertyBag::Create();
    CComVariant text("many"), number(42);
    odd->Write("COUNT", &text);
    odd->Write("shown", &number);
    Props q;
    // Starting from 1 shows that the 3 below was put there by the failed exchange.
    q.count = 1;
    CKeyedPropExchange wrong(odd.Get(), TRUE);
    EXPECT_FALSE(q.Exchange(&wrong));
    EXPECT_EQ(q.count, 3);
    EXPECT_EQ(q.shown, TRUE);
    EXPECT_EQ(q.version, 0x00020001u); // missing: the default
}

TEST(PropExchange, ResettingGivesEveryDefault)
{
    Props p;
    p.count = 7;
    p.caption = "changed";
    p.version = 5;
    // This exchange has no source. It counts as loading, so values flow into the properties.
    CResetPropExchange reset;
    EXPECT_TRUE(reset.IsLoading());
    p.Exchange(&reset);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.caption, "Go");
    EXPECT_EQ(p.version, 0x00020001u);
}

TEST(PropExchange, FontsPicturesAndBlobsTravelAsBytes)
{
    CFontHolder font;
    // The size is a currency value in units of 1/10000, so 120000 means 12 points. The 700 is the
    // bold weight, and the first TRUE makes the font italic.
    FONTDESC desc{
        sizeof(FONTDESC), const_cast<LPOLESTR>("Courier New"), {.int64 = 120000}, 700, 0, TRUE, FALSE, FALSE};
    font.InitializeFont(&desc);
    CPictureHolder picture;
    // The last TRUE hands the bitmap over to the picture, so the test does not delete it.
    picture.CreateFromBitmap(CreateBitmap(3, 2, 1, 32, nullptr), nullptr, TRUE);
    HGLOBAL blob = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(blob), "abc", 3);
    GlobalUnlock(blob);

    CStreamPropExchange save;
    EXPECT_TRUE(PX_Font(&save, "Font", font));
    EXPECT_TRUE(PX_Picture(&save, "Picture", picture));
    EXPECT_TRUE(PX_Blob(&save, "Blob", blob));
    GlobalFree(blob);

    CFontHolder font2;
    CPictureHolder picture2;
    HGLOBAL blob2 = nullptr;
    CStreamPropExchange load(save.GetBytes().data(), save.GetBytes().size());
    EXPECT_TRUE(PX_Font(&load, "Font", font2));
    EXPECT_TRUE(PX_Picture(&load, "Picture", picture2));
    EXPECT_TRUE(PX_Blob(&load, "Blob", blob2));
    ASSERT_NE(font2.m_pFont, nullptr);
    EXPECT_EQ(font2.m_pFont->IsEqual(font.m_pFont), S_OK);
    EXPECT_EQ(picture2.GetType(), PICTYPE_BITMAP);
    OLE_XSIZE_HIMETRIC w = 0;
    picture2.m_pPict->get_Width(&w);
    // Three pixels at 96 per inch are 3 * 2540 / 96 = 79.375, which MulDiv rounds to 79.
    EXPECT_EQ(w, MulDiv(3, HIMETRIC_PER_INCH, 96));
    // Loading allocated this block, and the caller has to free it.
    ASSERT_NE(blob2, nullptr);
    EXPECT_EQ(GlobalSize(blob2), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(blob2), "abc", 3), 0);
    GlobalUnlock(blob2);
    GlobalFree(blob2);

    // Nothing to load: the default font, an empty picture.
    CStreamPropExchange none(nullptr, 0);
    CFontHolder font3;
    CPictureHolder picture3;
    // The result is FALSE although the font is usable: it reports that nothing was loaded, and
    // desc supplies the default.
    EXPECT_FALSE(PX_Font(&none, "Font", font3, &desc));
    EXPECT_FALSE(PX_Picture(&none, "Picture", picture3));
    ASSERT_NE(font3.m_pFont, nullptr);
    EXPECT_EQ(font3.m_pFont->IsEqual(font.m_pFont), S_OK);
    EXPECT_EQ(picture3.GetType(), PICTYPE_NONE);
}

} // namespace
