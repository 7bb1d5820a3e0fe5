/*
 * Drives the registry calls end to end against a TempRegistry that each fixture object owns, so a
 * test starts from its own store with only the base key in it. A base fixture opens a full-access
 * handle to that key before the test body and closes it afterwards, and its helpers turn the size,
 * index and buffer protocol of the calls into vectors that can be compared directly. A derived
 * fixture adds read-only keys whose values come from callbacks; these must be unregistered before
 * the fixture goes away, because one callback uses a fixture member. The cases cover stored bytes,
 * sizes, error codes, name matching, order, deletion, access rights, stale handles, threads and
 * provided keys.
 */
#include "platform/core/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

#include "platform/core/tests/TempRegistry.h"

namespace {

constexpr const char* kBase = "Software\\Quarvex Tech\\RegistryTest";

// Copies the raw memory, so numbers are compared in the host's own byte order, the same form in
// which the tests pass them to RegSetValueEx.
std::vector<BYTE> Bytes(const void* p, size_t n)
{
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

// Keeps the terminating NUL as part of the data: Sz("") is one zero byte, not an empty vector.
// That is what tells an empty string from a value with no bytes.
std::vector<BYTE> Sz(const char* s)
{
    return Bytes(s, strlen(s) + 1);
}

class Registry : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test framework skip the test body, so the tests can use m_key
    // without checking it.
    void SetUp() override
    {
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kBase, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &m_key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(m_key); }

    // Asks for the size first with a null buffer, then reads into a buffer of just that size. For
    // a value with no bytes the vector is empty and so is the result. The checks are EXPECT, since
    // ASSERT cannot be used in a function that returns a value; a failure is recorded and the test
    // goes on.
    std::vector<BYTE> Query(HKEY key, const char* name, DWORD* type = nullptr)
    {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS) << name;
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS) << name;
        data.resize(size);
        return data;
    }
    // Walks the indexes from 0 until ERROR_NO_MORE_ITEMS and keeps the order of the calls, so
    // callers can check the sorting too. The key must not change meanwhile, or the indexes would
    // shift.
    std::vector<std::string> SubKeyNames(HKEY key)
    {
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            char name[256];
            // Set again on each pass because the call uses it both ways: it goes in as the
            // capacity, 256, and comes back as the length of the name.
            DWORD chars = sizeof name;
            const LONG rc = RegEnumKeyEx(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            // Any other error must end the loop as well; otherwise a call that keeps failing would
            // never let it stop.
            if (rc != ERROR_SUCCESS) break;
            // The returned length leaves out the terminating NUL, unlike the data size of a string
            // value.
            EXPECT_EQ(chars, strlen(name));
            names.emplace_back(name);
        }
        return names;
    }
    // Works like SubKeyNames, but builds each string from the returned length, so a wrong length
    // shows up as a wrong name. Type and data are not asked for.
    std::vector<std::string> ValueNames(HKEY key)
    {
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD chars = sizeof name;
            const LONG rc = RegEnumValue(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            if (rc != ERROR_SUCCESS) break;
            names.emplace_back(name, chars);
        }
        return names;
    }
    DWORD SubKeyCount(HKEY key)
    {
        // Starts at a number no test expects, so a call that reports success without writing the
        // count cannot pass for 0.
        DWORD n = 99;
        EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        return n;
    }

    // Built before SetUp runs and destroyed after TearDown, so m_key is opened and closed while
    // its store is still there.
    TempRegistry m_store;
    HKEY m_key = nullptr;
};

TEST_F(Registry, ValuesOfEveryTypeRoundTripByteExact)
{
    // A pattern of high and low bytes: index 1 gives 37, and index 3 gives 111 + 240 = 351, cut to
    // 95. The first and last bytes are then set to zero, so treating the data as text or trimming
    // its end would change it.
    BYTE placement[44];
    for (size_t i = 0; i < sizeof placement; ++i)
        placement[i] = static_cast<BYTE>(i * 37 + (i % 3 ? 0 : 0xF0));
    placement[0] = 0;
    placement[43] = 0;
    const DWORD dword = 0xDEADBEEF;
    const ULONGLONG qword = 0x0123456789ABCDEFull;
    // The literal adds a NUL of its own, which the table entry drops with sizeof multi - 1. That
    // leaves 14 bytes: "first" and "second" with a NUL each, and one more NUL to end the list.
    const char multi[] = "first\0second\0\0";
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {"Text", REG_SZ, Sz("C:\\Data\\Prices")},
        {"Empty", REG_SZ, Sz("")},
        {"Expandable", REG_EXPAND_SZ, Sz("%HOME%/zeva")},
        {"MainWndPos", REG_BINARY, Bytes(placement, sizeof placement)},
        {"NoBytes", REG_BINARY, {}},
        {"Count", REG_DWORD, Bytes(&dword, 4)},
        {"Big", REG_QWORD, Bytes(&qword, 8)},
        {"List", REG_MULTI_SZ, Bytes(multi, sizeof multi - 1)},
        {"Nothing", REG_NONE, {}},
    };
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueEx(m_key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    // Through a second handle, so nothing comes from the writer's memory.
    HKEY reader;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_READ, &reader), ERROR_SUCCESS);
    for (const Case& c : cases) {
        // REG_NONE is 0, so starting from 0 would hide a type that was never written; 99 matches
        // no case.
        DWORD type = 99;
        EXPECT_EQ(Query(reader, c.name, &type), c.data) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    RegCloseKey(reader);
}

TEST_F(Registry, QuerySizesFollowTheWindowsRules)
{
    const char text[] = "Quarvex";
    ASSERT_EQ(RegSetValueEx(m_key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(m_key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u) << "the terminating NUL counts";
    EXPECT_EQ(type, REG_SZ);

    // Half the needed size. The call must fail and still replace the 4 in size with the 8 bytes
    // required, so that a caller can allocate and try again.
    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(m_key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);

    char exact[8];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueEx(m_key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(exact, "Quarvex");

    // A data buffer without a size is refused, since the call could not know its capacity. Asking
    // for the type alone, with neither data nor size, is allowed.
    EXPECT_EQ(RegQueryValueEx(m_key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(m_key, "Name", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);

    // Enumeration reports a short name buffer and a short data buffer the same way.
    char name[4];
    // "Name" has four letters and needs a fifth character for its NUL, so a buffer of four is one
    // too short.
    DWORD nameChars = sizeof name;
    EXPECT_EQ(RegEnumValue(m_key, 0, name, &nameChars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    char longName[16];
    nameChars = sizeof longName;
    // The name buffer is now large enough, so the error can come only from the data. Only 2 of the
    // 4 bytes in small are offered, and size must come back as the full 8.
    size = 2;
    EXPECT_EQ(
        RegEnumValue(m_key, 0, longName, &nameChars, nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
}

TEST_F(Registry, MissingKeysAndValuesGiveNotFoundAndReadingCreatesNothing)
{
    HKEY key;
    EXPECT_EQ(RegOpenKeyEx(m_key, "Settings\\Deep", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The 7 is a marker: after the failed query it must still be there, which shows that a missing
    // value leaves the caller's buffer alone.
    DWORD value = 7, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(m_key, "Absent", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(RegGetValue(m_key, "Settings", "Absent", RRF_RT_ANY, nullptr, &value, &size),
              ERROR_FILE_NOT_FOUND);
    // A null name means the key's default value, which does not exist until someone sets it.
    EXPECT_EQ(RegQueryValueEx(m_key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND)
        << "no default value";
    EXPECT_EQ(RegDeleteValue(m_key, "Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(m_key, "Settings"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(m_key, "Settings"), ERROR_FILE_NOT_FOUND);
    // None of the failed opens, queries and deletes above may have left a "Settings" key behind.
    EXPECT_EQ(SubKeyCount(m_key), 0u);
    EXPECT_EQ(RegOpenKeyEx(m_key, "Settings", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesMatchWithoutCaseAndKeepTheirCase)
{
    HKEY sub;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyEx(m_key, "PortfolioView", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueEx(sub, "ShowGrid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_SUCCESS);
    RegCloseKey(sub);

    // Every part of the path is spelled in another case, including the parts SetUp created, so the
    // match must ignore case at each level. The disposition shows that no second key was made.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\quarvex tech\\registrytest\\PORTFOLIOVIEW", 0,
                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(Query(sub, "showgrid"), Bytes(&one, 4));
    ASSERT_EQ(RegSetValueEx(sub, "SHOWGRID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
              ERROR_SUCCESS);
    // Writing through another spelling replaces the data of the existing value: there is still one
    // name, in the case it was first given, and it now holds 2.
    EXPECT_EQ(ValueNames(sub), std::vector<std::string>{"ShowGrid"});
    EXPECT_EQ(Query(sub, "ShowGrid"), Bytes(&two, 4));
    RegCloseKey(sub);
    EXPECT_EQ(SubKeyNames(m_key), std::vector<std::string>{"PortfolioView"});
}

TEST_F(Registry, EnumerationIsSortedWithoutCase)
{
    // The names go in out of order, each as both a subkey and a value, so one expected list checks
    // both enumerations.
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "_under", "Zulu"}) {
        HKEY sub;
        ASSERT_EQ(RegCreateKey(m_key, name, &sub), ERROR_SUCCESS);
        RegCloseKey(sub);
        ASSERT_EQ(RegSetValueEx(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                                static_cast<DWORD>(strlen(name) + 1)),
                  ERROR_SUCCESS);
    }
    // '_' sorts after the letters: names are compared in upper case.
    const std::vector<std::string> expected{"Alpha", "ALPHA2", "beta", "gamma", "Zulu", "_under"};
    EXPECT_EQ(SubKeyNames(m_key), expected);
    EXPECT_EQ(ValueNames(m_key), expected);

    char name[8];
    // "Alpha" needs 6 characters with its NUL: 3 fails, 6 is just enough, and the length returned
    // is 5 because the NUL is not counted on the way out.
    DWORD chars = 3;
    EXPECT_EQ(RegEnumKeyEx(m_key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    chars = 6;
    EXPECT_EQ(RegEnumKeyEx(m_key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(chars, 5u);
}

TEST_F(Registry, QueryInfoKeyCountsAndMeasures)
{
    HKEY sub;
    // Creates "A" on the way to "Nested". Only "A" is a direct child, so the count expected below
    // is 2 and not 3.
    ASSERT_EQ(RegCreateKey(m_key, "A\\Nested", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    ASSERT_EQ(RegCreateKey(m_key, "LongerName", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    const BYTE blob[300] = {};
    ASSERT_EQ(RegSetValueEx(m_key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // The longer name goes with the smaller data, so the two maxima must be found separately: 11
    // characters from this value and 300 bytes from "Blob". The longest subkey name, "LongerName",
    // gives 10.
    ASSERT_EQ(RegSetValueEx(m_key, "ValueName12", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKey(m_key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                              &maxData, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u) << "only direct subkeys";
    EXPECT_EQ(maxSub, 10u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 11u);
    EXPECT_EQ(maxData, 300u);
    // FILETIME counts steps of 100 ns from the year 1601, so its high half is nonzero for any time
    // more than about seven minutes after that start. The check tells a real time from an unset
    // one without depending on the clock.
    EXPECT_NE(written.dwHighDateTime, 0u);
}

TEST_F(Registry, DeleteKeyRefusesSubkeysAndDeleteTreeRemovesEverything)
{
    HKEY sub;
    ASSERT_EQ(RegCreateKey(m_key, "Tree\\Branch\\Leaf", &sub), ERROR_SUCCESS);
    const DWORD v = 5;
    ASSERT_EQ(RegSetValueEx(sub, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValue(m_key, "Tree", "Top", REG_DWORD, &v, 4), ERROR_SUCCESS);

    // "Tree" still has "Branch" below it, so a plain delete is refused. "Leaf" can go although it
    // holds a value, because only subkeys block the delete.
    EXPECT_EQ(RegDeleteKey(m_key, "Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(m_key, "Tree\\Branch\\Leaf"), ERROR_SUCCESS);
    // The handle still open on the deleted key fails cleanly.
    EXPECT_EQ(RegSetValueEx(sub, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_KEY_DELETED);
    RegCloseKey(sub);

    // Creating a path through the deleted "Leaf" makes it again, and gives the tree delete several
    // levels to remove.
    ASSERT_EQ(RegCreateKey(m_key, "Tree\\Branch\\Leaf\\Deeper", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    // Shares its first letters with "Tree" but is not below it. The tree delete must match whole
    // path parts, and it must do so without case, as it is called with "tree".
    ASSERT_EQ(RegCreateKey(m_key, "Treehouse", &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(RegDeleteTree(m_key, "tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(m_key, "Tree\\Branch", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubKeyNames(m_key), std::vector<std::string>{"Treehouse"})
        << "a key of a similar name survives";

    // A NULL subkey empties the key itself and keeps it.
    ASSERT_EQ(RegSetValueEx(m_key, "Kept?", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(m_key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyCount(m_key), 0u);
    EXPECT_TRUE(ValueNames(m_key).empty());
    // Opening by the full path, not through m_key, shows that the emptied key can still be found
    // in the store.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a root cannot go";
}

TEST_F(Registry, NamesWithQuotesAndControlCharactersRoundTrip)
{
    // Each name must be taken literally as a key name, a value name and data; "%PATH%" stays as it
    // is because it is stored as REG_SZ. In "ctl\x01x" the escape ends before the last x, which is
    // not a hex digit.
    const std::vector<std::string> names{
        "it's", "say \"hi\"", "a;b", "50% off", "ctl\x01x", "x'); DROP TABLE keys;--", "%PATH%"};
    for (const std::string& name : names) {
        HKEY sub;
        ASSERT_EQ(RegCreateKey(m_key, name.c_str(), &sub), ERROR_SUCCESS) << name;
        ASSERT_EQ(RegSetValueEx(sub, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                static_cast<DWORD>(name.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    std::vector<std::string> sorted = names;
    // Uses the store's own comparison, because a plain std::sort would go by byte value and put
    // lower-case names in a different place than the enumeration does.
    std::sort(sorted.begin(), sorted.end(), CSettingsStore::LessNoCase);
    EXPECT_EQ(SubKeyNames(m_key), sorted);
    for (const std::string& name : names) {
        HKEY sub;
        ASSERT_EQ(RegOpenKeyEx(m_key, name.c_str(), 0, KEY_READ, &sub), ERROR_SUCCESS) << name;
        EXPECT_EQ(ValueNames(sub), std::vector<std::string>{name});
        EXPECT_EQ(Query(sub, name.c_str()), Sz(name.c_str()));
        RegCloseKey(sub);
    }
}

TEST_F(Registry, HandlesAreValidatedAndAccessRightsHold)
{
    HKEY reader;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_READ, &reader), ERROR_SUCCESS);
    const DWORD v = 1;
    EXPECT_EQ(RegSetValueEx(reader, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    HKEY writer;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(writer, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    DWORD size = 0;
    // Write access does not include reading: the same handle that has just set the value may not
    // even ask for its size.
    EXPECT_EQ(RegQueryValueEx(writer, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    HKEY created;
    EXPECT_EQ(RegCreateKeyEx(reader, "New", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED)
        << "a read handle cannot create subkeys";
    EXPECT_EQ(RegCloseKey(writer), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);

    // Uses the closed handle on purpose. Its number must no longer be accepted, either for a
    // second close or for a query, and neither may null or a number that was never handed out.
    EXPECT_EQ(RegCloseKey(reader), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(reader, "V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(nullptr, "V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(
        RegQueryValueEx(reinterpret_cast<HKEY>(uintptr_t{0x7777777}), "V", nullptr, nullptr, nullptr, &size),
        ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by the caller, and closing one reports success.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, HandlesOfAnEarlierStoreAreStale)
{
    HKEY old = m_key;
    {
        // While this second registry exists, the handle from the fixture's store must be refused
        // and not resolved to some key in the new one. The base key is missing as well, since
        // SetUp made it in the first store.
        TempRegistry other;
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueEx(old, "V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        HKEY key;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
            << "the new store is empty";
    }
}

TEST_F(Registry, GetValueExpandsAndRestrictsTypes)
{
    // Changes the environment of the whole test process, so the variable is removed again at the
    // end of the test.
    setenv("QX_REGTEST_DIR", "/opt/data", 1);
    const char raw[] = "%QX_REGTEST_DIR%/prices";
    ASSERT_EQ(RegSetValueEx(m_key, "Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(raw), sizeof raw),
              ERROR_SUCCESS);
    char buffer[64];
    DWORD type = 0, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(m_key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, raw) << "RegQueryValueEx leaves it unexpanded";
    EXPECT_EQ(type, REG_EXPAND_SZ);

    size = sizeof buffer;
    // Asking for REG_SZ alone accepts the expandable string, because expansion turns it into a
    // plain one, and the type is reported as such. The size is that of the expanded text: 16
    // characters and the NUL make 17.
    EXPECT_EQ(RegGetValue(m_key, nullptr, "Path", RRF_RT_REG_SZ, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "/opt/data/prices");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 17u);

    size = sizeof buffer;
    // RRF_NOEXPAND keeps the stored text and its type, so here the type filter must name
    // REG_EXPAND_SZ.
    EXPECT_EQ(RegGetValue(m_key, nullptr, "Path", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, raw);
    EXPECT_EQ(type, REG_EXPAND_SZ);

    // With a short buffer the size to report is again the 17 bytes of the expanded text, not the
    // length of the stored text.
    size = 4;
    EXPECT_EQ(RegGetValue(m_key, nullptr, "Path", RRF_RT_REG_SZ, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 17u);

    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(RegGetValue(m_key, nullptr, "Path", RRF_RT_REG_DWORD, nullptr, &number, &size),
              ERROR_UNSUPPORTED_TYPE);

    // A string stored without its NUL comes back terminated.
    ASSERT_EQ(RegSetKeyValue(m_key, "Sub", "Bare", REG_SZ, "abc", 3), ERROR_SUCCESS);
    size = sizeof buffer;
    // Filled with 'x' so that the NUL after "abc" can come only from the call. Three bytes were
    // stored and four are reported.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(RegGetValue(m_key, "Sub", "Bare", RRF_RT_REG_SZ, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(buffer, "abc");
    unsetenv("QX_REGTEST_DIR");
}

TEST_F(Registry, ThreadsShareTheStore)
{
    constexpr int kThreads = 4, kValues = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            HKEY key;
            // All the threads ask for the same key, so one creates it and the others open it; each
            // has a handle of its own. A failed ASSERT in here ends only this thread's function,
            // not the test.
            ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\RegistryTest\\Threads", &key),
                      ERROR_SUCCESS);
            for (int i = 0; i < kValues; ++i) {
                const DWORD v = static_cast<DWORD>(t * 1000 + i);
                // Thread and index together make each name unique, such as "t2_7", so no write
                // replaces another and a lost one lowers the count.
                const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                ASSERT_EQ(
                    RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                    ERROR_SUCCESS);
            }
            RegCloseKey(key);
        });
    }
    // The handle and the count below come after all the writers have finished, so 4 * 50 = 200
    // names must be there.
    for (auto& th : threads)
        th.join();
    HKEY key;
    ASSERT_EQ(RegOpenKeyEx(m_key, "Threads", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key).size(), static_cast<size_t>(kThreads * kValues));
    RegCloseKey(key);
}

// ---- keys the system owns --------------------------------------------------------------------------

class ProvidedKeys : public Registry {
protected:
    // The base fixture is set up first, then the keys are registered. The first callback captures
    // this to count its calls, so it must not outlive the fixture.
    void SetUp() override
    {
        Registry::SetUp();
        RegisterReadOnlyKey(HKEY_LOCAL_MACHINE, kCpu, [this] {
            ++m_calls;
            return std::vector<RegistryValue>{
                RegistryValue::String("ProcessorNameString", "Test CPU @ 3.00GHz"),
                RegistryValue::Dword("~MHz", 3000)};
        });
        // The value has an empty name, which makes it the key's default value; a test reads it
        // with a null name.
        RegisterReadOnlyKey(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", [] {
            return std::vector<RegistryValue>{RegistryValue::String("", "\"/usr/bin/browser\" %1")};
        });
    }
    // Undoes SetUp in reverse: the callbacks go first, then the base key is closed. A test may
    // have unregistered the processor key already, in which case this unregisters it a second
    // time.
    void TearDown() override
    {
        UnregisterReadOnlyKey(HKEY_LOCAL_MACHINE, kCpu);
        UnregisterReadOnlyKey(HKEY_CLASSES_ROOT, "http\\shell\\open\\command");
        Registry::TearDown();
    }
    static constexpr const char* kCpu = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    // Shows that the provider was really asked. The test requires only more than zero calls, so it
    // does not fix how often the callback runs.
    int m_calls = 0;
};

TEST_F(ProvidedKeys, AreAnsweredByTheirProvider)
{
    HKEY cpu;
    // The path and the value names differ in case from the registered ones: provided keys follow
    // the same name matching as stored keys.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0,
                           KEY_READ, &cpu),
              ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(Query(cpu, "processornamestring", &type), Sz("Test CPU @ 3.00GHz"));
    EXPECT_EQ(type, REG_SZ);
    const DWORD mhz = 3000;
    EXPECT_EQ(Query(cpu, "~MHZ", &type), Bytes(&mhz, 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(ValueNames(cpu), (std::vector<std::string>{"ProcessorNameString", "~MHz"}));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(cpu, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_GT(m_calls, 0);
    RegCloseKey(cpu);

    char command[256];
    size = sizeof command;
    EXPECT_EQ(RegGetValue(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", nullptr, RRF_RT_REG_SZ, nullptr,
                          command, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(command, "\"/usr/bin/browser\" %1");

    // Their parents exist for opening and enumeration.
    HKEY parent;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor", 0, KEY_READ,
                           &parent),
              ERROR_SUCCESS);
    // Nothing was stored at this level; the parent and its child "0" come from the registered path
    // alone. A sibling "1" was not registered and must not be found.
    EXPECT_EQ(SubKeyNames(parent), std::vector<std::string>{"0"});
    RegCloseKey(parent);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", 0,
                           KEY_READ, &parent),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(ProvidedKeys, MixWithStoredKeysInEnumeration)
{
    HKEY clsid;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "CLSID", &clsid), ERROR_SUCCESS);
    RegCloseKey(clsid);
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "ZEVA.File", &clsid), ERROR_SUCCESS);
    RegCloseKey(clsid);
    // The registered path contributes just its first part, "http", which must be sorted in among
    // the stored names without case, not added at the end.
    EXPECT_EQ(SubKeyNames(HKEY_CLASSES_ROOT), (std::vector<std::string>{"CLSID", "http", "ZEVA.File"}));
}

TEST_F(ProvidedKeys, RefuseEveryWrite)
{
    HKEY key;
    const DWORD v = 1;
    // Refused already at opening, because the access asked for includes writing. The calls after
    // it try the other ways to change the key: creating, setting, adding a child, and deleting it
    // or its parent.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kCpu, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kCpu, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetKeyValue(HKEY_LOCAL_MACHINE, kCpu, "~MHz", REG_DWORD, &v, 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, (std::string(kCpu) + "\\Below").c_str(), &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, kCpu), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, kCpu), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor"),
              ERROR_ACCESS_DENIED);
    // The refusal also covers a key that exists only as a parent of a provided one.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE", 0, KEY_SET_VALUE, &key), ERROR_ACCESS_DENIED);

    // With this access value the open succeeds, so the two refusals that follow are made on an
    // open handle, not at opening.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kCpu, 0, 0x02000000u, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "~MHz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, "~MHz"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);

    // The provider's keys never reach the store.
    UnregisterReadOnlyKey(HKEY_LOCAL_MACHINE, kCpu);
    // "HARDWARE" was there only because of the registered path, so it goes with it; had any call
    // above stored something, it would still be found.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

} // namespace
