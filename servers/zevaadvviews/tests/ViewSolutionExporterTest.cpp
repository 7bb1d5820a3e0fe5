/*
 * Works the solution exporter's form as a user would and checks its state, its stored defaults and
 * the bytes of the exported file. Slider events go to the view's event sink, buttons get real
 * mouse messages, and a modal hook answers the save dialog while the exporter's message boxes are
 * collected. The slider's dates put the bars first and 90 generated future periods after them.
 * With the fixture's 40 bars, index 39 is therefore the last bar and index 40 the first future
 * period, and the expected thumbs and counts follow from that.
 */
#include "servers/zevaadvviews/ViewSolutionExporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"
#include "servers/zevaadvviews/tests/SolutionExportFixture.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class ViewSolutionExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        // The exporter's own boxes are kept; an overwrite question is answered yes.
        previousHook = SetMessageBoxHook([this](const MessageBoxCall& call) {
            // Only boxes with the exporter's own caption are kept, so a question from the save
            // dialog does not disturb the lists compared later.
            if (call.caption == kZEVAAdvViewsCaption) boxes.push_back(call.text.GetString());
            // The type also carries icon and default button flags, so it is masked before the
            // comparison.
            return (call.type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
    }
    void TearDown() override
    {
        // The hooks hold references to the fixture and to locals of the tests, so they are removed
        // before those go.
        QxSetModalHook({});
        SetMessageBoxHook(previousHook);
        view.reset();
        PumpUntilIdle();
    }
    CViewSolutionExporter& Open()
    {
        view = std::make_unique<CViewSolutionExporter>();
        EXPECT_TRUE(
            view->CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &e.container, &h.progMngr}));
        PumpUntilIdle();
        return *view;
    }
    // Moves a thumb of the slider and fires its event at the view's event sink, as the control does.
    void Slide(DISPID event, int position)
    {
        // The event decides which of the two thumb properties is set. The property changes before
        // the event is fired, so a handler that reads the slider finds the new position.
        view->GetSlider().SetProperty(event == DISPID_QXSLIDEREVENTS_Position ? DISPID_QXSLIDER_Pos
                                                                              : DISPID_QXSLIDER_Pos2,
                                      VT_I4, static_cast<LONG>(position));
        CComVariant arg(static_cast<LONG>(position));
        // One positional argument and no named ones; OnCmdMsg with CN_EVENT then looks the event
        // up in the view's sink map.
        DISPPARAMS params{&arg, nullptr, 1, 0};
        AFX_EVENT ev{event, &params, nullptr, nullptr};
        view->OnCmdMsg(IDC_EXPORT_RANGE, CN_EVENT, &ev, nullptr);
    }
    void Click(UINT id)
    {
        CWnd* control = view->GetDlgItem(id);
        // A failure here leaves only Click, and the calling test goes on.
        ASSERT_NE(control, nullptr);
        // A press and a release inside the control let it produce its own click, so the button's
        // behaviour is covered as well as the command handler.
        control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    // The save dialog answers with the path; the proposed name is kept.
    void AnswerSaveWith(const std::string& path)
    {
        // The path is captured by value because the hook runs later, when the dialog opens and
        // this function has already returned.
        QxSetModalHook([this, path](HWND w) {
            // Windows that are not file dialogs give null here and are left alone.
            if (auto* dialog = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(w))) {
                // Read before the path is typed in, which would replace the proposed name.
                proposed = dialog->m_ofn.lpstrFile ? dialog->m_ofn.lpstrFile : "";
                ::SendMessage(w, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
                ::SendMessage(w, WM_COMMAND, IDOK, 0);
            }
        });
    }
    void SelectOnly(std::initializer_list<int> codes)
    {
        // The selection is emptied first, so the defaults chosen at creation do not mix with the
        // codes asked for.
        view->GetIndicators().SetSelection(TIndicatorMask());
        for (int code : codes)
            view->GetIndicators().Select(code, TRUE);
    }
    static std::string Caption(CWnd& control)
    {
        BSTR text = nullptr;
        control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
        const std::string caption = text ? CString(text).GetString() : "";
        SysFreeString(text);
        return caption;
    }
    // The default marks a missing entry and differs from -1, which is a real stored value for the
    // end date.
    static int Setting(const char* entry) { return GetProfileInt(kExportSettingsSection, entry, -999); }

    viewtest::ViewHarness h;
    // Declared before the engines, so the zone is in force while they are built and until they are
    // gone. The literal dates expected below depend on it.
    predgraph::ScopedLocalZone zone{"America/New_York"};
    exporttest::ExportEngines e{40};
    std::unique_ptr<CViewSolutionExporter> view;
    std::vector<std::string> boxes;
    std::string proposed;
    MessageBoxHook previousHook;
    qxtest::TempFolder folder;
};

TEST_F(ViewSolutionExporterTest, TheThumbsStartAtTheDefaultsAndFollowTheSlider)
{
    CViewSolutionExporter& v = Open();
    ASSERT_EQ(v.GetDates().size(), 40u + 90u);
    // The default range runs from index 9 to index 69, and so reaches from the history into the
    // generated periods.
    EXPECT_EQ(v.GetStartIndex(), 40 - 31);
    EXPECT_EQ(v.GetEndIndex(), 40 + 29);
    // The generated periods continue on the weekdays after the last bar.
    EXPECT_EQ(v.DateText(40), CTime(static_cast<time_t>(e.optimizer->future[0])).Format("%x"));
    EXPECT_EQ(v.GetSlider().GetPos2(), 40 + 29);
    Slide(DISPID_QXSLIDEREVENTS_Position2, 12);
    EXPECT_EQ(v.GetEndIndex(), 12);
    // The bars are weekdays from Monday 01/02/23 at index 0. Index 12 is two weeks and two days
    // later, 01/18/23, and index 3 is that first Thursday, 01/05/23.
    EXPECT_EQ(Caption(v.GetEndText()), "01/18/23");
    Slide(DISPID_QXSLIDEREVENTS_Position, 3);
    EXPECT_EQ(v.GetStartIndex(), 3);
    EXPECT_EQ(Caption(v.GetStartText()), "01/05/23");
}

TEST_F(ViewSolutionExporterTest, StoredThumbsOutsideTheDatesAreClamped)
{
    const struct {
        int bars, start, end;
        int expectedStart, expectedEnd;
    } cases[] = {
        {40, 5000, 5000, 40 + 89, 40 + 89},
        {10, -999, -999, 0, 0}, // fewer than 31 entries, no defaults stored
        {10, -4, -40, 0, 0},
    };
    for (const auto& c : cases) {
        exporttest::ExportEngines small(c.bars);
        // The -999 rows write what the default formulas give for ten bars, 10 - 31 = -21 and -10 -
        // 5 = -15. Both lie below the first date and have to end at index 0, while 5000 has to end
        // at 129, the last of 130 dates.
        if (c.start != -999) {
            WriteProfileInt(kExportSettingsSection, "StartDate", c.start);
            WriteProfileInt(kExportSettingsSection, "EndDate", c.end);
        } else {
            WriteProfileInt(kExportSettingsSection, "StartDate", c.bars - 31);
            WriteProfileInt(kExportSettingsSection, "EndDate", -c.bars - 5);
        }
        // A fresh view for each case, declared after its engines so that it is destroyed before
        // them.
        CViewSolutionExporter v;
        ASSERT_TRUE(
            v.CreateView(TAdvViewArgs{&h.parent, nullptr, &h.viewArea, &small.container, &h.progMngr}));
        EXPECT_EQ(v.GetStartIndex(), c.expectedStart) << c.bars << " " << c.start;
        EXPECT_EQ(v.GetEndIndex(), c.expectedEnd) << c.bars << " " << c.end;
        EXPECT_FALSE(v.DateText(v.GetStartIndex()).IsEmpty());
    }
}

TEST_F(ViewSolutionExporterTest, TheOrderStartsWithTheRawSeriesAndTheCloseBringsItsAverage)
{
    CViewSolutionExporter& v = Open();
    // The codes are given out of order on purpose. The close and the volume lead the result, 13
    // comes before 81, and IND_CLOSE_SECOND is added without having been selected.
    SelectOnly({81, IND_CLOSE, IND_VOLUME, 13});
    v.BuildExportOrder();
    EXPECT_EQ(v.GetExportOrder(), (std::vector<int>{IND_CLOSE, IND_VOLUME, 13, 81, IND_CLOSE_SECOND}));
    // Later builds drop what is no longer selected and append the new codes in ascending order.
    SelectOnly({IND_VOLUME, 44, 13, IND_CLOSE, IND_CLOSE_SECOND});
    v.BuildExportOrder();
    // 81 is dropped and the others keep their places. 44 is new, so it goes to the end although it
    // is larger than 13 and would sort directly after it.
    EXPECT_EQ(v.GetExportOrder(), (std::vector<int>{IND_CLOSE, IND_VOLUME, 13, IND_CLOSE_SECOND, 44}));
    // The click rebuilds the order itself, and the close stays selected together with its average.
    Click(IDC_EXPORT_CLEAR_ALL);
    EXPECT_EQ(v.GetExportOrder(), (std::vector<int>{IND_CLOSE, IND_CLOSE_SECOND}));
    EXPECT_TRUE(v.GetIndicators().IsSelected(IND_CLOSE));
    EXPECT_TRUE(v.GetIndicators().IsSelected(IND_CLOSE_SECOND));
    EXPECT_FALSE(v.GetIndicators().IsSelected(44));
}

TEST_F(ViewSolutionExporterTest, RadioClicksLeaveAtMostOneOnAndAllMayBeOff)
{
    CViewSolutionExporter& v = Open();
    EXPECT_EQ(v.GetSolutionsKind(), kExportBestSolutions);
    // Each click starts from the state the previous one left. The second click on the weighted
    // radio turns it off and leaves none on, which is why kExportNoSolutions appears there.
    const struct {
        UINT radio;
        int kind;
    } clicks[] = {{IDC_EXPORT_SOLUTION, kExportOneSolution},
                  {IDC_EXPORT_WEIGHTED, kExportWeightedAverage},
                  {IDC_EXPORT_WEIGHTED, kExportNoSolutions},
                  {IDC_EXPORT_BEST, kExportBestSolutions}};
    for (const auto& c : clicks) {
        Click(c.radio);
        EXPECT_EQ(v.GetSolutionsKind(), c.kind) << c.radio;
    }
}

TEST_F(ViewSolutionExporterTest, MakeDefaultStoresTheChoicesAndAnEndOnTheLastEntryAsMinusOne)
{
    CViewSolutionExporter& v = Open();
    SelectOnly({IND_CLOSE, 81});
    Slide(DISPID_QXSLIDEREVENTS_Position, 7);
    // Index 39 is the last of the 40 bars and is stored as -1. Read back with 40 bars, that
    // becomes 39 again.
    Slide(DISPID_QXSLIDEREVENTS_Position2, 39);
    v.GetBestSpin().SetPos(3);
    Click(IDC_EXPORT_WEIGHTED);
    Click(IDC_EXPORT_DEFAULTS);
    EXPECT_EQ(Setting("UseCustomDefaults"), 1);
    EXPECT_EQ(Setting("StartDate"), 7);
    EXPECT_EQ(Setting("EndDate"), -1);
    EXPECT_EQ(Setting("ExportNNType"), kExportWeightedAverage);
    EXPECT_EQ(Setting("NNCount"), 3);
    EXPECT_EQ(Setting("Ind97to128"), (1 << (IND_CLOSE - 96)));
    // The bit is the code less 64, so 81 sets bit 17. Comparing the whole value also shows that no
    // other indicator in this entry was stored.
    EXPECT_EQ(Setting("Ind65to96"), (1 << (81 - 64)));
    // The next exporter takes them.
    view.reset();
    CViewSolutionExporter& again = Open();
    EXPECT_EQ(again.GetStartIndex(), 7);
    EXPECT_EQ(again.GetEndIndex(), 39);
    EXPECT_EQ(again.GetSolutionsKind(), kExportWeightedAverage);
    EXPECT_TRUE(again.GetIndicators().IsSelected(81));
    EXPECT_FALSE(again.GetIndicators().IsSelected(IND_VOLUME));
}

TEST_F(ViewSolutionExporterTest, TheJobTakesTheSeparatorFromTheExtensionAndTheCountsFromTheThumbs)
{
    CViewSolutionExporter& v = Open();
    // Start 30 gives 40 - 30 - 1 = 9 periods back, and end 44 gives 44 - 40 + 1 = 5 future ones,
    // indices 40 to 44. The spin counts solutions from 1 and the job from 0, so 4 becomes 3.
    Slide(DISPID_QXSLIDEREVENTS_Position, 30);
    Slide(DISPID_QXSLIDEREVENTS_Position2, 44);
    v.GetSolutionSpin().SetPos(4);
    const struct {
        const char* path;
        int type;
    } cases[] = {{"/x/a.txt", kExportTabSeparated},
                 {"/x/a.TXT", kExportTabSeparated},
                 {"/x/a.csv", 0},
                 {"/x/plain", 0},
                 {"/x/a.htm", 0}};
    for (const auto& c : cases) {
        const TSolutionExportJob job = v.MakeJob(c.path);
        EXPECT_EQ(job.fileType, c.type) << c.path;
        EXPECT_EQ(job.backCount, 40 - 30 - 1);
        EXPECT_EQ(job.futureCount, 44 - 40 + 1);
        EXPECT_EQ(job.solutionIndex, 3);
    }
}

TEST_F(ViewSolutionExporterTest, NothingChosenAsksForSomething)
{
    CViewSolutionExporter& v = Open();
    SelectOnly({});
    Click(IDC_EXPORT_BEST); // the only radio on goes off
    ASSERT_EQ(v.GetSolutionsKind(), kExportNoSolutions);
    bool asked = false;
    QxSetModalHook([&](HWND) { asked = true; });
    // The complaint has to come before the save dialog, so the hook must not have run at all.
    Click(IDC_EXPORT_EXPORT);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Select Something to Export"}));
    EXPECT_FALSE(asked);
}

TEST_F(ViewSolutionExporterTest, ExportWritesTheChosenFileAndAFailedWriteKeepsTheOldOne)
{
    // The investment's price format is not asked for: the numbers keep four decimals.
    h.progMngr.m_bUseDataFeedPriceFormat = FALSE;
    Open();
    SelectOnly({IND_CLOSE});
    Slide(DISPID_QXSLIDEREVENTS_Position, 37);
    Slide(DISPID_QXSLIDEREVENTS_Position2, 39);
    Click(IDC_EXPORT_BEST); // off: indicators only
    const std::string path = folder / "out.csv";
    AnswerSaveWith(path);
    Click(IDC_EXPORT_EXPORT);
    EXPECT_EQ(proposed, "Intl Business's Export.csv");
    EXPECT_TRUE(boxes.empty());
    const std::string written = qxtest::ReadBytes(path);
    // With the start thumb at 37 the back count is 40 - 37 - 1 = 2, hence two rows, the newest
    // first. The average of 137, 138 and 139 is the 138 beside the latest close.
    EXPECT_EQ(written, "Date,Close,Base 3 Day Standard MA\r\n"
                       "02/24/23,139.0000,138.0000\r\n"
                       "02/23/23,138.0000,137.0000\r\n");

    // This writer puts down five characters and then reports failure. A file written directly over
    // the old one would be left cut short, which the final comparison of bytes would show.
    auto previous = SetSolutionExportWriterForTesting([](CFile& file, const CString& text) {
        file.Write(static_cast<const char*>(text), 5);
        return false;
    });
    AnswerSaveWith(path);
    Click(IDC_EXPORT_EXPORT);
    // The writer is shared by the whole program, so it is put back for the exports that follow.
    SetSolutionExportWriterForTesting(std::move(previous));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Failed to Create File"}));
    EXPECT_EQ(qxtest::ReadBytes(path), written);
}

TEST_F(ViewSolutionExporterTest, TheSuggestedNameFollowsTheSymbolFileRule)
{
    // Without a security name the symbol supplies the suggestion, and its slash, which a file name
    // cannot hold, becomes a hyphen.
    e.book->securitysName = "";
    e.book->stockSymbol = "BRK/B";
    Open();
    QxSetModalHook([&](HWND w) {
        if (auto* dialog = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(w))) {
            proposed = dialog->m_ofn.lpstrFile ? dialog->m_ofn.lpstrFile : "";
            ::SendMessage(w, WM_COMMAND, IDCANCEL, 0);
        }
    });
    Click(IDC_EXPORT_EXPORT);
    EXPECT_EQ(proposed, "BRK-B's Export.csv");
}

TEST_F(ViewSolutionExporterTest, ThePagesSwitchBetweenTheRangeAndTheIndicators)
{
    CViewSolutionExporter& v = Open();
    // IsWindowVisible is also false when a parent is hidden, so the control's own style bit is
    // accepted instead.
    EXPECT_TRUE(v.GetSlider().IsWindowVisible() || v.GetSlider().GetStyle() & WS_VISIBLE);
    v.ShowPage(1);
    EXPECT_FALSE(v.GetSlider().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(v.GetDlgItem(IDC_EXPORT_CATEGORIES)->GetStyle() & WS_VISIBLE);
    v.ShowPage(0);
    EXPECT_TRUE(v.GetSlider().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(v.GetDlgItem(IDC_EXPORT_CATEGORIES)->GetStyle() & WS_VISIBLE);
}

} // namespace
