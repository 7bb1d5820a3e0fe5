// The trade-system COM objects: creation through the module, the answers without an engine and
// the object lock on a failing archive.
#include <gtest/gtest.h>

#include <future>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/ComPtr.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/cuewright/TradeSystem.h"
#include "servers/cuewright/tests/SignalTestSupport.h"

namespace {

// An MA object whose engine cannot be made.
class CEnginelessMA : public CTradeSystemMA {
public:
    CEnginelessMA() { m_Engine.reset(); }

protected:
    std::unique_ptr<CTradeSystemMAImp> CreateEngine() override { return nullptr; }
};

using TradeSystemObject = signaltest::SignalModules;

} // namespace

TEST_F(TradeSystemObject, TradeSystemMAIsCreatedThroughTheModule)
{
    ComPtr<ITradeSystemBase> system;
    ASSERT_EQ(system.CoCreateInstance(CLSID_TradeSystemMA), S_OK);
    INT type = -1;
    EXPECT_EQ(system->get_TradeSystemType(&type), S_OK);
    EXPECT_EQ(type, kTradeSystemTypeMA);
    ComPtr<ITradeSystemMA> ma;
    EXPECT_EQ(system->QueryInterface(IID_ITradeSystemMA, reinterpret_cast<void**>(&ma)), S_OK);
    EXPECT_EQ(system->SetTo(nullptr), E_NOTIMPL);
    EXPECT_EQ(system->SetSignalTo(0, nullptr), E_NOTIMPL);
    ULONGLONG id = 0;
    EXPECT_EQ(system->get_ID(&id), S_OK);
    EXPECT_GT(id, 0u);
    EXPECT_LT(id, 1ull << 32);
    DOUBLE target = 0;
    EXPECT_EQ(system->get_TargetCPUUsagePercent(&target), S_OK);
    EXPECT_EQ(target, 1.0);
    LONG canTrain = 1;
    EXPECT_EQ(system->get_CanTrain(&canTrain), S_OK);
    EXPECT_EQ(canTrain, FALSE);

    ComPtr<ITradeSystemBase> stub;
    ASSERT_EQ(stub.CoCreateInstance(CLSID_TradeSystemBase), S_OK);
    EXPECT_EQ(stub->Train(), S_OK);
}

TEST_F(TradeSystemObject, TradeSystemGNIsCreatedThroughTheModuleWithItsEngine)
{
    ComPtr<ITradeSystemBase> system;
    ASSERT_EQ(system.CoCreateInstance(CLSID_TradeSystemGN), S_OK);
    INT type = -1;
    EXPECT_EQ(system->get_TradeSystemType(&type), S_OK);
    EXPECT_EQ(type, kTradeSystemTypeGN);
    ComPtr<ITradeSystemGN> gn;
    EXPECT_EQ(system->QueryInterface(IID_ITradeSystemGN, reinterpret_cast<void**>(&gn)), S_OK);
    EXPECT_EQ(system->SetTo(nullptr), E_NOTIMPL);
    EXPECT_EQ(system->SetSignalTo(0, nullptr), E_NOTIMPL);
    INT generations = -1;
    EXPECT_EQ(system->get_Generations(&generations), S_OK);
    EXPECT_EQ(generations, 0);
    LONG training = -1;
    EXPECT_EQ(system->get_IsTraining(&training), S_OK);
    EXPECT_EQ(training, 0);
    // Without data there is nothing to train on.
    EXPECT_EQ(system->Train(), S_FALSE);
    // A best signal without trades has no confidence.
    DOUBLE level = -1;
    EXPECT_EQ(system->get_ConfidenceLevel(&level), S_OK);
    EXPECT_EQ(level, 0.0);
}

TEST_F(TradeSystemObject, WithoutAnEngineTheObjectAnswersWithoutOne)
{
    ComPtr<CEnginelessMA> o(new CEnginelessMA);
    INT type = -1;
    EXPECT_EQ(o->get_TradeSystemType(&type), S_OK);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(o->SetTo(nullptr), E_NOTIMPL);
    // The members that never create one.
    LONG canTrain = 1;
    EXPECT_EQ(o->get_CanTrain(&canTrain), S_OK);
    EXPECT_EQ(canTrain, FALSE);
    EXPECT_EQ(o->Clear(), S_OK);
    INT code = -1;
    CComBSTR path("x.csv");
    EXPECT_EQ(o->LoadDataFile(path, &code), S_FALSE);
    DOUBLE target = 0;
    EXPECT_EQ(o->get_TargetCPUUsagePercent(&target), S_OK);
    EXPECT_EQ(target, 1.0);
    EXPECT_EQ(o->put_TargetCPUUsagePercent(0.5), S_OK);
    // The ones that try and fail.
    LONG training = -1;
    EXPECT_EQ(o->get_IsTraining(&training), S_FALSE);
    EXPECT_EQ(o->Train(), S_FALSE);
    EXPECT_EQ(o->Reset(), S_FALSE);
    EXPECT_EQ(o->StopTraining(1), S_FALSE);
    EXPECT_EQ(o->GetEngine(), nullptr);
}

TEST_F(TradeSystemObject, AFailingArchiveReleasesTheObjectLock)
{
    ComPtr<CTradeSystemMA> o(new CTradeSystemMA);
    const std::vector<BYTE> junk = {9, 0, 0, 0};
    LoadingArchive ar(junk);
    EXPECT_THROW(o->Serialize(&*ar), CArchiveException);
    // Another thread gets the lock.
    auto other = std::async(std::launch::async, [&] { return o->Clear(); });
    ASSERT_EQ(other.wait_for(qxtest::kHangGuard), std::future_status::ready);
    EXPECT_EQ(other.get(), S_OK);
}
