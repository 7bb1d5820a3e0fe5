/*
 * Runs loads whose data file or record can't be found and answers the windows that the loader then
 * opens. The fixture installs the windowed prompts for each test and restores the former ones
 * afterwards. A modal hook hands each window, in the order of opening, to a scripted step that
 * clicks a button or fills in a file name. Message boxes go to a separate recorder and are not
 * counted among the windows. Further tests cover a prompt asked on a worker thread, installation
 * without a window layer, and the same choice dialog reached through the registered module.
 */
#include "servers/ingestor/WindowedLoaderPrompts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "foundation/data/tests/MetaStockFixture.h"
#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "platform/core/WndLayer.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "servers/ingestor/LoaderDialogs.h"
#include "servers/ingestor/tests/FakeFetchlink.h"
#include "servers/ingestor/tests/LoaderTestSupport.h"
#include "uilib/ChoicesDlg.h"
#include "uilib/testing/FakeControlsDialogTest.h"

using loadertest::FakeFetchlink;
using loadertest::Load;

namespace {

// Three data rows, so a full load of this text reports 3 entries.
const char* const kCsv = "Date,Open,High,Low,Close,Volume\r\n"
                         "2020-01-02,10.00,11.00,9.50,10.50,1000\r\n"
                         "2020-01-03,10.50,12.00,10.00,11.50,2000\r\n"
                         "2020-01-06,11.50,12.50,11.00,12.00,1500\r\n";

// The button's release alone is sent, which the dialog takes as a click.
void Click(HWND dialog, UINT id)
{
    ::SendMessage(::GetDlgItem(dialog, static_cast<int>(id)), WM_LBUTTONUP, 0, 0);
}

// The loader's prompts are the windowed ones for each test; the dialogs' controls are stand-ins.
class WindowedPromptsTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // The former prompts are kept so that TearDown can put them back. The loader's setting
        // outlives the test, while m_prompts is a member of the fixture.
        m_previous = SetLoaderPrompts(&m_prompts);
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, or the loader would be left pointing at a
        // dead m_prompts.
        SetLoaderPrompts(m_previous);
        FakeControlsDialogTest::TearDown();
    }
    // Every modal window the load opens, in order, goes to the steps; the count says how many opened.
    void Answer(std::vector<std::function<void(HWND)>> steps)
    {
        m_steps = std::move(steps);
        m_opened = 0;
        // The hook captures the fixture and counts before it looks for a step. A window beyond the
        // scripted ones gets no answer but still shows up in m_opened.
        QxSetModalHook([this](HWND w) {
            const size_t at = static_cast<size_t>(m_opened++);
            if (at < m_steps.size()) m_steps[at](w);
        });
    }
    static std::function<void(HWND)> Choose(UINT button)
    {
        return [button](HWND w) {
            // Checks the window's class too, so a different dialog that opened in its place is
            // reported rather than just clicked.
            EXPECT_NE(dynamic_cast<CChoicesDlg*>(CWnd::FromHandlePermanent(w)), nullptr);
            Click(w, button);
        };
    }
    CWindowedLoaderPrompts m_prompts;
    ILoaderPrompts* m_previous = nullptr;
    std::vector<std::function<void(HWND)>> m_steps;
    int m_opened = 0;
    qxtest::TempFolder m_dir;
};

} // namespace

TEST_F(WindowedPromptsTest, CancelInTheChoiceDialogFailsTheLoad)
{
    ScopedMessageBoxRecorder boxes;
    Answer({Choose(IDC_CHOICES_CANCEL)});
    Load load(m_dir / "GONE.csv", "GONE");
    EXPECT_EQ(load.Run(), S_FALSE);
    // One window only: after Cancel the loader must not ask again. The result is S_FALSE, not an
    // error code.
    EXPECT_EQ(m_opened, 1);
    EXPECT_EQ(load.Entries(), 0);
}

TEST_F(WindowedPromptsTest, DownloadLoadsTheFileTheRetrievalServerWrote)
{
    FakeFetchlink fetchlink;
    fetchlink.script.fileText = kCsv;
    ScopedMessageBoxRecorder boxes;
    Answer({Choose(IDC_CHOICES_DOWNLOAD)});
    Load load(m_dir / "MSFT.csv", "MSFT");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(fetchlink.script.updateCalls, 1);
    // The download goes to the Data subfolder, not to the path the load was given, and the three
    // entries below show that it is read from there.
    EXPECT_EQ(std::string(fetchlink.script.seen.m_strDataFilePath), m_dir / "Data/MSFT.csv");
    EXPECT_EQ(load.Entries(), 3);
}

TEST_F(WindowedPromptsTest, LocateLoadsTheChosenFileAskingFirstWhenItsSymbolDiffers)
{
    std::filesystem::create_directory(m_dir / "elsewhere");
    const std::string same = m_dir / "elsewhere/MSFT.csv", other = m_dir / "elsewhere/IBM.csv";
    qxtest::WriteBytes(same, kCsv);
    qxtest::WriteBytes(other, kCsv);
    // The same file name raises no question. IBM.csv chosen for MSFT asks once: Yes loads it, No
    // fails the load with S_FALSE.
    const struct {
        std::string chosen;
        std::vector<int> answers; // to "Incorrect file, stock\nnames do not match.\nLoad Anyway?"
        size_t questions;
        HRESULT result;
    } cases[] = {{same, {}, 0, S_OK}, {other, {IDYES}, 1, S_OK}, {other, {IDNO}, 1, S_FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen + (c.answers.empty() ? "" : c.answers[0] == IDYES ? " yes" : " no"));
        ScopedMessageBoxRecorder boxes(c.answers);
        CString defaultExtension, initialName, firstFilter;
        DWORD flags = 0;
        const std::string expected = m_dir / "MSFT.csv";
        Answer({Choose(IDC_CHOICES_LOCATE), [&](HWND w) {
                    auto* files = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(w));
                    // Inside the callback a fatal check leaves only the callback, not the test,
                    // but it prevents the null pointer from being used.
                    ASSERT_NE(files, nullptr);
                    // The dialog's settings are copied to locals here, while the window is open,
                    // and compared after the load.
                    defaultExtension = files->m_ofn.lpstrDefExt;
                    initialName = files->m_ofn.lpstrFile;
                    flags = files->m_ofn.Flags;
                    firstFilter = files->m_ofn.lpstrFilter; // up to its first terminator
                    ::SendMessage(w, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(c.chosen.c_str()));
                    ::SendMessage(w, WM_COMMAND, IDOK, 0);
                }});
        Load load(expected, "MSFT");
        EXPECT_EQ(load.Run(), c.result);
        // Two windows in every case, the choice and then the file dialog. The question about the
        // name is a message box and is counted by the recorder.
        EXPECT_EQ(m_opened, 2);
        EXPECT_STREQ(defaultExtension, "csv");
        EXPECT_STREQ(initialName, expected.c_str());
        EXPECT_STREQ(firstFilter, "csv Data Files (*.csv)");
        EXPECT_TRUE(flags & OFN_HIDEREADONLY);
        EXPECT_TRUE(flags & OFN_NOCHANGEDIR);
        // After a No nothing of the chosen file may remain in the data object.
        EXPECT_EQ(load.Entries(), c.result == S_OK ? 3 : 0);
        ASSERT_EQ(boxes.Count(), c.questions);
        if (c.questions) {
            EXPECT_STREQ(boxes.Calls()[0].text, "Incorrect file, stock\nnames do not match.\nLoad Anyway?");
        }
    }
}

TEST_F(WindowedPromptsTest, AnUnmatchedMetaStockFolderShowsTheNoticeAndLoadsThePickedRecord)
{
    using namespace metastock_fixture;
    // None of the three symbols is the requested ZZZ, so the loader has to ask which record to
    // use.
    WriteBytes(
        m_dir / "MASTER",
        MasterBytes({{1, "AAA", "Aaa", 'D', 5}, {2, "BBB", "Bbb", 'D', 5}, {3, "CCC", "Ccc", 'D', 5}}));
    // F1.DAT closes at 1.5 and F3.DAT at 31 and 33, so the closing prices tell which file was
    // loaded.
    WriteBytes(m_dir / "F1.DAT", DataFileBytes(5, {{DateNumber(2024, 1, 2), 2, 1, 1.5f, 5}}));
    WriteBytes(m_dir / "F3.DAT", DataFileBytes(5, {{DateNumber(2024, 1, 2), 32, 29, 31, 5},
                                                   {DateNumber(2024, 1, 3), 34, 29, 33, 5}}));
    ScopedMessageBoxRecorder boxes;
    int rows = -1;
    Answer({[&](HWND w) {
        auto* selector = dynamic_cast<CMetaStockRecSelectorDlg*>(CWnd::FromHandlePermanent(w));
        ASSERT_NE(selector, nullptr);
        rows = selector->m_Records.GetItemCount();
        // Row 2 is the third record, file number 3 with the symbol CCC.
        selector->m_Records.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        Click(w, IDC_METASTOCK_OK);
    }});
    Load load(m_dir.Path() + "/", "ZZZ");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(rows, 3);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_STREQ(boxes.Calls()[0].text,
                 "Record Not Found that Matches\nStock Symbol.  Please Select\nRecord to use.");
    EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{31, 33}));
    BSTR symbol = nullptr;
    load.Data()->get_StockSymbol(&symbol);
    // The data object takes the symbol of the picked record and doesn't keep the requested ZZZ.
    EXPECT_STREQ(symbol, "CCC");
    // The caller owns the returned string and has to free it.
    SysFreeString(symbol);
}

TEST_F(WindowedPromptsTest, APromptAskedOnAWorkerShowsOnTheGuiThreadAndAnswersTheWorker)
{
    // Atomic because the values pass between threads: the worker writes the answer and the test's
    // thread polls it.
    std::atomic<DWORD> shownOn{0};
    Answer({[&](HWND w) {
        shownOn = QxCurrentThreadId();
        Click(w, IDC_CHOICES_LOCATE);
    }});
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = m_prompts.ChooseMissingFileAction(); });
    // The test's thread is the GUI thread and must keep pumping while the worker waits for its
    // answer. Joining first would block both for good, since the dialog could never open.
    while (answer.load() == -1)
        QxPumpGuiUntilIdle();
    worker.join();
    EXPECT_EQ(answer.load(), ILoaderPrompts::kLocate);
    // The dialog was shown on the thread running this test, although the worker asked for it.
    EXPECT_EQ(shownOn.load(), QxCurrentThreadId());
    EXPECT_EQ(m_opened, 1);
}

TEST_F(WindowedPromptsTest, WithoutAWindowLayerTheCancellingPromptsStayAndNoWindowOpens)
{
    // Takes the fixture's windowed prompts out first, or the check below would find them and say
    // nothing about the install call.
    SetLoaderPrompts(nullptr);
    QxWindowLayer* layer = QxWindowLayerInstalled();
    ASSERT_NE(layer, nullptr);
    QxSetWindowLayer(nullptr);
    InstallWindowedLoaderPrompts();
    // The layer goes back right after the call, before any check, so the rest of the test and
    // later ones have it again.
    QxSetWindowLayer(layer);
    EXPECT_EQ(dynamic_cast<CWindowedLoaderPrompts*>(&GetLoaderPrompts()), nullptr);
    // No steps are needed; this resets the count so that any window the load opens would show up
    // in it.
    Answer({});
    {
        ScopedMessageBoxRecorder boxes;
        Load load(m_dir / "GONE.csv", "GONE");
        EXPECT_EQ(load.Run(), S_FALSE);
    }
    EXPECT_EQ(m_opened, 0);

    // With the layer present the same call takes effect, so the earlier refusal was due to the
    // missing layer alone.
    InstallWindowedLoaderPrompts();
    EXPECT_NE(dynamic_cast<CWindowedLoaderPrompts*>(&GetLoaderPrompts()), nullptr);
}

// ---- the module ---------------------------------------------------------------------------------

namespace {

// Reaches the loader through COM and the registered Ingestor.so, not through prompts set by the
// test. What is checked is therefore what the module installs for itself.
class WindowedIngestorModule : public comtest::RegisteredModulesTest {
protected:
    WindowedIngestorModule() : RegisteredModulesTest({"Ingestor.so"}) {}
    void SetUp() override
    {
        RegisteredModulesTest::SetUp();
        QxRegisterFakeQXControls();
    }
    void TearDown() override
    {
        // The test's hook captures its local variables by reference, so it must be removed before
        // another window could call it.
        QxSetModalHook({});
        PumpUntilIdle();
    }
};

} // namespace

TEST_F(WindowedIngestorModule, AMissingFileAsksWithTheChoiceDialog)
{
    qxtest::TempFolder dir;
    CCOMContainer container;
    // The container carries the data object into GetFinancialData, so the loader fills the same
    // object whose entries are read at the end.
    ASSERT_EQ(CoCreateInstance(CLSID_Data, nullptr, CLSCTX_INPROC_SERVER, IID_IData,
                               reinterpret_cast<void**>(&container.m_pData)),
              S_OK);
    ComPtr<IIngestor> ingestor;
    ASSERT_EQ(ingestor.CoCreateInstance(CLSID_Ingestor), S_OK);
    const std::string path = dir / "GONE.csv";
    CComBSTR p(path.c_str()), s("GONE");
    ASSERT_EQ(container.m_pData->Initialize(DATA_TYPE_DOUBLE, 100, 0, FALSE, p, p, s), S_OK);
    int shown = 0;
    bool hadButtons = false;
    QxSetModalHook([&](HWND w) {
        ++shown;
        // The dialog is recognised by its Download and Locate buttons; both must exist.
        hadButtons = ::GetDlgItem(w, IDC_CHOICES_DOWNLOAD) && ::GetDlgItem(w, IDC_CHOICES_LOCATE);
        Click(w, IDC_CHOICES_CANCEL);
    });
    ScopedMessageBoxRecorder boxes;
    EXPECT_EQ(ingestor->GetFinancialData(DATA_TYPE_DOUBLE, &container, nullptr, nullptr, -1), S_FALSE);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(hadButtons);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int entries = -1;
    container.m_pData->get_Entries(&entries);
    EXPECT_EQ(entries, 0);
}
