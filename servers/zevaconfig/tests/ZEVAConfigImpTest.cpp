#include "servers/zevaconfig/ZEVAConfigImp.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Bstr.h"
#include "servers/zevaconfig/EditDisplayAndFormatting.h"
#include "servers/zevaconfig/EditGraphics.h"
#include "servers/zevaconfig/EditOnlineBrokerage.h"
#include "servers/zevaconfig/EditOnlineSettings.h"
#include "servers/zevaconfig/EditStartupOptions.h"
#include "servers/zevaconfig/EditTrainingOptions.h"
#include "servers/zevaconfig/ZEVAConfigurations.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

// The server's object over the rig's windows, with stand-in pages.
class HostTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        m_object = new CZEVAConfigurations;
        // This reference is the test's own. TearDown gives it back before the base class cleans
        // up, since the host's window is a child of the rig's view.
        m_object->AddRef();
        // AddConfigViews hangs its items below these roots, so they must be in the tree first.
        AddMainRoots();
    }
    void TearDown() override
    {
        m_object->Release();
        ConfigTest::TearDown();
    }

    // Initialises the object with the container as filled and the stand-in pages.
    HRESULT Initialize()
    {
        // The host exists only after this call, so the factory can be set no earlier. That is soon
        // enough, because pages are made on selection and not during Initialize.
        const HRESULT hr =
            m_object->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, &m_engines);
        if (Imp())
            Imp()->SetPageFactory([this](WORD group, WORD item) -> std::unique_ptr<CEditConfigBase> {
                const DWORD view = View(group, item);
                // Checked before the count goes up: a view without a page does not count as made,
                // whereas a page whose Init fails does.
                if (m_noPage.count(view)) return nullptr;
                // Pages of group 8 carry their item as the page number and the others carry -1.
                auto page = std::make_unique<StandInPage>(group == 8 ? item : -1);
                page->failInit = m_failing.count(view) > 0;
                // The page keeps a pointer into the map. Entries of a std::map do not move when
                // others are added, and the count can still be read after the page is destroyed.
                page->saves = &m_saves[view];
                ++m_made[view];
                return page;
            });
        return hr;
    }
    CZEVAConfigImp* Imp() const { return m_object->GetImp(); }
    StandInPage* Page(DWORD view) const { return dynamic_cast<StandInPage*>(Imp()->GetPage(view)); }
    // A failed ASSERT leaves this function alone; the calling test goes on.
    void Select(DWORD view) { ASSERT_EQ(m_object->HandleTreeViewChanged(view), S_OK); }
    // The pages that exist, by view.
    std::set<DWORD> Pages() const
    {
        // The host stores pages by slot, so each slot in use is turned back into a view by trying
        // the group and item pairs and comparing their slots.
        std::set<DWORD> out;
        for (int slot = 0; slot <= kConfigPageCount; ++slot)
            if (Imp()->GetPage(slot))
                for (WORD g : {1, 4, 6, 8})
                    for (WORD i = 0; i <= 10; ++i)
                        if (CZEVAConfigImp::SlotOf(View(g, i)) == slot) out.insert(View(g, i));
        return out;
    }
    bool MessageShown() const { return m_message.IsWindowVisible() != FALSE; }
    // Clears the text as well as the window, so that a refusal left from an earlier step cannot
    // satisfy a later check.
    void HideMessage()
    {
        m_message.ShowWindow(SW_HIDE);
        m_message.SetText("");
    }

    CZEVAConfigurations* m_object = nullptr;
    // Views whose page is made but fails in Init.
    std::set<DWORD> m_failing;
    // Views for which the factory gives no page at all.
    std::set<DWORD> m_noPage;
    // How often a page was made for each view. This tells a rebuilt page from a kept one even if
    // the new object lands at the old address.
    std::map<DWORD, int> m_made;
    std::map<DWORD, int> m_saves;
};

// What a tree item shows, in a form that compares as a whole.
struct TreeItem {
    DWORD data;
    std::string text;
    int image;
    bool bold;
    bool operator==(const TreeItem&) const = default;
};

// Lets a failing comparison print the group and item instead of one raw number.
std::ostream& operator<<(std::ostream& os, const TreeItem& t)
{
    return os << "(" << LOWORD(t.data) << ", " << HIWORD(t.data) << ") " << t.text << " image " << t.image
              << (t.bold ? " bold" : "");
}

// Lists one level in display order. A null parent gives the root items.
std::vector<TreeItem> Children(const CTreeCtrlExt& tree, HTREEITEM parent)
{
    std::vector<TreeItem> out;
    for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
         item = tree.GetNextSiblingItem(item)) {
        TVITEM record{};
        // The image is read through the record; the other properties have accessors of their own.
        record.mask = TVIF_IMAGE;
        record.hItem = item;
        tree.GetItem(&record);
        out.push_back({static_cast<DWORD>(tree.GetItemData(item)), tree.GetItemText(item).GetString(),
                       record.iImage, (tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0});
    }
    return out;
}

} // namespace

TEST_F(HostTest, IsMyViewAndHeaderTextOverEveryGroupAndItem)
{
    const std::map<DWORD, std::string> mine = {
        {View(8, 1), " Edit Program Settings"},
        {View(8, 2), " Edit Graphics"},
        {View(8, 3), " Edit Display and Formatting"},
        {View(8, 4), " Edit Startup Options"},
        {View(8, 5), " Edit Online Settings"},
        {View(8, 6), " Edit Online Brokerage"},
        {View(8, 7), " Edit Email Settings"},
        {View(8, 8), " Edit Fetchlink"},
        {View(8, 9), " Edit Training Options (Global)"},
        {View(8, 10), " Online Tutorials"},
        {View(1, 5), " Instant Configurations (Optimally Sets All Parameters Instantly)"},
        {View(4, 1), " Edit Advanced Training Options"},
        {View(4, 2), " Edit Data Processing"},
        {View(4, 3), " Edit Indicators"},
        {View(4, 4), " Edit Net's Parameters"},
        {View(4, 5), " Edit Genetic Parameters"},
        {View(6, 1), " Edit General Options"},
        {View(6, 2), " Edit Price Constraints"},
    };
    ASSERT_EQ(Initialize(), S_OK);
    // The ranges run past the known groups and items on purpose, so that neighbours such as (8,
    // 11) and (9, 1) are checked too. Of the 130 views, 18 belong to the server.
    for (WORD group = 0; group <= 9; ++group) {
        for (WORD item = 0; item <= 12; ++item) {
            const DWORD view = View(group, item);
            const auto expected = mine.find(view);
            // Neither valid answer is -1, so a result that was not written would be noticed.
            LONG isMine = -1;
            ASSERT_EQ(m_object->IsMyView(view, &isMine), S_OK);
            EXPECT_EQ(isMine, expected != mine.end() ? 1 : 0) << group << ", " << item;
            BSTR text = nullptr;
            ASSERT_EQ(m_object->GetHeaderText(view, &text), S_OK);
            // A foreign view gets an empty string, not a null one, and the comparison would fail
            // on null.
            EXPECT_STREQ(text, expected != mine.end() ? expected->second.c_str() : "")
                << group << ", " << item;
            // The caller owns the returned string and has to free it.
            SysFreeString(text);
        }
    }
}

TEST_F(HostTest, WithoutAHostEveryMethodDoesNothing)
{
    // No Initialize has been called here, so there is no host behind the object. The calls still
    // succeed, and the tree stays without a (8, 0) item.
    LONG mine = -1;
    EXPECT_EQ(m_object->IsMyView(View(8, 1), &mine), S_OK);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(m_object->AddConfigViews(1), S_OK);
    EXPECT_EQ(m_object->HandleTreeViewChanged(View(8, 1)), S_OK);
    EXPECT_EQ(m_tree.FindItemByData(8, 0), nullptr);
    // A missing program manager or container fails the host; the object keeps it and stays quiet.
    EXPECT_EQ(m_object->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, nullptr),
              S_FALSE);
    // Succeeds because a host already exists, but does not build it again: m_bCreated stays 0 and
    // selecting a view makes no page.
    EXPECT_EQ(m_object->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, &m_engines),
              S_OK);
    ASSERT_NE(Imp(), nullptr);
    EXPECT_EQ(Imp()->m_bCreated, 0);
    EXPECT_EQ(m_object->HandleTreeViewChanged(View(8, 1)), S_OK);
    EXPECT_TRUE(Pages().empty());

    // A second object is needed for the other argument, as the first one holds on to its failed
    // host.
    auto* second = new CZEVAConfigurations;
    second->AddRef();
    EXPECT_EQ(second->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, nullptr, &m_engines), S_FALSE);
    second->Release();
}

TEST_F(HostTest, ASecondInitializeKeepsTheOneHost)
{
    Fill("bt");
    ASSERT_EQ(Initialize(), S_OK);
    CZEVAConfigImp* first = Imp();
    const HWND window = first->m_hWnd;
    // The count is taken again after the second call. A host that assigned the container once more
    // without releasing it would raise it to 4.
    EXPECT_EQ(m_book->RefCount(), 3u); // the test's, the caller's container's and the host's
    EXPECT_EQ(m_object->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, &m_engines),
              S_OK);
    EXPECT_EQ(Imp(), first);
    EXPECT_EQ(first->m_hWnd, window);
    EXPECT_EQ(m_book->RefCount(), 3u);
    EXPECT_EQ(::GetParent(window), m_view.m_hWnd);
    // The host's window is a child of the view and stays hidden. It serves the host without
    // appearing itself.
    EXPECT_EQ(::GetWindowLong(window, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), static_cast<LONG>(WS_CHILD));
}

TEST_F(HostTest, AddConfigViewsBuildsTheAdvancedAndTheBasicTree)
{
    const std::vector<TreeItem> advancedOptions = {
        {View(8, 1), "Program Settings", 39, false},         {View(8, 2), "Graphics", 40, false},
        {View(8, 3), "Display and Formatting", 17, false},   {View(8, 4), "Startup Options", 41, false},
        {View(8, 5), "Online Settings", 42, false},          {View(8, 6), "Online Brokerage", 43, false},
        {View(8, 7), "Email Settings", 44, false},           {View(8, 8), "Fetchlink", 45, false},
        {View(8, 9), "Training Options (Global)", 7, false}, {View(8, 10), "Online Tutorials", 49, false},
    };
    const std::vector<TreeItem> advancedPrediction = {
        {View(4, 1), "Adv. Training Options", 8, false}, {View(4, 2), "Data Processing", 46, false},
        {View(4, 3), "Indicators", 47, false},           {View(4, 4), "Net's Parameters", 13, false},
        {View(4, 5), "Genetic Parameters", 52, false},
    };
    const std::vector<TreeItem> trade = {
        {View(6, 1), "General", 7, false},
        {View(6, 2), "Trade Constraints", 8, false},
    };
    const std::vector<TreeItem> roots = {
        {View(1, 0), "ZEVA", 51, true},
        {View(2, 0), "Prediction System", 13, true},
        {View(5, 0), "Trade System", 2, true},
        {View(8, 0), "Options", 38, true},
    };
    const std::vector<TreeItem> options4 = {{View(4, 0), "Options", 38, true}};
    const std::vector<TreeItem> options6 = {{View(6, 0), "Options", 38, true}};
    const std::vector<TreeItem> instant = {{View(1, 5), "Instant Configurations", 31, false}};
    ASSERT_EQ(Initialize(), S_OK);
    // Only 1 gives the advanced tree. 0 and 2 must both give the basic one, and 2 shows that the
    // value is not treated as a plain yes or no.
    for (int configuration : {1, 0, 2}) {
        SCOPED_TRACE(configuration);
        // The tree is emptied and its roots added again, since AddConfigViews would otherwise add
        // to the items of the previous round.
        m_tree.DeleteAllItems();
        AddMainRoots();
        ASSERT_EQ(m_object->AddConfigViews(configuration), S_OK);
        const bool advanced = configuration == 1;
        std::vector<TreeItem> global = advancedOptions, prediction = advancedPrediction;
        if (!advanced) {
            // The basic tree lacks Program Settings, Startup Options and Online Settings, which
            // leaves seven of the ten items.
            std::erase_if(global, [](const TreeItem& t) {
                return t.data == View(8, 1) || t.data == View(8, 4) || t.data == View(8, 5);
            });
            // Of the prediction options just the first, Adv. Training Options, remains.
            prediction.resize(1);
        }
        EXPECT_EQ(Children(m_tree, nullptr), roots);
        EXPECT_EQ(Children(m_tree, m_tree.FindItemByData(8, 0)), global);
        EXPECT_EQ(Children(m_tree, m_tree.FindItemByData(1, 0)), instant);
        // The two inner "Options" items sit below the system roots, and the pages' items hang one
        // level further down. (2, 0) leads to (4, 0), and (5, 0) to (6, 0).
        EXPECT_EQ(Children(m_tree, m_tree.FindItemByData(2, 0)), options4);
        EXPECT_EQ(Children(m_tree, m_tree.FindItemByData(4, 0)), prediction);
        EXPECT_EQ(Children(m_tree, m_tree.FindItemByData(5, 0)), options6);
        EXPECT_EQ(Children(m_tree, m_tree.FindItemByData(6, 0)), trade);
    }
}

TEST_F(HostTest, TheEnabledStateFollowsTheFileTheDataAndTheTradeSystem)
{
    // The trade items need an open file and a trade system that can train or is training. The
    // prediction items need an open file and a book with entries. Instant Configurations is
    // enabled when either of the two is: with 0 entries and canTrain 1 it stays enabled through
    // the trade system alone. A query without an answer counts as an open file here.
    const struct {
        int fileOpen; // -1: the main view does not answer
        std::string slots;
        int entries;
        LONG canTrain, isTraining;
        bool trade, prediction, instant;
    } cases[] = {
        {1, "bt", 100, 1, 0, true, true, true},  {1, "bt", 100, 0, 1, true, true, true},
        {1, "bt", 100, 0, 0, false, true, true}, {1, "bt", 0, 1, 0, true, false, true},
        {1, "bt", 0, 0, 0, false, false, false}, {0, "bt", 100, 1, 1, false, false, false},
        {-1, "bt", 5, 1, 0, true, true, true},   {1, "", 100, 1, 1, false, false, false},
        {1, "b", 100, 1, 1, false, true, true},  {1, "t", 100, 1, 0, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.fileOpen << " slots '" << c.slots << "' entries "
                                        << c.entries << " can " << c.canTrain << " trains " << c.isTraining);
        m_answers.clear();
        // Leaving the code out of the map is what makes the main view give no answer.
        if (c.fileOpen >= 0) m_answers[kQueryFileOpen] = c.fileOpen;
        m_book->entries = c.entries;
        m_trade->canTrain = c.canTrain;
        m_trade->isTraining = c.isTraining;
        Fill(c.slots);
        // Each case takes a new object, because the engines are handed over in Initialize and a
        // second Initialize on the same object would not take them again.
        auto* object = new CZEVAConfigurations;
        object->AddRef();
        m_tree.DeleteAllItems();
        AddMainRoots();
        ASSERT_EQ(object->Initialize(m_view.m_hWnd, &m_tree, &m_area, &m_message, &m_progMngr, &m_engines),
                  S_OK);
        ASSERT_EQ(object->AddConfigViews(1), S_OK);
        auto enabled = [this](WORD g, WORD i) {
            return m_tree.IsItemEnabled(m_tree.FindItemByData(g, i)) != 0;
        };
        // Item 0 is the "Options" parent, which is disabled together with its children.
        for (WORD i = 0; i <= 2; ++i)
            EXPECT_EQ(enabled(6, i), c.trade) << "(6, " << i << ")";
        for (WORD i = 0; i <= 5; ++i)
            EXPECT_EQ(enabled(4, i), c.prediction) << "(4, " << i << ")";
        EXPECT_EQ(enabled(1, 5), c.instant);
        // The program-wide settings do not depend on a file or an engine.
        for (WORD i = 0; i <= 10; ++i)
            EXPECT_TRUE(enabled(8, i)) << "(8, " << i << ")";
        // Disabling stops at the item itself.
        EXPECT_TRUE(enabled(2, 0));
        EXPECT_TRUE(enabled(5, 0));
        object->Release();
    }
}

TEST_F(HostTest, APageIsMadeOnlyWhenItsConditionHoldsElseTheRefusalShows)
{
    const std::string training = kRefusalTrainingText, noFile = kRefusalNoFileText;
    EXPECT_EQ(training,
              "This Configuration is\nNot Available When\nThe System is Training\nStop Training to Access");
    EXPECT_EQ(noFile,
              "This Configuration is\nNot Available When\nNo ZEVA File is Open\nOpen an ZEVA File to Access");
    // Each view is refused only for the training that concerns it. Instant Configurations needs
    // both systems idle, (4, 1) and (4, 2) look at the prediction system, (4, 3) and (4, 5) at the
    // optimiser, and group 6 at the trade system. Group 8 is shown in any state. Rows such as (4,
    // 1) with the trade system and the optimiser training prove that the other flags are ignored.
    const struct {
        DWORD view;
        int fileOpen, predTraining, tradeTraining; // -1: not answered
        BOOL optimiserTraining;
        std::string slots;
        int entries;
        bool made;
        std::string refusal;
    } cases[] = {
        {View(8, 1), 0, 1, 1, TRUE, "", 0, true, ""},
        {View(8, 9), -1, -1, -1, FALSE, "", 0, true, ""},
        {View(1, 5), 1, 0, 0, FALSE, "b", 10, true, ""},
        {View(1, 5), 1, 1, 0, FALSE, "b", 10, false, training},
        {View(1, 5), 1, 0, 1, FALSE, "b", 10, false, training},
        {View(1, 5), -1, 0, 0, FALSE, "b", 10, false, training},
        {View(4, 1), 1, 0, 1, TRUE, "bg", 10, true, ""},
        {View(4, 2), 1, 1, 0, FALSE, "bg", 10, false, training},
        {View(4, 2), 0, 0, 0, FALSE, "", 0, false, noFile},
        {View(4, 3), 1, 1, 1, FALSE, "bg", 10, true, ""},
        {View(4, 3), 1, 0, 0, TRUE, "bg", 10, false, training},
        {View(4, 3), 0, 0, 0, FALSE, "g", 0, false, noFile},
        {View(4, 5), 1, 0, 0, TRUE, "b", 10, true, ""}, // no optimiser counts as not training
        {View(6, 1), 1, 1, 0, FALSE, "bt", 10, true, ""},
        {View(6, 2), 1, 0, 1, FALSE, "bt", 10, false, training},
        {View(6, 2), 1, 0, 0, FALSE, "b", 10, false, training}, // no trade system
        {View(6, 1), 1, 0, 0, FALSE, "", 0, false, noFile},
    };
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddConfigViews(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << LOWORD(c.view) << ", " << HIWORD(c.view) << ") file " << c.fileOpen << " pred "
                     << c.predTraining << " trade " << c.tradeTraining << " opt " << c.optimiserTraining
                     << " slots '" << c.slots << "'");
        m_answers.clear();
        const std::pair<int, int> answers[] = {{kQueryFileOpen, c.fileOpen},
                                               {kQueryPredictionTraining, c.predTraining},
                                               {kQueryTradeTraining, c.tradeTraining}};
        // A negative value is left out, so that the query goes unanswered instead of being
        // answered with -1.
        for (const auto& [code, answer] : answers)
            if (answer >= 0) m_answers[code] = answer;
        m_optimiser->isTraining = c.optimiserTraining;
        m_book->entries = c.entries;
        Fill(c.slots);
        // The host has its own container, filled in Initialize. It is emptied and filled again
        // here so that it follows the slots of this case.
        Imp()->m_COMContainer.ReleaseAll();
        Imp()->m_COMContainer.AssignFrom(m_engines);
        // Goes to a foreign view first. It closes the page of the previous case and makes the next
        // selection a real change, even where two cases use the same view.
        Select(View(0, 1));
        HideMessage();
        Select(c.view);
        // The refusal and the page exclude each other: either one page exists and the message is
        // hidden, or the other way round.
        EXPECT_EQ(Pages(), c.made ? std::set<DWORD>{c.view} : std::set<DWORD>{});
        EXPECT_EQ(MessageShown(), !c.made);
        // The text depends on more than the file query. (6, 1) with an open file but no engines
        // gives the no-file text, while (6, 2) with a filled book but no trade system gives the
        // training text.
        EXPECT_EQ(std::string(m_message.m_strText.GetString()), c.refusal);
        if (c.made) {
            EXPECT_NE(Page(c.view)->GetStyle() & WS_VISIBLE, 0u);
            // The page must use the host's container and not the caller's, so that engines
            // exchanged later by LinkTradeSystem reach it.
            EXPECT_EQ(Page(c.view)->m_pCOMContainer, &Imp()->m_COMContainer);
        }
    }
}

TEST_F(HostTest, APageThatFailsOrDoesNotExistShowsTheRefusal)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddConfigViews(1);
    // Two ways of getting no page, a failing Init and a factory that returns null, must look the
    // same to the user.
    m_failing = {View(8, 2)};
    m_noPage = {View(8, 3)};
    for (DWORD view : {View(8, 2), View(8, 3)}) {
        HideMessage();
        Select(view);
        EXPECT_TRUE(Pages().empty());
        EXPECT_TRUE(MessageShown());
        // These views need no file, but the no-file text is what the host falls back to when a
        // page cannot be had.
        EXPECT_STREQ(m_message.m_strText.GetString(), kRefusalNoFileText);
    }
}

TEST_F(HostTest, TheShownItemSelectedAgainAsksNothingAndLeavingAModifiedPageAsks)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddConfigViews(1);
    AnswerBoxes(IDYES);
    Select(View(8, 2));
    StandInPage* page = Page(View(8, 2));
    ASSERT_NE(page, nullptr);
    // Set so that a wrongly repeated switch would ask about saving and be noticed.
    page->m_bModified = 1;
    Select(View(8, 2));
    // The same object and a count of 1 together prove that the page was not closed and made again.
    EXPECT_EQ(Page(View(8, 2)), page);
    EXPECT_EQ(m_made[View(8, 2)], 1);
    EXPECT_TRUE(m_boxes.empty());

    const struct {
        int answer;
        int saves;
    } answers[] = {{IDYES, 1}, {IDNO, 0}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        m_saves[View(8, 3)] = 0;
        Select(View(8, 3));
        // In the first round, leaving the modified (8, 2) has already asked a question. It is
        // dropped here so that the count below covers only the switch being tested.
        m_boxes.clear();
        page = Page(View(8, 3));
        ASSERT_NE(page, nullptr);
        page->m_bModified = 1;
        AnswerBoxes(a.answer);
        // The handle is kept because the page object is gone after the switch, and only the handle
        // can still be asked about.
        const HWND window = page->m_hWnd;
        Select(View(8, 4));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "Save Modified Settings?");
        EXPECT_EQ(m_boxes[0].caption, "ZEVA Configurations");
        // The count outlives the page. Either answer closes the page, and just the yes saves it
        // first.
        EXPECT_EQ(m_saves[View(8, 3)], a.saves);
        EXPECT_FALSE(::IsWindow(window));
        EXPECT_EQ(Pages(), std::set<DWORD>{View(8, 4)});
    }
    // An unmodified page goes without a question.
    m_boxes.clear();
    Select(View(8, 5));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HostTest, AnOptionsItemOrAForeignViewClosesThePageAndShowsNothing)
{
    ASSERT_EQ(Initialize(), S_OK);
    m_object->AddConfigViews(1);
    AnswerBoxes(IDNO);
    // Three "Options" parents, an item past the end of group 8 and a view of another group. None
    // of them has a page here.
    for (DWORD view : {View(8, 0), View(4, 0), View(6, 0), View(8, 11), View(2, 1)}) {
        SCOPED_TRACE(testing::Message() << LOWORD(view) << ", " << HIWORD(view));
        Select(View(8, 2));
        ASSERT_EQ(Pages(), std::set<DWORD>{View(8, 2)});
        // With the page modified, the single question shows that closing it this way still gives
        // the user the chance to save.
        Page(View(8, 2))->m_bModified = 1;
        m_boxes.clear();
        HideMessage();
        Select(view);
        EXPECT_TRUE(Pages().empty());
        // Nothing was refused, so the message must stay hidden as well.
        EXPECT_FALSE(MessageShown());
        EXPECT_EQ(m_boxes.size(), 1u);
    }
    // No item of the server counts as current after a view without a page.
    EXPECT_EQ(Imp()->m_nCurrentItem, -1);
}

namespace {

// The host with a page of each kind selected in turn, reached by broadcasts.
class BroadcastTest : public HostTest {
protected:
    // Starts from a state in which each view's condition holds, so a test only has to change the
    // one thing it is about. The engines are filled in before Initialize because the host takes
    // its references there.
    void SetUp() override
    {
        HostTest::SetUp();
        m_answers = {{kQueryFileOpen, 1}, {kQueryPredictionTraining, 0}, {kQueryTradeTraining, 0}};
        m_book->entries = 50;
        m_trade->canTrain = 1;
        Fill("btg");
        ASSERT_EQ(Initialize(), S_OK);
        m_object->AddConfigViews(1);
    }
    // The messages are handled when the queue is pumped, so the effects can be checked only after
    // PumpUntilIdle.
    void Broadcast(UINT message)
    {
        m_progMngr.BroadcastMessage(message, 0, 0, FALSE);
        PumpUntilIdle();
    }
};

} // namespace

TEST_F(BroadcastTest, TrainingStartsCloseTheirSystemsPagesAndShowTheCurrentViewAgain)
{
    // The start of prediction training closes group 4, Instant Configurations and Fetchlink. The
    // start of trade training closes group 6 only and leaves Instant Configurations open, although
    // that view is refused while the trade system trains.
    const struct {
        UINT message;
        DWORD view;
        bool closes;
    } cases[] = {
        {UM_TRAININGSTARTED, View(4, 1), true},          {UM_TRAININGSTARTED, View(4, 4), true},
        {UM_TRAININGSTARTED, View(1, 5), true},          {UM_TRAININGSTARTED, View(8, 8), true},
        {UM_TRAININGSTARTED, View(6, 1), false},         {UM_TRAININGSTARTED, View(8, 1), false},
        {UM_TRADESYSTRAININGSTARTED, View(6, 1), true},  {UM_TRADESYSTRAININGSTARTED, View(6, 2), true},
        {UM_TRADESYSTRAININGSTARTED, View(4, 2), false}, {UM_TRADESYSTRAININGSTARTED, View(1, 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << std::dec << " (" << LOWORD(c.view) << ", "
                                        << HIWORD(c.view) << ")");
        // Leaves the previous view first, so that each case begins with a page made for it.
        Select(View(0, 1));
        Select(c.view);
        CEditConfigBase* before = Imp()->GetPage(c.view);
        ASSERT_NE(before, nullptr);
        // The pointer may be dangling after the broadcast, so the window handle and the count of
        // pages made are noted beforehand.
        const HWND window = before->m_hWnd;
        const int made = m_made[c.view];
        Broadcast(c.message);
        // Shown again: a fresh page of the same view, or the same page untouched.
        EXPECT_EQ(Pages(), std::set<DWORD>{c.view});
        EXPECT_EQ(::IsWindow(window) != FALSE, !c.closes);
        // The training queries still answer 0 here, so a closed page can be made again straight
        // away and the count rises by one.
        EXPECT_EQ(m_made[c.view], made + (c.closes ? 1 : 0));
        EXPECT_NE(Imp()->GetPage(c.view)->GetStyle() & WS_VISIBLE, 0u);
    }
    // Shown again while the system now trains: the refusal takes the page's place.
    Select(View(4, 1));
    // Now the query reports training when the message arrives, so showing the view again ends in a
    // refusal.
    m_answers[kQueryPredictionTraining] = 1;
    HideMessage();
    Broadcast(UM_TRAININGSTARTED);
    EXPECT_TRUE(Pages().empty());
    EXPECT_STREQ(m_message.m_strText.GetString(), kRefusalTrainingText);
}

TEST_F(BroadcastTest, ClosingDestroysEveryPageAndALoadedFileRebuildsThemAndTheTreeState)
{
    // The tutorials page is kept when another view is selected, which is why two pages exist
    // before the closing message and both must go.
    Select(View(8, 10));
    Select(View(8, 3));
    ASSERT_EQ(Pages(), (std::set<DWORD>{View(8, 3), View(8, 10)}));
    Broadcast(UM_APPCLOSING);
    EXPECT_TRUE(Pages().empty());

    Select(View(4, 3));
    const HWND window = Imp()->GetPage(View(4, 3))->m_hWnd;
    // The page is made again even so, because its condition does not look at the number of
    // entries. The tree item does depend on it and is disabled.
    m_book->entries = 0; // the new file has no data yet
    Broadcast(UM_FILEINITIALIZED);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(Pages(), std::set<DWORD>{View(4, 3)});
    EXPECT_FALSE(m_tree.IsItemEnabled(m_tree.FindItemByData(4, 3)));
    // The trade items do not depend on the book's entries and stay enabled.
    EXPECT_TRUE(m_tree.IsItemEnabled(m_tree.FindItemByData(6, 1)));

    // The state broadcasts only refresh the tree.
    for (UINT message : {UM_DATALOADED, UM_FILECLEARED, UM_TRADESYSDATALOADED}) {
        SCOPED_TRACE(message);
        // Clearing the file leaves no entries and the other two messages come with 20, so the item
        // has to switch on, off and on again.
        m_book->entries = message == UM_FILECLEARED ? 0 : 20;
        Broadcast(message);
        EXPECT_EQ(m_tree.IsItemEnabled(m_tree.FindItemByData(4, 3)) != 0, m_book->entries > 0);
        EXPECT_EQ(Pages(), std::set<DWORD>{View(4, 3)});
    }
}

TEST_F(BroadcastTest, LinkTradeSystemMovesTheReferencesAndReloadsTheTradePage)
{
    auto* fresh = new TradeSystem;
    // The test's own reference keeps the object alive for the counts below, whatever the
    // containers release.
    fresh->AddRef();
    CCOMContainer replaced;
    (replaced.m_pTradeSystemBase = fresh)->AddRef();
    // Counts are compared with this starting value, since the number of holders the rig has does
    // not matter here.
    const ULONG oldBefore = m_trade->RefCount();
    EXPECT_EQ(m_object->LinkTradeSystem(&replaced), S_OK);
    EXPECT_EQ(Imp()->m_COMContainer.m_pTradeSystemBase, fresh);
    // The host lets go of the old system and takes one reference to the new one. The 3 below are
    // the test's, the replaced container's and the host's.
    EXPECT_EQ(m_trade->RefCount(), oldBefore - 1);
    EXPECT_EQ(fresh->RefCount(), 3u);
    // Linking by itself makes no page.
    EXPECT_TRUE(Pages().empty());

    Select(View(6, 2));
    StandInPage* constraints = Page(View(6, 2));
    ASSERT_NE(constraints, nullptr);
    const int reloaded = constraints->reloaded;
    EXPECT_EQ(m_object->LinkTradeSystem(&m_engines), S_OK);
    // The open trade page is told to read its values again exactly once, without being rebuilt.
    EXPECT_EQ(constraints->reloaded, reloaded + 1);
    // The host has given its reference back, which leaves the test's and the container's.
    EXPECT_EQ(fresh->RefCount(), 2u);
    EXPECT_EQ(m_trade->RefCount(), oldBefore);

    Select(View(1, 5));
    StandInPage* instant = Page(View(1, 5));
    ASSERT_NE(instant, nullptr);
    EXPECT_EQ(m_object->LinkTradeSystem(&replaced), S_OK);
    // The instant page is told of the link in its own way and is not reloaded.
    EXPECT_EQ(instant->linked, 1);
    EXPECT_EQ(instant->reloaded, 0);
    // Gives back the container's reference and then the test's. The host still holds one, which
    // goes when the object is released in TearDown.
    replaced.ReleaseAll();
    fresh->Release();
}

TEST_F(BroadcastTest, ResizeGrowsThePagesAndAFitReachesEveryPage)
{
    // Selecting the tutorials first leaves them alive but hidden behind the second page, so the
    // test can see whether hidden pages are resized too.
    Select(View(8, 10));
    Select(View(8, 2));
    CEditConfigBase* page = Imp()->GetPage(View(8, 2));
    CEditConfigBase* tutorials = Imp()->GetPage(View(8, 10));
    ASSERT_TRUE(page && tutorials);
    const CRect area = kViewArea;
    EXPECT_EQ(CRect(page->m_rcPage), area);

    ASSERT_EQ(m_object->Resize(30, -20), S_OK);
    // The two numbers are changes of width and height: the right edge moves by 30 and the bottom
    // by -20, while the upper left corner stays.
    EXPECT_EQ(CRect(page->m_rcPage), CRect(area.left, area.top, area.right + 30, area.bottom - 20));
    EXPECT_EQ(CRect(tutorials->m_rcPage), CRect(area.left, area.top, area.right + 30, area.bottom - 20));

    // The view area moved and shrank: a fit places both pages over it again.
    m_area.MoveWindow(210, 40, 500, 400, TRUE);
    // A height of 10000 is not a change in size but asks for a fit. The pages take the view area's
    // present rectangle, 210 + 500 = 710 and 40 + 400 = 440, and the growth from before is
    // forgotten.
    ASSERT_EQ(m_object->Resize(0, 10000), S_OK);
    EXPECT_EQ(CRect(page->m_rcPage), CRect(210, 40, 710, 440));
    EXPECT_EQ(CRect(tutorials->m_rcPage), CRect(210, 40, 710, 440));
}

TEST_F(BroadcastTest, OnlineTutorialsStayAcrossSwitchesAndAFailureRemovesTheItem)
{
    AnswerBoxes(IDNO);
    Select(View(8, 10));
    CEditConfigBase* tutorials = Imp()->GetPage(View(8, 10));
    ASSERT_NE(tutorials, nullptr);
    Select(View(8, 2));
    // Leaving this page must still ask, although the page it gives way to already exists.
    Page(View(8, 2))->m_bModified = 1;
    Select(View(8, 10));
    EXPECT_EQ(m_boxes.size(), 1u);
    // The same object with a count of 1 below: coming back shows the kept page and fetches nothing
    // anew.
    EXPECT_EQ(Imp()->GetPage(View(8, 10)), tutorials);
    EXPECT_EQ(Pages(), std::set<DWORD>{View(8, 10)});
    EXPECT_NE(tutorials->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(m_made[View(8, 10)], 1);
    Select(View(8, 2));
    // Hidden but not destroyed, unlike the other pages, which are closed when left.
    EXPECT_EQ(tutorials->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(Imp()->GetPage(View(8, 10)), tutorials);

    // The kept page has to go first. Otherwise the next selection would show it again and no Init
    // could fail.
    Broadcast(UM_APPCLOSING);
    m_failing = {View(8, 10)};
    DWORD selection = 0;
    // The item is selected in the tree as well, so that its removal hits the current selection, as
    // it would for a user.
    m_tree.SelectItemByData(8, 10, selection, TRUE);
    Select(View(8, 10));
    // A failure here is lasting: the item leaves the tree, where other failing pages merely show
    // the refusal.
    EXPECT_EQ(m_tree.FindItemByData(8, 10), nullptr);
    EXPECT_TRUE(Pages().empty());
    EXPECT_STREQ(m_message.m_strText.GetString(),
                 "Error creating Online Tutorials View\nOnline Tutorials View "
                 "will be unavailable\nContact customer support for help");
    // The host falls back to a view outside its own, so that no later broadcast tries to show the
    // removed page.
    EXPECT_EQ(Imp()->m_CurrentView, View(0, 1));
    EXPECT_EQ(Imp()->m_nCurrentItem, -1);
}

TEST_F(BroadcastTest, ATrainingStateChangeShowsTheRefusedViewAgain)
{
    for (UINT message : {UM_PREDSYSTRAINING, UM_TRADESYSTRAINING}) {
        SCOPED_TRACE(message);
        const bool prediction = message == UM_PREDSYSTRAINING;
        const DWORD view = prediction ? View(4, 1) : View(6, 1);
        const int query = prediction ? kQueryPredictionTraining : kQueryTradeTraining;
        // The view is left before the answer changes, so that the selection below is new and gets
        // refused.
        Select(View(0, 1));
        m_answers[query] = 1;
        Select(view);
        EXPECT_TRUE(Pages().empty());
        // The end of training alone does nothing. The host looks again when the broadcast arrives.
        m_answers[query] = 0;
        Broadcast(message);
        EXPECT_EQ(Pages(), std::set<DWORD>{view});
        // With the page shown the same broadcast leaves it as it is.
        const int made = m_made[view];
        // Rebuilding a page that is already shown would throw away what the user has typed, so the
        // count must not rise.
        Broadcast(message);
        EXPECT_EQ(m_made[view], made);
    }
    // Away from the server's views nothing is shown again.
    Select(View(2, 1));
    // The current view belongs to another server, so a change in training gives the host nothing
    // to show.
    Broadcast(UM_PREDSYSTRAINING);
    EXPECT_TRUE(Pages().empty());
}

TEST(ConfigPageTable, TheGlobalSettingsViewsMakeTheirPagesUnderTheirNames)
{
    const struct {
        WORD item;
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers, which lets each
        // row carry its own type test.
        bool (*is)(CEditConfigBase*);
    } pages[] = {
        {2, "CEditGraphics", [](CEditConfigBase* p) { return dynamic_cast<CEditGraphics*>(p) != nullptr; }},
        {3, "CEditDisplayAndFormatting",
         [](CEditConfigBase* p) { return dynamic_cast<CEditDisplayAndFormatting*>(p) != nullptr; }},
        {4, "CEditStartupOptions",
         [](CEditConfigBase* p) { return dynamic_cast<CEditStartupOptions*>(p) != nullptr; }},
        {5, "CEditOnlineSettings",
         [](CEditConfigBase* p) { return dynamic_cast<CEditOnlineSettings*>(p) != nullptr; }},
        {6, "CEditOnlineBrokerage",
         [](CEditConfigBase* p) { return dynamic_cast<CEditOnlineBrokerage*>(p) != nullptr; }},
        {9, "CEditTrainingOptions",
         [](CEditConfigBase* p) { return dynamic_cast<CEditTrainingOptions*>(p) != nullptr; }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(8, page.item);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(page.is(made.get()));
        EXPECT_EQ(made->m_nPageNumber, page.item);
        EXPECT_EQ(made->m_strDialogName, CString(page.name));
    }
}
