// What the wizard's page tests share: the exchange and index lists in a temporary data folder and
// a fixture that lays a page over the test host's frame with both engines in place.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/wizard/tests/PageBook.h"
#include "app/wizard/tests/PageHostDlg.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/ComModule.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeControlsDialogTest.h"

// Members hold what a page works on, and a test calls Make once its data is ready. The page gets
// pointers to m_data and m_host, so it must be destroyed before them; TearDown sees to that.
template <class Page> class WizardPageTest : public FakeControlsDialogTest {
protected:
    void SetUp() override
    {
        FakeControlsDialogTest::SetUp();
        // Saved before the name and registry key are changed, because the module state is global
        // and would carry over into later tests.
        m_saved = *AfxGetStaticModuleState();
        AfxGetStaticModuleState()->m_strAppName = "ZEVA";
        SetRegistryKey("Quarvex Tech");
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = std::filesystem::temp_directory_path() / ("wizard_pages_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // The stream is a temporary that closes at the end of the statement, so the list is
        // complete on disk before a page can read it.
        std::ofstream(m_dir / "Exchanges.csv")
            << "United States of America,Nasdaq,N/A,0,Direct\n"
               "Canada,Toronto Stock Exchange,.TO,0,Direct\n"
               "United States of America,New York Stock Exchange,N/A,0,Direct\n"
               "Canada,TSX Venture Exchange,.V,0,Direct\n";
        std::ofstream(m_dir / "MarketIndexes.dat") << "^GSPC,S&P 500 Index\n^DJI,Dow Jones Industrials\n";
        setenv("QX_DATA_DIR", m_dir.c_str(), 1);
        m_book = new CPageBook;
        m_book->AddRef();
        m_data.Engines.m_pTickerbook = m_book;
        m_genetics = new CPageGenetics;
        m_genetics->AddRef();
        m_data.Engines.m_pGeneticNN = m_genetics;
        // A second book, apart from m_book, so that a test can tell the application's engines from
        // those of the file being made.
        m_application = new CPageBook;
        m_application->AddRef();
        m_applicationEngines.m_pTickerbook = m_application;
        m_data.ApplicationEngines = &m_applicationEngines;
        ASSERT_TRUE(m_host.Make());
        Answer(IDOK); // a box nobody expected is recorded, never left open
    }
    void TearDown() override
    {
        // The page goes before the host window whose frame it lies on. The hook is cleared because
        // it captures this fixture, and the data folder is removed only after the page that used
        // it.
        m_page.reset();
        m_host.DestroyWindow();
        if (m_memorySet) SetSystemSources(m_savedSources);
        QxSetModalHook({});
        PumpUntilIdle();
        unsetenv("QX_DATA_DIR");
        std::filesystem::remove_all(m_dir);
        *AfxGetStaticModuleState() = m_saved;
        FakeControlsDialogTest::TearDown();
    }
    // The page made over the host's frame (the lists load when it is constructed) and shown.
    Page& Make()
    {
        // The constructor already reads the lists, so a test that wants other list files must
        // write them before this call.
        m_page = std::make_unique<Page>();
        EXPECT_TRUE(m_page->CreatePage(&m_host, &m_host.m_Frame, nullptr, &m_data));
        m_page->ShowWindow(SW_SHOW);
        PumpUntilIdle();
        return *m_page;
    }
    // Message boxes answer `answer`; their texts are kept.
    void Answer(int answer)
    {
        // Replaces the hook set before, so the new answer holds for boxes opened from now on.
        // Texts from earlier boxes stay in m_messages.
        QxSetModalHook([this, answer](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage);
                box->EndWithResult(answer);
            }
        });
    }
    // The machine's memory as the kernel's file gives it, in kB, from a fixture file.
    void UseMemory(long totalKB, long availableKB)
    {
        // Only the first call saves the real sources. A second call would otherwise save the
        // fixture file as the original, and TearDown would restore that.
        if (!m_memorySet) m_savedSources = GetSystemSources();
        m_memorySet = true;
        const std::string file = (m_dir / "meminfo").string();
        std::ofstream(file) << "MemTotal:       " << totalKB << " kB\nMemAvailable:   " << availableKB
                            << " kB\n";
        TSystemSources sources = m_savedSources;
        sources.memInfo = file.c_str();
        SetSystemSources(sources);
    }
    void Choose(CComboBox& box, int index)
    {
        // SetCurSel changes the selection without notifying the parent, so the CBN_SELCHANGE a
        // user's choice would cause is sent by hand. The page must have been made first.
        box.SetCurSel(index);
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    static CString Text(const CWnd& control)
    {
        CString text;
        control.GetWindowText(text);
        return text;
    }

    TempRegistry m_registry;
    AFX_MODULE_STATE m_saved;
    std::filesystem::path m_dir;
    CPageBook* m_book = nullptr;
    CPageGenetics* m_genetics = nullptr;
    CPageBook* m_application = nullptr;
    CCOMContainer m_applicationEngines;
    CNewZEVAFileData m_data;
    CPageHostDlg m_host;
    std::unique_ptr<Page> m_page;
    std::vector<CString> m_messages;
    TSystemSources m_savedSources;
    bool m_memorySet = false;
};
