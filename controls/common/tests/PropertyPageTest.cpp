#include "controls/common/PropertyPage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/common/tests/FakeControl.h"
#include "interfaces/_DQXCommon.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

using qxtest::CFakeControl;
constexpr DISPID kCheck = qxtest::kFakeCheck, kPos = qxtest::kFakePos;

QxDialogTemplate PageTemplate()
{
    QxDialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 200;
    t.cy = 60;
    auto item = [](const char* cls, UINT id, DWORD style, short y) {
        QxDialogItem i;
        i.windowClass = cls;
        i.id = id;
        i.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
        i.x = 7;
        i.y = y;
        i.cx = 120;
        i.cy = 12;
        return i;
    };
    t.items = {item(WC_EDIT, 1000, ES_AUTOHSCROLL, 4), item("Button", 1001, BS_AUTOCHECKBOX, 20),
               item("Button", 1002, BS_AUTOCHECKBOX, 34), item(WC_EDIT, 1003, 0, 48)};
    return t;
}

class PropertyPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control = new CFakeControl;
        control->AddRef();
        control->values[DISPID_CAPTION] = CComVariant("Hello");
        control->values[DISPID_ENABLED] = CComVariant(true);
        control->values[kPos] = CComVariant(40);
    }
    void TearDown() override { control->Release(); }
    CFakeControl* control = nullptr;
};

std::string Text(HWND page, int id)
{
    char buf[64] = {};
    GetDlgItemText(page, id, buf, sizeof buf);
    return buf;
}

TEST_F(PropertyPageTest, FieldsShowTheirPropertiesWhenThePageOpens)
{
    CQXPropertyPage page({{1000, "Text", QXPageFieldKind::Text},
                          {1001, "Enabled", QXPageFieldKind::Check},
                          {1002, "Value", QXPageFieldKind::Check},
                          {1003, "Position", QXPageFieldKind::Number}},
                         100);
    page.SetObject(control);
    ASSERT_NE(page.Create(nullptr, PageTemplate(), nullptr), nullptr);
    EXPECT_EQ(Text(page.GetHwnd(), 1000), "Hello"); // "Text" is the stock caption
    EXPECT_EQ(IsDlgButtonChecked(page.GetHwnd(), 1001), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(page.GetHwnd(), 1002), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(Text(page.GetHwnd(), 1003), "40"); // "Position" is Pos
}

TEST_F(PropertyPageTest, ApplyWritesEveryBoundField)
{
    CQXPropertyPage page({{1000, "Caption", QXPageFieldKind::Text},
                          {1002, "Value", QXPageFieldKind::Check},
                          {1003, "Pos", QXPageFieldKind::Number}},
                         100);
    page.SetObject(control);
    ASSERT_NE(page.Create(nullptr, PageTemplate(), nullptr), nullptr);
    SetDlgItemText(page.GetHwnd(), 1000, "World");
    CheckDlgButton(page.GetHwnd(), 1002, BST_CHECKED);
    SetDlgItemText(page.GetHwnd(), 1003, "75");
    ASSERT_EQ(page.Apply(), S_OK);
    EXPECT_STREQ(control->values[DISPID_CAPTION].bstrVal, "World");
    EXPECT_EQ(control->values[kCheck].boolVal, VARIANT_TRUE); // "Value" is Check
    EXPECT_EQ(control->values[kPos].lVal, 75);
}

TEST_F(PropertyPageTest, AFieldThatBindsToNothingFailsAloneAndABadNumberIsNotWritten)
{
    CQXPropertyPage page({{1000, "Caption", QXPageFieldKind::Text},
                          {1001, "Colour", QXPageFieldKind::Check},
                          {1003, "Pos", QXPageFieldKind::Number}},
                         100);
    page.SetObject(control);
    ASSERT_NE(page.Create(nullptr, PageTemplate(), nullptr), nullptr);
    SetDlgItemText(page.GetHwnd(), 1000, "Still written");
    SetDlgItemText(page.GetHwnd(), 1003, "not a number");
    EXPECT_EQ(page.Apply(), DISP_E_UNKNOWNNAME);
    EXPECT_STREQ(control->values[DISPID_CAPTION].bstrVal, "Still written");
    EXPECT_EQ(control->puts[kPos], 0);
    EXPECT_EQ(control->values[kPos].lVal, 40);
}

TEST(PropertyPageNames, AliasesOnlyForTheThreeOpenNames)
{
    EXPECT_STREQ(QXPageNameAlias("Text"), "Caption");
    EXPECT_STREQ(QXPageNameAlias("position"), "Pos");
    EXPECT_STREQ(QXPageNameAlias("Value"), "Check");
    EXPECT_EQ(QXPageNameAlias("Caption"), nullptr);
    EXPECT_EQ(QXPageNameAlias(nullptr), nullptr);
}

} // namespace
