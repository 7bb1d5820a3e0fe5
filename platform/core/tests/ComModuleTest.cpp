// The toy server goes the whole way: registered by the built registrar, created by CLSID and
// ProgID from the module folder, and refused when the store names code anywhere else.
#include "platform/core/ComModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/core/ComPtr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/toyserver/IToy.h"

namespace {

using namespace comtest;
namespace fs = std::filesystem;

// Used by the tests that expect creation to fail, so no server has to implement it. The store
// knows it only once a test plants a path for it.
constexpr CLSID CLSID_Planted = QX_GUID("{2F6E3B01-8D1C-4F54-9F10-11B2C3D4E5F6}");

// Reads below HKEY_CLASSES_ROOT and returns a marker text instead of failing, so that a caller can
// expect "<no key>" as a plain value after an unregistration. A null name reads the key's default
// value.
std::string ReadClassesValue(const std::string& path, const char* name = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    char buf[1024] = {};
    // One byte of the zeroed buffer is held back from the query, so the text ends in a null even
    // if the stored data has none.
    DWORD size = sizeof buf - 1, type = 0;
    const LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

// Writes the module path a creation will look up, without any check and without the registrar, so
// a test can name paths that a normal registration would not produce. A second call for the same
// class replaces the path. A failed ASSERT leaves only this helper; the calling test goes on.
void PlantInprocServer(REFCLSID clsid, const std::string& modulePath)
{
    const std::string path = "CLSID\\" + GuidToString(clsid).str() + "\\InprocServer32";
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The size counts the terminating null, as REG_SZ data does: an empty path is stored as one
    // byte.
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(modulePath.c_str()),
                            static_cast<DWORD>(modulePath.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD yields a handle only if the file is already in the process, so asking does not
    // load it. A handle that is found counts as a reference, which dlclose gives back.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// Looks up an entry point of the toy server as a function pointer of type F. If the runtime has
// the file loaded, dlopen hands out that same image, so the function sees the state of the live
// objects. The handle stays open, which keeps the returned pointer valid for the rest of the test.
template <class F> F Export(const char* name)
{
    void* h = dlopen(ToyModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(h, nullptr) << dlerror();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

class ToyServer : public ::testing::Test {
protected:
    // The members exist before SetUp runs, so QX_REGISTRY already names the temporary database.
    // The registrar is a separate process that inherits this variable, and thus writes to the
    // store the test reads.
    void SetUp() override
    {
        const RunResult r = Registrar({"/s", ToyModulePath()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "") << "silent registration printed";
    }

    // Declared before m_com and so destroyed after it: COM is closed on the thread while the
    // temporary store is still in place.
    TempRegistry m_registry;
    ComScope m_com;
};

TEST_F(ToyServer, RegistrationWritesTheClassKeys)
{
    const std::string clsid = GuidToString(CLSID_Toy).str();
    // The store is expected to hold the resolved path, so a build folder reached through a
    // symbolic link must be resolved here too before the two texts are compared.
    const std::string modulePath = fs::canonical(ToyModulePath()).string();
    struct Case {
        std::string path;
        const char* name;
        std::string expected;
    };
    // Both directions are covered: from the class to its ProgIDs and from each ProgID back to the
    // class, with CurVer leading from ToyCOM.Toy to ToyCOM.Toy.1. The last row shows that the
    // threading model is written per class, since the same module has "Both" for one and
    // "Apartment" for the other.
    const Case cases[] = {
        {"CLSID\\" + clsid, nullptr, "Toy Class"},
        {"CLSID\\" + clsid + "\\InprocServer32", nullptr, modulePath},
        {"CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", "Both"},
        {"CLSID\\" + clsid + "\\ProgID", nullptr, "ToyCOM.Toy.1"},
        {"CLSID\\" + clsid + "\\VersionIndependentProgID", nullptr, "ToyCOM.Toy"},
        {"ToyCOM.Toy.1", nullptr, "Toy Class"},
        {"ToyCOM.Toy.1\\CLSID", nullptr, clsid},
        {"ToyCOM.Toy", nullptr, "Toy Class"},
        {"ToyCOM.Toy\\CLSID", nullptr, clsid},
        {"ToyCOM.Toy\\CurVer", nullptr, "ToyCOM.Toy.1"},
        {"CLSID\\" + GuidToString(CLSID_ToyCounter).str() + "\\InprocServer32", "ThreadingModel",
         "Apartment"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadClassesValue(c.path, c.name), c.expected)
            << c.path << " " << (c.name ? c.name : "(default)");
}

TEST_F(ToyServer, CreatesByClsidAndByProgId)
{
    ComPtr<IToy> byClsid;
    ASSERT_EQ(
        CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_INPROC_SERVER, IID_IToy, byClsid.GetVoidAddressOf()),
        S_OK);
    LONG sum = 0;
    ASSERT_EQ(byClsid->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);

    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("ToyCOM.Toy", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Toy);
    ASSERT_EQ(CLSIDFromProgID("ToyCOM.ToyCounter.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ToyCounter);

    ComPtr<IToyCounter> counter;
    // Uses the id that the ProgID lookup above has just filled in, so this object is created by
    // name from end to end.
    ASSERT_EQ(counter.CoCreateInstance(clsid), S_OK);
    LONG value = 0;
    counter->Increment(&value);
    counter->Increment(&value);
    EXPECT_EQ(value, 2);

    ComPtr<IDispatch> disp;
    // The name is read through IDispatch by its dispatch id, which takes the call through Invoke
    // instead of the interface's own method.
    ASSERT_EQ(byClsid.As(&disp), S_OK);
    CComVariant name;
    ASSERT_EQ(DispatchInvoke(disp.Get(), DISPID_TOY_NAME, DISPATCH_PROPERTYGET, &name), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_STREQ(name.bstrVal, "Toy");
    ComPtr<IToyCounter> wrong;
    EXPECT_EQ(byClsid.As(&wrong), E_NOINTERFACE);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_Toy, &progId), S_OK);
    EXPECT_STREQ(progId, "ToyCOM.Toy.1");
    // The callee allocated the string with the task allocator and passed it to the caller, who
    // must free it with the matching function.
    CoTaskMemFree(progId);
}

TEST_F(ToyServer, CanUnloadOnlyWithoutLiveObjectsOrLocks)
{
    ComPtr<IToy> toy;
    ASSERT_EQ(CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_ALL, IID_IToy, toy.GetVoidAddressOf()), S_OK);
    auto canUnload = Export<LPFNCANUNLOADNOW>("DllCanUnloadNow");
    ASSERT_NE(canUnload, nullptr);
    // S_FALSE means the module is still in use. The object behind toy accounts for it here; below,
    // the second pointer to the same object does so after the first is dropped, and S_OK comes
    // only when both are gone.
    EXPECT_EQ(canUnload(), S_FALSE);
    ComPtr<IToy> second = toy;
    toy = nullptr;
    EXPECT_EQ(canUnload(), S_FALSE);
    second = nullptr;
    EXPECT_EQ(canUnload(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_ToyCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.GetVoidAddressOf()),
              S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    // A lock has to hold the module after the factory pointer is released. Without it, the next
    // S_FALSE would be S_OK, as no object is alive at that point.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_FALSE);
    // The lock outlives the pointer that took it, so a factory fetched anew can undo it. TRUE and
    // FALSE calls must balance, or the module would report itself in use for good.
    ASSERT_EQ(CoGetClassObject(CLSID_ToyCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.GetVoidAddressOf()),
              S_OK);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ToyServer, VersionAndNiceNameExports)
{
    auto version = Export<LPFNMODULEVERSION>("Version");
    auto niceName = Export<LPFNMODULENICENAME>("NiceName");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(niceName, nullptr);
    double v = 0;
    EXPECT_EQ(version(&v), S_OK);
    // 2.5 has an exact binary form, so comparing the doubles for equality is sound.
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(version(nullptr), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(niceName(&name), S_OK);
    EXPECT_STREQ(name, "Toy Server");
    SysFreeString(name);
    EXPECT_EQ(niceName(nullptr), S_OK);
    // Only the six entry points leave the module.
    void* h = dlopen(ToyModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    // This is the mangled C++ name of a CToy method. Finding it would mean that the module exports
    // its internal symbols beside the entry points.
    EXPECT_EQ(dlsym(h, "_ZN4CToy3AddEiiPi"), nullptr);
    dlclose(h);
}

TEST_F(ToyServer, UnregistrationRemovesTheClasses)
{
    // Run without /s, so this time the registrar has to print, and its text must name the entry
    // point it called.
    const RunResult r = Registrar({"/u", ToyModulePath()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("DllUnregisterServer"), std::string::npos) << r.output;
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_ALL, IID_IToy, &out), REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID("ToyCOM.Toy", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID("ToyCOM.Toy.1", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(ReadClassesValue("CLSID\\" + GuidToString(CLSID_Toy).str()), "<no key>");
    // Unregistering again finds nothing to remove and still succeeds.
    EXPECT_EQ(Registrar({"/u", "/s", ToyModulePath()}).exitCode, 0);
}

TEST(TypeLibKey, IsWrittenPerVersionAndRemovedWithEveryVersion)
{
    constexpr GUID libid = QX_GUID("{5B1C2D3E-4F50-4617-8899-AABBCCDDEEF0}");
    const std::string key = "TypeLib\\" + GuidToString(libid).str();
    ASSERT_EQ(RegisterTypeLibKey(libid, "2.6", "QXSLIDERLib"), S_OK);
    ASSERT_EQ(RegisterTypeLibKey(libid, "1.0", "older"), S_OK);
    EXPECT_EQ(ReadClassesValue(key + "\\2.6"), "QXSLIDERLib");
    EXPECT_EQ(ReadClassesValue(key + "\\1.0"), "older");
    // The version names the subkey that holds the text, so an empty one is refused.
    EXPECT_EQ(RegisterTypeLibKey(libid, "", "no version"), E_INVALIDARG);
    EXPECT_EQ(UnregisterTypeLibKey(libid), S_OK);
    EXPECT_EQ(ReadClassesValue(key), "<no key>");
    // Nothing left to remove is no failure.
    EXPECT_EQ(UnregisterTypeLibKey(libid), S_OK);
}

TEST(ComModuleFolder, IsBesideTheRuntimeLibrary)
{
    EXPECT_EQ(GetComModuleFolder().str(), fs::canonical(ZEVA_BINARY_DIR "/lib/zeva").string());
}

// Nothing is registered here: each test plants its own path and checks how creation judges it.
// m_outside supplies a place that is not below the module folder.
class LoadRules : public ::testing::Test {
protected:
    TempRegistry m_registry;
    ComScope m_com;
    TempDir m_outside;
};

TEST_F(LoadRules, AnUnregisteredClassIsNotRegistered)
{
    // Starts as a non-null value, so the check for null below proves that a failed creation clears
    // the result and does not merely leave it alone.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_Planted, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    // A key with an empty path counts as no registration, not as a file that is missing.
    PlantInprocServer(CLSID_Planted, "");
    EXPECT_EQ(CoCreateInstance(CLSID_Planted, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

TEST_F(LoadRules, AMissingFileInTheModuleFolderIsModuleNotFound)
{
    PlantInprocServer(CLSID_Planted, GetComModuleFolder().str() + "/NoSuchServer.so");
    void* out = nullptr;
    // The HRESULT form of ERROR_MOD_NOT_FOUND: 126 is 0x7E, placed in the Win32 facility as
    // 0x8007007E. The path lies in the module folder, so the location rule does not answer first
    // with E_ACCESSDENIED.
    EXPECT_EQ(CoCreateInstance(CLSID_Planted, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
              MakeHresult(0x8007007Eu));
}

TEST_F(LoadRules, CodeOutsideTheModuleFolderIsRefused)
{
    const std::string copy = m_outside.File("ToyServer.so");
    // The copy is a complete toy server that could serve CLSID_Toy. Its location is thus the only
    // ground for refusing it.
    fs::copy_file(ToyModulePath(), copy);
    const std::string folder = GetComModuleFolder().str();
    // The link stands in the real module folder, which other test processes may share, so the
    // process id keeps their names apart.
    const std::string link = folder + "/LinkOut-" + std::to_string(getpid()) + ".so";
    fs::create_symlink(copy, link);
    std::string climb = folder;
    // At the root, ".." stays at the root, so going up more levels than the folder has is
    // harmless. The path begins with the module folder as text but resolves to the copy.
    for (int i = 0; i < 32; ++i)
        climb += "/..";
    const std::string cases[] = {
        copy,           // plainly elsewhere
        climb + copy,   // inside on its face, elsewhere once resolved
        link,           // a link inside that points outside
        "ToyServer.so", // relative to wherever the process stands
        folder,         // the folder itself
        folder + "/../libqxcore.so",
    };
    for (const std::string& path : cases) {
        PlantInprocServer(CLSID_Toy, path);
        void* out = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_ALL, IID_IUnknown, &out), E_ACCESSDENIED)
            << path;
        EXPECT_EQ(out, nullptr);
    }
    // The link is outside the temporary folder and would survive it. The checks in the loop are
    // EXPECTs, so a failed one does not skip this removal.
    fs::remove(link);
    EXPECT_FALSE(IsLoaded(copy)) << "refused code was loaded";
}

TEST(Registrar, ReportsFailures)
{
    TempRegistry registry;
    TempDir dir;
    const std::string text = dir.File("notes.so");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // registrar reads it. The name ends in .so, which shows that the content decides and not the
    // suffix.
    std::ofstream(text) << "not a module";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool quiet;
    };
    // Bad command lines end with 1, paths that cannot be loaded as a module with 3, and the core
    // library, which is no server, with 4. With /s or /S the exit code stays the same and nothing
    // is printed.
    const Case cases[] = {
        {{}, 1, false},
        {{"/x", ToyModulePath()}, 1, false},
        {{ToyModulePath(), ToyModulePath()}, 1, false},
        {{dir.File("missing.so")}, 3, false},
        {{"/s", dir.File("missing.so")}, 3, true},
        {{dir.Path()}, 3, false}, // a folder
        {{text}, 3, false},
        {{ZEVA_BINARY_DIR "/lib/libqxcore.so"}, 4, false},
        {{"/S", "/u", ZEVA_BINARY_DIR "/lib/libqxcore.so"}, 4, true},
    };
    for (const Case& c : cases) {
        const RunResult r = Registrar(c.args);
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        EXPECT_EQ(r.exitCode, c.exitCode) << label << r.output;
        EXPECT_EQ(r.output.empty(), c.quiet) << label << r.output;
    }
}

} // namespace

// The first start registers its modules in its own process: the same keys as the registrar's,
// removed again by the unregistration, and only for modules of the module folder.
TEST(RegisterModuleHere, RegistersAndUnregistersInThisProcessOnlyFromTheModuleFolder)
{
    TempRegistry registry;
    ComScope com;
    const std::string inproc = "CLSID\\" + GuidToString(CLSID_Toy).str() + "\\InprocServer32";
    ASSERT_EQ(RegisterModuleHere(ToyModulePath().c_str(), TRUE), S_OK);
    EXPECT_EQ(ReadClassesValue(inproc), fs::canonical(ToyModulePath()).string());
    ComPtr<IToy> toy;
    ASSERT_EQ(CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_ALL, IID_IToy,
                               reinterpret_cast<void**>(toy.GetAddressOf())),
              S_OK);
    // The object goes before the module is unregistered, so none of its code is in use by the test
    // at that point.
    toy.Reset();
    ASSERT_EQ(RegisterModuleHere(ToyModulePath().c_str(), FALSE), S_OK);
    EXPECT_EQ(ReadClassesValue(inproc), "<no key>");
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Toy, nullptr, CLSCTX_ALL, IID_IToy, &out), REGDB_E_CLASSNOTREG);

    // A copy of the same module elsewhere does not run, and a missing one is reported as missing.
    TempDir elsewhere;
    fs::copy_file(ToyModulePath(), elsewhere.File("ToyServer.so"));
    EXPECT_EQ(RegisterModuleHere(elsewhere.File("ToyServer.so").c_str(), TRUE), E_ACCESSDENIED);
    // The refusal must come before any key is written; otherwise a refused copy would leave a
    // registration behind.
    EXPECT_EQ(ReadClassesValue(inproc), "<no key>");
    // Placed beside the real module, so the path passes the folder rule and the answer is about
    // the missing file.
    const std::string missing = fs::path(ToyModulePath()).parent_path().string() + "/NoSuchModule.so";
    EXPECT_EQ(RegisterModuleHere(missing.c_str(), TRUE), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}
