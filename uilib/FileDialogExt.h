// The open and save dialog of every deliverable: the platform's file dialog that never moves the
// process's current directory, and that puts back the directory of its construction when the
// caller asked for OFN_NOCHANGEDIR, whatever changed it meanwhile.
#pragma once

#include <string>

#include "platform/gui/CommonDialogs.h"

class CFileDialogExt : public CFileDialog {
public:
    CFileDialogExt(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                   DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                   CWnd* pParentWnd = nullptr);
    ~CFileDialogExt() override;

    INT_PTR DoModal() override;

    BOOL m_bRestoreDir;
    std::string m_strSavedDir; // whole, however long
};
