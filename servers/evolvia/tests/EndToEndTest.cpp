// A prediction system trains end to end on a real price history: the security object loads
// SP500, its network data set is built, ten genomes with real networks train on the optimiser's
// thread through one generation, and the weighted prediction and the confidence level come out.
// Two runs, each in a fresh process (the servers' generators start from their fixed seed at load),
// must agree bit for bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/tests/ProcessTestSupport.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/GenomeNN.h"
#include "servers/evolvia/NNStockPredictorImp.h"
#include "servers/synaptor/LaneKernels.h"
#include "servers/synaptor/Synaptor.h"
#include "servers/synaptor/SynaptorDataObject.h"
#include "servers/synaptor/SynaptorModule.h"
#include "servers/tickerbook/tests/TickerbookTestSupport.h"

namespace {

constexpr const char* kOutputVariable = "EVOLVIA_END_TO_END_OUT";
// The lane path the child's layers are forced to (ELanePath's number), when set.
constexpr const char* kLanesVariable = "EVOLVIA_END_TO_END_LANES";

class EndToEnd : public tbtest::TickerbookFixture {
protected:
    void SetUp() override
    {
        TickerbookFixture::SetUp();
        Register(CLSID_SynaptorData, new CComClassFactoryT<CSynaptorData>(&GetSynaptorModule()));
        Register(CLSID_Synaptor, new CComClassFactoryT<CSynaptor>(&GetSynaptorModule()));
        Register(CLSID_ChromosomeNN, new CComClassFactoryT<CChromosomeNN>);
        Register(CLSID_GenomeNN, new CComClassFactory(&CreateGenomeNN));
        m_manager->RegisterWindow(&m_broadcasts, "broadcasts");
    }
    void TearDown() override
    {
        m_engine.reset();
        m_container.ReleaseAll();
        for (const CLSID* clsid : {&CLSID_Synaptor, &CLSID_ChromosomeNN, &CLSID_GenomeNN})
            RevokeInprocFactory(*clsid);
        TickerbookFixture::TearDown();
    }

    CRecordingWnd m_broadcasts;
    CCOMContainer m_container;
    std::unique_ptr<CNNStockPredictorImp> m_engine;
};

int RunChild(const std::string& output)
{
    return qxtest::RunThisTestProgram("EndToEnd.OneGenerationOnSP500", kOutputVariable, output);
}

} // namespace

// The child run: only when the parent asks for it.
TEST_F(EndToEnd, OneGenerationOnSP500)
{
    const char* output = std::getenv(kOutputVariable);
    if (!output) GTEST_SKIP() << "run by TwoFreshProcessesAgree";
    if (const char* lanes = std::getenv(kLanesVariable)) {
        ASSERT_TRUE(ForceLanePath(ELanePath(std::atoi(lanes))));
    }
    const std::string shared = ZEVA_TESTDATA "/prices/SP500.csv";
    ASSERT_TRUE(std::filesystem::exists(shared));
    const std::string path = m_dataDir.File("SP500.csv");
    std::filesystem::copy_file(shared, path);
    ITickerbook* book = Create();
    book->put_StockSymbol(CComBSTR("SP500"));
    TTickerbookImp& security = Imp();
    // Chosen before the load: the close with its second input and two grouped indicators in, the
    // close out.
    TIndicatorMask inputs, outputs;
    for (int bit : {int(IND_CLOSE), int(IND_CLOSE_SECOND), 1, 76})
        inputs.SetBit(bit);
    outputs.SetBit(IND_CLOSE);
    security.InputSet.SetSelection(inputs);
    security.OutputSet.SetSelection(outputs);
    ASSERT_EQ(Load(path, 1000), TICKERBOOK_LOADED);

    book->AddRef();
    m_container.m_pTickerbook = book;
    m_engine = std::make_unique<CNNStockPredictorImp>();
    m_engine->InputPeriodRange = TRange<int>(3, 4);
    m_engine->ComplexityLevelRange = TRange<double>(0.2, 0.4);
    m_engine->PredictionRange = TRange<int>(1, 1);
    m_engine->SetTargetCPUUsagePercent(1.0);
    m_engine->LinkPtrs(&m_container, m_manager.get());
    m_engine->InitializeSolutions(10);
    ASSERT_FALSE(m_engine->GetSolutionsPending());
    // The refresh that initialisation starts ends before training does.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !m_engine->ResultsRefreshBusy.load(); }));
    PumpUntilIdle();
    m_broadcasts.Clear();

    std::ostringstream out;
    bool captured = false;
    m_view.SetHandler([&](UINT message, WPARAM w, LPARAM l) {
        if (message != UM_PREDSYSRESULTS || captured) return OnMainView(message, w, l);
        // Read in place when the record arrives, as the main program does.
        const auto& r = *reinterpret_cast<const TPredSysResults*>(l);
        for (const TPredSysSection& section : r.Sections) {
            out << "section " << section.Count << "\n";
            for (int i = 0; i < section.Count; ++i) {
                unsigned bits = 0;
                std::memcpy(&bits, &section.Values[i], 4);
                out << std::hex << bits << std::dec << " " << section.Times[i].GetTime() << "\n";
            }
        }
        captured = true;
        return LRESULT(0);
    });
    ASSERT_EQ(m_engine->StartTraining(), 1);
    const bool done = CRecordingWnd::WaitFor(
        [&] { return captured && !m_broadcasts.Messages(UM_CONFIDENCELEVEL).empty(); }, 600000);
    m_engine->StopTraining(TRUE);
    m_engine->JoinTrainingThread();
    PumpUntilIdle();
    m_view.SetHandler([this](UINT message, WPARAM w, LPARAM l) { return OnMainView(message, w, l); });
    ASSERT_TRUE(done);
    EXPECT_GE(m_engine->GetGenerations(), 2);
    out << "confidence " << m_broadcasts.Messages(UM_CONFIDENCELEVEL).front().lParam << "\n";
    std::ofstream(output, std::ios::binary) << out.str();
}

TEST(EndToEndRuns, TwoFreshProcessesAgree)
{
    const std::string dir =
        std::filesystem::temp_directory_path() / ("evolvia_e2e_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string first = dir + "/first.txt", second = dir + "/second.txt";
    ASSERT_EQ(RunChild(first), 0);
    ASSERT_EQ(RunChild(second), 0);
    const std::string a = qxtest::ReadFile(first), b = qxtest::ReadFile(second);
    std::filesystem::remove_all(dir);
    ASSERT_NE(a.find("section"), std::string::npos) << a;
    ASSERT_NE(a.find("confidence"), std::string::npos) << a;
    EXPECT_GT(a.size(), 1000u) << "values and dates of the three sections";
    EXPECT_EQ(a, b);
}

// The lane path of the forward pass changes no bit: forced to the scalar reference, to SSE2 and,
// where the processor has it, to AVX2, the runs give the same weighted prediction and confidence.
TEST(EndToEndRuns, EveryLanePathAgrees)
{
    const std::string dir =
        std::filesystem::temp_directory_path() / ("evolvia_lanes_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> runs;
    for (const ELanePath path : {ELanePath::Scalar, ELanePath::SSE2, ELanePath::AVX2}) {
        if (!IsLanePathAvailable(path)) continue;
        const std::string file = dir + "/path" + std::to_string(int(path)) + ".txt";
        ASSERT_EQ(qxtest::RunThisTestProgram(
                      "EndToEnd.OneGenerationOnSP500",
                      {{kOutputVariable, file}, {kLanesVariable, std::to_string(int(path))}}),
                  0);
        runs.push_back(qxtest::ReadFile(file));
    }
    std::filesystem::remove_all(dir);
    ASSERT_GE(runs.size(), 2u);
    ASSERT_NE(runs[0].find("confidence"), std::string::npos) << runs[0];
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], runs[0]) << "path " << i;
}
