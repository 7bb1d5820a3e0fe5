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
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/ContactInst.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/PortalHost.h"
#include "uilib/QXMessageBox.h"

namespace {

using pagetest::EnabledOf;

// The heading here must match the BusinessMarker that Page() sets, tags included, or the summary
// is not found. The 150 letters stand for the summary's body and end at the closing tag.
std::string SummaryPage()
{
    std::string page = "<html><body><h1>Profile</h1><p>Business Summary</p><p>";
    page.append(150, 'a');
    return page + "</p></body></html>";
}

// What the page should make of SummaryPage(): a heading line, the same 150 letters, then an empty
// line. Change the letter count in both functions together.
std::string ExpectedSummary()
{
    std::string summary = "Business Summary:\r\n";
    summary.append(150, 'a');
    return summary + "\r\n\r\n";
}

// Fixture with a host window, a working copy of an investment and one Comments page at a time. The
// page works directly on m_inv, so a test can change the investment behind the page's back and can
// read what the page stored without saving first.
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
        // Closes a message box as soon as it opens, since nobody is there to press OK, and keeps
        // its text for the test. Windows that are not a CQXMessageBox are left alone.
        QxSetModalHook([this](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage.str());
                box->EndWithResult(IDOK);
            }
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is. The page is
        // then released before the host window it was created on.
        QxSetModalHook({});
        SetPortalHost("");
        m_page.reset();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    // Builds a new page and drops the one before, so a reference from an earlier call is dead
    // after the next call. Pass FALSE for the page of an investment being added. The marker is set
    // after CreatePage and has to be in place before a test retrieves a summary.
    CEditInstNotes& Page(BOOL existing = TRUE)
    {
        m_page = std::make_unique<CEditInstNotes>();
        EXPECT_TRUE(m_page->CreatePage(&m_host, &m_host.tabs, nullptr, &m_inv, nullptr, existing));
        m_page->m_WebInfos.BusinessMarker = "Business Summary</p><p>";
        m_page->ShowPage(SW_SHOW);
        return *m_page;
    }
    // Brings the line ends to CR LF whatever the edit returns. Going through LF first matters:
    // replacing LF directly would turn an existing "\r\n" into "\r\r\n".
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
    // Gives the wParam of each recorded notice of one kind, in order of arrival. Nothing is
    // removed from the host's list, so counts add up over a test until it clears m_host.notices.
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
    // The notices add up, so a count of one is still the typing's own; leaving the edit added
    // none.
    EXPECT_EQ(Notices(UM_SETMODIFIED).size(), 1u);

    // Another page changed the investment: the edit follows it.
    m_inv.SetNotes("From the profile.");
    page.SendMessage(UM_INSTDATACHANGED, 0, 0);
    EXPECT_EQ(EditText(), CString("From the profile."));
    page.ResetPage();
    EXPECT_EQ(EditText(), CString(""));
    // No change notice is sent by hand here, unlike in Type, so it falls to ExchangeData(FALSE) to
    // read the edit itself. Storing also clears the mark.
    page.m_NotesEdit.SetWindowText("Stored on OK");
    EXPECT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.GetNotes(), CString("Stored on OK"));
    EXPECT_FALSE(page.IsModified());

    // A comment whose lines end in LF alone is shown without marking the page.
    m_host.Drain();
    // Without this the notice from the typing above would still be counted below.
    m_host.notices.clear();
    m_inv.SetNotes("one\ntwo");
    // This destroys the page that the reference above names, so from here on the test goes through
    // m_page.
    Page();
    EXPECT_FALSE(m_page->IsModified());
    EXPECT_TRUE(Notices(UM_SETMODIFIED).empty());

    // A new investment's page starts empty.
    Page(FALSE);
    // The investment still holds "one\ntwo", so the empty edit comes from the FALSE argument and
    // not from an empty comment.
    EXPECT_EQ(EditText(), CString(""));
}

TEST_F(EditInstNotesTest, TheOnlineSummaryIsOfferedOnlyForASecurityWithASymbol)
{
    // The last two rows each lack one condition: a stock without a symbol, and cash that has one.
    // Both the button and the link must follow the same rule.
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
        // The page is built after the symbol and type are set, so the state checked is the one it
        // starts with.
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
    // The first row is replaced because the text is "Summary Not Available" with its line end.
    // Without the "\r\n", as in the second row, it counts as the user's own text and the summary
    // goes straight behind it, with no separator added.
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
        // Two busy notices are due for one retrieval, 0 first and then 1. The button must also be
        // usable again by the time the call returns.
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
    // The server is running and set as the portal, so a request sent in spite of the missing
    // symbol would show up in this count.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(Notices(UM_PAGEBUSY).empty());
    EXPECT_EQ(EditText(), CString("Held since 2019."));
}

// ---- the Company Details page ------------------------------------------------------------------------

namespace {

// Adds a Company Details page to the host, investment and message hook of the Comments fixture.
// m_page stays null unless a test calls Page(), so EditText() and Type(), which go through it, are
// not for use here.
class EditInstCompanyDetailsTest : public EditInstNotesTest {
protected:
    void SetUp() override
    {
        // Must come first: it sets up the host window and gives the investment the symbol "ABC",
        // which the Auto Fill tests ask the server for.
        EditInstNotesTest::SetUp();
        m_inv.Name = "Alpha Inc";
        m_inv.Contact.Address.Street = "1 Congress Ave";
        m_inv.Contact.Address.City = "Austin";
        m_inv.Contact.Address.State = "TX";
        m_inv.Contact.Address.Zip = "78701";
        m_inv.Contact.Phone = 5125551234;
        m_inv.Contact.Website = "https://alpha.example/ir";
        m_inv.SectorCode = 9;
        m_inv.Industry = "Software";
        m_inv.EmployeeCount = 12500;
    }
    void TearDown() override
    {
        // The base TearDown destroys the host window, so the details page has to be released
        // before it.
        m_details.reset();
        EditInstNotesTest::TearDown();
    }
    CEditInstCompanyDetails& Details(BOOL existing = TRUE)
    {
        m_details = std::make_unique<CEditInstCompanyDetails>();
        EXPECT_TRUE(m_details->CreatePage(&m_host, &m_host.tabs, nullptr, &m_inv, nullptr, existing));
        m_details->ShowPage(SW_SHOW);
        return *m_details;
    }
    std::vector<std::string> Values()
    {
        std::vector<std::string> values;
        for (int row = 0; row < kDetailRowCount; ++row)
            values.push_back(m_details->GetValue(row).str());
        return values;
    }
    // What the list's in-place editor posts when the user ends an edit.
    void EditCell(int row, const char* text)
    {
        stListEditResult result;
        result.nItem = row;
        result.nSubItem = kDetailValueColumn;
        result.strText = text;
        // The result lives on this stack frame and travels as a pointer, so it has to be sent and
        // not posted: SendMessage returns only after the page has dealt with it.
        m_details->SendMessage(UM_LISTENDEDIT, reinterpret_cast<WPARAM>(&result), 0);
    }
    std::unique_ptr<CEditInstCompanyDetails> m_details;
};

} // namespace

TEST_F(EditInstCompanyDetailsTest, TheListShowsTheLabelsBeforeTheValuesAsTheirFieldsRead)
{
    CEditInstCompanyDetails& page = Details();
    EXPECT_EQ(page.m_List.GetItemCount(), kDetailRowCount);
    // The two trailing spaces belong to the label.
    EXPECT_EQ(page.m_List.GetItemText(kDetailCityStateZip, kDetailLabelColumn).str(), "City, State Zip  ");
    // Asks for the column shown leftmost, which is separate from the column's index: the list
    // could hold the label column at any index and still show it first.
    EXPECT_EQ(page.m_List.GetColumnAtPosition(0), kDetailLabelColumn);
    // Values in row order. The employee count 12500 gains a thousands separator, and the phone is
    // kept as a number and formatted for display. Sector code 9 appears in no cell; it is read
    // from the combo below.
    EXPECT_EQ(Values(), (std::vector<std::string>{"Alpha Inc", "1 Congress Ave", "Austin, TX 78701",
                                                  FormatPhoneNumber(5125551234).str(), "",
                                                  "https://alpha.example/ir", "", "Software", "12,500"}));
    ASSERT_NE(page.SectorCombo(), nullptr);
    EXPECT_EQ(page.SectorCombo()->GetCount(), 11);
    // The sector code is the combo's index as it stands: code 9 selects entry 9 of the 11, which
    // run from 0 to 10.
    EXPECT_EQ(page.SectorCombo()->GetCurSel(), 9);
    EXPECT_FALSE(EnabledOf(page.m_EmailButton)) << "no address";
    EXPECT_TRUE(EnabledOf(page.m_WebsiteButton));
    EXPECT_TRUE(EnabledOf(page.m_AutoFillButton));
    EXPECT_FALSE(page.IsModified());

    // Empty fields give empty cells.
    m_inv.Contact.Address = CAddress();
    m_inv.EmployeeCount = 0;
    m_inv.Contact.Phone = 0;
    // TRUE loads the page from the investment and FALSE stores the page into it. Zero stands for
    // "not known" in the two number fields, and an empty address must not leave a stray comma in
    // its cell.
    page.ExchangeData(TRUE);
    EXPECT_EQ(page.GetValue(kDetailCityStateZip).str(), "");
    EXPECT_EQ(page.GetValue(kDetailEmployees).str(), "");
    EXPECT_EQ(page.GetValue(kDetailPhone).str(), "");

    page.ResetPage();
    EXPECT_EQ(Values(), std::vector<std::string>(kDetailRowCount, ""));
    EXPECT_EQ(page.SectorCombo()->GetCurSel(), 0);
}

TEST_F(EditInstCompanyDetailsTest, EditedCellsAreStoredByTheirRulesAndMarkThePage)
{
    CEditInstCompanyDetails& page = Details();
    EditCell(kDetailCityStateZip, "Round Rock, TX 78664");
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(Notices(UM_SETMODIFIED), std::vector<WPARAM>{kCompanyDetailsPageCode});
    // Stored as digits alone: "(512) 555-9876" becomes 5125559876. In the next edit the words
    // around the number are dropped as well, which leaves 300.
    EditCell(kDetailPhone, "(512) 555-9876");
    EditCell(kDetailEmployees, "about 300 people");
    EditCell(kDetailEMail, "ir@alpha.example");
    // SetCurSel is not followed by a selection message here, so the page must read the combo when
    // it stores.
    page.SectorCombo()->SetCurSel(5);
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(m_inv.Contact.Address.City.str(), "Round Rock");
    EXPECT_EQ(m_inv.Contact.Address.Zip.str(), "78664");
    EXPECT_EQ(m_inv.Contact.Phone, 5125559876);
    EXPECT_EQ(m_inv.EmployeeCount, 300);
    EXPECT_EQ(m_inv.Contact.EMail.str(), "ir@alpha.example");
    EXPECT_EQ(m_inv.SectorCode, 5);

    // Texts that give no address or no number leave the stored fields as they are.
    EditCell(kDetailCityStateZip, "somewhere");
    EditCell(kDetailPhone, "12");
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.Contact.Address.City.str(), "Round Rock");
    EXPECT_EQ(m_inv.Contact.Phone, 5125559876);

    // Only a stock has a sector.
    m_inv.SecurityType = kTypeFund;
    // Entry 7 is selected and 5 was stored before, so the 0 found below shows that storing clears
    // the sector of a fund instead of skipping it.
    page.SectorCombo()->SetCurSel(7);
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.SectorCode, 0);
}

TEST_F(EditInstCompanyDetailsTest, AClickedValueOpensItsEditorAndWhatIsTypedBecomesTheValue)
{
    CEditInstCompanyDetails& page = Details();
    CListCtrlExt& list = page.m_List;
    // Presses and releases the left button in the middle of a cell, then empties the message queue
    // so that work the list has put off is done before the test looks.
    auto click = [&](int row, int column) {
        CRect cell;
        EXPECT_TRUE(list.GetCellRect(row, column, LVIR_BOUNDS, &cell));
        const CPoint at = cell.CenterPoint();
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        PumpUntilIdle();
    };
    click(kDetailIndustry, kDetailLabelColumn);
    EXPECT_FALSE(list.IsEditing()) << "the labels are fixed";
    click(kDetailIndustry, kDetailValueColumn);
    ASSERT_TRUE(list.IsEditing());
    ASSERT_NE(list.GetEditor(), nullptr);
    CString shown;
    list.GetEditor()->GetWindowText(shown);
    EXPECT_EQ(shown.str(), "Software") << "the editor starts from the value";
    EXPECT_TRUE(list.GetEditor()->IsWindowVisible());
    list.GetEditor()->SetWindowText("Semiconductors");
    // A click on another value ends this edit and starts that one.
    click(kDetailEMail, kDetailValueColumn);
    EXPECT_EQ(page.GetValue(kDetailIndustry).str(), "Semiconductors");
    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(list.IsEditing());
    // Keys typed into the editor pass the list on their way to the dialog: Enter keeps the text,
    // Escape drops it.
    auto key = [&](WPARAM vk) {
        // The message is handed to the list by hand, as the message loop would on the way to the
        // dialog. TRUE means that the list used the key up and the dialog must not see it.
        MSG msg{list.GetEditor()->m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
        EXPECT_TRUE(list.PreTranslateMessage(&msg)) << "not the dialog's Enter or Escape";
        PumpUntilIdle();
    };
    // This is the e-mail cell's editor, opened by the click that ended the industry edit.
    list.GetEditor()->SetWindowText("ir@alpha.example");
    key(VK_RETURN);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(page.GetValue(kDetailEMail).str(), "ir@alpha.example");
    click(kDetailStreet, kDetailValueColumn);
    list.GetEditor()->SetWindowText("typed by mistake");
    key(VK_ESCAPE);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(page.GetValue(kDetailStreet).str(), "1 Congress Ave");
    ASSERT_TRUE(page.ExchangeData(FALSE));
    EXPECT_EQ(m_inv.Industry.str(), "Semiconductors");
    EXPECT_EQ(m_inv.Contact.EMail.str(), "ir@alpha.example");
}

TEST_F(EditInstCompanyDetailsTest, TheSectorComboMarksThePageOnlyForAnotherSector)
{
    CEditInstCompanyDetails& page = Details();
    // The message carries no selection, so the page has to compare the combo with the stored code:
    // both are 9 here, and 2 against 9 further down.
    page.SendMessage(UM_COMBOSELCHANGE, 0, 0);
    EXPECT_FALSE(page.IsModified());
    page.SectorCombo()->SetCurSel(2);
    page.SendMessage(UM_COMBOSELCHANGE, 0, 0);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(EditInstCompanyDetailsTest, TheCompanysMailOpensOnlyForAPlainAddress)
{
    comtest::TempDir folder;
    const std::string opener = folder.Path() + "/opener";
    qxtest::WriteRecordingScript(opener);
    // Sends the launch to a script that only records its arguments, so no mail program starts
    // during the test.
    setenv("QX_OPENER", opener.c_str(), 1);

    // Text after the question mark would be read as extra header fields in a mailto link. The
    // button is enabled all the same, as it only needs an address to be present; the refusal comes
    // when it is pressed.
    m_inv.Contact.EMail = "a@b.example?cc=x";
    CEditInstCompanyDetails& page = Details();
    EXPECT_TRUE(EnabledOf(page.m_EmailButton));
    page.OnEmailCompany();
    EXPECT_TRUE(qxtest::RecordedArgs(opener).empty());

    // The page is not reloaded after this change, so the mail command must take the address from
    // the investment and not from the cell.
    m_inv.Contact.EMail = "ir@alpha.example";
    page.OnEmailCompany();
    // The script runs as a process of its own, so its record can appear some time after the call
    // returns.
    EXPECT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
    EXPECT_EQ(qxtest::RecordedArgs(opener), std::vector<std::string>{"mailto:ir@alpha.example"});
    unsetenv("QX_OPENER");
}

TEST_F(EditInstCompanyDetailsTest, AutoFillNeedsASymbolAndTellsAFailedDownload)
{
    qxtest::LoopbackHttpServer server;
    SetPortalHost(server.Origin());
    m_inv.SetSymbol("");
    CEditInstCompanyDetails& page = Details();
    // The disabled button is not the only guard: the handler is called directly below and must
    // check the symbol itself.
    EXPECT_FALSE(EnabledOf(page.m_AutoFillButton));
    page.OnAutoFill();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Please Type in a Symbol\nin the General Tab"});

    // A profile that cannot be had changes nothing.
    m_messages.clear();
    m_inv.SetSymbol("ABC");
    // The server was given no answer for this symbol, so the download fails. The symbol was set
    // after the page was built, which means the handler reads it when called.
    page.OnAutoFill();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Failed to retrieve online information"});
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.GetValue(kDetailName).str(), "Alpha Inc");
}

TEST_F(EditInstCompanyDetailsTest, AutoFillStoresTheProfileAndHasEveryPageReload)
{
    qxtest::LoopbackHttpServer server;
    // One cell holds the name, street, city line, phone, website, sector and industry, and the
    // summary follows it.
    std::string page = "<html><body><h1>Profile</h1><td class=\"yfnc_modtitlew1\"><b>Alpha Inc</b><br>"
                       "1 Main St<br>Redmond, WA 98052<br>Phone: 425-555-1234<br>Website: <a href=\"#\">"
                       "www.alpha.example</a><br>Sector: <a>Technology</a> Industry: <a>Software</a>"
                       "<p>Business Summary</p><p>";
    page.append(150, 'a');
    server.Answer("/q/pr?s=ABC", qxtest::Ok(page + "</p></body></html>"));
    SetPortalHost(server.Origin());
    // Empties the fixture's Austin address, so "Redmond" can only have come from the download.
    m_inv.Contact = CContactInst();
    CEditInstCompanyDetails& details = Details();
    details.OnAutoFill();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(details.IsModified());
    EXPECT_EQ(m_inv.Contact.Address.City.str(), "Redmond");
    EXPECT_EQ(Notices(UM_INSTDATACHANGED).size(), 1u) << "the editor reloads every page";
    // The host merely records the notice, so the test plays the editor's part and sends the same
    // message back to the page.
    details.SendMessage(UM_INSTDATACHANGED, 0, 0);
    EXPECT_EQ(details.GetValue(kDetailCityStateZip).str(), "Redmond, WA 98052");
    EXPECT_TRUE(details.IsModified()) << "a reload keeps the page's modified flag";
}
