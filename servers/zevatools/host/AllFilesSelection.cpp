/*
 * Decides whether a chosen path stands for every data file of its folder, and asks the user when
 * the name is ambiguous. IsAllFilesSelection strips the name and runs the dialog, whose two
 * buttons close it with IDOK or IDCANCEL. Only IDOK becomes 1, so closing the box in another way
 * counts as choosing the real file.
 */
#include "servers/zevatools/host/AllFilesSelection.h"

#include "foundation/files/PathHelpers.h"
#include "platform/core/File.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/ZEVAToolsResource.h"

namespace {

constexpr const char* kAllFilesText =
    "An \"All.csv\" file exists in this directory. Please choose which option you want.";

} // namespace

int IsAllFilesSelection(const CString& path, CWnd* parent)
{
    CString name = GetFileNameFromPath(path);
    // The extension comes with its dot.
    const CString extension = GetFileExtension(path);
    // "All.csv" becomes "All" and "*.*" becomes "*"; a name without an extension is left as it is.
    if (!extension.IsEmpty()) name.Replace(extension, "");
    if (name.CompareNoCase("All") == 0) {
        CFileStatus status;
        // With no such file on disk there is nothing to confuse, so no box appears.
        if (!CFile::GetStatus(path, status)) return 1;
        CUseAllFilesConfirmationDlg confirmation(parent);
        return confirmation.DoModal() == IDOK ? 1 : 0;
    }
    return name == "*" || name == "^" ? 1 : 0;
}

BEGIN_EVENTSINK_MAP(CUseAllFilesConfirmationDlg, CQXDialog)
ON_EVENT(CUseAllFilesConfirmationDlg, IDC_UAF_ALL_FILES, DISPID_CLICK, OnUseAllFiles, VTS_NONE)
ON_EVENT(CUseAllFilesConfirmationDlg, IDC_UAF_ALL_CSV, DISPID_CLICK, OnUseAllCsvFile, VTS_NONE)
END_EVENTSINK_MAP()

CUseAllFilesConfirmationDlg::CUseAllFilesConfirmationDlg(CWnd* parent)
    : CQXDialog("CUseAllFilesConfirmationDlg", IDD_USE_ALL_FILES, parent, nullptr, 0)
{}

void CUseAllFilesConfirmationDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UAF_TEXT, m_Text);
    DDX_Control(pDX, IDC_UAF_ALL_FILES, m_AllFiles);
    DDX_Control(pDX, IDC_UAF_ALL_CSV, m_AllCsv);
}

BOOL CUseAllFilesConfirmationDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_AllFiles);
    m_Buttons1.push_back(&m_AllCsv);
    m_StaticsOnFace.push_back(&m_Text);
    ApplyColorScheme();
    m_Text.SetCaption(kAllFilesText);
    return TRUE;
}

void CUseAllFilesConfirmationDlg::OnUseAllFiles()
{
    EndDialog(IDOK);
}

void CUseAllFilesConfirmationDlg::OnUseAllCsvFile()
{
    EndDialog(IDCANCEL);
}
