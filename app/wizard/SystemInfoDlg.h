// CSystemInfoDlg: a summary of the computer (processors, operating system, memory), copied to
// the clipboard on request.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CSystemInfoDlg : public CQXDialog {
public:
    explicit CSystemInfoDlg(CWnd* parent = nullptr);

    // The text with each backslash-t mark made a tab goes to the clipboard.
    void OnCopy();
    void OnExit() { EndDialog(IDCANCEL); }
    // The report with its tab marks turned into tabs.
    static CString WithTabs(const CString& text);

    CQXStaticCtrl m_Text;
    CQXButtonCtrl m_Copy, m_Exit;
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_EVENTSINK_MAP()
};
