// A new prediction file made as a user makes one in the program: the main view's "New" command
// through the windowed dialogs, the wizard filled on its basic page (the S&P 500's symbol, whose
// price file lies in the data folder beside the new file) and finished; then the file opened from
// the command line in a fresh process and saved. Each stage runs the whole program with the real
// servers on a fresh settings store, in its own process of this test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/CoreDialogs.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "app/wizard/NewZEVAFileBasicInfoView.h"
#include "app/wizard/NewZEVAFileDlg.h"
#include "app/wizard/WizardCoreDialogs.h"
#include "app/wizard/WizardResource.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"
#include "uilib/QXMessageBox.h"

namespace {

namespace fs = std::filesystem;

// "make:<folder>" or "reopen:<folder>": the stage a child process runs.
constexpr const char* kStageVariable = "ZEVA_WIZARD_RUN_STAGE";
constexpr int64_t kFixedNow = 1767225600; // 2026-01-01 00:00 UTC

// The windowed dialogs, but for the file dialog where the user names the new file.
class CSavingWizardDialogs : public CWizardCoreDialogs {
public:
    explicit CSavingWizardDialogs(fs::path saved) : m_saved(std::move(saved)) {}
    BOOL ChooseFile(BOOL open, LPCSTR, const CString&, LPCSTR, DWORD, CWnd*, CString& chosen) override
    {
        if (open) return FALSE;
        chosen = m_saved.c_str();
        return TRUE;
    }

private:
    fs::path m_saved;
};

class WizardFileRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* stage = std::getenv(kStageVariable);
        if (!stage) GTEST_SKIP() << "run by WizardFileRuns.ANewFileFromTheWizardOpensAndSaves";
        const std::string text = stage;
        const size_t colon = text.find(':');
        ASSERT_NE(colon, std::string::npos);
        m_stage = text.substr(0, colon);
        m_folder = text.substr(colon + 1);
        m_savedState = *AfxGetStaticModuleState();
        m_previousRunner = SetDesktopToolRunner([](const std::vector<CString>&) { return true; });
        QxSetFixedNow(kFixedNow);
        m_registry = std::make_unique<TempRegistry>();
        // Offline: nothing asks the network for the security's details.
        const DWORD offline = 1;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD,
                                 &offline, sizeof offline),
                  ERROR_SUCCESS);
        m_dialogs = std::make_unique<CSavingWizardDialogs>(m_folder / "SP500.zvn");
        m_previousDialogs = SetCoreDialogs(m_dialogs.get());
        // Every message box is answered OK and kept; the wizard gets the user's input.
        QxSetModalHook([this](HWND w) {
            CWnd* window = CWnd::FromHandlePermanent(w);
            if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
                m_boxes.push_back(box->m_strMessage.GetString());
                box->EndWithResult(IDOK);
            } else if (auto* wizard = dynamic_cast<CNewZEVAFileDlg*>(window)) {
                ++m_wizards;
                FillAndFinish(*wizard);
            }
        });
    }
    void TearDown() override
    {
        if (!m_registry) return;
        QxSetModalHook({});
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        SetCoreDialogs(m_previousDialogs);
        SetDesktopToolRunner(m_previousRunner);
        *AfxGetStaticModuleState() = m_savedState;
        PumpUntilIdle();
        m_registry.reset();
        QxClearFixedNow();
    }

    // The user types the symbol on the basic page the wizard opens with and presses Finish.
    void FillAndFinish(CNewZEVAFileDlg& wizard)
    {
        auto* basic =
            dynamic_cast<CNewZEVAFileBasicInfoView*>(wizard.Page(CNewZEVAFileDlg::kBasicInformation));
        ASSERT_NE(basic, nullptr) << "the wizard opens without its basic page";
        basic->m_SymbolEdit.SetWindowText("SP500");
        PumpUntilIdle();
        HWND finish = ::GetDlgItem(wizard.m_hWnd, IDC_WIZARD_FINISH);
        ASSERT_NE(finish, nullptr);
        ::SendMessage(finish, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        ::SendMessage(finish, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    }

    BOOL Start(std::vector<CString> arguments)
    {
        m_app = std::make_unique<CZEVAApp>();
        m_app->SetArguments(std::move(arguments));
        m_app->SetDesktopDataHome((m_folder / "share").c_str());
        return m_app->Start();
    }
    void Command(UINT id)
    {
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, id, 0);
        PumpUntilIdle();
    }
    CZEVAView* View() const
    {
        auto* frame = dynamic_cast<CFrameWnd*>(m_app->m_pMainWnd);
        return frame ? dynamic_cast<CZEVAView*>(frame->GetActiveView()) : nullptr;
    }
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
    {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        while (!done()) {
            if (GetTickCount64() > end) return false;
            PumpUntilIdle();
            Sleep(20);
        }
        return true;
    }
    // Whether the open file's price data has loaded.
    bool Loaded(CCOMContainer* engines)
    {
        int entries = 0;
        LONG loading = 0;
        engines->m_pTickerbook->get_Entries(&entries);
        engines->m_pTickerbook->get_LoadingData(&loading);
        CZEVAView* view = View();
        return entries > 0 && !loading && view && !view->IsBusy();
    }
    std::string Boxes() const
    {
        std::string all;
        for (const std::string& b : m_boxes)
            all += "[" + b + "]";
        return all;
    }

    std::string m_stage;
    fs::path m_folder;
    std::unique_ptr<TempRegistry> m_registry;
    std::unique_ptr<CZEVAApp> m_app;
    std::vector<std::string> m_boxes;
    int m_wizards = 0;

private:
    AFX_MODULE_STATE m_savedState{};
    DesktopToolRunner m_previousRunner;
    std::unique_ptr<CSavingWizardDialogs> m_dialogs;
    ICoreDialogs* m_previousDialogs = nullptr;
};

int RunStage(const std::string& stage, const fs::path& folder)
{
    return qxtest::RunThisTestProgram("WizardFileRun.Stage", kStageVariable, stage + ":" + folder.string());
}

} // namespace

TEST_F(WizardFileRun, Stage)
{
    const fs::path file = m_folder / "SP500.zvn";
    if (m_stage == "make") {
        ASSERT_TRUE(Start({}));
        Command(ID_FILE_NEW_PREDICTION);
        EXPECT_EQ(m_wizards, 1) << "boxes " << Boxes();
        ASSERT_TRUE(fs::exists(file)) << "the new file is saved at once; boxes " << Boxes();
        EXPECT_EQ(fs::path(m_app->m_pDocument->GetPathName().str()), file);
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        ASSERT_TRUE(engines && engines->m_pTickerbook && engines->m_pGeneticNN &&
                    engines->m_pTradeSystemBase);
        // The open file is the wizard's: its symbol, on the prices beside it.
        CComBSTR symbol;
        engines->m_pTickerbook->get_StockSymbol(&symbol);
        EXPECT_EQ(CString(symbol.m_str), "SP500");
        EXPECT_TRUE(PumpUntil([&] { return Loaded(engines); }, 60000)) << "boxes " << Boxes();
    } else if (m_stage == "reopen") {
        ASSERT_TRUE(Start({file.c_str()}));
        ASSERT_EQ(fs::path(m_app->m_pDocument->GetPathName().str()), file);
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        ASSERT_TRUE(engines && engines->m_pTickerbook && engines->m_pGeneticNN &&
                    engines->m_pTradeSystemBase);
        CComBSTR symbol;
        engines->m_pTickerbook->get_StockSymbol(&symbol);
        EXPECT_EQ(CString(symbol.m_str), "SP500");
        ASSERT_TRUE(PumpUntil([&] { return Loaded(engines); }, 60000)) << "boxes " << Boxes();
        PumpUntilIdle();
        // Saved twice, the same bytes: nothing the file holds changes by its being saved.
        std::string saves[2];
        for (std::string& saved : saves) {
            fs::remove(file);
            Command(ID_FILE_SAVE);
            EXPECT_FALSE(m_app->m_pDocument->IsModified());
            saved = qxtest::ReadFile(file.string());
        }
        EXPECT_GT(saves[0].size(), 1000u) << "not saved; boxes " << Boxes();
        EXPECT_TRUE(saves[0] == saves[1]) << "two saves of the reopened file differ";
        EXPECT_EQ(Boxes(), "");
    } else {
        FAIL() << "unknown stage " << m_stage;
    }
}

TEST(WizardFileRuns, ANewFileFromTheWizardOpensAndSaves)
{
    const fs::path prices = ZEVA_SHARED_TESTDATA "/prices/SP500.csv";
    ASSERT_TRUE(fs::exists(prices));
    const fs::path folder = fs::temp_directory_path() / ("zeva_wizard_run_" + std::to_string(getpid()));
    fs::remove_all(folder);
    // The new file's price data is looked for under "Data" beside it, by the symbol's name.
    fs::create_directories(folder / "Data");
    fs::copy_file(prices, folder / "Data" / "SP500.csv");
    ASSERT_EQ(RunStage("make", folder), 0);
    const std::string made = qxtest::ReadFile((folder / "SP500.zvn").string());
    ASSERT_GT(made.size(), 1000u);
    ASSERT_EQ(made.compare(0, 9, std::string("ZEVAFile\0", 9)), 0);
    ASSERT_EQ(RunStage("reopen", folder), 0);
    // A failed run keeps its files for a look.
    if (!HasFailure()) fs::remove_all(folder);
}
