// The question asked when a security's data file is missing: download it, locate it, or cancel.
// The loader server and the main program both ask it.
#pragma once

#include "platform/gui/Dialog.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

// The dialog's template and controls.
constexpr UINT IDD_CHOICES = 900;
constexpr UINT IDC_CHOICES_TEXT = 6180;
constexpr UINT IDC_CHOICES_DOWNLOAD = 6019;
constexpr UINT IDC_CHOICES_LOCATE = 6020;
constexpr UINT IDC_CHOICES_CANCEL = 6018;

class CChoicesDlg : public CQXDialog {
public:
    // The answers DoModal gives.
    enum Choice : int { kDownload = IDOK, kLocate = IDCANCEL, kCancel = 3 };

    explicit CChoicesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Escape and the close box answer like the Cancel button, not like Locate.
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CQXStaticCtrl m_Text;
    CQXButtonCtrl m_Download;
    CQXButtonCtrl m_Locate;
    CQXButtonCtrl m_Cancel;

protected:
    void OnClickDownload();
    void OnClickLocate();
    void OnClickCancel();
    DECLARE_EVENTSINK_MAP()
};
