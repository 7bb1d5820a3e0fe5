#include "controls/common/PropertySheet.h"

#include <gtest/gtest.h>

#include "controls/common/tests/FakeControl.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"

namespace {

using qxtest::CFakeControl;
constexpr CLSID kOwnPage = QX_GUID("{6D2B7A15-3C4E-4F51-9A62-7B8C9DA0E1F1}");
constexpr CLSID kUnknownPage = QX_GUID("{00000000-1111-2222-3333-444444444444}");

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control = new CFakeControl;
        control->AddRef();
        control->values[DISPID_CAPTION] = CComVariant("Hello");
    }
    void TearDown() override
    {
        QxSetModalHook({});
        control->Release();
    }
    std::vector<std::unique_ptr<IQXSheetPage>> Pages()
    {
        const CLSID ids[] = {kOwnPage, CLSID_StockColorPage, kUnknownPage, CLSID_StockFontPage};
        const QXOwnPage own{
            AfxGetResourceHandle(),
            100,
            100,
            {{1000, "Caption", QXPageFieldKind::Text}, {1002, "Value", QXPageFieldKind::Check}}};
        return MakeSheetPages(control, qxtest::kFakeDispatch, ids, kOwnPage, own);
    }
    CFakeControl* control = nullptr;
};

TEST_F(PropertySheetTest, PagesFollowThePageListLeavingOutUnknownOnes)
{
    auto pages = Pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->Caption(), "General");
    EXPECT_EQ(pages[1]->Caption(), "Colors");
    EXPECT_EQ(pages[2]->Caption(), "Fonts");
    auto* colors = static_cast<CQXStockColorPage*>(pages[1].get());
    EXPECT_EQ(colors->PropertyNames(), (std::vector<CString>{"BackColor", "Color Border"}));
}

TEST_F(PropertySheetTest, OkWritesEveryPageIntoTheControl)
{
    auto pages = Pages();
    auto* colors = static_cast<CQXStockColorPage*>(pages[1].get());
    std::string shown;
    QxSetModalHook([&](HWND sheet) {
        const HWND own = pages[0]->GetHwnd();
        char text[64] = {};
        GetDlgItemText(own, 1000, text, sizeof text);
        shown = text;
        SetDlgItemText(own, 1000, "World");
        CheckDlgButton(own, 1002, BST_CHECKED);
        EXPECT_TRUE(colors->SetPendingColor("Color Border", RGB(1, 2, 3)));
        EXPECT_FALSE(colors->SetPendingColor("Caption", RGB(1, 2, 3))); // not a colour
        // Without a Font property the font page has nothing to edit.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(pages[2]->GetHwnd(), 301)));
        SendMessage(sheet, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowPropertySheet(nullptr, "QXTestCtl Properties", pages), IDOK);
    EXPECT_EQ(shown, "Hello");
    EXPECT_STREQ(control->values[DISPID_CAPTION].bstrVal, "World");
    EXPECT_EQ(control->values[qxtest::kFakeCheck].boolVal, VARIANT_TRUE);
    EXPECT_EQ(control->values[qxtest::kFakeColorBorder].ulVal, RGB(1, 2, 3));
}

TEST_F(PropertySheetTest, CancelWritesNothing)
{
    auto pages = Pages();
    QxSetModalHook([&](HWND sheet) {
        SetDlgItemText(pages[0]->GetHwnd(), 1000, "World");
        SendMessage(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowPropertySheet(nullptr, "QXTestCtl Properties", pages), IDCANCEL);
    EXPECT_TRUE(control->puts.empty());
}

} // namespace
