// Whether a path the user chose in a file dialog means every data file of its folder: the names
// "^", "*", "*.*" and "All" (any case, with any extension) do. A folder that holds a real "All" file
// (an "All.csv", say) asks first which one is meant.
#pragma once

#include "platform/core/String.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CWnd;

// 1 when the path stands for all data files of its folder; the confirmation is owned by parent.
int IsAllFilesSelection(const CString& path, CWnd* parent = nullptr);

// "Use All Files" ends it with IDOK, "Use All.csv File" with IDCANCEL.
class CUseAllFilesConfirmationDlg : public CQXDialog {
public:
    explicit CUseAllFilesConfirmationDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUseAllFiles();
    void OnUseAllCsvFile();

    CQXStaticCtrl m_Text;
    CQXButtonCtrl m_AllFiles, m_AllCsv;

protected:
    DECLARE_EVENTSINK_MAP()
};
