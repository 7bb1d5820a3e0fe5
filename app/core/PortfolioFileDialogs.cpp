/*
 * Runs the modal file dialogs for portfolios and hands a chosen path back only after OK.
 */
#include "app/core/PortfolioFileDialogs.h"

#include "platform/gui/CommonDialogs.h"
#include "uilib/FileDialogExt.h"

namespace {

// Shared by both dialogs: the overwrite prompt matters only when saving, and OFN_NOCHANGEDIR keeps
// browsing from moving the process's current directory, on which relative paths depend.
constexpr DWORD kPortfolioDialogFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;

} // namespace

BOOL AskPortfolioOpenPath(CWnd* parent, const CString& initialFolder, CString& path)
{
    CFileDialogExt dialog(TRUE, "nnp", nullptr, kPortfolioDialogFlags,
                          "ZEVA Portfolio Files (*.nnp;*.nnb)|*.nnp; *.nnb|All Files (*.*)|*.*||", parent);
    // Only the pointer is stored, so the folder string must stay alive until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = initialFolder.IsEmpty() ? nullptr : initialFolder.GetString();
    dialog.m_ofn.lpstrTitle = "Open ZEVA Portfolio File";
    if (dialog.DoModal() != IDOK) return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}

BOOL AskPortfolioSavePath(CWnd* parent, CString& path)
{
    CFileDialogExt dialog(FALSE, "nnp", nullptr, kPortfolioDialogFlags,
                          "ZEVA Portfolio Files (*.nnp)|*.nnp|All Files (*.*)|*.*||", parent);
    if (dialog.DoModal() != IDOK) return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}
