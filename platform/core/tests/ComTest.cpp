/*
 * Checks the COM runtime inside one process: the initialisation count of each thread, creation
 * through the in-process factory table, reference counting, error objects and ProgID lookup.
 * Classes come from the toy server's headers and are built into the test, so no module has to be
 * loaded. Tests of the thread rules run their steps on new threads, because an earlier
 * initialisation on the same thread would change the results. Tests that touch the store first put
 * a TempRegistry in place, and factories put into the table are revoked again, so one test's
 * classes do not reach the next.
 */
#include "platform/core/Com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/toyserver/Toy.h"

namespace {

using comtest::ComScope;
using comtest::TempRegistry;

// Served from the factory table in the InprocFactory tests and never given a module path. The
// ProgID tests use it merely as an id to store and read back.
constexpr CLSID CLSID_TableOnly = QX_GUID("{1E5D2A01-7C0B-4E43-8E0F-00A1B2C3D4E5}");
// Stands for an unknown class in the creation tests. One test gives it a factory for a short while
// and revokes it again.
constexpr CLSID CLSID_Nowhere = QX_GUID("{1E5D2A02-7C0B-4E43-8E0F-00A1B2C3D4E5}");

// A new thread starts with no initialisation of its own. The join comes before the return, so f
// may capture the caller's locals by reference.
template <class F> void OnFreshThread(F f)
{
    std::thread t(f);
    t.join();
}

TEST(CoInitialize, CountsPerThreadAndKeepsTheFirstModel)
{
    struct Step {
        bool initialize; // else CoUninitialize
        DWORD model;
        HRESULT expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const DWORD STA = COINIT_APARTMENTTHREADED, MTA = COINIT_MULTITHREADED;
    // In "other model is not counted" the first call brings the count to 1 and the refused one
    // leaves it there. A single CoUninitialize therefore reaches 0, and the other model is
    // accepted. Had the refusal been counted, the last step would give RPC_E_CHANGED_MODE.
    const Case cases[] = {
        {"first then again", {{true, STA, S_OK}, {true, STA, S_FALSE}, {true, STA, S_FALSE}}},
        {"multithreaded first", {{true, MTA, S_OK}, {true, MTA, S_FALSE}, {true, STA, RPC_E_CHANGED_MODE}}},
        {"other model is not counted",
         {{true, STA, S_OK}, {true, MTA, RPC_E_CHANGED_MODE}, {false, 0, S_OK}, {true, MTA, S_OK}}},
        {"balanced calls start over",
         {{true, STA, S_OK}, {true, STA, S_FALSE}, {false, 0, S_OK}, {false, 0, S_OK}, {true, MTA, S_OK}}},
        {"extra uninitialize is harmless", {{false, 0, S_OK}, {true, STA, S_OK}}},
        {"flags beside the model", {{true, STA | COINIT_DISABLE_OLE1DDE, S_OK}, {true, STA, S_FALSE}}},
    };
    for (const Case& c : cases) {
        OnFreshThread([&] {
            // Mirrors the runtime's count for this thread. It does not go below zero, since an
            // extra CoUninitialize is expected to change nothing.
            int open = 0;
            for (const Step& s : c.steps) {
                if (!s.initialize) {
                    CoUninitialize();
                    if (open > 0) --open;
                    continue;
                }
                const HRESULT hr = CoInitializeEx(nullptr, s.model);
                EXPECT_EQ(hr, s.expected) << c.name;
                // S_FALSE is a success and needs its own CoUninitialize; RPC_E_CHANGED_MODE is a
                // failure and must not get one.
                if (SUCCEEDED(hr)) ++open;
            }
            // Closes what the steps left open: after "first then again" that is three calls. A
            // multithreaded initialisation left behind could let other threads use COM and so
            // disturb later tests.
            while (open-- > 0)
                CoUninitialize();
        });
    }
    // The first parameter is reserved and must be null. The call fails, so there is nothing to
    // balance on this thread.
    EXPECT_EQ(CoInitializeEx(reinterpret_cast<void*>(1), COINIT_APARTMENTTHREADED), E_INVALIDARG);
}

TEST(CoInitialize, CreationNeedsComOnTheThread)
{
    TempRegistry registry;
    OnFreshThread([] {
        void* out = reinterpret_cast<void*>(1);
        // The class is unknown as well, but the missing initialisation is reported first. Once COM
        // is initialised, the same call must fail for some other reason.
        EXPECT_EQ(CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(out, nullptr);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_NE(CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
                  CO_E_NOTINITIALIZED);
        CoUninitialize();
        EXPECT_EQ(CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
                  CO_E_NOTINITIALIZED);
    });
}

TEST(CoInitialize, AMultithreadedThreadLetsOthersUseCom)
{
    TempRegistry registry;
    // These fix the order of the threads: the holder signals once it is initialised, then stays so
    // until the test has finished its check on another thread.
    std::promise<void> initialised, finished;
    std::thread holder([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        initialised.set_value();
        finished.get_future().wait();
        CoUninitialize();
    });
    initialised.get_future().wait();
    OnFreshThread([] {
        void* out = nullptr;
        // This thread has not initialised COM, yet the call gets as far as looking for the class.
        // That answer is the proof that the holder's initialisation covers it.
        EXPECT_EQ(CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
                  REGDB_E_CLASSNOTREG);
    });
    finished.set_value();
    // The join guarantees that the holder's CoUninitialize has run before the next thread checks
    // that COM is gone again.
    holder.join();
    OnFreshThread([] {
        void* out = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
                  CO_E_NOTINITIALIZED);
    });
}

class InprocFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The local pointer lets go of the factory when SetUp returns; from then on the table's
        // reference keeps it alive.
        ComPtr<IClassFactory> factory(new CComClassFactoryT<CToy>());
        ASSERT_EQ(RegisterInprocFactory(CLSID_TableOnly, factory.Get()), S_OK);
    }
    // The result is ignored because a test may already have revoked the class, in which case the
    // answer is S_FALSE.
    void TearDown() override { RevokeInprocFactory(CLSID_TableOnly); }

    TempRegistry m_registry;
    ComScope m_com;
};

TEST_F(InprocFactory, EveryContextWithAnInprocPartIsServed)
{
    // CLSCTX_LOCAL_SERVER is served too, although it has no in-process bit. Among the contexts
    // tried, only CLSCTX_REMOTE_SERVER on its own finds no class.
    const DWORD served[] = {CLSCTX_INPROC_SERVER, CLSCTX_INPROC_HANDLER, CLSCTX_LOCAL_SERVER, CLSCTX_SERVER,
                            CLSCTX_ALL,           CLSCTX_INPROC};
    for (DWORD clsctx : served) {
        ComPtr<IToy> toy;
        ASSERT_EQ(CoCreateInstance(CLSID_TableOnly, nullptr, clsctx, IID_IToy, toy.GetVoidAddressOf()), S_OK)
            << clsctx;
        LONG sum = 0;
        EXPECT_EQ(toy->Add(20, 22, &sum), S_OK);
        EXPECT_EQ(sum, 42);
    }
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TableOnly, nullptr, CLSCTX_REMOTE_SERVER, IID_IToy, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(InprocFactory, AnswersOnlyTheInterfacesTheObjectHas)
{
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TableOnly, nullptr, CLSCTX_ALL, IID_IToyCounter, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ComPtr<IUnknown> outer;
    ASSERT_EQ(CoCreateInstance(CLSID_TableOnly, nullptr, CLSCTX_ALL, IID_IUnknown, outer.GetVoidAddressOf()),
              S_OK);
    // IUnknown is the one interface COM allows an aggregating caller to ask for, so the refusal is
    // due to the outer object and not to the interface.
    EXPECT_EQ(CoCreateInstance(CLSID_TableOnly, outer.Get(), CLSCTX_ALL, IID_IUnknown, &out),
              CLASS_E_NOAGGREGATION);
}

TEST_F(InprocFactory, RevokedClassesAreGone)
{
    ASSERT_EQ(RevokeInprocFactory(CLSID_TableOnly), S_OK);
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TableOnly, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(RevokeInprocFactory(CLSID_TableOnly), S_FALSE);
}

TEST_F(InprocFactory, TheTableHoldsOneReferenceUntilRevoked)
{
    // The count starts at zero. The test's AddRef makes it 1 and the table's own reference 2.
    // After the fetched pointer is dropped and the class revoked, the test's reference is the only
    // one left, so reading the count is still valid.
    auto* factory = new CComClassFactoryT<CToyCounter>();
    factory->AddRef();
    ASSERT_EQ(RegisterInprocFactory(CLSID_Nowhere, factory), S_OK);
    EXPECT_EQ(factory->RefCount(), 2u);
    ComPtr<IClassFactory> got;
    ASSERT_EQ(CoGetClassObject(CLSID_Nowhere, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               got.GetVoidAddressOf()),
              S_OK);
    EXPECT_EQ(got.Get(), static_cast<IClassFactory*>(factory));
    got = nullptr;
    ASSERT_EQ(RevokeInprocFactory(CLSID_Nowhere), S_OK);
    EXPECT_EQ(factory->RefCount(), 1u);
    factory->Release();
}

TEST(ComObjectBase, QueryInterfaceKeepsOneIdentity)
{
    ComPtr<IToy> toy;
    ASSERT_EQ(CreateComObject<CToy>(nullptr, nullptr, IID_IToy, toy.GetVoidAddressOf()), S_OK);
    ComPtr<IUnknown> a, b;
    ComPtr<ISupportErrorInfo> errors;
    ComPtr<IDispatch> disp;
    ASSERT_EQ(toy.As(&a), S_OK);
    ASSERT_EQ(toy.As(&errors), S_OK);
    ASSERT_EQ(errors.As(&b), S_OK);
    ASSERT_EQ(toy.As(&disp), S_OK);
    // COM compares objects by their IUnknown pointer, so it must be the same whether it was asked
    // for through IToy or through ISupportErrorInfo.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(static_cast<IDispatch*>(toy.Get()), disp.Get());
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IToy), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    ComPtr<IToyCounter> none;
    EXPECT_EQ(toy.As(&none), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

TEST(ComPtr, OwnsExactlyOneReference)
{
    // The test's own reference keeps the object alive while the smart pointers come and go, so
    // RefCount can be read after each step.
    auto* raw = new CToyCounter();
    raw->AddRef(); // the test's own
    {
        ComPtr<IToyCounter> a(raw);
        EXPECT_EQ(raw->RefCount(), 2u);
        ComPtr<IToyCounter> b = a;
        EXPECT_EQ(raw->RefCount(), 3u);
        ComPtr<IToyCounter> c = std::move(b);
        EXPECT_EQ(raw->RefCount(), 3u);
        EXPECT_FALSE(b);
        IToyCounter* detached = c.Detach();
        EXPECT_EQ(raw->RefCount(), 3u);
        // Attach takes over the reference that Detach handed out without adding one; an extra
        // AddRef would show here as 4.
        c.Attach(detached);
        EXPECT_EQ(raw->RefCount(), 3u);
        c = nullptr;
        EXPECT_EQ(raw->RefCount(), 2u);
        const ComPtr<IToyCounter>& same = a;
        a = same; // self-assignment keeps the reference
        EXPECT_EQ(raw->RefCount(), 2u);
        IToyCounter** slot = &a; // an out-parameter slot drops what the pointer held
        EXPECT_EQ(*slot, nullptr);
        EXPECT_EQ(raw->RefCount(), 1u);
    }
    {
        ComPtr<IToyCounter> x(raw), y(raw);
        EXPECT_EQ(raw->RefCount(), 3u);
        // x releases the reference it held and takes y's, so the count goes from 3 to 2. Leaving
        // the block drops x, and the last Release below returns 0.
        x = std::move(y);
        EXPECT_EQ(raw->RefCount(), 2u);
        EXPECT_EQ(x.Get(), static_cast<IToyCounter*>(raw));
        EXPECT_FALSE(y);
    }
    EXPECT_EQ(raw->Release(), 0u);
}

TEST(ComError, CarriesTheCodeAndAText)
{
    try {
        ThrowIfFailed(REGDB_E_CLASSNOTREG);
        FAIL() << "no exception";
    } catch (const com_error& e) {
        EXPECT_EQ(e.Error(), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(e.ErrorMessage(), "Class not registered");
    }
    // S_FALSE is a success code, so it is passed through and not thrown.
    EXPECT_EQ(ThrowIfFailed(S_FALSE), S_FALSE);
    EXPECT_STREQ(com_error(E_FAIL, "engine stopped").what(), "engine stopped");
    EXPECT_EQ(com_error(MakeHresult(0x8ABC0001u)).ErrorMessage(), "Unknown error 0x8ABC0001");
}

TEST(Com, OleRunAndTaskMemory)
{
    CToyCounter counter;
    EXPECT_EQ(OleRun(&counter), S_OK);
    void* p = CoTaskMemAlloc(16);
    ASSERT_NE(p, nullptr);
    // The block may move when it grows, so only the returned pointer is used and freed from here
    // on.
    p = CoTaskMemRealloc(p, 64);
    ASSERT_NE(p, nullptr);
    CoTaskMemFree(p);
}

// Writes HKEY_CLASSES_ROOT\<path> with a default text.
void WriteClassesKey(const std::string& path, const char* text)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The stored size includes the terminating null.
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(ProgId, FollowsCurVerToTheVersionedProgId)
{
    TempRegistry registry;
    const CString v1 = GuidToString(CLSID_TableOnly), v2 = GuidToString(CLSID_Nowhere);
    WriteClassesKey("Shop.Widget.1\\CLSID", v1);
    WriteClassesKey("Shop.Widget.2\\CLSID", v2);
    // The version-independent key still names the old class; CurVer wins.
    WriteClassesKey("Shop.Widget\\CLSID", v1);
    WriteClassesKey("Shop.Widget\\CurVer", "Shop.Widget.2");
    // A CurVer that names nothing falls back to the key's own CLSID.
    WriteClassesKey("Shop.Gadget\\CLSID", v1);
    WriteClassesKey("Shop.Gadget\\CurVer", "Shop.Gadget.9");
    // A CurVer naming itself does not loop.
    WriteClassesKey("Shop.Loop\\CLSID", v2);
    WriteClassesKey("Shop.Loop\\CurVer", "Shop.Loop");
    WriteClassesKey("Shop.Broken\\CLSID", "not a guid");

    struct Case {
        const char* progId;
        HRESULT hr;
        CLSID clsid;
    };
    // "Shop.Widget" has the old id itself, but its CurVer leads to "Shop.Widget.2", so the answer
    // is CLSID_Nowhere. "shop.widget.2" shows that case does not matter in a ProgID. A CLSID text
    // that is no GUID gives the same error as a missing key.
    const Case cases[] = {
        {"Shop.Widget", S_OK, CLSID_Nowhere},         {"Shop.Widget.1", S_OK, CLSID_TableOnly},
        {"shop.widget.2", S_OK, CLSID_Nowhere},       {"Shop.Gadget", S_OK, CLSID_TableOnly},
        {"Shop.Loop", S_OK, CLSID_Nowhere},           {"Shop.Missing", CO_E_CLASSSTRING, GUID_NULL},
        {"Shop.Broken", CO_E_CLASSSTRING, GUID_NULL}, {"", CO_E_CLASSSTRING, GUID_NULL},
    };
    for (const Case& c : cases) {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.hr) << c.progId;
        // The id is compared only after a success; this test sets no rule for what a failed lookup
        // leaves in it.
        if (c.hr == S_OK) {
            EXPECT_EQ(clsid, c.clsid) << c.progId;
        }
    }
    CLSID viaString{};
    // CLSIDFromString takes a ProgID as well as a GUID text, and follows CurVer in the same way.
    EXPECT_EQ(CLSIDFromString("Shop.Widget", &viaString), S_OK);
    EXPECT_EQ(viaString, CLSID_Nowhere);
    EXPECT_EQ(CLSIDFromString("Shop.Missing", &viaString), CO_E_CLASSSTRING);
}

TEST(ProgId, FromClsid)
{
    TempRegistry registry;
    WriteClassesKey("CLSID\\" + GuidToString(CLSID_TableOnly).str() + "\\ProgID", "Shop.Widget.1");
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TableOnly, &progId), S_OK);
    EXPECT_STREQ(progId, "Shop.Widget.1");
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(CLSID_Nowhere, &progId), REGDB_E_CLASSNOTREG);
    // The pointer still held the address of the freed string, so a failure has to set it to null
    // and not leave it as it was.
    EXPECT_EQ(progId, nullptr);
}

} // namespace
