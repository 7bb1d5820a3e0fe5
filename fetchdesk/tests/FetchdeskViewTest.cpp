// The list view in a frame with its document: the skinned form's colouring by kind, the date
// controls, the list's commands and their enabling, the data-file search, the download's button
// and notices, and the list's size.
#include "fetchdesk/FetchdeskView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/NewStockSymbol.h"
#include "fetchdesk/tests/DownloadTestSupport.h"
#include "foundation/system/RegistryAccess.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "iqfeed/tests/Pump.h"
#include "platform/core/Clock.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/Profile.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

using dltest::Day;

// Lies under HKEY_CURRENT_USER. SetSetting writes here and the view's LoadControlSettings reads
// the same values, so the two sides must agree on this path or the settings tests see defaults.
constexpr const char* kControlsKey = "Software\\Quarvex Tech\\QXControls";

// The main frame's stand-in: it keeps the status texts it is sent.
class RecordingFrame : public CFrameWnd {
    // The document template creates the frame from its runtime class, which needs dynamic
    // creation; without this pair of macros RUNTIME_CLASS(RecordingFrame) in Open would have
    // nothing to construct.
    DECLARE_DYNCREATE(RecordingFrame)
public:
    // Takes the status message out before the base class sees it. The text arrives as a pointer to
    // a CString in wParam and is copied at once, so nothing kept here depends on how long the
    // sender's string lives.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SETSTATUSTEXT) {
            statuses.push_back(reinterpret_cast<const CString*>(wParam)->str());
            // Runs inside the handling of the message, after the text is stored, so a test can
            // call back into the view at exactly this point of a search.
            if (onStatus) onStatus();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> statuses;
    std::function<void()> onStatus;
};
IMPLEMENT_DYNCREATE(RecordingFrame, CFrameWnd)

// A download of the document's first entries held at its first load until released.
class HeldDownload {
public:
    // The document must already hold at least this many entries. Their locations are overwritten:
    // with two entries, the /data/S0.csv and /data/S1.csv that AddEntries set become S0.csv and
    // S1.csv in the temporary folder, each with a one-day series for the download to load.
    HeldDownload(CFetchdeskDoc* doc, int entries)
    {
        for (int i = 0; i < entries; ++i) {
            const std::string path = m_dir.File("S" + std::to_string(i) + ".csv");
            dltest::WriteBytes(path, "Date,Close\n");
            m_world.SetSeries(path, dltest::Series{{Day(2025, 1, 2)}, 0});
            doc->GetEntry(i)->DataFileLoc = path.c_str();
        }
        // Locked before the hook is installed, so the very first load finds the gate shut and
        // waits in the worker. Once the gate is open, the lock_guard lets later loads through one
        // after the other.
        m_gate.lock();
        m_world.OnLoad = [this](const dltest::LoadCall&) { std::lock_guard wait(m_gate); };
    }
    // A failed ASSERT leaves a test early; opening the gate here keeps a load from staying blocked
    // on it in that case.
    ~HeldDownload() { Release(); }
    HeldDownload(const HeldDownload&) = delete;
    HeldDownload& operator=(const HeldDownload&) = delete;
    // Must run on the thread that built the object, since a std::mutex may be unlocked only by the
    // thread that locked it. The flag makes a second call do nothing, so a test may release the
    // gate itself and the destructor may follow.
    void Release()
    {
        if (!m_held) return;
        m_held = false;
        m_gate.unlock();
    }
    size_t Loads() const { return m_world.Loads().size(); }

private:
    dltest::World m_world;
    comtest::TempDir m_dir;
    std::mutex m_gate;
    bool m_held = true;
};

class FetchdeskViewTest : public FakeControlsDialogTest {
protected:
    // The base's set-up comes first and its tear-down last, so the view's whole life, from Open to
    // Close, lies inside them. The registry key is set before Open so that it is in force when the
    // view is created.
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        SetRegistryKey("Quarvex Tech");
        Open();
    }
    void TearDown() override
    {
        Close();
        FakeControlsDialogTest::TearDown();
    }
    void Open()
    {
        m_template = std::make_unique<CSingleDocTemplate>(0x7F00, RUNTIME_CLASS(CFetchdeskDoc),
                                                          RUNTIME_CLASS(RecordingFrame),
                                                          RUNTIME_CLASS(CFetchdeskView));
        // A null path makes the template create a new, empty document together with its frame and
        // view.
        m_doc = dynamic_cast<CFetchdeskDoc*>(m_template->OpenDocumentFile(nullptr));
        // ASSERT_NE returns from Open alone, but googletest then skips the test's body because
        // SetUp recorded a fatal failure. TearDown still runs, which is why Close tests m_view.
        ASSERT_NE(m_doc, nullptr);
        m_view = dynamic_cast<CFetchdeskView*>(m_doc->Views().front());
        ASSERT_NE(m_view, nullptr);
        PumpUntilIdle();
    }
    // Destroying the frame takes the view down with it, so both raw pointers are cleared and never
    // deleted here. Messages still queued are pumped while the template exists; it goes after
    // them.
    void Close()
    {
        if (m_view) m_view->GetParentFrame()->DestroyWindow();
        m_view = nullptr;
        PumpUntilIdle();
        m_template.reset();
        m_doc = nullptr;
    }
    // Changes the stored value and nothing else. The view takes it up at its next
    // LoadControlSettings or WM_SYSCOLORCHANGE, so a test has to trigger one of these afterwards.
    static void SetSetting(const char* name, DWORD value)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        reg.WriteDWORD(kControlsKey, name, value, TRUE);
    }
    static CFakeQXControl* Fake(CWnd* w) { return CFakeQXControl::FromWindow(w->m_hWnd); }
    // The last colour the view put for this property, or CLR_INVALID if it put none. RGB never
    // yields CLR_INVALID, because its top byte is zero, so a table can use that value to say
    // "never put".
    static COLORREF LastColor(CWnd* w, DISPID id)
    {
        const auto puts = Fake(w)->PutsOf(id);
        return puts.empty() ? CLR_INVALID : static_cast<COLORREF>(puts.back().ulVal);
    }
    // Here -1 means that the property was never put; the styles, types and sides the tests expect
    // are zero or above.
    static LONG LastLong(CWnd* w, DISPID id)
    {
        const auto puts = Fake(w)->PutsOf(id);
        return puts.empty() ? -1 : puts.back().lVal;
    }
    // Reads the caption from the recorded puts, not from the window's text. An empty result means
    // either no put at all or an empty caption.
    static std::string LastString(CWnd* w)
    {
        const auto puts = Fake(w)->PutsOf(DISPID_CAPTION);
        return puts.empty() ? std::string() : std::string(CString(puts.back().bstrVal).str());
    }
    // A stand-in control of the kind as a child of the view.
    template <class W> W* Control(REFCLSID clsid, UINT id)
    {
        // EXPECT_TRUE and not ASSERT_TRUE, which cannot be used in a function that returns a
        // value. The fixture keeps ownership through m_extra, so the returned pointer stays good
        // for the whole test; the id must differ from those of the view's other children.
        auto w = std::make_unique<W>();
        EXPECT_TRUE(w->CreateControl(clsid, "", WS_CHILD, CRect(0, 0, 20, 10), m_view, id));
        W* raw = w.get();
        m_extra.push_back(std::move(w));
        return raw;
    }
    // AddEntries(2) gives S0 at /data/S0.csv and S1 at /data/S1.csv. Numbering starts at 0 on each
    // call, so a second call in one test would repeat the symbols. The list shows the new entries
    // only after the Refresh at the end.
    void AddEntries(int count)
    {
        for (int i = 0; i < count; ++i) {
            stSymbolEntry e;
            e.Symbol = ("S" + std::to_string(i)).c_str();
            e.DataFileLoc = ("/data/S" + std::to_string(i) + ".csv").c_str();
            m_doc->AddEntry(e);
        }
        m_view->Refresh();
    }
    RecordingFrame* Frame() const { return dynamic_cast<RecordingFrame*>(m_view->GetParentFrame()); }
    // Locate, answering the folder dialog with the folder.
    void Locate(const std::string& folder)
    {
        // The hook has to be in place before OnLocate, whose folder dialog runs its own modal
        // loop. It is removed afterwards so that it does not answer a later dialog, and because it
        // refers to the caller's folder string. The search may still be running when this returns;
        // callers pump until it is over.
        QxSetModalHook([&](HWND window) {
            SendMessage(window, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(folder.c_str()));
            SendMessage(window, WM_COMMAND, IDOK, 0);
        });
        m_view->OnLocate();
        QxSetModalHook({});
    }
    // Symbols in the order of the rows. Comparing the result with DocSymbols checks that row i
    // still stands for entry i after a deletion, a sort or a search.
    std::vector<std::string> ListSymbols() const
    {
        std::vector<std::string> out;
        for (int row = 0; row < m_view->m_List.GetItemCount(); ++row)
            out.push_back(m_view->m_List.GetItemText(row, CFetchdeskView::kColumnSymbol).str());
        return out;
    }
    std::vector<std::string> DocSymbols() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_doc->GetEntryCount(); ++i)
            out.push_back(m_doc->GetEntry(i)->Symbol.str());
        return out;
    }
    // Tells the view of a change as the control would. Only the plain header is filled in, with no
    // date, so the picker must already show the new day: call ShowDay first.
    void SendDateChange(UINT id)
    {
        NMHDR hdr{};
        hdr.hwndFrom = ::GetDlgItem(m_view->m_hWnd, static_cast<int>(id));
        hdr.idFrom = id;
        hdr.code = DTN_DATETIMECHANGE;
        m_view->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
    }
    static void ShowDay(CDateTimeCtrl& picker, LONGLONG seconds)
    {
        SYSTEMTIME st{};
        ASSERT_TRUE(CTime(seconds).GetAsSystemTime(st));
        picker.SetTime(&st);
    }
    // The picker's day and time as seconds, comparable with Day() and with the document's range.
    static LONGLONG Shown(const CDateTimeCtrl& picker)
    {
        SYSTEMTIME st{};
        picker.GetTime(&st);
        return CTime(st).GetTime();
    }

    // Declared before the template, the document's owner, so the temporary registry and the fixed
    // clock are there before SetUp runs and are destroyed after everything that may still use
    // them.
    TempRegistry m_registry;
    // Today is 18 June 2025, 10:00, for every test; UseCurrentDay relies on it when it expects
    // that day's 23:59:59.
    QxFixedNowScope m_now{Day(2025, 6, 18, 10)};
    std::unique_ptr<CSingleDocTemplate> m_template;
    CFetchdeskDoc* m_doc = nullptr;
    CFetchdeskView* m_view = nullptr;
    // Keeps the controls made by Control until the fixture object itself is destroyed, which is
    // after TearDown. Their windows have gone with the view by then.
    std::vector<std::unique_ptr<CWnd>> m_extra;
};

// ---- the skinned form ----------------------------------------------------------------------------

TEST_F(FetchdeskViewTest, EachRegistryPutsItsKindsPropertiesUnderEveryCheckScheme)
{
    // The four values match the four rows of the expect table below, which is indexed by the
    // scheme.
    for (int scheme = 0; scheme <= 3; ++scheme) {
        SCOPED_TRACE(testing::Message() << "CheckScheme " << scheme);
        SetSetting("CheckScheme", static_cast<DWORD>(scheme));
        SetSetting("SliderButton", 2);
        SetSetting("ButtonSides", 3);
        m_view->LoadControlSettings();
        const CColorScheme& s = m_view->GetScheme();
        // On the first round the registries hold the view's own controls, later those of the round
        // before. Emptying them limits ApplyColorScheme to the controls made below; m_Lists is not
        // filled again, so no list takes part.
        for (auto* r : {&m_view->m_Buttons, &m_view->m_ButtonsAlt})
            r->clear();
        m_view->m_Statics.clear();
        m_view->m_StaticsOnBase.clear();
        m_view->m_Checks.clear();
        m_view->m_Groups.clear();
        m_view->m_Lists.clear();
        // Controls of earlier rounds remain children of the view, so the ids must not meet. A
        // round uses eleven ids and the rounds lie 20 apart: 2000 to 2010 for scheme 0, 2020 to
        // 2030 for scheme 1.
        UINT id = 2000 + static_cast<UINT>(scheme) * 20;
        auto* button = Control<CQXButtonCtrl>(CLSID_QXButton, id++);
        auto* buttonAlt = Control<CQXButtonCtrl>(CLSID_QXButton, id++);
        auto* group = Control<CQXGroupCtrl>(CLSID_QXGroup, id++);
        auto* staticOnBase = Control<CQXStaticCtrl>(CLSID_QXStatic, id++);
        auto* plainStatic = Control<CQXStaticCtrl>(CLSID_QXStatic, id++);
        auto* checkOnBase = Control<CQXCheckCtrl>(CLSID_QXCheck, id++);
        auto* check = Control<CQXCheckCtrl>(CLSID_QXCheck, id++);
        auto* radioOnBase = Control<CQXRadioCtrl>(CLSID_QXRadio, id++);
        auto* radio = Control<CQXRadioCtrl>(CLSID_QXRadio, id++);
        auto* sliderOnBase = Control<CQXSliderCtrl>(CLSID_QXSlider, id++);
        auto* slider = Control<CQXSliderCtrl>(CLSID_QXSlider, id++);
        // Except for buttons and groups, each kind has two registries, by the surface a control
        // lies on: the OnBase ones expect the scheme's Base as their background, the others
        // Lightest.
        m_view->m_Buttons = {button};
        m_view->m_ButtonsAlt = {buttonAlt};
        m_view->m_Groups = {group};
        m_view->m_StaticsOnBase = {staticOnBase};
        m_view->m_Statics = {plainStatic};
        m_view->m_ChecksOnBase = {checkOnBase};
        m_view->m_Checks = {check};
        m_view->m_RadiosOnBase = {radioOnBase};
        m_view->m_Radios = {radio};
        m_view->m_SlidersOnBase = {sliderOnBase};
        m_view->m_Sliders = {slider};
        m_view->ApplyColorScheme();

        // The two button registries are expected to receive the same properties.
        for (CQXButtonCtrl* b : {button, buttonAlt}) {
            EXPECT_EQ(LastColor(b, DISPID_QXBUTTON_ColorTextHighlight), s.PaleYellow);
            EXPECT_EQ(LastColor(b, DISPID_QXBUTTON_ColorBtnFace), s.Dark);
            EXPECT_EQ(LastColor(b, DISPID_BACKCOLOR), s.Lightest);
            EXPECT_EQ(LastLong(b, DISPID_QXBUTTON_ButtonStyle), m_view->m_nButtonStyle);
            EXPECT_EQ(LastLong(b, DISPID_QXBUTTON_ButtonSides), 3);
        }
        EXPECT_EQ(LastLong(group, DISPID_QXGROUP_GroupStyle), 1);
        // An Accent of zero counts as none, and the border then falls back to Darkest.
        EXPECT_EQ(LastColor(group, DISPID_QXGROUP_ColorBorder), s.Accent ? s.Accent : s.Darkest);
        EXPECT_EQ(LastColor(group, DISPID_FORECOLOR), s.AccentOrLightest);
        EXPECT_EQ(LastColor(group, DISPID_BACKCOLOR), s.Lightest);
        // The width is put as a short, hence iVal here and not LastLong, which reads lVal.
        EXPECT_EQ(Fake(group)->PutsOf(DISPID_QXGROUP_BorderWidth).back().iVal, 2)
            << "the form's narrower border";
        ASSERT_EQ(Fake(group)->m_calls.size(), 2u);
        EXPECT_EQ(LastColor(staticOnBase, DISPID_BACKCOLOR), s.Base);
        EXPECT_TRUE(Fake(staticOnBase)->PutsOf(DISPID_FORECOLOR).empty())
            << "a static on the base keeps its text";
        EXPECT_EQ(LastColor(plainStatic, DISPID_BACKCOLOR), s.Lightest);
        EXPECT_EQ(LastColor(plainStatic, DISPID_FORECOLOR), s.Accent);

        // One row per CheckScheme. Schemes 0 and 2 use the scheme's Dark, put no separate off
        // colour (CLR_INVALID) and put KeepColorsInSync; schemes 1 and 3 use green for on and red
        // for off and leave that property alone. The type tells apart the schemes that share
        // colours: 0 against 1, and 0 against 2.
        const struct {
            COLORREF face, off;
            LONG type;
            bool sync;
        } expect[4] = {
            {s.Dark, CLR_INVALID, 0, true},
            {RGB(0, 127, 0), RGB(127, 0, 0), 0, false},
            {s.Dark, CLR_INVALID, 1, true},
            {RGB(0, 127, 0), RGB(127, 0, 0), 2, false},
        };
        const auto& e = expect[scheme];
        CQXCheckCtrl* boxes[2] = {checkOnBase, check};
        const COLORREF backs[2] = {s.Base, s.Lightest};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(LastColor(boxes[i], DISPID_QXCHECK_ColorCheckFace), e.face) << i;
            EXPECT_EQ(LastColor(boxes[i], DISPID_QXCHECK_ColorCheckOffFace), e.off) << i;
            EXPECT_EQ(LastLong(boxes[i], DISPID_QXCHECK_Type), e.type) << i;
            // Compares whether the property was put at all, not the value it was given.
            EXPECT_EQ(!Fake(boxes[i])->PutsOf(DISPID_QXCHECK_KeepColorsInSync).empty(), e.sync) << i;
            EXPECT_EQ(LastColor(boxes[i], DISPID_BACKCOLOR), backs[i]) << i;
        }
        EXPECT_EQ(LastColor(check, DISPID_FORECOLOR), s.Accent);

        EXPECT_EQ(LastColor(radioOnBase, DISPID_QXRADIO_ColorRadioFace), s.Dark);
        EXPECT_EQ(LastColor(radioOnBase, DISPID_BACKCOLOR), s.Base);
        EXPECT_TRUE(Fake(radioOnBase)->PutsOf(DISPID_FORECOLOR).empty());
        EXPECT_EQ(LastColor(radio, DISPID_BACKCOLOR), s.Lightest);
        EXPECT_EQ(LastColor(radio, DISPID_FORECOLOR), s.Accent);
        for (auto [sl, back] : {std::pair{sliderOnBase, s.Base}, std::pair{slider, s.Lightest}}) {
            EXPECT_EQ(LastLong(sl, DISPID_QXSLIDER_ButtonStyle), 2);
            EXPECT_EQ(LastColor(sl, DISPID_BACKCOLOR), back);
            EXPECT_EQ(LastColor(sl, DISPID_QXSLIDER_ColorTicMarks), s.Dark);
            EXPECT_EQ(LastColor(sl, DISPID_QXSLIDER_ColorSlider), s.Dark);
        }
    }
}

// The value 2000 in ButtonStyle sends the view to ButtonType, here 4. With ButtonStyle at 6 the
// style is taken directly, although ButtonType still holds 4 in the registry.
TEST_F(FetchdeskViewTest, ButtonStyle2000ReadsTheOldButtonType)
{
    SetSetting("ButtonStyle", 2000);
    SetSetting("ButtonType", 4);
    m_view->LoadControlSettings();
    EXPECT_EQ(m_view->m_nButtonStyle, 4);
    SetSetting("ButtonStyle", 6);
    m_view->LoadControlSettings();
    EXPECT_EQ(m_view->m_nButtonStyle, 6);
}

TEST_F(FetchdeskViewTest, LinesTakeTheirSurfacesLineColourAndALinkKeepsItsText)
{
    auto* baseLine = Control<CQXStaticCtrl>(CLSID_QXStatic, 3001);
    auto* faceLine = Control<CQXStaticCtrl>(CLSID_QXStatic, 3002);
    auto* link = Control<CQXStaticCtrl>(CLSID_QXStatic, 3003);
    // SetValue gives the control a state for the view to read, which is how it tells a line or a
    // link from ordinary text. It must happen before ApplyColorScheme.
    Fake(baseLine)->SetValue(DISPID_QXSTATIC_Line, CComVariant(true));
    Fake(faceLine)->SetValue(DISPID_QXSTATIC_Line, CComVariant(true));
    Fake(link)->SetValue(DISPID_QXSTATIC_WebLink, CComVariant(true));
    m_view->m_StaticsOnBase = {baseLine};
    m_view->m_Statics = {faceLine, link};
    m_view->ApplyColorScheme();
    const CColorScheme& s = m_view->GetScheme();
    // A line's own colour follows its surface: Base for the one on the base, Dark for the one on
    // the face. Ordinary text on the face would have received Accent.
    EXPECT_EQ(LastColor(baseLine, DISPID_FORECOLOR), s.Base);
    EXPECT_EQ(LastColor(faceLine, DISPID_FORECOLOR), s.Dark);
    EXPECT_TRUE(Fake(link)->PutsOf(DISPID_FORECOLOR).empty());
    EXPECT_EQ(LastColor(link, DISPID_BACKCOLOR), s.Lightest);
}

TEST_F(FetchdeskViewTest, RowsAlternateWhiteAndThePaleTint)
{
    // A null list and an empty one both give 0 rows coloured, without an error.
    EXPECT_EQ(m_view->ColorListRows(nullptr), 0);
    EXPECT_EQ(m_view->ColorListRows(&m_view->m_List), 0) << "an empty list";
    EXPECT_EQ(m_view->GetRowColor(0), RGB(255, 255, 255));
    EXPECT_EQ(m_view->GetRowColor(1), m_view->GetScheme().PaleTint);
    AddEntries(2);
    PumpUntilIdle();
    CRect row0, row1;
    ASSERT_TRUE(m_view->m_List.GetItemRect(0, &row0, LVIR_BOUNDS));
    ASSERT_TRUE(m_view->m_List.GetItemRect(1, &row1, LVIR_BOUNDS));
    // Probe beside the text of the location column.
    const qxtest::WindowPicture picture = qxtest::Snapshot(m_view->m_List.m_hWnd);
    // Right of "Unknown" in the last-updated column.
    const int x = 18 + 60 + 74;
    // The probe's x comes to 152. The test stops here if the picture is narrower, since the two
    // pixel reads below would then lie outside it.
    ASSERT_GT(picture.width(), x) << m_view->GetParentFrame()->IsWindowVisible();
    EXPECT_EQ(picture.at(x, row0.top + 2), RGB(255, 255, 255));
    EXPECT_EQ(picture.at(x, row1.top + 2), m_view->GetScheme().PaleTint);
}

TEST_F(FetchdeskViewTest, ASystemColourChangeThatAltersNothingKeepsTheBrushAndPutsNothing)
{
    CQXButtonCtrl& button = m_view->m_DownloadButton;
    // Asking for the dialog's background makes the view build its brush if it has none yet, which
    // gives a count of at least 1 to compare with.
    m_view->SendMessage(WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(m_view->m_hWnd));
    const int builds = m_view->m_nBrushBuilds;
    ASSERT_GE(builds, 1);
    // Counts the puts of every property on the button, so even putting an unchanged value again
    // would be noticed.
    const size_t puts = Fake(&button)->m_puts.size();
    m_view->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_FALSE(m_view->m_bSchemeChanged);
    EXPECT_EQ(m_view->m_nBrushBuilds, builds);
    EXPECT_EQ(Fake(&button)->m_puts.size(), puts);

    // A real change, even one that concerns the button style and no colour, sets the flag, builds
    // the brush once more and puts the new style to the buttons.
    SetSetting("ButtonStyle", 5);
    m_view->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_TRUE(m_view->m_bSchemeChanged);
    EXPECT_EQ(m_view->m_nBrushBuilds, builds + 1);
    EXPECT_EQ(LastLong(&button, DISPID_QXBUTTON_ButtonStyle), 5);
}

// ---- the date controls ---------------------------------------------------------------------------

TEST_F(FetchdeskViewTest, TheDateControlsKeepTheRangeInOrder)
{
    // A new start is cut to midnight and a new end becomes 23:59:59. In the first case 9 March
    // 15:00 becomes 9 March 00:00; the end, 1 March, is now earlier and takes that same second. In
    // the third, code 2 places the start 1096 days before the end, at 31 December 2021, 23:59:59.
    // In the fourth only the year is raised, so 2 April 1975 becomes 2 April 1980.
    const struct {
        const char* name;
        int code;
        UINT picker;
        LONGLONG shown;
        LONGLONG start, end; // the document's range afterwards
    } cases[] = {
        {"start after the end moves the end", 0, IDC_FD_START_DATE, Day(2025, 3, 9, 15), Day(2025, 3, 9),
         Day(2025, 3, 9)},
        {"end before the start moves the start", 0, IDC_FD_END_DATE, Day(2024, 12, 1, 8),
         Day(2024, 12, 1, 23, 59, 59), Day(2024, 12, 1, 23, 59, 59)},
        {"a dynamic range follows the end", 2, IDC_FD_END_DATE, Day(2024, 12, 31, 23, 59, 59),
         Day(2024, 12, 31, 23, 59, 59) - 1096 * 86400LL, Day(2024, 12, 31, 23, 59, 59)},
        {"a start before 1980 is 1980", 0, IDC_FD_START_DATE, Day(1975, 4, 2, 9), Day(1980, 4, 2),
         Day(2025, 3, 1, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from code 0 and the range 1 February to 1 March 2025, so that nothing
        // carries over, such as the third case's code 2. The case's own code is set last, and both
        // pickers are brought in line before one of them is moved.
        m_doc->SetDateRange(0);
        m_doc->SetRangeStart(CTime(Day(2025, 2, 1)));
        m_doc->SetRangeEnd(CTime(Day(2025, 3, 1, 23, 59, 59)));
        m_doc->SetDateRange(c.code);
        ShowDay(m_view->m_StartPicker, Day(2025, 2, 1));
        ShowDay(m_view->m_EndPicker, Day(2025, 3, 1, 23, 59, 59));
        CDateTimeCtrl& picker = c.picker == IDC_FD_START_DATE ? m_view->m_StartPicker : m_view->m_EndPicker;
        ShowDay(picker, c.shown);
        SendDateChange(c.picker);
        EXPECT_EQ(m_doc->GetRangeStart().GetTime(), c.start);
        EXPECT_EQ(m_doc->GetRangeEnd().GetTime(), c.end);
        // The pickers must show the corrected range too, not the day that was typed: in the first
        // case the start picker goes from 15:00 back to midnight.
        EXPECT_EQ(Shown(m_view->m_StartPicker), c.start);
        EXPECT_EQ(Shown(m_view->m_EndPicker), c.end);
    }
}

TEST_F(FetchdeskViewTest, UseCurrentDayShowsTodaysLastSecondInTheDisabledEndPicker)
{
    // An end other than today, so that the change made by the click can be seen.
    m_doc->SetRangeEnd(CTime(Day(2025, 3, 1, 23, 59, 59)));
    Fake(&m_view->m_CurrentDayCheck)->SetValue(DISPID_QXCHECK_Check, CComVariant(true));
    m_view->OnClickCurrentDay();
    const LONGLONG today = Day(2025, 6, 18, 23, 59, 59);
    EXPECT_EQ(Shown(m_view->m_EndPicker), today);
    EXPECT_FALSE(m_view->m_EndPicker.IsWindowEnabled());
    EXPECT_EQ(m_doc->GetRangeEnd().GetTime(), today);
    EXPECT_EQ(m_doc->GetUseCurrentDay(), 1);

    // Clearing the check enables the picker again but does not bring back 1 March; the end stays
    // at today.
    Fake(&m_view->m_CurrentDayCheck)->SetValue(DISPID_QXCHECK_Check, CComVariant(false));
    m_view->OnClickCurrentDay();
    EXPECT_TRUE(m_view->m_EndPicker.IsWindowEnabled());
    EXPECT_EQ(m_doc->GetRangeEnd().GetTime(), today);
    EXPECT_EQ(m_doc->GetUseCurrentDay(), 0);
}

// ---- the list's commands -------------------------------------------------------------------------

TEST_F(FetchdeskViewTest, TheDeleteKeyRemovesTheSelectedRowsFromTheListAndTheDocument)
{
    AddEntries(7);
    m_view->m_List.SelectItem(2, FALSE);
    // FALSE leaves row 2 selected, so both rows are deleted together.
    m_view->m_List.SelectItem(5, FALSE);
    NMLVKEYDOWN key{};
    key.hdr.hwndFrom = m_view->m_List.m_hWnd;
    key.hdr.idFrom = IDC_FD_LIST;
    key.hdr.code = LVN_KEYDOWN;
    key.wVKey = 0x2E;
    ScopedMessageBoxRecorder boxes;
    m_view->SendMessage(WM_NOTIFY, IDC_FD_LIST, reinterpret_cast<LPARAM>(&key));
    // Removing S2 moves S5 from row 5 to row 4. If the deletion went on with the old number it
    // would take S6 instead, and this list would show it.
    const std::vector<std::string> left{"S0", "S1", "S3", "S4", "S6"};
    EXPECT_EQ(ListSymbols(), left);
    EXPECT_EQ(DocSymbols(), left);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FetchdeskViewTest, DeleteWithoutASelectionOrDuringADownloadSaysSoAndChangesNothing)
{
    AddEntries(3);
    {
        ScopedMessageBoxRecorder boxes;
        m_view->OnDelete();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, CFetchdeskView::kSelectToDelete);
    }
    // Holding the first load keeps IsDownloading true for as long as the test needs, without
    // depending on timing.
    HeldDownload held(m_doc, 1);
    m_view->OnClickDownload();
    ASSERT_TRUE(m_doc->IsDownloading());
    // With a row selected, the download is the one reason left for the refusal.
    m_view->m_List.SelectItem(1, FALSE);
    {
        ScopedMessageBoxRecorder boxes;
        m_view->OnDelete();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, CFetchdeskView::kStopBeforeDeleting);
    }
    EXPECT_EQ(DocSymbols().size(), 3u);
    EXPECT_EQ(m_view->m_List.GetItemCount(), 3);
    // The gate must open before StopAndWait: the other way round, this thread would wait for a
    // worker that is itself waiting for the gate. The pump then delivers what the download posted
    // at its end.
    held.Release();
    m_doc->GetController().StopAndWait();
    PumpUntilIdle();
}

TEST_F(FetchdeskViewTest, CleanRemovesTheRowsTwoAddsLeftUnknown)
{
    AddEntries(2);
    // Cleared so that the flag tested below can come only from the two adds.
    m_doc->SetModifiedFlag(FALSE);
    int added = 0;
    // The hook may be called for other modal windows as well; they are left alone. The dialog
    // stays open between the two adds, and closing it with Cancel keeps what was added.
    QxSetModalHook([&](HWND w) {
        auto* dialog = dynamic_cast<CNewStockSymbol*>(CWnd::FromHandlePermanent(w));
        if (!dialog) return;
        for (const char* symbol : {"msft", "ibm"}) {
            dialog->m_SymbolEdit.SetWindowText(symbol);
            ::SendMessage(::GetDlgItem(w, IDC_NEWSYMBOL_ADD), WM_LBUTTONUP, 0, 0);
            ++added;
        }
        ::SendMessage(::GetDlgItem(w, IDC_NEWSYMBOL_CANCEL), WM_LBUTTONUP, 0, 0);
    });
    m_view->OnAdd();
    QxSetModalHook({});
    ASSERT_EQ(added, 2);
    EXPECT_TRUE(m_doc->IsModified());
    // The symbols were typed in lower case and are stored in capitals, after the existing entries
    // and in the order they were added.
    EXPECT_EQ(DocSymbols(), (std::vector<std::string>{"S0", "S1", "MSFT", "IBM"}));
    EXPECT_EQ(m_doc->GetEntry(3)->LastUpdated.GetTime(), 0);

    m_view->OnClean();
    EXPECT_EQ(ListSymbols(), (std::vector<std::string>{"S0", "S1"}));
    EXPECT_EQ(DocSymbols(), ListSymbols());
}

TEST_F(FetchdeskViewTest, AColumnClickSortsThroughTheDocumentAndColumnZeroOnlyFlipsTheOrder)
{
    // Added in an order that is neither ascending nor descending, so that a click that sorts
    // nothing cannot pass for a sort.
    for (const char* symbol : {"MSFT", "AAPL", "IBM"}) {
        stSymbolEntry e;
        e.Symbol = symbol;
        m_doc->AddEntry(e);
    }
    m_view->Refresh();
    auto click = [&](int column) {
        NMLISTVIEW nm{};
        nm.iSubItem = column;
        m_view->SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(m_view->m_List.GetListId()),
                            reinterpret_cast<LPARAM>(&nm));
    };
    // The order toggle is the whole program's: each sort goes the other way than the one before.
    const std::vector<std::string> up{"AAPL", "IBM", "MSFT"}, down{"MSFT", "IBM", "AAPL"};
    // Sorts in earlier tests of the same process decide the first direction, so either one is
    // accepted and the rest follows from it. If the first click gives AAPL, IBM, MSFT, the second
    // gives MSFT, IBM, AAPL; column 0 then turns the order without touching the rows, and the next
    // sort gives MSFT, IBM, AAPL again.
    click(1);
    const std::vector<std::string> first = ListSymbols();
    ASSERT_TRUE(first == up || first == down);
    const std::vector<std::string> second = first == up ? down : up;
    click(1);
    EXPECT_EQ(ListSymbols(), second);
    click(0);
    EXPECT_EQ(ListSymbols(), second) << "column 0 sorts nothing";
    // Column 0 flipped the order: the next sort goes the same way as the last one.
    click(1);
    EXPECT_EQ(ListSymbols(), second);
    EXPECT_EQ(DocSymbols(), ListSymbols());
    // Another list's click is not this list's.
    NMLISTVIEW nm{};
    nm.iSubItem = 1;
    m_view->SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(m_view->m_List.GetListId() + 1),
                        reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(ListSymbols(), second);
}

// An item asked for its state: keeps what its update handler said.
class RecordingCmdUI : public CCmdUI {
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    // Stays -1 if no handler called Enable, which keeps a command nobody answered for apart from a
    // disabled one.
    int enabled = -1;
};

// The commands' enabling as a frame's menu would see it.
std::map<UINT, int> Enabling(CFetchdeskView* view)
{
    std::map<UINT, int> out;
    for (UINT id : std::initializer_list<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                               ID_FD_EXPORT_FILE, ID_FD_IMPORT_FILE, ID_FD_ADD, ID_FD_LOCATE,
                                               ID_FD_CLEAN, ID_FD_DELETE_ALL, ID_FD_DELETE}) {
        RecordingCmdUI ui(id);
        // FALSE means that a command without a handler is not disabled automatically, so the
        // result is what a handler decided, or -1.
        ui.DoUpdate(view, FALSE);
        out[id] = ui.enabled;
    }
    return out;
}

TEST_F(FetchdeskViewTest, CommandsAreEnabledByIdleSearchingAndDownloading)
{
    // A selected row and a modified document, so that Delete and Save have something to act on and
    // nothing but the view's state can turn them off.
    AddEntries(1);
    m_view->m_List.SelectItem(0, FALSE);
    m_doc->SetModifiedFlag(TRUE);
    auto idle = Enabling(m_view);
    for (UINT id : std::initializer_list<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                               ID_FD_EXPORT_FILE, ID_FD_IMPORT_FILE, ID_FD_ADD, ID_FD_LOCATE,
                                               ID_FD_DELETE})
        EXPECT_EQ(idle[id], 1) << id;
    EXPECT_EQ(idle[ID_FD_CLEAN], 0) << "no search found anything yet";
    EXPECT_EQ(idle[ID_FD_DELETE_ALL], 0);

    HeldDownload held(m_doc, 1);
    m_view->OnClickDownload();
    ASSERT_TRUE(m_doc->IsDownloading());
    EXPECT_EQ(LastString(&m_view->m_DownloadButton), "Stop");
    auto downloading = Enabling(m_view);
    // During a download the whole set is off, including Locate, which stays on during a search.
    for (auto [id, on] : downloading)
        EXPECT_EQ(on, 0) << id;
    held.Release();
    m_doc->GetController().StopAndWait();
    PumpUntilIdle();
    // The commands come back once the worker has ended and its closing messages have been pumped.
    EXPECT_EQ(Enabling(m_view)[ID_FD_ADD], 1);
}

// ---- the data-file search ------------------------------------------------------------------------

TEST_F(FetchdeskViewTest, LocateAddsThePriceFilesOfTheTreeAndTellsTheFrameEachFolder)
{
    comtest::TempDir root;
    // The tree has one file to take: b.csv has Last in its heading where a.csv has Close, and it
    // is not listed.
    const std::string sub = root.File("sub");
    std::filesystem::create_directory(sub);
    dltest::WriteBytes(root.File("a.csv"),
                       "Date,Open,High,Low,Close,Volume\r\n2025-01-02,1,2,0.5,1.5,100\r\n");
    dltest::WriteBytes(sub + "/b.csv", "Date,Open,High,Low,Last\n");
    // A link back to the root. A search that followed it would meet the same folders again and
    // report more of them than the one expected below.
    std::filesystem::create_directory_symlink(root.Path(), sub + "/loop");
    // A file that cannot be read is not taken (root reads everything).
    if (geteuid() != 0) {
        dltest::WriteBytes(sub + "/c.csv", "Date,Close\n");
        std::filesystem::permissions(sub + "/c.csv", std::filesystem::perms::none);
    }
    Locate(root.Path());
    // The end of the search alone does not show that its finds have reached the document, so both
    // are waited for.
    ASSERT_TRUE(PumpUntil([&] { return !m_view->IsSearching() && m_doc->GetEntryCount() > 0; }));
    PumpUntilIdle();

    EXPECT_EQ(GetProfileString("Settings", "LastDataFileDir").str(), root.Path());
    // The symbol comes from the file's name, without the extension and in capitals: a.csv gives A.
    EXPECT_EQ(ListSymbols(), std::vector<std::string>{"A"});
    EXPECT_EQ(DocSymbols(), std::vector<std::string>{"A"});
    EXPECT_EQ(m_doc->GetEntry(0)->DataFileLoc.str(), root.File("a.csv"));
    EXPECT_EQ(m_doc->GetEntry(0)->LastUpdated.GetTime(), 0);
    ASSERT_NE(m_view->m_List.GetCell(0, 0), nullptr);
    EXPECT_EQ(m_view->m_List.GetCell(0, 0)->nImage, IDownloadReport::kImageNotCurrent);
    EXPECT_TRUE(m_doc->IsModified());
    // The starting folder is not reported, only the one below it, and the closing text arrives
    // twice.
    EXPECT_EQ(Frame()->statuses, (std::vector<std::string>{sub, "Finished Searching", "Finished Searching"}));
    EXPECT_EQ(Enabling(m_view)[ID_FD_CLEAN], 1) << "the search found files";
}

TEST_F(FetchdeskViewTest, LocateDuringASearchStopsItAndWhatItFoundIsStillAdded)
{
    comtest::TempDir root;
    const std::string deep = root.File("deep");
    std::filesystem::create_directory(deep);
    for (int i = 0; i < 20; ++i)
        dltest::WriteBytes(deep + "/s" + std::to_string(i) + ".csv", "Date,Close\n");
    std::map<UINT, int> searching;
    // Stopped as it enters the only folder, before any file there.
    Frame()->onStatus = [&] {
        // The map is filled at the first status and serves as the guard. Without it, a later
        // status such as the closing one would call OnLocate again, which would then no longer
        // stop a search but start another. It is filled before OnLocate, so a status sent from
        // inside that call is ignored too.
        if (!searching.empty()) return;
        searching = Enabling(m_view);
        m_view->OnLocate();
    };
    Locate(root.Path());
    ASSERT_TRUE(PumpUntil([&] { return !m_view->IsSearching() && m_doc->GetEntryCount() > 0; }));
    PumpUntilIdle();
    // One of the twenty files still gets in: the stop ends the search early but does not throw
    // away what it found.
    EXPECT_EQ(m_doc->GetEntryCount(), 1);
    EXPECT_EQ(m_view->m_List.GetItemCount(), 1);
    EXPECT_EQ(searching[ID_FD_LOCATE], 1) << "Locate stops a running search";
    for (UINT id : std::initializer_list<UINT>{ID_FILE_OPEN, ID_FD_ADD, ID_FD_IMPORT_FILE, ID_FD_DELETE})
        EXPECT_EQ(searching[id], 0) << id;
}

// ---- the download and the frame's notices --------------------------------------------------------

TEST_F(FetchdeskViewTest, TheButtonStartsAndStopsTheDownloadAndItsEndMarksTheDocument)
{
    AddEntries(2);
    HeldDownload held(m_doc, 2);
    // AddEntries and the new locations come before this, so the flag is clear when the download
    // starts.
    m_doc->SetModifiedFlag(FALSE);
    m_view->OnClickDownload();
    ASSERT_TRUE(m_doc->IsDownloading());
    EXPECT_EQ(LastString(&m_view->m_DownloadButton), "Stop");
    // A click while it runs asks it to stop; the caption waits for the end.
    m_view->OnClickDownload();
    EXPECT_EQ(LastString(&m_view->m_DownloadButton), "Stop");
    held.Release();
    // The download's end is posted after its flag falls: the caption follows that message.
    ASSERT_TRUE(PumpUntil([&] {
        return !m_doc->IsDownloading() && LastString(&m_view->m_DownloadButton) == "Download";
    })) << LastString(&m_view->m_DownloadButton);
    // The stop was asked for while the first load was held, so the second entry may or may not
    // have been loaded.
    EXPECT_LE(held.Loads(), 2u);

    m_doc->SetModifiedFlag(FALSE);
    // The two messages differ in lParam alone: 0 leaves the document unmodified, 1 marks it.
    m_view->SendMessage(UM_DOWNLOADDONE, 1, 0);
    EXPECT_FALSE(m_doc->IsModified()) << "no entry's text changed";
    m_view->SendMessage(UM_DOWNLOADDONE, 1, 1);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(FetchdeskViewTest, AWorkersReportsAreCarriedOutOnTheViewsThreadBeforeTheyReturn)
{
    AddEntries(3);
    std::atomic<int> step{0};
    std::vector<int> seen;
    // The reports need the view's thread to carry them out, so this thread must pump while the
    // worker runs. Joining it straight away would leave each waiting for the other.
    std::thread worker([&] {
        m_view->SetProgressRange(0, 3);
        m_view->SetRowText(1, IDownloadReport::kColumnLastUpdated, "Jun 17, 2025");
        m_view->SetRowImage(1, IDownloadReport::kImageFailed);
        // Each call has taken effect when it returns.
        seen.push_back(m_view->m_List.GetCell(1, 0)->nImage);
        m_view->SetProgressPos(2);
        seen.push_back(m_view->m_Progress.GetPos());
        m_view->SetStatusCaption("S1");
        step = 1;
    });
    // The worker sets step as its last action, so the join that follows has no report left to wait
    // for. After the join, seen can be read without a lock.
    ASSERT_TRUE(PumpUntil([&] { return step.load() == 1; }));
    worker.join();
    EXPECT_EQ(seen, (std::vector<int>{IDownloadReport::kImageFailed, 2}));
    EXPECT_EQ(m_view->m_List.GetItemText(1, IDownloadReport::kColumnLastUpdated), "Jun 17, 2025");
    EXPECT_EQ(LastString(&m_view->m_CurrentSymbol), "S1");
}

TEST_F(FetchdeskViewTest, ClosingAnswersThatTheClientStillClosesOnlyWhileThereIsOne)
{
    // Without a client the answer is 0; the same question is asked again with a client running and
    // after it has closed.
    EXPECT_FALSE(m_doc->HasIQFeedClient());
    EXPECT_EQ(m_view->SendMessage(UM_FILECLOSING, 0, 0), 0);

    // The fake IQFeed program, started as the client's own.
    const std::string args = m_registry.Folder() + "/args.txt";
    // The command that ConnectIQFeed will start. It must be in the registry before the connection
    // is made, as must the server, its ports and its script.
    CRegKeyExt(HKEY_CURRENT_USER)
        .WriteString("Software\\Quarvex Tech\\Globals\\", "IQFeedClientCommand",
                     QuoteExecLine({"/usr/bin/python3",
                                    ZEVA_SOURCE_DIR "/iqfeed/testing/iqconnect_standin.py", args.c_str()}),
                     TRUE);
    CFakeIQFeedServer server;
    ASSERT_TRUE(server.Start());
    server.WritePorts();
    ASSERT_TRUE(server.LoadScriptFile(ZEVA_SOURCE_DIR "/testdata/iqfeed/startup.script"));
    CDownloadController& controller = m_doc->GetController();
    controller.ConnectIQFeed();
    ASSERT_TRUE(m_doc->HasIQFeedClient());
    EXPECT_EQ(m_view->SendMessage(UM_FILECLOSING, 0, 0), CFetchdeskView::kClientClosing);
    // The two numbers multiply back to kHangGuardMs: 30000 would give 3000 and 10.
    controller.SetDisconnectWait(static_cast<int>(qxtest::kHangGuardMs / 10), 10);
    EXPECT_EQ(controller.DisconnectIQFeed(TRUE), 1);
    EXPECT_EQ(m_view->SendMessage(UM_FILECLOSING, 0, 0), 0) << "the client has closed";
}

// Sends WM_SIZE with sizes of the test's own choosing; the frame itself is not resized. The list
// is expected to follow the difference from the size before.
TEST_F(FetchdeskViewTest, SizingKeepsTheListsCornerAndNeverMakesItNarrowerThan232)
{
    CRect before;
    m_view->m_List.GetWindowRect(&before);
    m_view->ScreenToClient(&before);
    CRect client;
    m_view->GetClientRect(&client);
    const struct {
        int dx, dy;
    } steps[] = {{40, 30}, {-20, -10}, {-400, 0}};
    int width = before.Width();
    int height = before.Height();
    CSize size = client.Size();
    for (const auto& step : steps) {
        // The sizes add up from step to step, so each message differs from the last by exactly dx
        // and dy.
        size += CSize(step.dx, step.dy);
        m_view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
        // The expected width is limited at every step. A list 300 wide would go to 340, then 320,
        // and the step of -400 would stop at 232 instead of -80. The height has no such limit
        // here.
        width = std::max(232, width + step.dx);
        height += step.dy;
        CRect now;
        m_view->m_List.GetWindowRect(&now);
        m_view->ScreenToClient(&now);
        EXPECT_EQ(now.TopLeft(), before.TopLeft());
        EXPECT_EQ(now.Width(), width) << step.dx;
        EXPECT_EQ(now.Height(), height) << step.dy;
    }
}

} // namespace
