#include "app/core/ColumnSetup.h"

#include <algorithm>

#include "foundation/base/StringHelpers.h"
#include "foundation/base/TSorter.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/Registry.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr const char* kOrderValue = "ColumnOrder";
constexpr const char* kShownValue = "ColumnShown";
constexpr const char* kCountValue = "ColumnCount";
constexpr const char* kVersionValue = "ColSetupVer";

CString WidthValueName(int column)
{
    CString name;
    name.Format("Column%iWidth", column);
    return name;
}

CString WithTrailingBackslash(LPCSTR text)
{
    CString result = text ? text : "";
    if (!result.IsEmpty() && result[result.GetLength() - 1] != '\\') result += '\\';
    return result;
}

// "0,1,...,n-1" and n times "1".
void DefaultTexts(int count, CString& order, CString& shown)
{
    std::vector<int> indexes(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        indexes[static_cast<size_t>(i)] = i;
    std::vector<int> ones(indexes.size(), 1);
    order = FormatIntList(indexes.data(), count);
    shown = FormatIntList(ones.data(), count);
}

int EntryCount(const CString& text)
{
    return static_cast<int>(std::count(text.GetString(), text.GetString() + text.GetLength(), ',')) + 1;
}

} // namespace

CColumnSetup::CColumnSetup(int currentVersion)
    : m_nStoredVersion(currentVersion), m_nCurrentVersion(currentVersion)
{}

CColumnSetup::CColumnSetup(const CColumnSetup& other)
    : m_nStoredVersion(other.m_nCurrentVersion), m_nCurrentVersion(other.m_nCurrentVersion)
{
    Init(other.m_pList, other.m_nColumnCount);
    m_Order = other.m_Order;
    m_VisibleIndex = other.m_VisibleIndex;
    m_Shown = other.m_Shown;
}

CColumnSetup& CColumnSetup::operator=(const CColumnSetup& other)
{
    if (this == &other) return *this;
    // Copied first: Init below may load this object's stored layout over them.
    const std::vector<int> order = other.m_Order;
    const std::vector<int> visible = other.m_VisibleIndex;
    const std::vector<int> shown = other.m_Shown;
    FreeArrays();
    m_nColumnCount = 0;
    Init(other.m_pList, other.m_nColumnCount);
    m_Order = order;
    m_VisibleIndex = visible;
    m_Shown = shown;
    return *this;
}

CColumnSetup::~CColumnSetup() = default;

void CColumnSetup::FreeArrays()
{
    m_Order.clear();
    m_VisibleIndex.clear();
    m_Shown.clear();
}

void CColumnSetup::SetRegistryKeys(LPCSTR valueKey, LPCSTR setsKey, LPCSTR baseKey)
{
    m_strValueKey = valueKey ? valueKey : "";
    m_strSetsKey = WithTrailingBackslash(setsKey);
    m_strBaseKey = WithTrailingBackslash(baseKey);
}

void CColumnSetup::AddInsertedColumns(const int* columns, int n, BOOL shown)
{
    if (!columns || n < 1) return;
    m_InsertedColumns.insert(m_InsertedColumns.end(), columns, columns + n);
    m_InsertedShown.insert(m_InsertedShown.end(), static_cast<size_t>(n), shown ? 1 : 0);
    m_nInsertedCount = static_cast<int>(m_InsertedColumns.size());

    TSorter<int> sorter(m_nInsertedCount);
    for (int i = 0; i < m_nInsertedCount; ++i)
        sorter[i] = TSortEntryInt{i, m_InsertedColumns[static_cast<size_t>(i)], CString()};
    sorter.Sort(CompareSortEntryKeys<int>);
    const std::vector<int> shownBefore = m_InsertedShown;
    for (int i = 0; i < sorter.GetCount(); ++i) {
        m_InsertedColumns[static_cast<size_t>(i)] = sorter[i].m_Key;
        m_InsertedShown[static_cast<size_t>(i)] = shownBefore[static_cast<size_t>(sorter[i].m_nIndex)];
    }
}

void CColumnSetup::Init(CListCtrlExt* list, int count)
{
    FreeArrays();
    m_nColumnCount = std::max(count, 0);
    m_pList = list;
    if (m_nColumnCount == 0) return;
    const size_t n = static_cast<size_t>(m_nColumnCount);
    m_Order.assign(n, 0);
    m_VisibleIndex.assign(n, 0);
    m_Shown.assign(n, 0);

    if (m_strValueKey.IsEmpty()) {
        m_nStoredVersion = m_nCurrentVersion;
        return;
    }
    const int stored = ReadInt(m_strValueKey, kVersionValue, 0);
    if (stored == 0) {
        WriteInt(m_strValueKey, kVersionValue, m_nCurrentVersion);
        m_nStoredVersion = m_nCurrentVersion;
    } else {
        m_nStoredVersion = stored;
    }
    if (ReadInt(m_strValueKey, kCountValue, -1) == -1) WriteInt(m_strValueKey, kCountValue, m_nColumnCount);
    // Versions 1 and 2 had no upgrade path: their stored layouts are dropped.
    if (m_nStoredVersion != m_nCurrentVersion && (m_nCurrentVersion == 1 || m_nCurrentVersion == 2))
        ResetStoredLayout();
    Load(CString(), FALSE);
}

BOOL CColumnSetup::IsValidSetName(const CString& name)
{
    if (name.IsEmpty()) return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\' || c < 0x20 || c == 0x7F) return FALSE;
    }
    return TRUE;
}

BOOL CColumnSetup::DeleteSet(const CString& name) const
{
    if (!IsValidSetName(name) || m_strBaseKey.IsEmpty() || m_strSetsKey.IsEmpty()) return FALSE;
    HKEY sets = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, m_strBaseKey + m_strSetsKey, 0, KEY_READ | KEY_WRITE, &sets) !=
        ERROR_SUCCESS)
        return FALSE;
    const BOOL deleted = RegDeleteTree(sets, name) == ERROR_SUCCESS;
    RegCloseKey(sets);
    return deleted;
}

CString CColumnSetup::SetKey(const CString& setName) const
{
    return setName.IsEmpty() ? m_strValueKey : m_strSetsKey + setName;
}

BOOL CColumnSetup::Load(CString setName, BOOL saveAsCurrent)
{
    std::fill(m_Order.begin(), m_Order.end(), -1);
    CString defaultOrder;
    CString defaultShown;
    DefaultTexts(m_nColumnCount, defaultOrder, defaultShown);

    if (!setName.IsEmpty() && !IsValidSetName(setName)) return FALSE;
    const CString key = SetKey(setName);
    if (key.IsEmpty()) return FALSE;

    CString orderText = ReadText(key, kOrderValue, defaultOrder);
    CString shownText = ReadText(key, kShownValue, defaultShown);
    int storedCount = ReadInt(key, kCountValue, -1);
    if (orderText.IsEmpty() || shownText.IsEmpty()) return FALSE;

    const int entries = EntryCount(orderText);
    if (storedCount == -1 || storedCount != entries) {
        WriteInt(key, kCountValue, entries);
        storedCount = entries;
    }

    if (m_nStoredVersion != m_nCurrentVersion || storedCount != m_nColumnCount) {
        UpgradeLayout(key, orderText, shownText, storedCount);
        orderText = ReadText(key, kOrderValue, defaultOrder);
        shownText = ReadText(key, kShownValue, defaultShown);
        storedCount = ReadInt(key, kCountValue, m_nColumnCount);
    }

    if (!m_bUpgrading) {
        if (storedCount > m_nColumnCount) Init(m_pList, storedCount);
        const int take = std::min(storedCount, m_nColumnCount);
        ParseIntList(orderText, m_Order.data(), take);
        ParseIntList(shownText, m_Shown.data(), take);
        BuildVisibleIndexMap();
        if (!setName.IsEmpty() && saveAsCurrent) Save(CString(), TRUE, FALSE);
    }
    return TRUE;
}

BOOL CColumnSetup::Save(CString setName, BOOL alsoCurrent, BOOL readFromList)
{
    if (!setName.IsEmpty() && !IsValidSetName(setName)) return FALSE;
    if (m_pList && readFromList && m_nColumnCount > 0) {
        std::fill(m_Order.begin(), m_Order.end(), -1);
        // The list may hold more columns than the layout has room for.
        const int listColumns = m_pList->GetColumnCount();
        std::vector<int> listOrder(static_cast<size_t>(std::max(listColumns, 0)), -1);
        if (listColumns > 0 && m_pList->GetColumnOrderArray(listOrder.data(), listColumns))
            std::copy_n(listOrder.begin(), std::min(listColumns, m_nColumnCount), m_Order.begin());
    }
    const CString orderText = FormatIntList(m_Order.data(), static_cast<int>(m_Order.size()));
    const CString shownText = FormatIntList(m_Shown.data(), static_cast<int>(m_Shown.size()));

    auto write = [&](const CString& key) {
        WriteText(key, kOrderValue, orderText);
        WriteText(key, kShownValue, shownText);
        WriteInt(key, kCountValue, m_nColumnCount);
    };
    if (!setName.IsEmpty()) {
        write(SetKey(setName));
        if (!alsoCurrent) return TRUE;
    }
    if (!m_strValueKey.IsEmpty()) write(m_strValueKey);
    return TRUE;
}

void CColumnSetup::ApplyColumnOrder()
{
    if (!m_pList) return;
    int leading = 0;
    while (leading < m_nColumnCount && m_Order[static_cast<size_t>(leading)] >= 0)
        ++leading;
    if (leading == 0) return;
    // The texts come from the store and from older versions: the list gets only a real order.
    const int listColumns = m_pList->GetColumnCount();
    std::vector<bool> seen(static_cast<size_t>(std::max(listColumns, 0)), false);
    for (int i = 0; i < leading; ++i) {
        const int column = m_Order[static_cast<size_t>(i)];
        if (column >= listColumns || seen[static_cast<size_t>(column)]) return;
        seen[static_cast<size_t>(column)] = true;
    }
    m_pList->SetColumnOrderArray(leading, m_Order.data());
}

void CColumnSetup::BuildVisibleIndexMap()
{
    int next = 0;
    for (int i = 0; i < m_nColumnCount; ++i)
        m_VisibleIndex[static_cast<size_t>(i)] = m_Shown[static_cast<size_t>(i)] ? next++ : -1;
}

int CColumnSetup::ConvertColumnIndex(int index, int mode, int value) const
{
    if (index < 0 || index >= m_nColumnCount) return -1;
    auto flag = [this](int j) { return m_Shown[static_cast<size_t>(j)]; };
    switch (mode) {
    case kDataToList: {
        if (flag(index) == 0) return -1;
        int matching = 0;
        for (int j = 0; j <= index; ++j)
            matching += flag(j) == value ? 1 : 0;
        return index - matching;
    }
    case kListToData: {
        int result = index;
        for (int j = 0; j <= result && j < m_nColumnCount; ++j)
            if (flag(j) == value) ++result;
        return result < m_nColumnCount ? result : -1;
    }
    case kShownPosition: {
        int sum = 0;
        for (int j = 0; j <= index; ++j)
            if (flag(j) == value) sum += flag(j);
        return sum - 1;
    }
    default: return index;
    }
}

int CColumnSetup::IndexOf(int value) const
{
    const auto it = std::find(m_Order.begin(), m_Order.end(), value);
    return it == m_Order.end() ? -1 : static_cast<int>(it - m_Order.begin());
}

int CColumnSetup::GetColumnWidth(int column, int defaultWidth) const
{
    return ReadInt(m_strValueKey, WidthValueName(column), defaultWidth);
}

void CColumnSetup::SetColumnWidth(int column, int width) const
{
    WriteInt(m_strValueKey, WidthValueName(column), width);
}

void CColumnSetup::EnumSetNames(std::vector<CString>& names) const
{
    if (m_strBaseKey.IsEmpty()) return;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, m_strBaseKey + m_strSetsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        char name[kSetNameCapacity] = {};
        DWORD chars = kSetNameCapacity;
        const LSTATUS rc = RegEnumKeyEx(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS || name[0] == '\0') continue;
        const CString found(name);
        if (std::find(names.begin(), names.end(), found) == names.end()) names.push_back(found);
    }
    RegCloseKey(key);
}

void CColumnSetup::FillSetComboBox(CComboBox* combo, BOOL selectFirst) const
{
    if (!combo) return;
    combo->ResetContent();
    std::vector<CString> names;
    EnumSetNames(names);
    for (const CString& name : names)
        combo->AddString(name);
    if (selectFirst && combo->GetCount() > 0) combo->SetCurSel(0);
}

// An object without key texts (a copy) reads and writes no stored value.
int CColumnSetup::ReadInt(const CString& key, LPCSTR valueName, int defaultValue) const
{
    if (m_strBaseKey.IsEmpty()) return defaultValue;
    return CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(m_strBaseKey + key, valueName, defaultValue);
}

CString CColumnSetup::ReadText(const CString& key, LPCSTR valueName, LPCSTR defaultText) const
{
    if (m_strBaseKey.IsEmpty()) return defaultText;
    return CRegKeyExt(HKEY_CURRENT_USER).ReadString(m_strBaseKey + key, valueName, defaultText);
}

BOOL CColumnSetup::WriteInt(const CString& key, LPCSTR valueName, int value) const
{
    if (m_strBaseKey.IsEmpty()) return FALSE;
    return CRegKeyExt(HKEY_CURRENT_USER)
        .WriteDWORD(m_strBaseKey + key, valueName, static_cast<DWORD>(value), TRUE);
}

BOOL CColumnSetup::WriteText(const CString& key, LPCSTR valueName, LPCSTR text) const
{
    if (m_strBaseKey.IsEmpty()) return FALSE;
    return CRegKeyExt(HKEY_CURRENT_USER).WriteString(m_strBaseKey + key, valueName, text, TRUE);
}

void CColumnSetup::UpgradeLayout(const CString& key, CString& orderText, CString& shownText, int storedCount)
{
    if (m_nStoredVersion == m_nCurrentVersion && storedCount == m_nColumnCount) return;
    if (!m_bUpgrading) {
        UpgradeAllSets();
        return;
    }
    const int count = m_nColumnCount;
    const int m = std::max(count, storedCount);
    std::vector<int> oldOrder(static_cast<size_t>(m), -1);
    std::vector<int> oldShown(static_cast<size_t>(m), 0);
    ParseIntList(orderText, oldOrder.data(), storedCount);
    ParseIntList(shownText, oldShown.data(), storedCount);

    // The inserted columns take their own flags; every other column takes the next old one.
    std::vector<int> newShown(static_cast<size_t>(count), 0);
    size_t oldCursor = 0;
    size_t insertedCursor = 0;
    for (int d = 0; d < count; ++d) {
        if (insertedCursor < m_InsertedColumns.size() && d == m_InsertedColumns[insertedCursor]) {
            newShown[static_cast<size_t>(d)] = m_InsertedShown[insertedCursor++];
        } else {
            newShown[static_cast<size_t>(d)] = oldCursor < oldShown.size() ? oldShown[oldCursor] : 0;
            ++oldCursor;
        }
    }

    ComputeInsertedPositions(oldOrder, storedCount);
    if (m_nInsertedCount > 0) {
        for (int& x : oldOrder) {
            int raise = 0;
            for (const int p : m_InsertedPositions) {
                if (p > x) break;
                if (p >= 0) ++raise;
            }
            x += raise;
        }
        const auto reached = oldOrder.begin() + std::min(storedCount, m);
        size_t at = static_cast<size_t>(std::find(oldOrder.begin(), reached, -1) - oldOrder.begin());
        for (size_t i = 0; i < m_InsertedPositions.size() && at < oldOrder.size(); ++i, ++at)
            oldOrder[at] = m_InsertedPositions[i];
    }

    std::copy(oldOrder.begin(), oldOrder.begin() + count, m_Order.begin());
    orderText = FormatIntList(m_Order.data(), count);
    shownText = FormatIntList(newShown.data(), count);
    WriteText(key, kOrderValue, orderText);
    WriteText(key, kShownValue, shownText);
    WriteInt(key, kCountValue, count);
}

void CColumnSetup::ComputeInsertedPositions(const std::vector<int>& oldOrder, int storedCount)
{
    int largest = -1;
    for (int i = 0; i < storedCount && i < static_cast<int>(oldOrder.size()); ++i)
        largest = std::max(largest, oldOrder[static_cast<size_t>(i)]);
    m_InsertedPositions.clear();
    int hidden = 0;
    for (size_t i = 0; i < m_InsertedColumns.size(); ++i) {
        if (m_InsertedShown[i])
            m_InsertedPositions.push_back(++largest);
        else
            ++hidden;
    }
    m_InsertedPositions.insert(m_InsertedPositions.end(), static_cast<size_t>(hidden), -1);
}

void CColumnSetup::UpgradeAllSets()
{
    m_bUpgrading = TRUE;
    Load(CString(), FALSE);
    UpgradeColumnWidths();
    std::vector<CString> names;
    EnumSetNames(names);
    for (const CString& name : names)
        Load(name, FALSE);
    m_nStoredVersion = m_nCurrentVersion;
    WriteInt(m_strValueKey, kVersionValue, m_nCurrentVersion);
    m_bUpgrading = FALSE;
}

int CColumnSetup::ShiftPastInserted(int column) const
{
    int target = column;
    for (const int inserted : m_InsertedColumns) {
        if (inserted < 0) continue;
        if (inserted > target) break;
        ++target;
    }
    return target;
}

void CColumnSetup::UpgradeColumnWidths()
{
    if (!m_bUpgrading || m_strBaseKey.IsEmpty()) return;
    CRegKeyExt reg(HKEY_CURRENT_USER);
    if (reg.OpenKey(m_strBaseKey + m_strValueKey + "\\", KEY_READ | KEY_WRITE, FALSE) != ERROR_SUCCESS)
        return;
    const int count = m_nColumnCount;
    std::vector<int> widths(static_cast<size_t>(count), -1);
    int lastStored = -1;
    for (int i = 0; i < count; ++i) {
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        const CString name = WidthValueName(i);
        if (RegQueryValueEx(reg.GetOpenKey(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            size != sizeof value)
            continue;
        widths[static_cast<size_t>(i)] = static_cast<int>(value);
        reg.DeleteValue(name);
        lastStored = i;
    }
    const int k = std::min(lastStored + 1 > 0 ? lastStored + 1 : 1, count - m_nInsertedCount);
    if (m_nInsertedCount > 0) {
        // Each old column moves to where the shown flags moved it: past every inserted column at
        // or before its new index.
        std::vector<int> moved(static_cast<size_t>(count), -1);
        for (int j = 0; j < k; ++j) {
            const int target = ShiftPastInserted(j);
            if (target < count) moved[static_cast<size_t>(target)] = widths[static_cast<size_t>(j)];
        }
        widths = std::move(moved);
    }
    for (int i = 0; i < count; ++i) {
        const int width = widths[static_cast<size_t>(i)];
        if (width >= 0) {
            const DWORD value = static_cast<DWORD>(width);
            RegSetValueEx(reg.GetOpenKey(), WidthValueName(i), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value);
        }
    }
}

void CColumnSetup::ResetStoredLayout()
{
    if (m_strBaseKey.IsEmpty()) return;
    CRegKeyExt reg(HKEY_CURRENT_USER);
    if (reg.OpenKey(m_strBaseKey + m_strValueKey + "\\", KEY_READ | KEY_WRITE, FALSE) != ERROR_SUCCESS)
        return;
    for (const char* name : {kOrderValue, kShownValue, kCountValue})
        reg.DeleteValue(name);
    for (int i = 0; i < m_nColumnCount; ++i)
        reg.DeleteValue(WidthValueName(i));
    const DWORD version = static_cast<DWORD>(m_nCurrentVersion);
    RegSetValueEx(reg.GetOpenKey(), kVersionValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version),
                  sizeof version);
    reg.Close();

    // Without a sets key the delete would empty the program's whole key.
    CString sets = m_strSetsKey;
    sets.Trim('\\');
    if (sets.IsEmpty()) return;
    HKEY base = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, m_strBaseKey, 0, KEY_READ | KEY_WRITE, &base) != ERROR_SUCCESS)
        return;
    RegDeleteTree(base, sets);
    RegCloseKey(base);
}
