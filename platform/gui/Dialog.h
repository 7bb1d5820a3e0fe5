// CDialog and the dialog data exchange (DDX_/DDV_). A dialog made from a resource id finds its
// template in the resources of the module that names it: the constructors and Create that take an
// id are inline, so they take the calling module's resource search.
#pragma once

#include "platform/core/MessageMap.h"
#include "platform/core/Wnd.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"

class QXGUI_API CDialog : public CWnd {
public:
    CDialog();
    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : CDialog(AfxFindResourceHandle(), MAKEINTRESOURCE(nIDTemplate), pParentWnd)
    {}
    CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr)
        : CDialog(AfxFindResourceHandle(), lpszTemplateName, pParentWnd)
    {}
    // The template `name` in the resource search `instance`.
    CDialog(HINSTANCE instance, LPCSTR name, CWnd* pParentWnd);
    ~CDialog() override;

    // Modeless.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
    {
        return CreateFromResource(AfxFindResourceHandle(), MAKEINTRESOURCE(nIDTemplate), pParentWnd);
    }
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr)
    {
        return CreateFromResource(AfxFindResourceHandle(), lpszTemplateName, pParentWnd);
    }
    BOOL CreateFromResource(HINSTANCE instance, LPCSTR name, CWnd* pParentWnd);
    BOOL CreateIndirect(const QxDialogTemplate& dialog, CWnd* pParentWnd = nullptr,
                        HINSTANCE instance = nullptr);
    // Modal from a template in memory.
    BOOL InitModalIndirect(const QxDialogTemplate& dialog, CWnd* pParentWnd = nullptr,
                           HINSTANCE instance = nullptr);
    // Runs the dialog until EndDialog; -1 when it could not be made (no such template, say).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Exchanges the controls' values with the members (DoDataExchange); FALSE after a value failed
    // its check, with the focus back on its control.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* pDX);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;
    BOOL CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The template the dialog is made from, which a derived class may edit before the window exists.
    QxDialogTemplate m_template;
    bool m_bHaveTemplate = false;
    HINSTANCE m_hResource = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    HWND ParentHandle() const;
    bool m_modal = false;
};

// ---- dialog data exchange ------------------------------------------------------------------------------
class QXGUI_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    // The control a DDX_ reads or writes; a following DDV_ checks its value.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus back on the last control prepared and ends the exchange (CUserException).
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Runs a data exchange over the window's controls (a dialog's or a form view's); FALSE after a value
// failed its check.
QXGUI_API BOOL QxExchangeData(CWnd* pWnd, BOOL bSaveAndValidate,
                              const std::function<void(CDataExchange*)>& exchange);

QXGUI_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
QXGUI_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
QXGUI_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
QXGUI_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
QXGUI_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked button of the group that starts at nIDC; -1 for none.
QXGUI_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Binds the object to the dialog's control (subclassing it) the first time.
QXGUI_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
QXGUI_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
QXGUI_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
QXGUI_API void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
QXGUI_API void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
