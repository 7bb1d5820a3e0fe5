/*
 * Runs the whole wizard modally and checks its tree, its page switching, Finish, the two
 * interfaces and the saved defaults. Run() opens a wizard over the fixture's m_data, and the test
 * body works inside the modal loop on the live dialog; what must outlast the dialog is copied to
 * locals or read from the record, the profile or m_messages. Page numbers index both the page
 * slots and the tree items, and a slot stays null until its page is first shown. Stored settings
 * such as SimpleInterface must be written before Run().
 */
#include "app/wizard/NewZEVAFileDlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/wizard/NewZEVAFileBasicInfoView.h"
#include "app/wizard/NewZEVAFileInstConfigView.h"
#include "app/wizard/WizardCoreDialogs.h"
#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/ModalDialogRun.h"
#include "app/wizard/tests/WizardPageKit.h"
#include "interfaces/IGenetics.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

// The dialog template of the failing page; control 1001 in it is the edit the page names.
constexpr UINT kTestPage = 9423;

// A page whose check fails as often as told, naming its edit.
class CFailingPage : public CNewZEVAFilePageBase {
public:
    CFailingPage() : CNewZEVAFilePageBase("CFailingPage", kTestPage) {}
    // The window goes while the object is still a whole CFailingPage, so messages sent during its
    // destruction do not reach a half-destroyed object.
    ~CFailingPage() override
    {
        if (GetSafeHwnd()) DestroyWindow();
    }
    BOOL ApplyPage(CWnd** focus) override
    {
        // Counted before the outcome is decided, so refused attempts count too.
        ++applied;
        if (!fails) return TRUE;
        if (focus) *focus = GetDlgItem(1001);
        return FALSE;
    }
    BOOL fails = TRUE;
    int applied = 0;
};

// A factory that cannot make its objects: the engines of a new file cannot be made.
class CRefusingFactory : public IClassFactory {
public:
    // The pointer is handed out without counting, since the object's life does not depend on
    // references.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        return S_OK;
    }
    // Fixed counts: the factory lives on the test's stack and must not delete itself. Release
    // never reports zero, so a caller is not told that the object is gone.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Takes the record, data, settings and message list from the basic page's fixture; the wizard
// under test is made by Run(), one for each call.
class NewZEVAFileDlgTest : public WizardPageTest<CNewZEVAFileBasicInfoView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        WriteProfileInt("System", "CPUSpeed", 2000);
        WriteProfileInt("Messages", "InstConfigsAreOptional", 1);
    }
    // Runs the wizard; message boxes answer m_answer and are recorded; a wizard left open ends
    // with IDCANCEL.
    INT_PTR Run(const std::function<void(CNewZEVAFileDlg&)>& inside)
    {
        // The wizard lives only for this call, so pointers to it or its pages must not be kept
        // after Run() returns.
        CNewZEVAFileDlg wizard(nullptr, m_data);
        return RunDialog<CNewZEVAFileDlg>(wizard, m_messages, m_answer, [&](CNewZEVAFileDlg& d) {
            inside(d);
            // A test that closes the wizard itself sets m_ended first. Without it this line could
            // end the dialog a second time, and IDCANCEL would replace the result of Finish,
            // because the window can still exist right after EndDialog.
            if (d.GetSafeHwnd() && !m_ended) d.EndDialog(IDCANCEL);
        });
    }
    // A mouse click on a tree item.
    static void ClickItem(CNewZEVAFileDlg& d, HTREEITEM item)
    {
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_NE(item, nullptr);
        CRect r;
        // TRUE asks for the rectangle of the text alone. The click goes two pixels inside its left
        // edge at half height: left 20, top 40 and height 16 give the point (22, 48).
        ASSERT_TRUE(d.m_Tree.GetItemRect(item, &r, TRUE));
        const LPARAM at = MAKELPARAM(r.left + 2, r.top + r.Height() / 2);
        // Real button messages are needed, because the wizard changes pages on a mouse selection
        // and not on SelectItem.
        d.m_Tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        d.m_Tree.SendMessage(WM_LBUTTONUP, 0, at);
    }
    static void ClickFinish(CNewZEVAFileDlg& d) { ClickControl(&d, IDC_WIZARD_FINISH); }
    static void SwitchTo(CNewZEVAFileDlg& d, BOOL simple)
    {
        // Both radios are set before the click is delivered, so the handler already finds the new
        // choice.
        wizardpage::SetChecked(d.m_Simple, simple);
        wizardpage::SetChecked(d.m_Advanced, !simple);
        ClickControl(&d, simple ? IDC_WIZARD_SIMPLE : IDC_WIZARD_ADVANCED);
    }
    static CString ItemText(CNewZEVAFileDlg& d, HTREEITEM item) { return d.m_Tree.GetItemText(item); }
    static std::vector<CString> RootTexts(CNewZEVAFileDlg& d)
    {
        std::vector<CString> texts;
        // Walks the top level only; children such as the prediction pages are not included.
        for (HTREEITEM i = d.m_Tree.GetRootItem(); i; i = d.m_Tree.GetNextSiblingItem(i))
            texts.push_back(ItemText(d, i));
        return texts;
    }
    static BOOL Bold(CNewZEVAFileDlg& d, HTREEITEM item)
    {
        // The returned state may carry other bits, hence the mask before the comparison.
        return (d.m_Tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
    }
    static void TypeSymbol(CNewZEVAFileDlg& d, const char* symbol)
    {
        // The cast holds because slot 0 is the basic page, which the wizard makes when it opens.
        static_cast<CNewZEVAFileBasicInfoView*>(d.Page(0))->m_SymbolEdit.SetWindowText(symbol);
    }
    // Puts a failing page into a slot of the advanced tree.
    static CFailingPage* PlantFailingPage(CNewZEVAFileDlg& d, int index)
    {
        // The new page is created under the wizard's page host before the old one is deleted. A
        // slot not yet filled is null, and deleting null does nothing. The slot then owns the new
        // page, so the test must not delete the returned pointer.
        auto* page = new CFailingPage;
        EXPECT_TRUE(page->CreatePage(&d, &d.m_PageHost, nullptr, &d.m_Data));
        delete d.m_pPages[index];
        d.m_pPages[index] = page;
        return page;
    }

    // RunDialog holds this by reference and reads it when each box opens, so a change made during
    // the run still counts.
    int m_answer = IDOK;
    bool m_ended = false;
};

} // namespace

TEST_F(NewZEVAFileDlgTest, AFirstRunOpensSimpleWithThreeItemsAndTheBasicPage)
{
    Run([&](CNewZEVAFileDlg& d) {
        EXPECT_TRUE(d.m_bSimpleInterface);
        EXPECT_TRUE(wizardpage::IsChecked(d.m_Simple));
        EXPECT_FALSE(wizardpage::IsChecked(d.m_Advanced));
        // The count takes in children as well, so three items for three roots means a flat tree.
        EXPECT_EQ(d.m_Tree.GetCount(), 3u);
        EXPECT_EQ(RootTexts(d),
                  (std::vector<CString>{"Basic Information", "Data Parameters", "Instant Configurations"}));
        EXPECT_EQ(d.m_nCurrentPage, 0);
        ASSERT_NE(d.Page(0), nullptr);
        EXPECT_TRUE(d.Page(0)->IsWindowVisible());
        EXPECT_EQ(d.Page(1), nullptr) << "pages are made when first shown";
        EXPECT_TRUE(Bold(d, d.TreeItem(0)));
        EXPECT_EQ(QXCaption(d.m_Description), d.Page(0)->GetDescription());
    });
}

TEST_F(NewZEVAFileDlgTest, TheAdvancedTreeHasBoldOpenParentsAndEveryPageOfThisBuild)
{
    WriteProfileInt("SetupDefaults", "SimpleInterface", 0);
    Run([&](CNewZEVAFileDlg& d) {
        const std::vector<CString> roots = RootTexts(d);
        EXPECT_EQ(roots, (std::vector<CString>{"Basic Information", "Data Parameters", "Prediction System",
                                               "Trade System"}));
        // The walk to the third root below needs three roots; this ASSERT leaves only the lambda.
        ASSERT_GE(roots.size(), 3u);
        HTREEITEM system = d.m_Tree.GetNextSiblingItem(d.m_Tree.GetNextSiblingItem(d.m_Tree.GetRootItem()));
        EXPECT_TRUE(Bold(d, system));
        EXPECT_TRUE(d.m_Tree.GetItemState(system, TVIS_EXPANDED) & TVIS_EXPANDED);
        std::vector<CString> children;
        for (HTREEITEM i = d.m_Tree.GetChildItem(system); i; i = d.m_Tree.GetNextSiblingItem(i))
            children.push_back(ItemText(d, i));
        EXPECT_EQ(children,
                  (std::vector<CString>{"Adv. Training Options", "Base Smoothing Period", "Input Indicators",
                                        "Net's Parameters", "Genetic Parameters"}));
        // Page numbers are shared by both interfaces: number 2, the instant configurations, has no
        // item in the advanced tree.
        EXPECT_EQ(d.TreeItem(2), nullptr);
        for (int index : {3, 4, 5, 6, 7})
            EXPECT_EQ(d.m_Tree.GetParentItem(d.TreeItem(index)), system) << index;
        // The trade system's page is the parent of its three constraint pages, open and bold.
        HTREEITEM trade = d.TreeItem(8);
        ASSERT_NE(trade, nullptr);
        EXPECT_TRUE(Bold(d, trade));
        EXPECT_TRUE(d.m_Tree.GetItemState(trade, TVIS_EXPANDED) & TVIS_EXPANDED);
        std::vector<CString> constraints;
        for (HTREEITEM i = d.m_Tree.GetChildItem(trade); i; i = d.m_Tree.GetNextSiblingItem(i))
            constraints.push_back(ItemText(d, i));
        EXPECT_EQ(constraints,
                  (std::vector<CString>{"Price Constraints", "Position Constraints", "Size Constraints"}));
    });
}

TEST_F(NewZEVAFileDlgTest, ThePredictionSystemNodeShowsItsOverviewAndHelpAsksForTheWizardsContext)
{
    WriteProfileInt("SetupDefaults", "SimpleInterface", 0);
    qxtest::TempDir help;
    // The help pages lie in a folder named like the help file without its extension: ZEVA.chm
    // leads to ZEVA/index.html.
    qxtest::WriteFile(help / "ZEVA/index.html", "<p>index</p>");
    const std::string opener = help / "opener";
    qxtest::WriteRecordingScript(opener);
    // Must stay in scope for the whole run, so that Help starts the recording script instead of a
    // real viewer.
    qxtest::ScopedEnv openerEnv("QX_OPENER", opener);
    Run([&](CNewZEVAFileDlg& d) {
        d.m_strHelpFile = (help / "ZEVA.chm").c_str();
        // Leaving the basic page validates it, so without a symbol the click below would be
        // refused.
        TypeSymbol(d, "IBM");
        // The group node has no page of its own: the wizard shows a text panel and marks the state
        // with kPredictionSystem.
        ClickItem(d, d.m_Tree.GetParentItem(d.TreeItem(3)));
        EXPECT_EQ(d.m_nCurrentPage, CNewZEVAFileDlg::kPredictionSystem);
        EXPECT_TRUE(d.m_TextPanel.IsWindowVisible());
        EXPECT_TRUE(QXCaption(d.m_TextPanel).Find("Broken up into Subsets of similiar Options") >= 0);
        EXPECT_EQ(QXCaption(d.m_Description), "");
        EXPECT_FALSE(d.Page(0)->IsWindowVisible());
        EXPECT_FALSE(Bold(d, d.TreeItem(0)));
        EXPECT_EQ(d.HelpContext(), 0x20000u + 425);
        ClickControl(&d, IDC_WIZARD_HELP);
        // The opener is a process of its own and writes its arguments some time after the click,
        // so the test polls for them.
        ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
        ClickItem(d, d.TreeItem(7));
        EXPECT_EQ(d.HelpContext(), 0x20000u + 429);
        EXPECT_FALSE(d.m_TextPanel.IsWindowVisible());
    });
    EXPECT_EQ(qxtest::RecordedArgs(opener), std::vector<std::string>{help / "ZEVA/index.html"});
}

TEST_F(NewZEVAFileDlgTest, OnlyAMouseSelectionSwitchesThePageAndItValidatesFirst)
{
    Run([&](CNewZEVAFileDlg& d) {
        // By program and by keyboard: the tree's selection moves, the page stays.
        d.m_Tree.SelectItem(d.TreeItem(1));
        EXPECT_EQ(d.m_nCurrentPage, 0);
        d.m_Tree.SetFocus();
        d.m_Tree.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(d.m_nCurrentPage, 0);
        EXPECT_EQ(d.Page(1), nullptr);
        // By mouse without a symbol: the basic page refuses and stays.
        ClickItem(d, d.TreeItem(1));
        EXPECT_EQ(d.m_nCurrentPage, 0);
        // The click had already moved the selection; after the refusal it goes back, so tree and
        // visible page agree.
        EXPECT_EQ(d.m_Tree.GetSelectedItem(), d.TreeItem(0));
        // Exactly one message: the moves by program and by keyboard did not validate the page.
        ASSERT_EQ(m_messages.size(), 1u);
        TypeSymbol(d, "IBM");
        ClickItem(d, d.TreeItem(1));
        EXPECT_EQ(d.m_nCurrentPage, 1);
        EXPECT_EQ(m_book->symbol, "IBM") << "the page left wrote itself into the record";
        EXPECT_TRUE(d.Page(1)->IsWindowVisible());
        EXPECT_FALSE(d.Page(0)->IsWindowVisible());
    });
}

TEST_F(NewZEVAFileDlgTest, LeavingTheInstantConfigurationsNeverAppliesThemFinishDoes)
{
    Run([&](CNewZEVAFileDlg& d) {
        TypeSymbol(d, "IBM");
        ClickItem(d, d.TreeItem(2));
        ASSERT_EQ(d.m_nCurrentPage, 2);
        ClickItem(d, d.TreeItem(0));
        EXPECT_EQ(d.m_nCurrentPage, 0);
        EXPECT_FALSE(m_data.InstantConfigApplied);
        m_ended = true;
        // Finish is pressed from page 0, so it has to reach the instant configurations although
        // they are not the current page.
        ClickFinish(d);
        EXPECT_TRUE(m_data.InstantConfigApplied);
    });
}

TEST_F(NewZEVAFileDlgTest, FinishStopsAtTheFirstFailingPageAndFocusesItsControlOnTimer12)
{
    Run([&](CNewZEVAFileDlg& d) {
        auto* basic = static_cast<CNewZEVAFileBasicInfoView*>(d.Page(0));
        // No symbol has been typed, so the basic page refuses. m_ended stays false, and Run()
        // closes the wizard afterwards.
        ClickFinish(d);
        ASSERT_TRUE(d.GetSafeHwnd()) << "a refused page keeps the wizard open";
        EXPECT_EQ(d.m_Tree.GetSelectedItem(), d.TreeItem(0));
        EXPECT_EQ(d.m_nCurrentPage, 0);
        EXPECT_EQ(d.m_pFocusTarget, &basic->m_SymbolEdit);
        // Moves the focus elsewhere first, so that the check below can only pass through the
        // timer's work.
        d.m_Finish.SetFocus();
        // The timer message is sent by hand instead of waiting for it. Handling it focuses the
        // stored control and clears the target, so it works once for each refusal.
        d.SendMessage(WM_TIMER, CNewZEVAFileDlg::kFocusTimer, 0);
        EXPECT_EQ(CWnd::GetFocus(), &basic->m_SymbolEdit);
        EXPECT_EQ(d.m_pFocusTarget, nullptr);
    });
}

TEST_F(NewZEVAFileDlgTest, AFailingGeneticPageIsSelectedAndShownAndTheLaterPagesAreNotApplied)
{
    WriteProfileInt("SetupDefaults", "SimpleInterface", 0);
    const INT_PTR answer = Run([&](CNewZEVAFileDlg& d) {
        TypeSymbol(d, "IBM");
        // Planted in slot 7, so Finish applies the pages before it and then meets the failure.
        CFailingPage* genetic = PlantFailingPage(d, CNewZEVAFileDlg::kGeneticParameters);
        ClickFinish(d);
        EXPECT_EQ(genetic->applied, 1);
        EXPECT_EQ(d.m_Tree.GetSelectedItem(), d.TreeItem(7));
        EXPECT_EQ(ItemText(d, d.m_Tree.GetSelectedItem()), "Genetic Parameters");
        EXPECT_EQ(d.m_nCurrentPage, 7);
        EXPECT_TRUE(genetic->IsWindowVisible());
        EXPECT_EQ(m_book->symbol, "IBM") << "the pages before it were applied";
        // The same page now passes, so the second Finish runs through and ends the wizard with
        // IDOK.
        genetic->fails = FALSE;
        m_ended = true;
        ClickFinish(d);
    });
    EXPECT_EQ(answer, IDOK);
}

TEST_F(NewZEVAFileDlgTest, TheTemplateTypeDisablesSaveAsDefaultAndReplacesTheDataPage)
{
    Run([&](CNewZEVAFileDlg& d) {
        // Checked first, to show that choosing a template clears the box as well as disabling it.
        SetQXControlBool(&d.m_SaveDefault, DISPID_QXCHECK_Check, TRUE);
        m_data.CreateTemplate = TRUE;
        // Code 3 makes the wizard look at CreateTemplate, so the flag must be set before the
        // message. The basic page reports the same code when the template item is chosen.
        d.SendMessage(UM_SETTINGCHANGED, 3, 0);
        EXPECT_FALSE(GetQXControlBool(&d.m_SaveDefault, DISPID_QXCHECK_Check));
        EXPECT_FALSE(GetQXControlBool(&d.m_SaveDefault, DISPID_ENABLED));
        // No symbol is typed here: with CreateTemplate set, the basic page lets go without one.
        ClickItem(d, d.TreeItem(1));
        EXPECT_EQ(d.m_nCurrentPage, 1);
        EXPECT_TRUE(d.m_TextPanel.IsWindowVisible());
        EXPECT_TRUE(QXCaption(d.m_TextPanel).Find("Template ZEVA Files") >= 0);
        EXPECT_TRUE(d.Page(1) == nullptr || !d.Page(1)->IsWindowVisible());
        // Other codes are ignored; back to a file, the box is open again, unchecked.
        m_data.CreateTemplate = FALSE;
        d.SendMessage(UM_SETTINGCHANGED, 2, 0);
        EXPECT_FALSE(GetQXControlBool(&d.m_SaveDefault, DISPID_ENABLED));
        d.SendMessage(UM_SETTINGCHANGED, 3, 0);
        EXPECT_TRUE(GetQXControlBool(&d.m_SaveDefault, DISPID_ENABLED));
        EXPECT_FALSE(GetQXControlBool(&d.m_SaveDefault, DISPID_QXCHECK_Check));
    });
}

TEST_F(NewZEVAFileDlgTest, TheAdviceComesOnTheFirstAdvancedSwitchOnlyAndPagesAreMadeAnew)
{
    Run([&](CNewZEVAFileDlg& d) {
        SwitchTo(d, FALSE);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].Find("stay with the Simple interface") >= 0);
        // The choice of interface is stored at the switch, without waiting for Finish.
        EXPECT_EQ(GetProfileInt("SetupDefaults", "SimpleInterface", 1), 0u);
        EXPECT_EQ(d.TreeItem(2), nullptr);
        TypeSymbol(d, "IBM");
        ClickItem(d, d.TreeItem(7));
        // Good only until the next switch, which empties the slot.
        CNewZEVAFilePageBase* first = d.Page(7);
        ASSERT_NE(first, nullptr);
        SwitchTo(d, TRUE);
        EXPECT_EQ(d.Page(7), nullptr) << "the simple interface has no genetic page";
        EXPECT_EQ(d.m_nCurrentPage, 0);
        EXPECT_NE(d.TreeItem(2), nullptr);
        SwitchTo(d, FALSE);
        EXPECT_EQ(m_messages.size(), 1u) << "the advice is shown once";
        EXPECT_EQ(d.Page(7), nullptr);
        EXPECT_EQ(d.Page(2), nullptr);
        // No symbol is typed again: IBM reached the record when the basic page was left earlier,
        // and the page made anew takes it from there.
        ClickItem(d, d.TreeItem(7));
        EXPECT_NE(d.Page(7), nullptr) << "made anew from the record";
        // A click on the radio already checked changes nothing.
        ClickControl(&d, IDC_WIZARD_ADVANCED);
        EXPECT_EQ(d.m_nCurrentPage, 7);
    });
}

TEST_F(NewZEVAFileDlgTest, EscapeLeavesTheWizardOpen)
{
    bool open = false;
    const INT_PTR answer = Run([&](CNewZEVAFileDlg& d) {
        auto* basic = static_cast<CNewZEVAFileBasicInfoView*>(d.Page(0));
        ::PostMessage(basic->m_SymbolEdit.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        // The key was posted, so it is handled only once the queue runs; the state is read after
        // that.
        PumpUntilIdle();
        open = d.GetSafeHwnd() && d.IsWindowVisible();
        m_ended = true;
        ClickControl(&d, IDC_WIZARD_CANCEL);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(answer, IDCANCEL);
}

// One run with the save box checked: the stored interface, the answer to the question, whether the
// instant configurations are visited, and the values expected in the profile. -3 is also the
// default passed to GetProfileInt, so a key never written differs from -1, which is stored when no
// configuration was chosen.
struct SaveCase {
    const char* name;
    int interfaceSimple;
    int answer;
    bool instantShown;
    int instantConfiguration; // -3: nothing written
    int investorType;         // -3: nothing written
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one this fixture already has.
class NewZEVAFileDlgSaveTest : public NewZEVAFileDlgTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(NewZEVAFileDlgSaveTest, SaveAsDefaultWritesOnlyOnOK)
{
    const SaveCase& c = GetParam();
    WriteProfileInt("SetupDefaults", "SimpleInterface", c.interfaceSimple);
    m_answer = c.answer;
    const INT_PTR answer = Run([&](CNewZEVAFileDlg& d) {
        TypeSymbol(d, "IBM");
        // Works only with the simple interface, as the advanced tree has no item 2 to click.
        if (c.instantShown) {
            ClickItem(d, d.TreeItem(2));
            auto* instant = static_cast<CNewZEVAFileInstConfigView*>(d.Page(2));
            instant->SelectSpeed(1);
            // Setting a radio by program is not relied on to clear its neighbour, so the old
            // choice is cleared by hand. Investor 0 and risk 2 are the indices expected in the
            // profile.
            wizardpage::SetChecked(instant->m_Investors[0], TRUE);
            wizardpage::SetChecked(instant->m_Investors[1], FALSE);
            wizardpage::SetChecked(instant->m_Risks[1], FALSE);
            wizardpage::SetChecked(instant->m_Risks[2], TRUE);
        }
        SetQXControlBool(&d.m_SaveDefault, DISPID_QXCHECK_Check, TRUE);
        m_ended = true;
        ClickFinish(d);
    });
    // Cancelling the save question gives up only the defaults; the wizard still finishes with
    // IDOK.
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Saving as Default");
    EXPECT_EQ(static_cast<int>(GetProfileInt("SetupDefaults", "InstantConfiguration", -3)),
              c.instantConfiguration);
    EXPECT_EQ(static_cast<int>(GetProfileInt("SetupDefaults", "InvestorType", -3)), c.investorType);
    // The risk is stored together with the investor type: 2 if that was written, otherwise
    // nothing.
    EXPECT_EQ(static_cast<int>(GetProfileInt("SetupDefaults", "RiskType", -3)),
              c.investorType == -3 ? -3 : 2);
    // The record's defaults are the engines' values after Finish applied every page.
    EXPECT_EQ(static_cast<int>(GetProfileInt("SetupDefaults", "EpochsHigh", -3)),
              c.answer == IDOK ? m_genetics->epochs.m_Max : -3);
}

// Cancel writes nothing even though the page was visited. With OK but no visit, the configuration
// is stored as -1 and the investor type is left out. The names become part of the test names, so
// they must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NewZEVAFileDlgSaveTest,
                         ::testing::Values(SaveCase{"SimpleOK", 1, IDOK, true, 1, 0},
                                           SaveCase{"SimpleCancel", 1, IDCANCEL, true, -3, -3},
                                           SaveCase{"SimpleNeverShown", 1, IDOK, false, -1, -3},
                                           SaveCase{"AdvancedOK", 0, IDOK, false, -1, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewZEVAFileDlgTest, TheSeamMakesTheEnginesFirstAndRunsTheWizardOverTheCallersRecord)
{
    CWizardCoreDialogs dialogs;
    bool wizardOpened = false;
    // RunNewFileWizard makes its own dialog, so there is none to hand to RunDialog; this hook
    // finds the wizard by its type.
    QxSetModalHook([&](HWND w) {
        CWnd* window = CWnd::FromHandlePermanent(w);
        if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
            m_messages.push_back(box->m_strMessage);
            box->EndWithResult(IDOK);
        } else if (auto* d = dynamic_cast<CNewZEVAFileDlg*>(window)) {
            wizardOpened = true;
            // The same object and not a copy, which is how the caller sees the symbol after the
            // run.
            EXPECT_EQ(&d->m_Data, &m_data);
            TypeSymbol(*d, "IBM");
            ClickFinish(*d);
        }
    });
    EXPECT_EQ(dialogs.RunNewFileWizard(nullptr, nullptr, nullptr, m_data), IDOK);
    EXPECT_TRUE(wizardOpened);
    EXPECT_EQ(m_book->symbol, "IBM");
    EXPECT_NE(m_data.InputIndicators, nullptr) << "the engines' indicator sets were taken";

    // Engines that cannot be made: IDCANCEL, and no wizard opens.
    wizardOpened = false;
    CRefusingFactory refusing;
    // Takes the place of the engine's factory for the whole process, so it must be revoked before
    // `refusing` leaves scope and before another test needs engines.
    ASSERT_TRUE(SUCCEEDED(RegisterInprocFactory(CLSID_GeneticNN, &refusing)));
    // Fresh data without engines, so the call has to make them and meets the refusal.
    CNewZEVAFileData bare;
    EXPECT_EQ(dialogs.RunNewFileWizard(nullptr, nullptr, nullptr, bare), IDCANCEL);
    RevokeInprocFactory(CLSID_GeneticNN);
    EXPECT_FALSE(wizardOpened);
    // The hook holds references to locals of this test and must be removed before they go.
    QxSetModalHook({});
}
