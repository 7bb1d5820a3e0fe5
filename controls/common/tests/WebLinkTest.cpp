/*
 * Tests link clicks end to end through real windows, and the cursor, opening and query rules
 * directly. A control window with a known id sits in a parent whose procedure records what
 * arrives. Reports are posted, so a test must pump messages before it looks at the records. The
 * opener is process-wide state and is replaced and put back around its use.
 */
#include "controls/common/WebLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The id and address are filled for link reports only, the point for plain clicks only.
struct Received {
    UINT message;
    WPARAM wParam;
    int id = 0;
    std::string address;
    POINT point{};
};
// Global because the window procedure has no access to the fixture; SetUp clears it, since earlier
// tests leave records behind.
std::vector<Received> g_received;

LRESULT CALLBACK Parent(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message == UM_WEBLINKCLICKED) {
        // The pointers are good while the message is handled: copy what they point to.
        g_received.push_back(
            {message, w, *reinterpret_cast<const int*>(w), reinterpret_cast<const CString*>(l)->str(), {}});
        return 0;
    }
    if (message == WM_LBUTTONUP) {
        // The macros keep the sign, which a plain LOWORD would lose for points left of or above
        // the parent.
        g_received.push_back({message, w, 0, {}, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}});
        return 0;
    }
    return DefWindowProc(hwnd, message, w, l);
}

class WebLinkWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A class name can be registered once per process, so the static initialiser does it for
        // the first test only.
        static const bool registered = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &Parent;
            wc.lpszClassName = "QxWebLinkParent";
            RegisterClassEx(&wc);
            wc.lpfnWndProc = &DefWindowProc;
            wc.lpszClassName = "QxWebLinkControl";
            RegisterClassEx(&wc);
            return true;
        }();
        ASSERT_TRUE(registered);
        g_received.clear();
        parent = CreateWindowEx(0, "QxWebLinkParent", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
        // For a child window the menu argument carries the control id, 1234 here. The offset (30,
        // 20) is what the coordinate test adds.
        control = CreateWindowEx(0, "QxWebLinkControl", "", WS_CHILD | WS_VISIBLE, 30, 20, 50, 20, parent,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(1234)), nullptr, nullptr);
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override
    {
        // Destroys the child along with its parent.
        DestroyWindow(parent);
        SetWebLinkOpener({});
    }
    HWND parent = nullptr;
    HWND control = nullptr;
};

TEST_F(WebLinkWindows, AClickOnALiveLinkReportsIdAndAddress)
{
    CQXWebLink link;
    link.m_bWebLink = TRUE;
    link.m_strWebAddress = "https://example.org/quarvex";
    link.ReportClick(control, MK_LBUTTON, {5, 6});
    // Changed between posting and delivery, which fails if the message merely points at the link's
    // own string.
    link.m_strWebAddress = "changed"; // the report carries its own copy
    PumpUntilIdle();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(UM_WEBLINKCLICKED));
    EXPECT_EQ(g_received[0].id, 1234);
    EXPECT_EQ(g_received[0].address, "https://example.org/quarvex");
}

TEST_F(WebLinkWindows, WithoutAnAddressTheClickGoesToTheParentInItsCoordinates)
{
    // First a link without an address, then an address without the link flag; either one missing
    // makes the click an ordinary one.
    for (BOOL on : {TRUE, FALSE}) {
        g_received.clear();
        CQXWebLink link;
        link.m_bWebLink = on;
        link.m_strWebAddress = on ? "" : "https://example.org";
        link.ReportClick(control, MK_LBUTTON | MK_SHIFT, {5, 6});
        PumpUntilIdle();
        ASSERT_EQ(g_received.size(), 1u) << on;
        EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(g_received[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
        // The click at (5, 6) plus the control's offset (30, 20) gives (35, 26).
        EXPECT_EQ(g_received[0].point.x, 35);
        EXPECT_EQ(g_received[0].point.y, 26);
    }
}

TEST(WebLink, HandCursorOnlyWithLinkAndAddress)
{
    struct Case {
        BOOL link;
        const char* address;
        bool hand;
    };
    const Case cases[] = {{TRUE, "http://a", true}, {TRUE, "", false}, {FALSE, "http://a", false}};
    for (const Case& c : cases) {
        CQXWebLink link;
        link.m_bWebLink = c.link;
        link.m_strWebAddress = c.address;
        EXPECT_EQ(link.WantsHandCursor(), c.hand) << c.link << c.address;
    }
}

TEST(WebLink, OpensOnlyWebAndMailAddresses)
{
    std::vector<std::string> opened;
    // The lambda refers to the local vector, so the opener must be reset before this test returns.
    SetWebLinkOpener([&](const CString& a) {
        opened.push_back(a.str());
        return 1;
    });
    struct Case {
        BOOL link;
        const char* address;
        bool opens;
    };
    // The scheme is matched without regard to case. Local paths and a blank address must never
    // reach the opener.
    const Case cases[] = {
        {TRUE, "http://example.org", true},
        {TRUE, "HTTPS://example.org", true},
        {TRUE, "mailto:someone@example.org", true},
        {TRUE, "/usr/bin/xterm", false},
        {TRUE, "/etc/passwd", false},
        {TRUE, " ", false},
        {TRUE, "", false},
        {FALSE, "http://example.org", false},
    };
    for (const Case& c : cases) {
        CQXWebLink link;
        link.m_bWebLink = c.link;
        link.m_strWebAddress = c.address;
        EXPECT_EQ(link.OpenURL(), c.opens) << c.address;
    }
    SetWebLinkOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org", "HTTPS://example.org",
                                                "mailto:someone@example.org"}));
}

TEST_F(WebLinkWindows, QueryValueAnswersTheControlId)
{
    int id = 0;
    EXPECT_EQ(AnswerQueryValue(control, 1, reinterpret_cast<LPARAM>(&id)), 1);
    EXPECT_EQ(id, 1234);
    // A null target is accepted and still answered with 1.
    EXPECT_EQ(AnswerQueryValue(control, 1, 0), 1);
    id = 7;
    // Query 2 isn't handled: it returns 0 and leaves the caller's value alone.
    EXPECT_EQ(AnswerQueryValue(control, 2, reinterpret_cast<LPARAM>(&id)), 0);
    EXPECT_EQ(id, 7);
}

} // namespace
