#include "app/core/ColumnSetup.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Windows.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr const char* kBase = "Software\\Quarvex Tech\\ZEVA\\";
constexpr const char* kView = "Software\\Quarvex Tech\\ZEVA\\PortfolioView";
constexpr const char* kSets = "Software\\Quarvex Tech\\ZEVA\\PortfolioViews";

std::string Key(const std::string& sub)
{
    return std::string(kBase) + sub;
}

std::optional<std::string> Text(const std::string& key, const char* value)
{
    char buffer[4096] = {};
    DWORD size = sizeof buffer;
    if (RegGetValue(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::string(buffer);
}

std::optional<int> Number(const std::string& key, const char* value)
{
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegGetValue(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &number, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<int>(number);
}

void PutText(const std::string& key, const char* value, const std::string& text)
{
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, key.c_str(), value, REG_SZ, text.c_str(),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}

void PutNumber(const std::string& key, const char* value, int number)
{
    const DWORD n = static_cast<DWORD>(number);
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, key.c_str(), value, REG_DWORD, &n, sizeof n), ERROR_SUCCESS);
}

bool KeyExists(const std::string& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// Every value below a key, by "subkey path|value name", with its raw bytes.
void Dump(const std::string& key, std::map<std::string, std::string>& out)
{
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return;
    for (DWORD i = 0;; ++i) {
        char name[260] = {};
        DWORD nameChars = sizeof name;
        BYTE data[4096] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValue(h, i, name, &nameChars, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        out[key + "|" + name] = std::string(reinterpret_cast<char*>(data), size);
    }
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
        char name[260] = {};
        DWORD chars = sizeof name;
        if (RegEnumKeyEx(h, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subs.emplace_back(name);
    }
    RegCloseKey(h);
    for (const auto& s : subs)
        Dump(key + "\\" + s, out);
}

// A comma list built from runs of one value: {{3, 1}, {2, 0}} is "1,1,1,0,0".
std::string Runs(std::initializer_list<std::pair<int, int>> runs)
{
    std::string text;
    for (const auto& [count, value] : runs)
        for (int i = 0; i < count; ++i)
            text += std::to_string(value) + ",";
    if (!text.empty()) text.pop_back();
    return text;
}

// The ascending numbers first … last, comma-separated.
std::string Ascending(int first, int last)
{
    std::string text;
    for (int i = first; i <= last; ++i)
        text += std::to_string(i) + (i < last ? "," : "");
    return text;
}

std::string Join(const std::vector<int>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += std::to_string(values[i]) + (i + 1 < values.size() ? "," : "");
    return text;
}

class ColumnSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 580, 280), &m_host, 300));
    }
    void TearDown() override
    {
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    void Columns(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(m_list.InsertColumn(i, ("Head" + std::to_string(i)).c_str(), LVCFMT_LEFT, 60), i);
    }
    std::vector<int> ListOrder()
    {
        std::vector<int> order(static_cast<size_t>(m_list.GetColumnCount()), -1);
        m_list.GetColumnOrderArray(order.data(), static_cast<int>(order.size()));
        return order;
    }
    static void Keys(CColumnSetup& setup)
    {
        // The base key without its backslash: the object adds it.
        setup.SetRegistryKeys("PortfolioView", "PortfolioViews", "Software\\Quarvex Tech\\ZEVA");
    }

    TempRegistry m_registry;
    CWnd m_host;
    CListCtrlExt m_list;
};

TEST_F(ColumnSetup, FirstStartWritesVersionAndCountAndLoadsTheDefaults)
{
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 5);
    EXPECT_EQ(Number(kView, "ColSetupVer"), 3);
    EXPECT_EQ(Number(kView, "ColumnCount"), 5);
    EXPECT_EQ(setup.GetStoredVersion(), 3);
    EXPECT_EQ(setup.GetOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(setup.GetShownFlags(), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(setup.GetVisibleIndexMap(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ColumnSetup, ThreeNumbersWithoutACountGiveAStoredCountOfThree)
{
    PutNumber(kView, "ColSetupVer", 3);
    PutText(std::string(kSets) + "\\Mine", "ColumnOrder", "2,0,1");
    PutText(std::string(kSets) + "\\Mine", "ColumnShown", "1,1,1");
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 3);
    ASSERT_TRUE(setup.Load("Mine", FALSE));
    EXPECT_EQ(Number(std::string(kSets) + "\\Mine", "ColumnCount"), 3);
    EXPECT_EQ(setup.GetOrder(), (std::vector<int>{2, 0, 1}));
}

// The portfolio list's own upgrade: version 2 stored 67 columns, version 3 adds 60 and 66 hidden.
TEST_F(ColumnSetup, UpgradeFrom67To69ColumnsMergesTheCurrentLayoutEveryNamedSetAndTheWidths)
{
    PutNumber(kView, "ColSetupVer", 2);
    PutNumber(kView, "ColumnCount", 67);
    // Old columns 61 and 66 hidden: 65 list columns, the first two swapped.
    PutText(kView, "ColumnOrder", "1,0," + Ascending(2, 64) + ",-1,-1");
    PutText(kView, "ColumnShown", Runs({{61, 1}, {1, 0}, {4, 1}, {1, 0}}));
    for (int column : {59, 60, 65, 66})
        PutNumber(kView, ("Column" + std::to_string(column) + "Width").c_str(), 100 + column);
    const std::string compact = std::string(kSets) + "\\Compact";
    PutText(compact, "ColumnOrder", Ascending(0, 56) + "," + Runs({{10, -1}}));
    PutText(compact, "ColumnShown", Runs({{10, 0}, {57, 1}}));
    PutNumber(compact, "ColumnCount", 67);

    CColumnSetup setup(3);
    Keys(setup);
    const int inserted[] = {66, 60}; // sorted by the object
    setup.AddInsertedColumns(inserted, 2, FALSE);
    EXPECT_EQ(setup.GetInsertedColumns(), (std::vector<int>{60, 66}));
    setup.Init(&m_list, 69);

    const std::string shown = Runs({{60, 1}, {1, 0}, {1, 1}, {1, 0}, {3, 1}, {1, 0}, {1, 1}, {1, 0}});
    const std::string order = "1,0," + Ascending(2, 64) + ",-1,-1,-1,-1";
    EXPECT_EQ(Text(kView, "ColumnShown"), shown);
    EXPECT_EQ(Text(kView, "ColumnOrder"), order);
    EXPECT_EQ(Number(kView, "ColumnCount"), 69);
    EXPECT_EQ(Number(kView, "ColSetupVer"), 3);
    EXPECT_EQ(Join(setup.GetShownFlags()), shown);
    EXPECT_EQ(Join(setup.GetOrder()), order);

    EXPECT_EQ(Text(compact, "ColumnShown"), Runs({{10, 0}, {50, 1}, {1, 0}, {5, 1}, {1, 0}, {2, 1}}));
    EXPECT_EQ(Text(compact, "ColumnOrder"), Ascending(0, 56) + "," + Runs({{12, -1}}));
    EXPECT_EQ(Number(compact, "ColumnCount"), 69);

    // Each width follows its column past the inserted ones; the new columns have none.
    const std::map<int, int> widths = {{59, 159}, {61, 160}, {67, 165}, {68, 166}};
    for (int column = 0; column < 69; ++column) {
        const auto found = widths.find(column);
        const std::optional<int> expected =
            found == widths.end() ? std::nullopt : std::optional<int>(found->second);
        EXPECT_EQ(Number(kView, ("Column" + std::to_string(column) + "Width").c_str()), expected)
            << "column " << column;
    }

    // Upgraded once: a second start changes nothing.
    std::map<std::string, std::string> before;
    Dump(Key(""), before);
    CColumnSetup again(3);
    Keys(again);
    again.AddInsertedColumns(inserted, 2, FALSE);
    again.Init(&m_list, 69);
    std::map<std::string, std::string> after;
    Dump(Key(""), after);
    EXPECT_EQ(before, after);
}

TEST_F(ColumnSetup, SmallUpgradeInsertsTwoHiddenColumns)
{
    PutNumber(kView, "ColSetupVer", 2);
    PutNumber(kView, "ColumnCount", 5);
    PutText(kView, "ColumnOrder", "0,1,2,3,4");
    PutText(kView, "ColumnShown", "1,1,1,1,1");
    CColumnSetup setup(3);
    Keys(setup);
    const int inserted[] = {1, 3};
    setup.AddInsertedColumns(inserted, 2, FALSE);
    setup.Init(&m_list, 7);
    EXPECT_EQ(Text(kView, "ColumnShown"), "1,0,1,0,1,1,1");
    EXPECT_EQ(Text(kView, "ColumnOrder"), "0,1,2,3,4,-1,-1");
    EXPECT_EQ(Number(kView, "ColumnCount"), 7);
    EXPECT_EQ(setup.GetVisibleIndexMap(), (std::vector<int>{0, -1, 1, -1, 2, 3, 4}));
}

TEST_F(ColumnSetup, ShownInsertedColumnTakesTheNextListPosition)
{
    PutNumber(kView, "ColSetupVer", 1);
    PutText(kView, "ColumnOrder", "2,0,1");
    PutText(kView, "ColumnShown", "1,1,1");
    CColumnSetup setup(3);
    Keys(setup);
    const int inserted[] = {1};
    setup.AddInsertedColumns(inserted, 1, TRUE);
    setup.Init(&m_list, 4);
    EXPECT_EQ(Text(kView, "ColumnShown"), "1,1,1,1");
    EXPECT_EQ(Text(kView, "ColumnOrder"), "2,0,1,3");
}

TEST_F(ColumnSetup, Version2ResetDropsStoredValuesWidthsAndEverySet)
{
    PutNumber(kView, "ColSetupVer", 1);
    PutNumber(kView, "ColumnCount", 4);
    PutText(kView, "ColumnOrder", "3,2,1,0");
    PutText(kView, "ColumnShown", "1,0,1,1");
    PutNumber(kView, "Column1Width", 77);
    PutText(std::string(kSets) + "\\Old", "ColumnOrder", "0,1");
    PutText(Key("Other"), "Kept", "yes");

    CColumnSetup setup(2);
    Keys(setup);
    setup.Init(&m_list, 4);
    EXPECT_EQ(Number(kView, "ColSetupVer"), 2);
    EXPECT_EQ(Number(kView, "Column1Width"), std::nullopt);
    EXPECT_FALSE(KeyExists(kSets));
    EXPECT_EQ(Text(Key("Other"), "Kept"), "yes");
    EXPECT_EQ(setup.GetOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(setup.GetShownFlags(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(ColumnSetup, ResetWithoutASetsKeyLeavesTheProgramKeyAlone)
{
    PutNumber(kView, "ColSetupVer", 1);
    PutText(Key("Settings"), "Kept", "yes");
    CColumnSetup setup(2);
    setup.SetRegistryKeys("PortfolioView", "", "Software\\Quarvex Tech\\ZEVA");
    setup.Init(&m_list, 2);
    EXPECT_EQ(Text(Key("Settings"), "Kept"), "yes");
    EXPECT_EQ(Number(kView, "ColSetupVer"), 2);
}

TEST_F(ColumnSetup, LoadingASetWritesTheCurrentLayoutOnlyWhenAsked)
{
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 3);
    ASSERT_TRUE(setup.Save(CString(), TRUE, FALSE));
    const std::string set = std::string(kSets) + "\\Wide";
    PutText(set, "ColumnOrder", "1,0,-1");
    PutText(set, "ColumnShown", "1,0,1");
    PutNumber(set, "ColumnCount", 3);

    ASSERT_TRUE(setup.Load("Wide", FALSE));
    EXPECT_EQ(setup.GetShownFlags(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Text(kView, "ColumnOrder"), "0,1,2");
    ASSERT_TRUE(setup.Load("Wide", TRUE));
    EXPECT_EQ(Text(kView, "ColumnOrder"), "1,0,-1");
    EXPECT_EQ(Text(kView, "ColumnShown"), "1,0,1");
}

TEST_F(ColumnSetup, SavingASetAloneLeavesTheCurrentLayout)
{
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 3);
    setup.GetShownFlags() = {0, 1, 1};
    ASSERT_TRUE(setup.Save("Narrow", FALSE, FALSE));
    EXPECT_EQ(Text(std::string(kSets) + "\\Narrow", "ColumnShown"), "0,1,1");
    EXPECT_EQ(Number(std::string(kSets) + "\\Narrow", "ColumnCount"), 3);
    EXPECT_EQ(Text(kView, "ColumnShown"), std::nullopt);
    ASSERT_TRUE(setup.Save("Narrow", TRUE, FALSE));
    EXPECT_EQ(Text(kView, "ColumnShown"), "0,1,1");
}

TEST_F(ColumnSetup, SaveReadsTheListsOrderAndNeverMoreThanTheLayoutHolds)
{
    Columns(6);
    int order[] = {5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(m_list.SetColumnOrderArray(6, order));
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 4);
    setup.Save(CString(), TRUE, TRUE);
    EXPECT_EQ(Text(kView, "ColumnOrder"), "5,4,3,2");
}

TEST_F(ColumnSetup, CopyWritesNothingAndAssignmentHandsTheLayoutBack)
{
    PutNumber(kView, "ColSetupVer", 3);
    PutText(kView, "ColumnShown", "1,1,0");
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 3);
    std::map<std::string, std::string> before;
    Dump(Key(""), before);

    CColumnSetup copy(setup);
    EXPECT_EQ(copy.GetShownFlags(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(copy.GetList(), &m_list);
    copy.GetShownFlags() = {0, 1, 1};
    copy.Save(CString(), TRUE, FALSE);
    copy.SetColumnWidth(0, 50);
    copy.Init(&m_list, 3);
    std::map<std::string, std::string> after;
    Dump(Key(""), after);
    EXPECT_EQ(before, after);

    copy.GetShownFlags() = {0, 1, 1};
    setup = copy;
    EXPECT_EQ(setup.GetShownFlags(), (std::vector<int>{0, 1, 1}));
}

TEST_F(ColumnSetup, ConvertColumnIndexTable)
{
    CColumnSetup setup(3);
    setup.Init(&m_list, 7);
    setup.GetShownFlags() = {1, 0, 1, 0, 1, 1, 1};
    struct Case {
        int index, mode, value, expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {1, 0, 0, -1}, {2, 0, 0, 1},  {4, 0, 0, 2},   {6, 0, 0, 4},  // data to list
        {0, 1, 0, 0},   {1, 1, 0, 2},  {2, 1, 0, 4},  {4, 1, 0, 6},   {5, 1, 0, -1}, // list to data
        {-1, 1, 0, -1}, {0, 2, 1, 0},  {4, 2, 1, 2},  {6, 2, 1, 4},   {3, 2, 1, 1},  // shown position
        {3, 9, 0, 3},                                                                // other modes
        {-1, 0, 0, -1}, {7, 0, 0, -1}, {7, 1, 0, -1}, {99, 2, 1, -1}, {-2, 9, 0, -1}, {7, 9, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup.ConvertColumnIndex(c.index, c.mode, c.value), c.expected)
            << "index " << c.index << " mode " << c.mode;
    for (int data = 0; data < 7; ++data) {
        const int list = setup.ConvertColumnIndex(data, 0, 0);
        if (list >= 0) {
            EXPECT_EQ(setup.ConvertColumnIndex(list, 1, 0), data) << data;
        }
    }
}

TEST_F(ColumnSetup, AppliedOrderReachesTheListOnlyWhenItIsAnOrderOfItsColumns)
{
    Columns(3);
    struct Case {
        const char* stored;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"2,0,1", {2, 0, 1}},
        {"1,0,0", {0, 1, 2}},  // a duplicate
        {"1,99,0", {0, 1, 2}}, // no such column
        {"-1,2,1", {0, 1, 2}}, // nothing leading
    };
    for (const Case& c : cases) {
        int reset[] = {0, 1, 2};
        ASSERT_TRUE(m_list.SetColumnOrderArray(3, reset));
        PutNumber(kView, "ColSetupVer", 3);
        PutText(kView, "ColumnOrder", c.stored);
        PutText(kView, "ColumnShown", "1,1,1");
        CColumnSetup setup(3);
        Keys(setup);
        setup.Init(&m_list, 3);
        setup.ApplyColumnOrder();
        EXPECT_EQ(ListOrder(), c.expected) << c.stored;
    }
}

TEST_F(ColumnSetup, SetNamesThatWouldNameAnotherKeyAreRefused)
{
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 3);
    for (const char* name : {"a\\b", "\\", "..\\PortfolioView", "tab\there", "line\n", "\x7f"}) {
        EXPECT_FALSE(setup.Save(name, FALSE, FALSE)) << name;
        EXPECT_FALSE(setup.Load(name, FALSE)) << name;
    }
    EXPECT_FALSE(KeyExists(kSets));
    EXPECT_TRUE(setup.Save("My set 2", FALSE, FALSE));
    EXPECT_TRUE(KeyExists(std::string(kSets) + "\\My set 2"));
}

TEST_F(ColumnSetup, SetNamesFillTheComboBoxWithoutDuplicates)
{
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 2);
    std::vector<CString> names;
    setup.EnumSetNames(names);
    EXPECT_TRUE(names.empty());
    setup.Save("Beta", FALSE, FALSE);
    setup.Save("Alpha", FALSE, FALSE);
    names = {"Alpha"};
    setup.EnumSetNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "Beta");

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &m_host, 301));
    combo.AddString("stale");
    setup.FillSetComboBox(&combo, TRUE);
    ASSERT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), 0);
    CString first;
    combo.GetLBText(0, first);
    EXPECT_TRUE(first == "Alpha" || first == "Beta");
    combo.DestroyWindow();
}

TEST_F(ColumnSetup, DeleteSetRemovesOnlyThatSetWithItsSubkeys)
{
    CColumnSetup setup(3);
    Keys(setup);
    setup.Init(&m_list, 3);
    ASSERT_TRUE(setup.Save("Gone", FALSE, FALSE));
    ASSERT_TRUE(setup.Save("Kept", FALSE, FALSE));
    ASSERT_TRUE(setup.Save(CString(), FALSE, FALSE));
    PutNumber(std::string(kSets) + "\\Gone\\Widths", "0", 60);
    std::map<std::string, std::string> before;
    Dump(kView, before);

    // Names that would address another key, or the current layout's own, touch nothing.
    for (const char* name : {"", "a\\b", "\\", "..\\PortfolioView", "line\n"})
        EXPECT_FALSE(setup.DeleteSet(name)) << name;
    EXPECT_TRUE(KeyExists(std::string(kSets) + "\\Gone\\Widths"));

    EXPECT_TRUE(setup.DeleteSet("Gone"));
    EXPECT_FALSE(KeyExists(std::string(kSets) + "\\Gone"));
    EXPECT_TRUE(KeyExists(std::string(kSets) + "\\Kept"));
    std::map<std::string, std::string> after;
    Dump(kView, after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(setup.DeleteSet("Gone"));
}

} // namespace
