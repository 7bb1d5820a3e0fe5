// The investment editor's Comments page: the comment text kept in the working copy, the online
// summary offered only where one can exist, and Retrieve Now against a loopback profile server.
#include "app/portfolioui/EditInstCompanyDetails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/portfolioui/EditInstGeneral.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/gui/Dialogs.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/PortalHost.h"
#include "uilib/QXMessageBox.h"

namespace {

using pagetest::EnabledOf;

std::string SummaryPage()
{
    std::string page = "<html><body><h1>Profile</h1><p>Business Summary</p><p>";
    page.append(150, 'a');
    return page + "</p></body></html>";
}

std::string ExpectedSummary()
{
    std::string summary = "Business Summary:\r\n";
    summary.append(150, 'a');
    return summary + "\r\n\r\n";
}

class EditInstNotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvtest::ResetStore();
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 20, 20, 720, 560, nullptr, nullptr));
        ASSERT_TRUE(m_host.tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 700, 540), &m_host, 6045));
        m_inv.SetSymbol("ABC");
        m_inv.SetNotes("Held since 2019.");
        QxSetModalHook([this](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage.str());
                box->EndWithResult(IDOK);
            }
        });
    }
    void TearDown() override
    {
        QxSetModalHook({});
        SetPortalHost("");
        m_page.reset();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    CEditInstNotes& Page(BOOL existing = TRUE)
    {
        m_page = std::make_unique<CEditInstNotes>();
        EXPECT_TRUE(m_page->CreatePage(&m_host, &m_host.tabs, nullptr, &m_inv, nullptr, existing));
        m_page->m_WebInfos.BusinessMarker = "Business Summary</p><p>";
        m_page->ShowPage(SW_SHOW);
        return *m_page;
    }
    CString EditText() const
    {
        CString text;
        m_page->m_NotesEdit.GetWindowText(text);
        text.Replace("\r\n", "\n");
        text.Replace("\n", "\r\n");
        return text;
    }
    // The user's typing: the text, then the edit's change notice.
    void Type(const char* text)
    {
        m_page->m_NotesEdit.SetWindowText(text);
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NOTES_TEXT, EN_CHANGE),
                            reinterpret_cast<LPARAM>(m_page->m_NotesEdit.GetSafeHwnd()));
    }
    std::vector<WPARAM> Notices(UINT message)
    {
        m_host.Drain();
        std::vector<WPARAM> out;
        for (const auto& n : m_host.notices)
            if (n.message == message) out.push_back(n.wParam);
        return out;
    }

    pvtest::ScopedFakeQXControls m_controls;
    pagetest::CPageHostWnd m_host;
    CZEVAPortfolioInvestment m_inv;
    std::unique_ptr<CEditInstNotes> m_page;
    std::vector<std::string> m_messages;
};

} // namespace

TEST_F(EditInstNotesTest, TheCommentIsShownTypedIntoTheWorkingCopyAndMarksThePage)
{
    CEditInstNotes& page = Page();
    EXPECT_EQ(EditText(), CString("Held since 2019."));
    EXPECT_FALSE(page.IsModified());

    Type("Held since 2019. Trim above 40.");
    EXPECT_EQ(m_inv.GetNotes(), CString("Held since 2019. Trim above 40."));
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(Notices(UM_SETMODIFIED), std::vector<WPARAM>{kCommentsPageCode});
    // The same text again changes nothing.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NOTES_TEXT, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(page.m_NotesEdit.GetSafeHwnd()));
    EXPECT_EQ(Notices(UM_SETMODIFIED).size(), 1u);

    // Another page changed the investment: the edit follows it.
    m_inv.SetNotes("From the profile.");
    page.SendMessage(UM_INSTDATACHANGED, 0, 0);
    EXPECT_EQ(EditText(), CString("From the profile."));
    page.ResetPage();
    EXPECT_EQ(EditText(), CString(""));
    page.m_NotesEdit.SetWindowText("Stored on OK");
    EXPECT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.GetNotes(), CString("Stored on OK"));
    EXPECT_FALSE(page.IsModified());

    // A comment whose lines end in LF alone is shown without marking the page.
    m_host.Drain();
    m_host.notices.clear();
    m_inv.SetNotes("one\ntwo");
    Page();
    EXPECT_FALSE(m_page->IsModified());
    EXPECT_TRUE(Notices(UM_SETMODIFIED).empty());

    // A new investment's page starts empty.
    Page(FALSE);
    EXPECT_EQ(EditText(), CString(""));
}

TEST_F(EditInstNotesTest, TheOnlineSummaryIsOfferedOnlyForASecurityWithASymbol)
{
    const struct {
        const char* symbol;
        int type;
        BOOL offered;
    } cases[] = {{"ABC", kTypeStock, TRUE},
                 {"VFIAX", kTypeFund, TRUE},
                 {"", kTypeStock, FALSE},
                 {"CASH", kTypeCash, FALSE}};
    for (const auto& c : cases) {
        m_inv.SetSymbol(c.symbol);
        m_inv.SecurityType = c.type;
        CEditInstNotes& page = Page();
        EXPECT_EQ(EnabledOf(page.m_RetrieveButton), c.offered) << c.symbol << c.type;
        EXPECT_EQ(EnabledOf(page.m_SummaryLink), c.offered) << c.symbol << c.type;
    }
}

TEST_F(EditInstNotesTest, RetrieveNowReplacesOnlyTheNotAvailableTextAndElseAppends)
{
    qxtest::LoopbackHttpServer server;
    server.Answer("/q/pr?s=ABC", qxtest::Ok(SummaryPage()));
    SetPortalHost(server.Origin());
    const struct {
        const char* before;
        std::string after;
    } cases[] = {{"Summary Not Available\r\n", ExpectedSummary()},
                 {"Summary Not Available", "Summary Not Available" + ExpectedSummary()},
                 {"Held since 2019.", "Held since 2019." + ExpectedSummary()},
                 {"", ExpectedSummary()}};
    for (const auto& c : cases) {
        m_inv.SetNotes(c.before);
        CEditInstNotes& page = Page();
        m_host.notices.clear();
        page.OnRetrieveNow();
        EXPECT_EQ(EditText().str(), c.after) << c.before;
        EXPECT_EQ(m_inv.GetNotes().str(), c.after) << c.before;
        EXPECT_EQ(Notices(UM_PAGEBUSY), (std::vector<WPARAM>{0, 1}));
        EXPECT_EQ(Notices(UM_SETMODIFIED), std::vector<WPARAM>{kCommentsPageCode});
        EXPECT_TRUE(EnabledOf(page.m_RetrieveButton));
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(EditInstNotesTest, RetrieveNowWithoutASymbolAsksForOneAndFetchesNothing)
{
    qxtest::LoopbackHttpServer server;
    SetPortalHost(server.Origin());
    m_inv.SetSymbol("");
    CEditInstNotes& page = Page();
    page.OnRetrieveNow();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Please Type in a Symbol\nin the General Tab"});
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(Notices(UM_PAGEBUSY).empty());
    EXPECT_EQ(EditText(), CString("Held since 2019."));
}
