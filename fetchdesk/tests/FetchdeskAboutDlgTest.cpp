// The about box: its title, colours and notice, the credit line behind F8, and the maker's link.
#include "fetchdesk/FetchdeskAboutDlg.h"

#include <gtest/gtest.h>

#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/TempRegistry.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

// Creates the real dialog over fake controls and checks the properties it put into them. Each
// check takes a control member of the dialog, finds the fake behind its window handle and reads
// the last value put for one property. The dialog's windows must therefore exist before a helper
// is called. The registry and the fixed clock are fixture members, so they are in place before a
// test body constructs its dialog.
class FetchdeskAboutDlgTest : public FakeControlsDialogTest {
protected:
    static CFakeQXControl* Fake(CWnd* w) { return CFakeQXControl::FromWindow(w->m_hWnd); }
    static std::string LastText(CWnd* w, DISPID id)
    {
        // An empty result means either that nothing was put or that the last text put was empty.
        const auto puts = Fake(w)->PutsOf(id);
        return puts.empty() ? std::string() : std::string(CString(puts.back().bstrVal).str());
    }
    static LONG LastLong(CWnd* w, DISPID id)
    {
        const auto puts = Fake(w)->PutsOf(id);
        return puts.empty() ? -1 : puts.back().lVal;
    }
    TempRegistry m_registry;
    // 15 June 2026, noon UTC.
    QxFixedNowScope m_now{1781524800};
};

TEST_F(FetchdeskAboutDlgTest, ShowsTheVersionInTheProgramsColoursAndTheCreditOnF8)
{
    CFetchdeskAboutDlg dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(LastText(&dialog.m_Title, DISPID_CAPTION), "Fetch Desk v1.19");
    EXPECT_EQ(LastLong(&dialog.m_Title, DISPID_QXSTATIC_FontWeight), 900);
    // A COLORREF is laid out as 0x00BBGGRR, so this is red 0x5E, green 0, blue 0x68.
    EXPECT_EQ(static_cast<COLORREF>(LastLong(&dialog.m_Title, DISPID_FORECOLOR)), 0x68005Eu);
    EXPECT_EQ(static_cast<COLORREF>(LastLong(&dialog.m_Companion, DISPID_FORECOLOR)), 0x68005Eu);
    EXPECT_EQ(LastText(&dialog.m_Notice, DISPID_CAPTION), "\xC2\xA9 2026 Quarvex Technologies");
    EXPECT_EQ(LastText(&dialog.m_Maker, DISPID_QXSTATIC_ToolTipText), CFetchdeskAboutDlg::kMakerTip);
    EXPECT_EQ(LastText(&dialog.m_Maker, DISPID_QXSTATIC_WebAddress), "") << "no maker host: no address";
    EXPECT_TRUE(dialog.m_Picture.GetSafeHandle()) << "bitmap 503";
    // The style bit is read because IsWindowVisible would also depend on the parent being shown.
    EXPECT_TRUE(::GetWindowLongPtr(::GetDlgItem(dialog.m_hWnd, 1010), GWL_STYLE) & WS_VISIBLE)
        << "the picture shows";

    EXPECT_FALSE(dialog.m_Credit.GetStyle() & WS_VISIBLE);
    MSG key{};
    key.hwnd = dialog.m_hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = 0x77;
    EXPECT_TRUE(dialog.PreTranslateMessage(&key));
    EXPECT_TRUE(dialog.m_Credit.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(LastText(&dialog.m_Credit, DISPID_CAPTION), CFetchdeskAboutDlg::kCredit);
    dialog.DestroyWindow();
}

TEST_F(FetchdeskAboutDlgTest, TheMakerLinkGoesToTheMakersHost)
{
    // Stored before the dialog is constructed, so the host is there whenever the dialog looks it
    // up.
    ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER)
                    .WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 "https://maker.example", TRUE));
    CFetchdeskAboutDlg dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(LastText(&dialog.m_Maker, DISPID_QXSTATIC_WebAddress), "https://maker.example");
    dialog.DestroyWindow();
}

} // namespace
