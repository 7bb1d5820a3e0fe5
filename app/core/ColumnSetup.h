// The column layout of one list with many data columns: which columns are shown, in what order and
// how wide, plus any number of named column sets. The layout lives in the settings store under the
// current user and is upgraded once, with every named set, when a program version adds columns.
// No window of its own; used on the owner's user-interface thread only.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CListCtrlExt;
class CComboBox;

class CColumnSetup {
public:
    // ConvertColumnIndex modes.
    enum { kDataToList = 0, kListToData = 1, kShownPosition = 2 };
    static constexpr int kSetNameCapacity = 260;

    explicit CColumnSetup(int currentVersion);
    // Takes the list, the count and the three arrays; without key texts the copy touches no stored value.
    CColumnSetup(const CColumnSetup& other);
    // Re-initialises for the other's list and count under this object's own keys, then takes the
    // other's three arrays.
    CColumnSetup& operator=(const CColumnSetup& other);
    ~CColumnSetup();

    // The keys are relative to the base key; the sets key and the base key get a trailing '\'.
    void SetRegistryKeys(LPCSTR valueKey, LPCSTR setsKey, LPCSTR baseKey);
    // Data columns that the current version added; called before Init when the stored layout is older.
    void AddInsertedColumns(const int* columns, int n, BOOL shown);
    void Init(CListCtrlExt* list, int count);

    // The current layout (empty name) or a named set into the arrays. FALSE without a key, with an
    // empty stored text, or for a set name that cannot name a key of its own.
    BOOL Load(CString setName, BOOL saveAsCurrent);
    // FALSE only for a set name that cannot name a key of its own.
    BOOL Save(CString setName, BOOL alsoCurrent, BOOL readFromList);

    // Hands the leading non-negative order entries to the list when they form a valid order for it.
    void ApplyColumnOrder();
    void BuildVisibleIndexMap();
    // −1 for an index outside the data columns, in every mode.
    int ConvertColumnIndex(int index, int mode, int value) const;

    // The position of the first order entry equal to the value; -1 when none or the order is empty.
    int IndexOf(int value) const;
    int GetColumnWidth(int column, int defaultWidth) const;
    void SetColumnWidth(int column, int width) const;

    void EnumSetNames(std::vector<CString>& names) const;
    void FillSetComboBox(CComboBox* combo, BOOL selectFirst) const;

    // One value under base key + key, the key opened and closed per call.
    int ReadInt(const CString& key, LPCSTR valueName, int defaultValue) const;
    CString ReadText(const CString& key, LPCSTR valueName, LPCSTR defaultText) const;
    BOOL WriteInt(const CString& key, LPCSTR valueName, int value) const;
    BOOL WriteText(const CString& key, LPCSTR valueName, LPCSTR text) const;

    // A set name names one subkey of the sets key: not empty, no '\', no control character.
    static BOOL IsValidSetName(const CString& name);
    // Removes the named set's key with all its subkeys; FALSE for a name IsValidSetName refuses,
    // without keys, or when the sets key cannot be opened for writing or holds no such set.
    BOOL DeleteSet(const CString& name) const;

    int GetColumnCount() const { return m_nColumnCount; }
    int GetStoredVersion() const { return m_nStoredVersion; }
    int GetCurrentVersion() const { return m_nCurrentVersion; }
    CListCtrlExt* GetList() const { return m_pList; }
    // The column selector edits the flags and the order in place, then calls BuildVisibleIndexMap.
    std::vector<int>& GetOrder() { return m_Order; }
    std::vector<int>& GetShownFlags() { return m_Shown; }
    const std::vector<int>& GetOrder() const { return m_Order; }
    const std::vector<int>& GetShownFlags() const { return m_Shown; }
    const std::vector<int>& GetVisibleIndexMap() const { return m_VisibleIndex; }
    const std::vector<int>& GetInsertedColumns() const { return m_InsertedColumns; }
    const std::vector<int>& GetInsertedShown() const { return m_InsertedShown; }

private:
    void FreeArrays();
    CString SetKey(const CString& setName) const;
    void UpgradeLayout(const CString& key, CString& orderText, CString& shownText, int storedCount);
    void ComputeInsertedPositions(const std::vector<int>& oldOrder, int storedCount);
    void UpgradeAllSets();
    void UpgradeColumnWidths();
    void ResetStoredLayout();
    // The data column that old column `column` becomes once the inserted columns are in place.
    int ShiftPastInserted(int column) const;

    std::vector<int> m_Order;
    std::vector<int> m_VisibleIndex;
    std::vector<int> m_Shown;
    int m_nColumnCount = 0;
    int m_nStoredVersion;
    int m_nCurrentVersion;
    std::vector<int> m_InsertedColumns;
    std::vector<int> m_InsertedShown;
    std::vector<int> m_InsertedPositions;
    int m_nInsertedCount = 0;
    BOOL m_bUpgrading = FALSE;
    CListCtrlExt* m_pList = nullptr;
    CString m_strValueKey;
    CString m_strSetsKey;
    CString m_strBaseKey;
};
