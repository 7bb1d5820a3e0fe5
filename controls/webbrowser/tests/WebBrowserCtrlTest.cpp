/*
 * Drives the control through its dispatch interface inside a real host window and checks what it
 * opens, which events it fires and what it paints. The fixture replaces the opener with a small
 * script that logs the addresses it is given, and CBrowserHost records the events. Events are
 * there as soon as a call returns, while the openers are separate processes, so the log is read
 * through Opened, which waits for it. The panel test needs a paint before it clicks, because the
 * link's rectangle is set while drawing.
 */
#include "controls/webbrowser/WebBrowserCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interfaces/IWebBrowser.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/DispatchMap.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

// The child id the control is created with; the event map below matches on the same number.
constexpr UINT kBrowserId = 4044;

// The container: a window that hosts the control as the tools do and writes down its events.
class CBrowserHost : public CWnd {
public:
    // Addresses from DocumentComplete and, below, from NavigateError, in the order they were
    // fired.
    std::vector<std::string> completed;
    std::vector<std::string> failed;
    std::vector<std::pair<LONG, LONG>> progress;

    void OnDocumentComplete(IDispatch*, VARIANT* url)
    {
        // Converted into a local, so the variant of the event stays as it was. If the conversion
        // fails, an empty string is recorded and the event still counts.
        CComVariant text;
        text.ChangeType(VT_BSTR, url);
        completed.push_back(text.vt == VT_BSTR && text.bstrVal ? text.bstrVal : "");
    }
    void OnNavigateError(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT_BOOL*)
    {
        CComVariant text;
        text.ChangeType(VT_BSTR, url);
        failed.push_back(text.vt == VT_BSTR && text.bstrVal ? text.bstrVal : "");
    }
    void OnProgressChange(LONG value, LONG maximum) { progress.emplace_back(value, maximum); }
    DECLARE_EVENTSINK_MAP()
};

// Events without an entry here, such as StatusTextChange, go unrecorded.
BEGIN_EVENTSINK_MAP(CBrowserHost, CWnd)
ON_EVENT(CBrowserHost, kBrowserId, DISPID_WEBBROWSER_DocumentComplete, OnDocumentComplete,
         VTS_DISPATCH VTS_PVARIANT)
ON_EVENT(CBrowserHost, kBrowserId, DISPID_WEBBROWSER_NavigateError, OnNavigateError,
         VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
ON_EVENT(CBrowserHost, kBrowserId, DISPID_WEBBROWSER_ProgressChange, OnProgressChange, VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

// The module registered from the build tree, hosted by class, with a recording opener.
class WebBrowserModule : public comtest::RegisteredModulesTest {
protected:
    WebBrowserModule() : comtest::RegisteredModulesTest({"QXWebBrowser.so"}) {}
    void SetUp() override
    {
        // The base goes first, as the control below is created by class id from the module named
        // to the base.
        comtest::RegisteredModulesTest::SetUp();
        // The script appends its first argument as one line to its own path plus ".log", which is
        // the "opener.log" that Opened reads. Mode 0755 makes it executable.
        qxtest::WriteFile(m_tmp / "opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n", 0755);
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 220, nullptr, nullptr));
        // The size of 400 by 200 is what the pixel scan and the click positions in the panel test
        // rely on.
        ASSERT_TRUE(m_browser.CreateControl(CLSID_WebBrowser, "", WS_CHILD | WS_VISIBLE,
                                            CRect(0, 0, 400, 200), &m_host, kBrowserId));
    }
    void TearDown() override
    {
        // The control goes before the window that hosts it, and the pump then handles what both
        // left in the queue.
        m_browser.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    void Navigate(const char* url)
    {
        // One empty variant stands in for the four optional arguments, which the control ignores.
        CComVariant empty;
        m_browser.InvokeHelper(DISPID_WEBBROWSER_Navigate, DISPATCH_METHOD, VT_EMPTY, nullptr,
                               VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT, url, &empty,
                               &empty, &empty, &empty);
    }
    CString Location()
    {
        // The getter allocates the string and the caller owns it, so it is copied and then freed.
        BSTR url = nullptr;
        m_browser.GetProperty(DISPID_WEBBROWSER_LocationURL, VT_BSTR, &url);
        CString text(url ? url : "");
        SysFreeString(url);
        return text;
    }
    // The opened addresses once count of them arrived, sorted: each opener runs on its own.
    std::vector<std::string> Opened(size_t count)
    {
        // Waits for at least count lines, and the log is read afresh afterwards. An extra address
        // logged by then is returned too and makes the caller's comparison fail.
        EXPECT_TRUE(qxtest::WaitUntil(
            [&] { return qxtest::Lines(qxtest::ReadFile(m_tmp / "opener.log")).size() >= count; }));
        std::vector<std::string> lines = qxtest::Lines(qxtest::ReadFile(m_tmp / "opener.log"));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Must stay declared before m_opener, whose initialiser uses its path; members are initialised
    // in this order.
    qxtest::TempDir m_tmp;
    qxtest::ScopedEnv m_opener{"QX_OPENER", m_tmp / "opener"};
    CBrowserHost m_host;
    CWnd m_browser;
};

TEST_F(WebBrowserModule, OnlyWebAddressesReachTheUsersBrowser)
{
    struct Case {
        const char* url;
        bool opens;
    };
    // Five addresses that must be refused and two that must open. The last two also cover
    // surrounding blanks and an upper-case scheme.
    const Case cases[] = {
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},   {"", false},
        {"ftp://files.example/", false},      {"  http://a.example/x  ", true},
        {"HTTPS://b.example/page?q=1", true},
    };
    std::vector<std::string> expectedFailed, expectedCompleted;
    for (const Case& c : cases) {
        // The events are fired while this call runs, so the host's lists can be compared right
        // after the loop without a wait.
        Navigate(c.url);
        (c.opens ? expectedCompleted : expectedFailed).push_back(CString(c.url).Trim().GetString());
    }
    EXPECT_EQ(m_host.failed, expectedFailed);
    EXPECT_EQ(m_host.completed, expectedCompleted) << "DocumentComplete carries the address, trimmed";
    // Two pairs for seven calls: a refused address reports no progress.
    EXPECT_EQ(m_host.progress, (std::vector<std::pair<LONG, LONG>>{{100, 100}, {100, 100}}));
    // Sorted by character code, where "H" comes before "h", so the address opened second stands
    // first.
    EXPECT_EQ(Opened(2), (std::vector<std::string>{"HTTPS://b.example/page?q=1", "http://a.example/x"}));
    EXPECT_EQ(Location(), "HTTPS://b.example/page?q=1");
    Navigate("javascript:void(0)");
    EXPECT_EQ(Location(), "HTTPS://b.example/page?q=1") << "a refused address leaves the last one";
}

TEST_F(WebBrowserModule, RefreshAndStopOpenNothingAndTheControlIsNeverBusy)
{
    EXPECT_EQ(Location(), "");
    Navigate("https://c.example/");
    m_browser.InvokeHelper(DISPID_WEBBROWSER_Refresh, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    m_browser.InvokeHelper(DISPID_WEBBROWSER_Stop, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    // Starts as TRUE, so a call that left it untouched would fail the check.
    BOOL busy = TRUE;
    m_browser.GetProperty(DISPID_WEBBROWSER_Busy, VT_BOOL, &busy);
    EXPECT_FALSE(busy);
    // Gives Opened a second line to wait for, logged after Refresh and Stop have had their chance
    // to open something.
    Navigate("https://d.example/");
    EXPECT_EQ(Opened(2), (std::vector<std::string>{"https://c.example/", "https://d.example/"}))
        << "nothing between the two pages";
    EXPECT_EQ(m_host.completed.size(), 2u);
}

TEST_F(WebBrowserModule, ThePanelShowsTheAddressAsALinkThatOpensItAgain)
{
    ::SetWindowText(m_browser.GetSafeHwnd(), "No page yet");
    Navigate("https://e.example/");
    ::InvalidateRect(m_browser.GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(m_browser.GetSafeHwnd());
    // The paint has to be done by now: OnDraw sets the rectangle that the click is tested against.
    PumpUntilIdle();
    const qxtest::WindowPicture shot = qxtest::Snapshot(m_browser.GetSafeHwnd());
    // The point (2, 2) lies inside the 12-pixel margin, where there is background and no text.
    EXPECT_EQ(shot.at(2, 2), qxctl::CQXWebBrowserCtrl::kPanelColor);
    // The link's underline: the first row of the link colour under the heading.
    POINT link{-1, -1};
    // Scans from the top, row by row, so the first hit is the topmost pixel in the link colour.
    // The outer loop ends once link.x is set.
    for (int y = 0; y < 200 && link.x < 0; ++y)
        for (int x = 0; x < 400; ++x)
            if (shot.at(x, y) == qxctl::CQXWebBrowserCtrl::kLinkColor) {
                link = {x + 2, y};
                break;
            }
    ASSERT_GE(link.x, 0) << "the address is drawn in the link colour";
    // The heading starts at the 12-pixel margin, so a link below it must start further down.
    EXPECT_GT(link.y, 12) << "below the heading";
    ::SendMessage(m_browser.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
    ::SendMessage(m_browser.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(390, 190)); // beside the link
    // One line comes from Navigate and one from the click on the link. The other click, at x =
    // 390, lies beyond 388, the furthest right the link can reach.
    EXPECT_EQ(Opened(2), (std::vector<std::string>{"https://e.example/", "https://e.example/"}));
    EXPECT_EQ(m_host.completed.size(), 1u) << "opening the link again is no navigation";
}

} // namespace
