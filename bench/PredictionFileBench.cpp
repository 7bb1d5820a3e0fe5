// Opening and saving a trained prediction file through the document, over the built engine
// servers: the S&P 500's last 1000 bars, a small population of networks and the moving-average
// trade system, each trained for a moment, saved once; then the document's open (which also
// refreshes the backup) and save of that file.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IData.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Bstr.h"
#include "platform/core/Com.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/SettingsStore.h"

extern char** environ;

namespace {

constexpr int kEntries = 1000;
constexpr int kPopulation = 10;
constexpr auto kTrainingTime = std::chrono::seconds(2);

// Runs the registrar as a child process and waits for it, so a module's registration is complete
// before the next begins. True only if the child exited normally with code 0; a child ended by a
// signal counts as a failure.
bool Register(const std::string& module)
{
    const std::string registrar = ZEVA_BINARY_DIR "/bin/qxregsvr";
    const std::string path = ZEVA_BINARY_DIR "/lib/zeva/" + module;
    char* argv[] = {const_cast<char*>(registrar.c_str()), const_cast<char*>("/s"),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, so anything but 0 means no
    // child was started and there is nothing to wait for.
    if (posix_spawn(&pid, registrar.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program's document over the registered servers, with its trained file saved once.
class CTrainedFile {
public:
    // Does the whole set-up in dependent steps: private folder, registration, application and
    // document, prices, networks, trade system, training, first save and open. The first step that
    // fails leaves its reason in m_error and returns, so the object can exist half built; callers
    // must check Error() before using Document().
    CTrainedFile()
    {
        // The process id in the name keeps runs at the same time out of each other's folders.
        m_folder =
            std::filesystem::temp_directory_path() / ("predictionfile_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        // Set before the registrar is spawned, because the child inherits this environment. The
        // child and this process then share the registry.db in the temporary folder, and the 1
        // overrides values already set.
        setenv("QX_DATA_DIR", m_folder.c_str(), 1);
        setenv("QX_REGISTRY", (m_folder / "registry.db").c_str(), 1);
        CSettingsStore::Instance().UseDatabase((m_folder / "registry.db").string());
        // Answers every message box with OK, so the run can't stop to wait for a user.
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
        for (const char* module :
             {"Ingestor.so", "Tickerbook.so", "Synaptor.so", "Evolvia.so", "Cuewright.so", "Cognitor.so"})
            if (!Register(module)) {
                m_error = std::string("could not register ") + module;
                return;
            }
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

        m_app = std::make_unique<CZEVAApp>();
        // The application gets plain pointers to members of this object; the destructor takes them
        // back before the application goes.
        m_app->m_pProgMngr = &m_manager;
        m_app->m_pCOMContainer = &m_container;
        m_manager.m_bAutoBackupZEVAFiles = TRUE;
        m_doc = std::make_unique<CZEVADoc>();
        if (m_doc->IsEngineMissing()) {
            m_error = "an engine server could not be made";
            return;
        }
        m_doc->ResetGeneticInfoChart();

        const std::filesystem::path prices = m_folder / "SP500.csv";
        std::filesystem::copy_file(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", prices);
        ITickerbook* book = m_container.m_pTickerbook;
        book->put_StockSymbol(CComBSTR("SP500"));
        book->put_DataFileLoc(CComBSTR(prices.c_str()));
        book->put_RequestedEntries(kEntries);
        int code = -1;
        book->LoadData(DATA_TYPE_FLOAT, &m_container, &code);
        // Success is judged by the code the load reports, not by the call's return value.
        if (code != TICKERBOOK_LOADED) {
            m_error = "the prices did not load";
            return;
        }

        IGeneticNN* genetics = m_container.m_pGeneticNN;
        // The networks get their container and manager before the population is made, and the
        // prices are loaded by then.
        genetics->LinkPtrs(&m_container, &m_manager);
        if (genetics->InitializeSolutions(kPopulation) != S_OK) {
            m_error = "the networks were not made";
            return;
        }
        if (!m_doc->CreateTradeSystem(0, 0, 0)) {
            m_error = "the trade system was not made";
            return;
        }
        ITradeSystemBase* trade = m_container.m_pTradeSystemBase;

        // A moment of training of both systems.
        m_trained = genetics->StartTraining() == S_OK;
        // Train() stands first in the condition so that it runs even if the networks failed to
        // start; m_trained ends true only if both started.
        m_trained = trade->Train() == S_OK && m_trained;
        // This thread only waits here; the training has to make its progress in these two seconds.
        std::this_thread::sleep_for(kTrainingTime);
        genetics->StopTraining(TRUE);
        trade->StopTraining(1);
        // Read after the stop, so the number is the final one.
        trade->get_Generations(&m_generations);

        m_path = (m_folder / "trained.zvn").string();
        // The open is tried only if the save succeeded, and the size is taken only after both, so
        // m_bytes stays 0 on any failure.
        if (!m_doc->OnSaveDocument(CString(m_path.c_str())) ||
            !m_doc->OnOpenDocument(CString(m_path.c_str())))
            m_error = "the trained file does not save and open";
        else
            m_bytes = static_cast<int64_t>(std::filesystem::file_size(m_path));
    }
    // Tears down from the users to the used: the document, the application with its borrowed
    // pointers cleared, the container's servers, and last the folder. It must also cope with a
    // constructor that returned early, hence the test of m_app.
    ~CTrainedFile()
    {
        m_doc.reset();
        if (m_app) {
            m_app->m_pProgMngr = nullptr;
            m_app->m_pCOMContainer = nullptr;
        }
        m_app.reset();
        m_container.ReleaseAll();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, which in a destructor
        // would end the program.
        std::filesystem::remove_all(m_folder, ec);
    }

    CZEVADoc& Document() { return *m_doc; }
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }
    bool Trained() const { return m_trained; }
    int64_t Bytes() const { return m_bytes; }
    int Generations() const { return m_generations; }

private:
    std::filesystem::path m_folder;
    CZEVAProgMngr m_manager{5, 5, 5, 30, 3};
    CCOMContainer m_container;
    std::unique_ptr<CZEVAApp> m_app;
    std::unique_ptr<CZEVADoc> m_doc;
    std::string m_path;
    std::string m_error;
    bool m_trained = false;
    int64_t m_bytes = 0;
    INT m_generations = 0;
};

// The static is built on the first call, so the costly set-up runs once, is shared by both
// benchmarks, and is skipped if a filter selects neither. It lives until the program exits.
CTrainedFile& TrainedFile()
{
    static CTrainedFile file;
    return file;
}

// Called before the timed loop, so the set-up it may trigger is not measured. A set-up error skips
// the benchmark with its reason, whereas training that did not start is only shown as a counter of
// 0.
bool Ready(benchmark::State& state)
{
    CTrainedFile& file = TrainedFile();
    if (!file.Error().empty()) {
        state.SkipWithError(file.Error().c_str());
        return false;
    }
    state.counters["file_bytes"] = static_cast<double>(file.Bytes());
    state.counters["trained"] = file.Trained() ? 1 : 0;
    state.counters["trade_generations"] = file.Generations();
    return true;
}

void BM_OpenTrainedFile(benchmark::State& state)
{
    if (!Ready(state)) return;
    CTrainedFile& file = TrainedFile();
    const CString path(file.Path().c_str());
    for (auto _ : state)
        if (!file.Document().OnOpenDocument(path)) {
            state.SkipWithError("the open failed");
            return;
        }
    // Uses the size measured during set-up; the file isn't measured again after later saves.
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_OpenTrainedFile)->Unit(benchmark::kMillisecond);

// Saves what the shared document holds, over the same path the open benchmark reads.
void BM_SaveTrainedFile(benchmark::State& state)
{
    if (!Ready(state)) return;
    CTrainedFile& file = TrainedFile();
    const CString path(file.Path().c_str());
    for (auto _ : state)
        if (!file.Document().OnSaveDocument(path)) {
            state.SkipWithError("the save failed");
            return;
        }
    state.SetBytesProcessed(state.iterations() * file.Bytes());
}
BENCHMARK(BM_SaveTrainedFile)->Unit(benchmark::kMillisecond);

} // namespace
