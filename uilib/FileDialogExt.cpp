/*
 * Adds fixed flags to the file dialog and, when the caller asked for it, saves the working
 * directory on construction and restores it on destruction.
 */
#include "uilib/FileDialogExt.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr DWORD kAlwaysOn = OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer is too short, so it doubles from 4096 to 8192 and on; another
        // error yields an empty string, which the destructor skips.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

CFileDialogExt::CFileDialogExt(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                               LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags | kAlwaysOn, lpszFilter, pParentWnd),
      m_bRestoreDir((dwFlags & OFN_NOCHANGEDIR) != 0)
{
    if (m_bRestoreDir) m_strSavedDir = CurrentDirectory();
}

CFileDialogExt::~CFileDialogExt()
{
    if (m_bRestoreDir && !m_strSavedDir.empty()) (void)::chdir(m_strSavedDir.c_str());
}

INT_PTR CFileDialogExt::DoModal()
{
    return CFileDialog::DoModal();
}
