// The recent-file list: the paths the user opened last, newest first, kept in the module's profile
// as entries "File1", "File2" … of one section, and shown as numbered items of the File menu.
#pragma once

#include <vector>

#include "platform/module/ModuleState.h"

class CCmdUI;

// Display names longer than this are shortened in the middle.
#define AFX_ABBREV_FILENAME_LEN 30

class QX_MODULE_LOCAL CRecentFileList {
public:
    // nStart: the command id of the first entry's menu item; entries are named by the printf
    // format (its %d counts from 1).
    CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    CString& operator[](int nIndex) { return m_arrNames.at(static_cast<size_t>(nIndex)); }

    // Puts the path first; the same path further down moves up, the last entry falls off a full list.
    virtual void Add(LPCSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    // Replaces the section with the entries that are not empty.
    virtual void WriteList();
    // The entry as a menu shows it: only its name when it lies in the current folder, else the path
    // shortened in the middle to the display length (never below the name when bAtLeastName).
    // FALSE for an empty entry.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                                BOOL bAtLeastName = TRUE) const;
    // The menu item of the first entry becomes one item per entry ("&1 name" …); an empty list
    // shows m_strOriginal in the one item, disabled.
    virtual void UpdateMenu(CCmdUI* pCmdUI);

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nMaxDisplayLength;
    CString m_strOriginal = "Recent File";
    std::vector<CString> m_arrNames;

private:
    CString EntryName(int index) const;
};
