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
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/tests/ProgramRunStage.h"
#include "app/wizard/NewZEVAFileBasicInfoView.h"
#include "app/wizard/NewZEVAFileDlg.h"
#include "app/wizard/WizardCoreDialogs.h"
#include "app/wizard/WizardResource.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/Dialogs.h"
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

class WizardFileRun : public ProgramRunStage {
protected:
    WizardFileRun()
        : ProgramRunStage(kStageVariable, "WizardFileRuns.ANewFileFromTheWizardOpensAndSaves", kFixedNow)
    {}
    void SetUp() override
    {
        ProgramRunStage::SetUp();
        if (!Staged()) return;
        m_dialogs = std::make_unique<CSavingWizardDialogs>(m_folder / "SP500.zvn");
        UseDialogs(m_dialogs.get());
        // The wizard's own boxes are answered OK and kept; the wizard gets the user's input.
        QxSetModalHook([this](HWND w) {
            CWnd* window = CWnd::FromHandlePermanent(w);
            if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
                m_wizardBoxes += "[" + std::string(box->m_strMessage.GetString()) + "]";
                box->EndWithResult(IDOK);
            } else if (auto* wizard = dynamic_cast<CNewZEVAFileDlg*>(window)) {
                ++m_wizards;
                FillAndFinish(*wizard);
            }
        });
    }
    void TearDown() override
    {
        QxSetModalHook({});
        ProgramRunStage::TearDown();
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
    // The open file is the wizard's: at its path, with its engines and symbol, its prices loaded.
    void ExpectTheNewFileOpen(const fs::path& file)
    {
        EXPECT_EQ(fs::path(m_app->m_pDocument->GetPathName().str()), file);
        CCOMContainer* engines = m_app->m_pDocument->GetContainer();
        ASSERT_TRUE(engines && engines->m_pTickerbook && engines->m_pGeneticNN &&
                    engines->m_pTradeSystemBase);
        CComBSTR symbol;
        engines->m_pTickerbook->get_StockSymbol(&symbol);
        EXPECT_EQ(CString(symbol.m_str), "SP500");
        ASSERT_TRUE(PumpUntil([&] { return Loaded(engines); }, 60000)) << "boxes " << AllBoxes();
    }
    // Every box shown so far: the program's and the wizard's.
    std::string AllBoxes() const { return Boxes() + m_wizardBoxes; }

    std::string m_wizardBoxes;
    int m_wizards = 0;

private:
    std::unique_ptr<CSavingWizardDialogs> m_dialogs;
};

int RunStage(const std::string& stage, const fs::path& folder)
{
    return RunStageProcess("WizardFileRun.Stage", kStageVariable, stage, folder);
}

} // namespace

TEST_F(WizardFileRun, Stage)
{
    const fs::path file = m_folder / "SP500.zvn";
    if (m_stage == "make") {
        ASSERT_TRUE(Start({}));
        Command(ID_FILE_NEW_PREDICTION);
        EXPECT_EQ(m_wizards, 1) << "boxes " << AllBoxes();
        ASSERT_TRUE(fs::exists(file)) << "the new file is saved at once; boxes " << AllBoxes();
        ExpectTheNewFileOpen(file);
        EXPECT_EQ(AllBoxes(), "");
    } else if (m_stage == "reopen") {
        ASSERT_TRUE(Start({file.c_str()}));
        ExpectTheNewFileOpen(file);
        if (HasFatalFailure()) return;
        PumpUntilIdle();
        // Saved twice, the same bytes: nothing the file holds changes by its being saved.
        std::string saves[2];
        for (std::string& saved : saves) {
            fs::remove(file);
            Command(ID_FILE_SAVE);
            EXPECT_FALSE(m_app->m_pDocument->IsModified());
            saved = qxtest::ReadFile(file.string());
        }
        EXPECT_GT(saves[0].size(), 1000u) << "not saved; boxes " << AllBoxes();
        EXPECT_TRUE(saves[0] == saves[1]) << "two saves of the reopened file differ";
        EXPECT_EQ(AllBoxes(), "");
    } else {
        FAIL() << "unknown stage " << m_stage;
    }
}

TEST(WizardFileRuns, ANewFileFromTheWizardOpensAndSaves)
{
#ifdef ZEVA_NO_PROGRAM_RUNS
    GTEST_SKIP() << "this tree builds no servers; the default tree runs the program";
#endif
    ZEVA_REQUIRE_PRICE_DATA();
    // The new file's price data is looked for under "Data" beside it, by the symbol's name.
    const fs::path folder = MakeRunFolder("zeva_wizard_run", "Data/SP500.csv");
    ASSERT_EQ(RunStage("make", folder), 0);
    const std::string made = qxtest::ReadFile((folder / "SP500.zvn").string());
    ASSERT_GT(made.size(), 1000u);
    ASSERT_EQ(made.compare(0, 9, std::string("ZEVAFile\0", 9)), 0);
    ASSERT_EQ(RunStage("reopen", folder), 0);
    // A failed run keeps its files for a look.
    if (!HasFailure()) fs::remove_all(folder);
}
