// CQXDynamicDialog: a modeless dialog made from its own copy of its template, taken from the
// resources when the object is constructed, so that its styles can be rewritten before the window
// exists: MakeFloating turns a child template into a captioned, sizable window of its own.
#pragma once

#include "uilib/QXDialog.h"

class CQXDynamicDialog : public CQXDialog {
public:
    CQXDynamicDialog(const CString& name, UINT templateId, CWnd* parent);
    ~CQXDynamicDialog() override;

    // Before the window exists: the window becomes overlapped, clipping its siblings, and leaves
    // the task bar's windows. No effect once the window exists.
    void MakeFloating();
    BOOL IsDocked() const { return m_bDocked; }
    BOOL HasTemplate() const { return m_bHasTemplate; }
    const QxDialogTemplate& GetDynamicTemplate() const { return m_Template; }

    BOOL Create(UINT templateId, CWnd* parent);
    // From the template copy when there is one, else from the resource of that name.
    BOOL Create(LPCSTR templateName, CWnd* parent);
    INT_PTR DoModal() override;

private:
    QxDialogTemplate m_Template;
    BOOL m_bHasTemplate = FALSE;
    BOOL m_bDocked = TRUE;
};
