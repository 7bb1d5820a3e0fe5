#include "platform/core/LocalServer.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/core/tests/toyserver/IToy.h"
#include "platform/core/tests/toyserver/IToyLocal.h"

namespace {

std::string ToyLocalServerPath()
{
    return ZEVA_BINARY_DIR "/bin/ToyLocalServer";
}

void RegisterLocalServer(REFCLSID clsid, const std::string& program)
{
    HKEY key = nullptr;
    const std::string path = "CLSID\\" + GuidToString(clsid).str() + "\\LocalServer32";
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                  static_cast<DWORD>(program.size() + 1));
    RegCloseKey(key);
}

// Messages a test window received, on the test thread.
std::vector<MSG> g_lsReceived;

LRESULT CALLBACK LsRecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_APP) {
        g_lsReceived.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
        return message + 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND LsMakeWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LsRecordingProc;
    wc.lpszClassName = "LocalServerTestWindow";
    RegisterClass(&wc);
    return CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RegisterLocalServer(CLSID_ToyLocal, ToyLocalServerPath());
        g_lsReceived.clear();
    }
    void TearDown() override { CoUninitialize(); }

    ComPtr<IDispatch> Create()
    {
        IDispatch* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ToyLocal, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        ComPtr<IDispatch> result;
        result.Attach(object);
        return result;
    }

    static DWORD ServerPid(IDispatch* object)
    {
        DWORD pid = 0;
        EXPECT_EQ(QxGetLocalServerProcessId(object, &pid), S_OK);
        return pid;
    }

    static HRESULT Echo(IDispatch* object, VARIANT& arg, VARIANT& result)
    {
        DISPPARAMS params{&arg, nullptr, 1, 0};
        VariantInit(&result);
        return object->Invoke(DISPID_TOYLOCAL_Echo, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                              nullptr);
    }

    static HRESULT PostToToken(IDispatch* object, LONG token, UINT message)
    {
        VARIANT args[2];
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        args[1].vt = VT_I4;
        args[1].lVal = token;
        args[0].vt = VT_I4;
        args[0].lVal = static_cast<LONG>(message);
        DISPPARAMS params{args, nullptr, 2, 0};
        return object->Invoke(DISPID_TOYLOCAL_PostToToken, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                              nullptr, nullptr);
    }

    TempRegistry m_registry;
};

TEST_F(LocalServerTest, EachObjectGetsAProcessOfItsOwnAndTheLastReleaseEndsIt)
{
    ComPtr<IDispatch> first = Create();
    ComPtr<IDispatch> second = Create();
    ASSERT_TRUE(first && second);
    const DWORD firstPid = ServerPid(first.Get());
    const DWORD secondPid = ServerPid(second.Get());
    EXPECT_NE(firstPid, secondPid);
    EXPECT_NE(firstPid, static_cast<DWORD>(getpid()));
    LONG reported = 0;
    EXPECT_EQ(DispatchGetProperty(first.Get(), DISPID_TOYLOCAL_ProcessId, VT_I4, &reported), S_OK);
    EXPECT_EQ(static_cast<DWORD>(reported), firstPid);

    // A second reference keeps the object; only the last one lets the server go.
    IDispatch* extra = first.Get();
    extra->AddRef();
    first.Reset();
    EXPECT_TRUE(IsProcessRunning(firstPid));
    extra->Release();
    EXPECT_TRUE(qxtest::WaitUntil([&] { return !IsProcessRunning(firstPid); }));
    EXPECT_TRUE(IsProcessRunning(secondPid));
    second.Reset();
    EXPECT_TRUE(qxtest::WaitUntil([&] { return !IsProcessRunning(secondPid); }));
}

TEST_F(LocalServerTest, AProgramOutsideTheInstallsBinFolderIsRefused)
{
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(m_registry.Folder()) / "ToyLocalServer";
    fs::copy_file(ToyLocalServerPath(), copy);
    const fs::path link =
        fs::path(ZEVA_BINARY_DIR "/bin") / ("ToyLocalServerLink" + std::to_string(getpid()));
    fs::create_symlink(copy, link);
    const struct {
        std::string registered;
        HRESULT expected;
    } cases[] = {
        {copy.string(), E_ACCESSDENIED},
        {"ToyLocalServer", E_ACCESSDENIED},
        {std::string(ZEVA_BINARY_DIR "/bin/../lib/../bin/") + "ToyLocalServer", S_OK},
        {link.string(), E_ACCESSDENIED}, // a link in bin/ to a program elsewhere
        {std::string(ZEVA_BINARY_DIR "/bin/NoSuchServer"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registered);
        RegisterLocalServer(CLSID_ToyLocal, c.registered);
        IDispatch* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ToyLocal, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  c.expected);
        if (object) object->Release();
    }
    fs::remove(link);
    // Without a local-server context the class is not found at all.
    IDispatch* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ToyLocal, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
}

TEST_F(LocalServerTest, EveryCarriedTypeRoundTripsThroughInvoke)
{
    ComPtr<IDispatch> toy = Create();
    ASSERT_TRUE(toy);
    VARIANT cases[7];
    for (VARIANT& v : cases)
        VariantInit(&v);
    cases[0].vt = VT_EMPTY;
    cases[1].vt = VT_I2, cases[1].iVal = -12345;
    cases[2].vt = VT_I4, cases[2].lVal = -2000000000;
    cases[3].vt = VT_UI4, cases[3].ulVal = 4000000000u;
    cases[4].vt = VT_BOOL, cases[4].boolVal = VARIANT_TRUE;
    cases[5].vt = VT_R8, cases[5].dblVal = -1.0 / 3.0;
    const char text[] = "Program Updater\0with a NUL";
    cases[6].vt = VT_BSTR, cases[6].bstrVal = SysAllocStringLen(text, sizeof text - 1);
    for (VARIANT& arg : cases) {
        SCOPED_TRACE(arg.vt);
        VARIANT result;
        ASSERT_EQ(Echo(toy.Get(), arg, result), S_OK);
        ASSERT_EQ(result.vt, arg.vt);
        switch (arg.vt) {
        case VT_I2: EXPECT_EQ(result.iVal, arg.iVal); break;
        case VT_I4: EXPECT_EQ(result.lVal, arg.lVal); break;
        case VT_UI4: EXPECT_EQ(result.ulVal, arg.ulVal); break;
        case VT_BOOL: EXPECT_EQ(result.boolVal, VARIANT_TRUE); break;
        case VT_R8: EXPECT_EQ(result.dblVal, arg.dblVal); break;
        case VT_BSTR:
            ASSERT_EQ(SysStringLen(result.bstrVal), sizeof text - 1);
            EXPECT_EQ(std::memcmp(result.bstrVal, text, sizeof text - 1), 0);
            break;
        default: break;
        }
        VariantClear(&result);
        VariantClear(&arg);
    }
    // By reference: the server's change comes back into the caller's variable.
    LONG value = 21;
    VARIANT byRef;
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &value;
    VARIANT result;
    ASSERT_EQ(Echo(toy.Get(), byRef, result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 21);
    EXPECT_EQ(value, 42);
    // A type the channel does not carry is refused before anything is sent.
    VARIANT unsupported;
    VariantInit(&unsupported);
    unsupported.vt = VT_I8;
    UINT argError = 99;
    DISPPARAMS params{&unsupported, nullptr, 1, 0};
    EXPECT_EQ(
        toy->Invoke(DISPID_TOYLOCAL_Echo, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argError),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
    EXPECT_EQ(toy->Invoke(77, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST_F(LocalServerTest, NamesAreAnsweredFromTheInterfacesDescription)
{
    ComPtr<IDispatch> toy = Create();
    ASSERT_TRUE(toy);
    const char* names[] = {"Echo", "posttotoken", "HoldUntil", "ProcessId", "Missing"};
    const DISPID expected[] = {DISPID_TOYLOCAL_Echo, DISPID_TOYLOCAL_PostToToken, DISPID_TOYLOCAL_HoldUntil,
                               DISPID_TOYLOCAL_ProcessId, DISPID_UNKNOWN};
    for (size_t i = 0; i < std::size(names); ++i) {
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        DISPID id = 0;
        EXPECT_EQ(toy->GetIDsOfNames(IID_NULL, &name, 1, 0, &id),
                  i + 1 < std::size(names) ? S_OK : DISP_E_UNKNOWNNAME)
            << names[i];
        EXPECT_EQ(id, expected[i]) << names[i];
    }
    // The object's own interface is answered by the proxy, another one asked of the server.
    void* p = nullptr;
    EXPECT_EQ(toy->QueryInterface(IID_IToyLocal, &p), S_OK);
    if (p) static_cast<IUnknown*>(p)->Release();
    EXPECT_EQ(toy->QueryInterface(IID_IClassFactory, &p), E_NOINTERFACE);
}

TEST_F(LocalServerTest, PostsToATokenReachTheClientsWindowAndAGoneWindowsAreDropped)
{
    ComPtr<IDispatch> toy = Create();
    ASSERT_TRUE(toy);
    HWND gone = LsMakeWindow();
    const LONG goneToken = QxWindowToken(gone);
    EXPECT_EQ(QxWindowToken(gone), goneToken);
    DestroyWindow(gone);
    HWND live = LsMakeWindow();
    const LONG liveToken = QxWindowToken(live);
    EXPECT_NE(liveToken, goneToken);
    EXPECT_EQ(QxWindowToken(gone), 0);

    EXPECT_EQ(PostToToken(toy.Get(), goneToken, WM_APP + 1), S_OK);
    EXPECT_EQ(PostToToken(toy.Get(), 12345, WM_APP + 2), S_OK);
    EXPECT_EQ(PostToToken(toy.Get(), liveToken, WM_APP + 3), S_OK);
    // Posts travel before the call's answer: the last one is already queued.
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return !g_lsReceived.empty();
    }));
    PumpUntilIdle();
    ASSERT_EQ(g_lsReceived.size(), 1u);
    EXPECT_EQ(g_lsReceived[0].hwnd, live);
    EXPECT_EQ(g_lsReceived[0].message, static_cast<UINT>(WM_APP + 3));
    EXPECT_EQ(g_lsReceived[0].wParam, 7u);
    EXPECT_EQ(g_lsReceived[0].lParam, 9);
    DestroyWindow(live);
}

TEST_F(LocalServerTest, AKilledServerAnswersDisconnectedAndTheClientGoesOn)
{
    ComPtr<IDispatch> toy = Create();
    ASSERT_TRUE(toy);
    const DWORD pid = ServerPid(toy.Get());
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !IsProcessRunning(pid); }));
    for (int call = 0; call < 2; ++call) {
        LONG value = 0;
        EXPECT_EQ(DispatchGetProperty(toy.Get(), DISPID_TOYLOCAL_ProcessId, VT_I4, &value),
                  RPC_E_DISCONNECTED);
    }
    void* p = nullptr;
    EXPECT_EQ(toy->QueryInterface(IID_IClassFactory, &p), RPC_E_DISCONNECTED);
    toy.Reset();
    ComPtr<IDispatch> again = Create();
    ASSERT_TRUE(again);
    LONG value = 0;
    EXPECT_EQ(DispatchGetProperty(again.Get(), DISPID_TOYLOCAL_ProcessId, VT_I4, &value), S_OK);
    EXPECT_NE(static_cast<DWORD>(value), pid);
}

TEST_F(LocalServerTest, AWaitingCallServesMessagesSentToTheWaitingThread)
{
    ComPtr<IDispatch> toy = Create();
    ASSERT_TRUE(toy);
    HWND window = LsMakeWindow();
    const std::string release = m_registry.Folder() + "/release";
    std::atomic<LRESULT> answered{0};
    std::thread sender([&] {
        answered = SendMessage(window, WM_APP + 4, 0, 0);
        std::ofstream(release).put('x');
    });
    VARIANT path;
    VariantInit(&path);
    path.vt = VT_BSTR;
    path.bstrVal = SysAllocString(release.c_str());
    DISPPARAMS params{&path, nullptr, 1, 0};
    EXPECT_EQ(toy->Invoke(DISPID_TOYLOCAL_HoldUntil, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                          nullptr),
              S_OK);
    sender.join();
    VariantClear(&path);
    EXPECT_EQ(answered.load(), static_cast<LRESULT>(WM_APP + 5));
    ASSERT_EQ(g_lsReceived.size(), 1u);
    EXPECT_EQ(g_lsReceived[0].message, static_cast<UINT>(WM_APP + 4));
    DestroyWindow(window);
}

TEST_F(LocalServerTest, ARegisteredClassIsCreatedByItsProgIdAndUnregisteringRemovesExactlyItsKeys)
{
    const std::string clsidKey = "CLSID\\" + GuidToString(CLSID_ToyLocal).str();
    ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, clsidKey.c_str()), ERROR_SUCCESS);
    // A neighbour's key stays.
    RegisterLocalServer(CLSID_Toy, ToyLocalServerPath());
    const ComClassEntry entry{
        &CLSID_ToyLocal, "ToyLocal.Application.1", "ToyLocal.Application", "ToyLocal", nullptr,
        nullptr,         &LIBID_ToyLocalLib};
    ASSERT_EQ(RegisterLocalServerClass(entry, CString(ToyLocalServerPath())), S_OK);
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsidKey + "\\LocalServer32"), ToyLocalServerPath());
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsidKey + "\\InprocServer32"), "(missing)");
    EXPECT_EQ(comtest::ReadClassesKeyValue(clsidKey + "\\TypeLib"), GuidToString(LIBID_ToyLocalLib).str());
    EXPECT_EQ(comtest::ReadClassesKeyValue("ToyLocal.Application\\CurVer"), "ToyLocal.Application.1");

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("ToyLocal.Application", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ToyLocal);
    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)),
              S_OK);
    DWORD pid = 0;
    EXPECT_EQ(QxGetLocalServerProcessId(object, &pid), S_OK);
    object->Release();

    ASSERT_EQ(UnregisterComClass(entry), S_OK);
    for (const std::string& key :
         {clsidKey, std::string("ToyLocal.Application"), std::string("ToyLocal.Application.1")})
        EXPECT_EQ(comtest::ReadClassesKeyValue(key), "(missing)") << key;
    EXPECT_NE(comtest::ReadClassesKeyValue("CLSID\\" + GuidToString(CLSID_Toy).str() + "\\LocalServer32"),
              "(missing)");
}

// ---- frames ------------------------------------------------------------------------------------

TEST(LocalServerFrameTest, FramesRoundTripAndMalformedOnesAreRefused)
{
    using namespace qxchannel;
    Frame invoke;
    invoke.kind = FrameKind::Invoke;
    invoke.callId = 7;
    invoke.dispid = 5;
    invoke.flags = DISPATCH_PROPERTYPUT;
    invoke.propertyPut = true;
    invoke.values.resize(3);
    invoke.values[0].vt = VT_BSTR;
    invoke.values[0].text = "http://127.0.0.1/";
    invoke.values[1].vt = VT_R8;
    invoke.values[1].real = 2.10;
    invoke.values[2].vt = VT_BYREF | VT_I4;
    invoke.values[2].integer = -5;
    const std::string bytes = EncodeFrame(invoke);
    uint32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    ASSERT_EQ(length, bytes.size() - 4);
    Frame back;
    ASSERT_TRUE(DecodeFrame(bytes.data() + 4, length, back));
    EXPECT_EQ(back.kind, FrameKind::Invoke);
    EXPECT_EQ(back.callId, 7u);
    EXPECT_EQ(back.dispid, 5);
    EXPECT_TRUE(back.propertyPut);
    ASSERT_EQ(back.values.size(), 3u);
    EXPECT_EQ(back.values[0].text, "http://127.0.0.1/");
    EXPECT_EQ(back.values[1].real, 2.10);
    EXPECT_EQ(back.values[2].integer, -5);

    // Every truncation, a trailing byte, an unknown kind or type, and a count beyond the bytes.
    for (size_t cut = 0; cut < length; ++cut)
        EXPECT_FALSE(DecodeFrame(bytes.data() + 4, cut, back)) << cut;
    std::string longer = bytes.substr(4) + "x";
    EXPECT_FALSE(DecodeFrame(longer.data(), longer.size(), back));
    std::string kind = bytes.substr(4);
    kind[0] = 9;
    EXPECT_FALSE(DecodeFrame(kind.data(), kind.size(), back));
    std::string type = bytes.substr(4);
    type[1 + 4 + 4 + 2 + 1 + 4] = static_cast<char>(VT_DISPATCH);
    EXPECT_FALSE(DecodeFrame(type.data(), type.size(), back));
    std::string count = bytes.substr(4);
    count[1 + 4 + 4 + 2 + 1 + 3] = 0x7f;
    EXPECT_FALSE(DecodeFrame(count.data(), count.size(), back));

    // A length beyond the cap ends the channel without reading the body.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const uint32_t tooLong = kMaxFrameBytes + 1;
    ASSERT_EQ(::write(fds[0], &tooLong, 4), 4);
    EXPECT_FALSE(ReadFrame(fds[1], back));
    ASSERT_TRUE(WriteFrame(fds[0], invoke));
    EXPECT_TRUE(ReadFrame(fds[1], back));
    ::close(fds[0]);
    EXPECT_FALSE(ReadFrame(fds[1], back));
    ::close(fds[1]);
}

} // namespace
