/*
 * Checks the network signal that an investment can draw from live quotes, from the factory that
 * supplies the object to the file that holds its two networks. Recording networks first show which
 * inputs a quote or a trade update produces and how the outputs return as later inputs. Real
 * networks are then written to a file, damaged in various ways and loaded, to show which files are
 * refused and what stays in use. The last tests fetch the file from a local server, obtain a ready
 * network through the installed factory, and let the creation of networks fail. The factory, class
 * registrations and environment variables are process-wide, so the tests that set them also undo
 * them.
 */
#include "portfolio/RealTimeNet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Archive.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "portfolio/Investment.h"
#include "servers/cognitor/BaseNN.h"
#include "servers/cognitor/NNImp.h"

namespace {

// Both counters outlive a test, so a test that reads them sets them to 0 first.
int g_Made = 0;
int g_Released = 0;

class FakeNet : public IRealTimeNet {
public:
    int IsReady() const override { return 1; }
    int IsFileNeeded() const override { return 0; }
    float GetOutput(const TFinancialQuote&) override { return 0.5f; }
    // Only counts the call; the object is not deleted here.
    void Release() override { ++g_Released; }
};

IRealTimeNet* MakeFakeNet()
{
    ++g_Made;
    return new FakeNet;
}

class RealTimeNet : public ::testing::Test {
protected:
    // The installed factory would otherwise stay for later tests, and the one that expects no
    // factory would depend on the order of the tests.
    void TearDown() override { SetRealTimeNetFactory(nullptr); }
};

} // namespace

TEST_F(RealTimeNet, WithoutAFactoryOnlyTheFlagIsStored)
{
    CInvestment inv;
    inv.SetUseRealTimeNet(1);
    EXPECT_EQ(inv.UseRealTimeNet, 1);
    EXPECT_EQ(inv.RealTimeNet, nullptr);
    EXPECT_EQ(inv.RealTimeNetReady, 0);
    // With no network object the start does nothing, so the downloading flag stays 0 and the null
    // argument is of no consequence.
    inv.StartRealTimeNetDownload(nullptr);
    EXPECT_EQ(inv.RealTimeNetDownloading, 0);

    // A record stored with the flag loads the same way.
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { inv.Serialize(ar); });
    CInvestment back;
    LoadingArchive ar(bytes);
    back.Serialize(*ar);
    EXPECT_EQ(back.UseRealTimeNet, 1);
    EXPECT_EQ(back.RealTimeNet, nullptr);
}

TEST_F(RealTimeNet, TheInstalledFactoryMakesOneNetwork)
{
    SetRealTimeNetFactory(MakeFakeNet);
    g_Made = g_Released = 0;
    {
        CInvestment inv;
        inv.SetUseRealTimeNet(1);
        // Switching on again must keep the network that is already there, so the factory runs
        // once.
        inv.SetUseRealTimeNet(1);
        EXPECT_EQ(g_Made, 1);
        EXPECT_EQ(inv.RealTimeNetReady, 1);
        inv.SetUseRealTimeNet(0);
        EXPECT_EQ(g_Released, 1);
        inv.StartRealTimeNetDownload(nullptr); // off: nothing
        EXPECT_EQ(inv.RealTimeNetDownloading, 0);
    }
}

namespace {

// Keeps the inputs of every presentation and answers the outputs the test sets.
class RecordingNet : public enginestubs::StubBaseNN<CComObjectBase<IBaseNN>> {
public:
    STDMETHODIMP CreateType(int, int* ok) override
    {
        if (ok) *ok = 1;
        return S_OK;
    }
    STDMETHODIMP AnalyzeF(int weights, int learning, const float* in, float* out,
                          const float* target) override
    {
        // A presentation for a signal only runs the network: learning is 0 and there is no target
        // to compare with.
        EXPECT_EQ(weights, 1);
        EXPECT_EQ(learning, 0);
        EXPECT_EQ(target, nullptr);
        // The call carries no length, so inputCount tells how much to copy. A copy is needed
        // because the caller may reuse its array for the next update.
        inputs.emplace_back(in, in + inputCount);
        out[0] = answer[0];
        out[1] = answer[1];
        return S_OK;
    }
    // Must be set before the first presentation; at 0 the recorded inputs would be empty. The
    // fixture sets it for both networks.
    int inputCount = 0;
    float answer[2] = {0.5f, 0.5f};
    std::vector<std::vector<float>> inputs;
};

// The defaults are a neutral update: the last price of 10.5 is midway between bid and ask and
// between low and high, the sizes are equal, and the trade of 100 is the mean trade, 1000 / 10. A
// case can therefore change one thing and look at one input.
struct Update {
    bool trade = false;
    int64_t time = 1'700'000'000;
    float bid = 10.4f, ask = 10.6f, last = 10.5f, high = 11.0f, low = 10.0f;
    int bidSize = 100, askSize = 100, volume = 1000, trades = 10, tradeSize = 100;
};

TFinancialQuote Quote(const Update& u)
{
    TFinancialQuote q;
    // Marks the update as carrying new values. At 0 the update is ignored, as a later test shows.
    q.QuoteStatusA = 1;
    // Chooses the path: 1 goes to the trade network, 0 to the quote network.
    q.QuoteStatusC = u.trade ? 1 : 0;
    q.QuoteTime.Set(CTimeEx(static_cast<__time64_t>(u.time)));
    q.Bid = u.bid;
    q.Ask = u.ask;
    q.Last = u.last;
    q.High = u.high;
    q.Low = u.low;
    q.BidSize = u.bidSize;
    q.AskSize = u.askSize;
    q.Volume = u.volume;
    q.NumTrades = u.trades;
    q.TradeVolume = u.tradeSize;
    return q;
}

class RealTimeNetFeatures : public ::testing::Test {
protected:
    RealTimeNetFeatures()
    {
        m_trade->inputCount = CRealTimeNet::kTradeInputs;
        m_quote->inputCount = CRealTimeNet::kQuoteInputs;
        // The fixture's own references keep the recorders readable after a CRealTimeNet that used
        // them is gone.
        m_trade->AddRef();
        m_quote->AddRef();
    }
    ~RealTimeNetFeatures() override
    {
        // The object under test goes first, because it still uses both recorders.
        m_net.reset();
        m_trade->Release();
        m_quote->Release();
    }
    // The inputs of the second of two updates (the first only starts the path).
    std::vector<float> SecondInputs(const Update& first, const Update& second)
    {
        // A new object for each call, so no earlier update or output carries over. Both updates
        // have to be of the same path, or the second would itself be a first update and run
        // nothing.
        m_net = std::make_unique<CRealTimeNet>(m_trade, m_quote);
        EXPECT_EQ(m_net->Evaluate(Quote(first)), 0.0f);
        m_net->Evaluate(Quote(second));
        RecordingNet* net = second.trade ? m_trade : m_quote;
        // An empty result means that the network was not run, which the callers' size checks
        // report.
        return net->inputs.empty() ? std::vector<float>() : net->inputs.back();
    }

    RecordingNet* m_trade = new RecordingNet;
    RecordingNet* m_quote = new RecordingNet;
    std::unique_ptr<CRealTimeNet> m_net;
};

TEST_F(RealTimeNetFeatures, QuoteInputs)
{
    struct Case {
        const char* name;
        Update second;
        int index;
        float expected;
    };
    Update at;
    Update lastAtAsk;
    lastAtAsk.last = 10.6f;
    Update moreBids;
    moreBids.bidSize = 300;
    Update sixtyLater;
    sixtyLater.time += 60;
    Update longLater;
    longLater.time += 150;
    // One update that takes away three divisors: spread and range are 10.5 − 10.5 = 0 and both
    // sizes are 0. The inputs concerned must become 0 and not NaN.
    Update flat;
    flat.bid = flat.ask = 10.5f;
    flat.high = flat.low = 10.5f;
    flat.bidSize = flat.askSize = 0;
    // Inputs 0 to 3 are the fed-back outputs, so the features start at 4: position between bid and
    // ask, size imbalance, position in the day's range, time since the last update. For the last
    // price at the ask, 10.6 is 0.1 above the middle of 10.5, which is the whole half spread and
    // gives 1.
    const Case cases[] = {
        {"last midway between bid and ask", at, 4, 0.0f},
        {"last at the ask", lastAtAsk, 4, 1.0f},
        {"bid size 300 against 100", moreBids, 5, 0.0f},
        {"equal sizes", at, 5, -1.0f},
        {"last midway in the day's range", at, 6, 0.0f},
        {"60 s apart", sixtyLater, 7, 0.0f},
        {"150 s apart, clamped", longLater, 7, 1.0f},
        {"no spread", flat, 4, 0.0f},
        {"no sizes", flat, 5, 0.0f},
        {"no range", flat, 6, 0.0f},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases. Without this, a case that ran nothing would be
        // judged by the inputs of the one before.
        m_quote->inputs.clear();
        const std::vector<float> in = SecondInputs(Update(), c.second);
        ASSERT_EQ(in.size(), 8u) << c.name;
        EXPECT_NEAR(in[static_cast<size_t>(c.index)], c.expected, 1e-5) << c.name;
    }
}

TEST_F(RealTimeNetFeatures, TradeInputs)
{
    struct Case {
        const char* name;
        Update second;
        int index;
        float expected;
    };
    Update base;
    base.trade = true;
    Update up = base;
    // A rise of 0.5 percent gives 0.5.
    up.last = 10.5f * 1.005f;
    Update mean = base; // the trade is the mean trade: r = 1
    Update noTrades = base;
    noTrades.trades = 0;
    Update noVolume = base;
    noVolume.volume = 0;
    Update neither = base;
    neither.volume = neither.trades = 0;
    Update ninety = base;
    ninety.time += 90;
    // The trade path puts the price change at 4, which moves the three positions it shares with
    // the quote path up by one. Input 8 rates the trade against the mean with r = size × trades /
    // volume. The defaults give 100 × 10 / 1000 = 1, and the expected value is 0.9 − 0.95 = −0.05.
    // No trades give 0, no volume divides by zero and ends at the upper limit, and 0 / 0 becomes
    // 0.
    const Case cases[] = {
        {"price up half a percent", up, 4, 0.5f},
        {"bid/ask position", base, 5, 0.0f},
        {"size imbalance", base, 6, -1.0f},
        {"high/low position", base, 7, 0.0f},
        {"mean trade", mean, 8, (1.0f - 0.1f) / 1.9f * 1.9f - 0.95f},
        {"no trades: r is 0", noTrades, 8, -1.0f},
        {"no volume: r is unbounded", noVolume, 8, 1.0f},
        {"neither: not a number becomes 0", neither, 8, 0.0f},
        {"90 s apart", ninety, 9, 0.0f},
    };
    for (const Case& c : cases) {
        // The first update is a trade too, so the second one is the first to run the trade
        // network.
        const std::vector<float> in = SecondInputs(base, c.second);
        ASSERT_EQ(in.size(), 10u) << c.name;
        EXPECT_NEAR(in[static_cast<size_t>(c.index)], c.expected, 1e-5) << c.name;
    }
}

TEST_F(RealTimeNetFeatures, OutputsAreTransformedAndFedBack)
{
    float half[2] = {0.5f, 0.5f};
    EXPECT_FLOAT_EQ(CRealTimeNet::TransformOutputs(half), 0.0f);
    float full[2] = {1.0f, 1.0f};
    EXPECT_FLOAT_EQ(CRealTimeNet::TransformOutputs(full), 1.0f);

    // Four different answers, so that each fed-back input can be traced to its network and output.
    // They return as 2a − 1: 0.75 becomes 0.5, 0.25 becomes −0.5, 1 stays 1 and 0 becomes −1.
    m_quote->answer[0] = 0.75f;
    m_quote->answer[1] = 0.25f;
    m_trade->answer[0] = 1.0f;
    m_trade->answer[1] = 0.0f;
    Update trade;
    trade.trade = true;
    std::vector<float> in = SecondInputs(Update(), Update());
    // The quote path has already started, yet this is still a first update: each path keeps its
    // own start.
    EXPECT_FLOAT_EQ(m_net->Evaluate(Quote(trade)), 0.0f) << "the trade path's first update";
    EXPECT_FLOAT_EQ(m_net->Evaluate(Quote(trade)), 0.0f) << "sin(π/2) and sin(−π/2) cancel";
    // Runs the quote network once more, since the trade outputs show only in the inputs of a later
    // presentation.
    m_net->Evaluate(Quote(Update()));
    in = m_quote->inputs.back();
    // The first two inputs are the quote network's last outputs, the next two the trade network's,
    // whichever network is being run.
    EXPECT_FLOAT_EQ(in[0], 0.5f);
    EXPECT_FLOAT_EQ(in[1], -0.5f);
    EXPECT_FLOAT_EQ(in[2], 1.0f);
    EXPECT_FLOAT_EQ(in[3], -1.0f);
}

TEST_F(RealTimeNetFeatures, FirstUpdatesAndResetGiveZeroWithoutRunningTheNetworks)
{
    m_quote->answer[0] = m_quote->answer[1] = 1.0f;
    CRealTimeNet net(m_trade, m_quote);
    EXPECT_EQ(net.Evaluate(Quote(Update())), 0.0f);
    EXPECT_FLOAT_EQ(net.Evaluate(Quote(Update())), 1.0f);
    net.Reset();
    EXPECT_EQ(net.Evaluate(Quote(Update())), 0.0f);
    // Still the single run from before the reset, so the zero was returned without asking the
    // network.
    EXPECT_EQ(m_quote->inputs.size(), 1u);
    TFinancialQuote still = Quote(Update());
    // This is the second quote update since the reset and would have run the network with the
    // status at 1.
    still.QuoteStatusA = 0;
    EXPECT_EQ(net.Evaluate(still), 0.0f) << "an update without new values";
    EXPECT_EQ(m_quote->inputs.size(), 1u);
}

// ---- the file, with real networks -----------------------------------------------------------

class RealTimeNetFile : public ::testing::Test {
protected:
    // COM has to be initialised before the class is registered. The registration makes the loader
    // create real CBaseNN objects, and the fixture keeps its own reference to the factory until
    // TearDown.
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_factory = new CComClassFactoryT<CBaseNN>;
        m_factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_BaseNN, m_factory), S_OK);
        m_path = m_registry.Folder() + "/ZEVARTNet.nnt";
    }
    void TearDown() override
    {
        // Undone in reverse: the registration is revoked while the factory still exists, and COM
        // is closed last.
        RevokeInprocFactory(CLSID_BaseNN);
        m_factory->Release();
        CoUninitialize();
    }
    static ComPtr<IBaseNN> Network(int inputs)
    {
        ComPtr<IBaseNN> net;
        EXPECT_EQ(CreateComObject<CBaseNN>(nullptr, nullptr, IID_IBaseNN, net.GetVoidAddressOf()), S_OK);
        // One hidden layer of four nodes keeps the file small. The two outputs are what the loader
        // demands, as the test with five shows.
        const int hidden[] = {4};
        int ok = 0;
        EXPECT_EQ(net->Create(kBaseNNFloat, inputs, hidden, 2, 3, &ok), S_OK);
        return net;
    }
    // Changes a network before it is stored.
    using Spoil = std::function<void(IBaseNN* trade, IBaseNN* quote)>;
    // A file with the tag, the version word (unless negative) and both network sections.
    std::vector<char> WriteFile(const char* tag, int version, const Spoil& spoil = nullptr)
    {
        {
            CFile file(m_path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            // Eight bytes are the seven letters of the tag and its terminating zero, so a tag
            // passed here must have seven letters.
            ar.Write(tag, 8);
            if (version >= 0) ar << version;
            ar << 1.0 << 1.0;
            const ComPtr<IBaseNN> trade = Network(CRealTimeNet::kTradeInputs);
            const ComPtr<IBaseNN> quote = Network(CRealTimeNet::kQuoteInputs);
            // Runs after both networks are made and before they are stored, so the damage ends up
            // in the file.
            if (spoil) spoil(trade.Get(), quote.Get());
            trade->Serialize(&ar);
            quote->Serialize(&ar);
            // Closing flushes the archive, and the end of the block closes the file, so the read
            // below sees all of it.
            ar.Close();
        }
        std::ifstream in(m_path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    void Truncate(size_t bytes) { std::filesystem::resize_file(m_path, bytes); }

    TempRegistry m_registry;
    CComClassFactoryT<CBaseNN>* m_factory = nullptr;
    std::string m_path;
};

TEST_F(RealTimeNetFile, LoadsBothNetworks)
{
    const std::vector<char> bytes = WriteFile("ZVRTNet", 2);
    // The fixed start of the file as WriteFile stores it: 8 bytes of tag, 4 of version and two
    // doubles of 8, 28 bytes in all. Comparing bytes catches a change of layout that writing and
    // reading back together would hide.
    const unsigned char header[] = {0x5A, 0x56, 0x52, 0x54, 0x4E, 0x65, 0x74, 0x00, 0x02, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
    ASSERT_GT(bytes.size(), sizeof header);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + sizeof header),
              std::vector<unsigned char>(std::begin(header), std::end(header)));
    CRealTimeNet net(m_path.c_str());
    EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kLoaded);
    EXPECT_EQ(net.IsReady(), 1);
    EXPECT_EQ(net.IsFileNeeded(), 0);
    EXPECT_EQ(net.Evaluate(Quote(Update())), 0.0f);
    // The weights are not set by the test, so only the range of the signal can be checked, not its
    // value.
    const float signal = net.Evaluate(Quote(Update()));
    EXPECT_TRUE(std::isfinite(signal));
    EXPECT_LE(std::fabs(signal), 1.0f);
    // Lets go of both networks but not of the object itself, which lives on the stack and can
    // still be asked.
    net.Release();
    EXPECT_EQ(net.IsReady(), 0);
    EXPECT_FALSE(net.HasNetworks());
}

TEST_F(RealTimeNetFile, TheOlderTagLoadsWithoutAVersionWord)
{
    WriteFile("QXRTNet", -1);
    CRealTimeNet net(m_path.c_str());
    EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kLoaded);
    // Without a version word the file counts as version 2.
    EXPECT_EQ(net.GetFileVersion(), 2);
}

TEST_F(RealTimeNetFile, ABadFileLeavesNoNetworks)
{
    struct Case {
        const char* name;
        const char* tag;
        int version;
        size_t cut; // bytes removed from the end
    };
    // Nine bytes off the end cut into the quote network, which is stored last, so the trade
    // network before it is still whole. The load must not keep that one alone.
    const Case cases[] = {
        {"wrong tag", "ZVRTNeX", 2, 0},   {"version 3", "ZVRTNet", 3, 0},
        {"version 0", "ZVRTNet", 0, 0},   {"truncated section", "ZVRTNet", 2, 9},
        {"header only", "ZVRTNet", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<char> bytes = WriteFile(c.tag, c.version);
        if (c.cut) Truncate(bytes.size() - c.cut);
        // Twelve bytes are the tag and the version, so the two doubles are missing as well as the
        // networks.
        if (std::string(c.name) == "header only") Truncate(12);
        CRealTimeNet net(m_path.c_str());
        EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kBadFile);
        EXPECT_EQ(net.IsReady(), 0);
        // A bad file is not reported as needed; a missing one is.
        EXPECT_EQ(net.IsFileNeeded(), 0);
        EXPECT_FALSE(net.HasNetworks());
        EXPECT_EQ(net.Evaluate(Quote(Update())), 0.0f);
        // The first update of a path gives 0 in any case, so only this second one shows that no
        // network is run.
        EXPECT_EQ(net.Evaluate(Quote(Update())), 0.0f);
    }
}

// The networks fill the feature and output arrays by their own sizes: a file whose networks have
// other sizes would have them read and write past those arrays.
TEST_F(RealTimeNetFile, NetworksOfAnotherShapeAreRefused)
{
    struct Case {
        const char* name;
        int tradeInputs, quoteInputs, outputs;
    };
    // Each case gets one size wrong and keeps the others right, so a refusal can be put down to
    // that size.
    const Case cases[] = {
        {"trade network with 40 inputs", 40, CRealTimeNet::kQuoteInputs, 2},
        {"quote network with 2 inputs", CRealTimeNet::kTradeInputs, 2, 2},
        {"five outputs", CRealTimeNet::kTradeInputs, CRealTimeNet::kQuoteInputs, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CFile file(m_path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            // The header is written by hand because WriteFile makes only networks of the right
            // shape. The trade network comes before the quote network, as there.
            ar.Write("ZVRTNet", 8);
            ar << 2 << 1.0 << 1.0;
            const int hidden[] = {4};
            for (const int inputs : {c.tradeInputs, c.quoteInputs}) {
                ComPtr<IBaseNN> net;
                ASSERT_EQ(CreateComObject<CBaseNN>(nullptr, nullptr, IID_IBaseNN, net.GetVoidAddressOf()),
                          S_OK);
                int ok = 0;
                ASSERT_EQ(net->Create(kBaseNNFloat, inputs, hidden, c.outputs, 3, &ok), S_OK);
                net->Serialize(&ar);
            }
            ar.Close();
        }
        CRealTimeNet net(m_path.c_str());
        EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kBadFile);
        EXPECT_EQ(net.IsReady(), 0);
        EXPECT_FALSE(net.HasNetworks());
    }
}

// The layer of a stored network, to write a value into it.
TLayer<float>& LayerOf(IBaseNN* net, int index)
{
    void* network = nullptr;
    EXPECT_EQ(net->GetBaseNN(&network), S_OK);
    // The pointer came out as void, so it is cast first to the base type and from there to the
    // float network; going straight from void would skip an address adjustment the base may need.
    // This holds only for networks created as kBaseNNFloat.
    return *static_cast<TNNImp<float>*>(static_cast<CBaseNNImp*>(network))->GetLayer(index);
}

// A non-finite weight or bias would make every signal NaN: such a file is refused, and a network
// already in use stays in use.
TEST_F(RealTimeNetFile, NonFiniteWeightsAreRefusedAndTheNetworkInUseStays)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Best and current weights are both covered, in both networks and in different layers, so a
    // check of one array or one network would not pass.
    const struct Case {
        const char* name;
        Spoil spoil;
    } cases[] = {
        {"a NaN best weight of the trade network",
         [&](IBaseNN* t, IBaseNN*) { LayerOf(t, 1).m_pBestWeights[3] = nan; }},
        {"an infinite best weight of the quote network",
         [&](IBaseNN*, IBaseNN* q) { LayerOf(q, 2).m_pBestWeights[0] = -inf; }},
        {"a NaN bias", [&](IBaseNN* t, IBaseNN*) { LayerOf(t, 2).m_pBestBiases[1] = nan; }},
        {"a NaN current weight", [&](IBaseNN*, IBaseNN* q) { LayerOf(q, 1).m_pWeights[0] = nan; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ZVRTNet", 2, c.spoil);
        {
            // An object without earlier networks ends up with none.
            CRealTimeNet fresh(m_path.c_str());
            EXPECT_EQ(fresh.GetLoadStatus(), CRealTimeNet::kBadFile);
            EXPECT_EQ(fresh.IsReady(), 0);
            EXPECT_FALSE(fresh.HasNetworks());
        }
        // A good file is loaded first and then overwritten with the damaged one, so that Load has
        // something to lose. It returns false, and the status still describes the networks in use.
        WriteFile("ZVRTNet", 2);
        CRealTimeNet net(m_path.c_str());
        ASSERT_EQ(net.IsReady(), 1);
        WriteFile("ZVRTNet", 2, c.spoil);
        EXPECT_FALSE(net.Load());
        EXPECT_EQ(net.IsReady(), 1);
        EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kLoaded);
        // The first quote and the first trade only start their paths and give 0; the third and
        // fourth updates run the networks. A NaN fails both comparisons, so the range check
        // catches it too.
        for (bool trade : {false, true, false, true}) {
            Update u;
            u.trade = trade;
            const float signal = net.Evaluate(Quote(u));
            EXPECT_TRUE(signal >= -1.0f && signal <= 1.0f) << signal;
        }
    }
}

TEST_F(RealTimeNetFile, NoFileAsksForIt)
{
    CRealTimeNet net((m_path + ".missing").c_str());
    EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kNoFile);
    // A missing file is the case that asks for a download.
    EXPECT_EQ(net.IsFileNeeded(), 1);
    EXPECT_EQ(net.IsReady(), 0);
}

TEST_F(RealTimeNetFile, AFetchedFileIsTakenOnlyWhenBothNetworksReadFromIt)
{
    const std::vector<char> good = WriteFile("ZVRTNet", 2);
    std::vector<char> cut = good;
    cut.resize(good.size() - 9); // the quote network's section ends early
    std::vector<char> wrongTag = good;
    // Changes the last letter of the tag and leaves the networks intact, so the tag alone must
    // cause the refusal.
    wrongTag[6] = 'X';
    const std::string old = "the file before";
    {
        std::ofstream(m_path, std::ios::binary) << old;
    }

    // A proxy set in the environment would draw the requests away from the local server.
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(v);
    qxtest::LoopbackHttpServer server(true);
    // The client must know the server's own certificate authority, or the connection would be
    // refused before the file check is reached.
    QxSetInternetCaFile(server.CaFile().c_str());
    FakeNetwork network;
    network.Route("eth0");
    const std::string host = server.Origin();
    // Points the service host at the local server through the registry. The length includes the
    // terminating zero, as a REG_SZ value requires.
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER), REG_SZ,
                             host.c_str(), static_cast<DWORD>(host.size() + 1)),
              ERROR_SUCCESS);
    // The address lookup is answered with the same server, so the file request that follows stays
    // local too.
    server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0",
                        qxtest::Ok("127.0.0.1:" + std::to_string(server.Port())));
    const struct {
        const char* name;
        // The order matters: both refused files come first, while the old text is still in place
        // to be compared, and the whole one comes last, so that a good file is left for the load
        // at the end.
        const std::vector<char>* bytes;
        BOOL taken;
    } cases[] = {{"cut", &cut, FALSE}, {"wrong tag", &wrongTag, FALSE}, {"whole", &good, TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer("/PatchpilotFiles/Uncompressed/ZEVARTNet.nnt",
                      qxtest::Ok(std::string(c.bytes->begin(), c.bytes->end())));
        // The check passed as the last argument decides whether the fetched bytes replace the
        // file. On a refusal the call returns FALSE and the earlier content stays byte for byte.
        EXPECT_EQ(CWebLinks().DownloadUpdateServerFile(m_path.c_str(), TRUE, nullptr, IsWholeRealTimeNetFile),
                  c.taken);
        std::ifstream in(m_path, std::ios::binary);
        const std::vector<char> now{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(now, c.taken ? *c.bytes : std::vector<char>(old.begin(), old.end()));
    }
    CRealTimeNet net(m_path.c_str());
    EXPECT_EQ(net.GetLoadStatus(), CRealTimeNet::kLoaded);
    QxSetInternetCaFile(nullptr);
}

TEST_F(RealTimeNetFile, TheInvestmentsFactoryGivesAReadyNetwork)
{
    WriteFile("ZVRTNet", 2);
    // The default path is built from this variable, so it must be set before the factory makes a
    // network. The check below confirms that the path is the file just written.
    setenv("QX_DATA_DIR", (m_registry.Folder() + "/").c_str(), 1);
    ASSERT_EQ(CRealTimeNet::DefaultFilePath(), CString(m_path.c_str()));
    InstallRealTimeNetFactory();
    {
        CInvestment investment;
        investment.SetUseRealTimeNet(1);
        ASSERT_NE(investment.RealTimeNet, nullptr);
        EXPECT_EQ(investment.RealTimeNetReady, 1);
        investment.SetUseRealTimeNet(0);
        // Switching off releases the networks but keeps the object, so the pointer is still valid
        // here. FreeRealTimeNet is the separate step that gives up the object.
        EXPECT_EQ(investment.RealTimeNet->IsReady(), 0) << "switched off, both networks released";
        investment.FreeRealTimeNet();
    }
    // This fixture's TearDown does not touch the factory or the environment, so both are put back
    // here.
    SetRealTimeNetFactory(nullptr);
    unsetenv("QX_DATA_DIR");
}

// A factory that never makes an object, counting its tries.
class FailingFactory : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override
    {
        ++tries;
        // A failed creation leaves a null pointer behind, as COM expects of an out parameter.
        if (out) *out = nullptr;
        return E_OUTOFMEMORY;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    int tries = 0;
};

TEST(RealTimeNetCreation, TheFirstNetworkIsTriedOnceMoreThenThePointerErrorIsRaised)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* factory = new FailingFactory;
    factory->AddRef();
    ASSERT_EQ(RegisterInprocFactory(CLSID_BaseNN, factory), S_OK);
    // Starts as success, so a constructor that throws nothing fails the comparison with E_POINTER.
    HRESULT raised = S_OK;
    try {
        // No file is needed: the networks are created in the constructor, and that already fails.
        // The factory's E_OUTOFMEMORY does not reach the caller, who sees E_POINTER.
        CRealTimeNet net("/nonexistent/ZEVARTNet.nnt");
    } catch (const COleException& e) {
        raised = e.m_sc;
    }
    EXPECT_EQ(raised, E_POINTER);
    // The trade network is asked for, fails and is asked for once more; the quote network gets a
    // single try, 2 + 1 = 3. The error is raised only after that.
    EXPECT_EQ(factory->tries, 3) << "two for the trade network, one for the quote network";
    RevokeInprocFactory(CLSID_BaseNN);
    factory->Release();
    CoUninitialize();
}

} // namespace
