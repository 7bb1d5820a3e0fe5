// How the tests of the program's dialogs run one: modally, as a user would, with every message
// box answered and kept, the caption of a suite control and the layout of a row the dialog may
// take out.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "uilib/QXMessageBox.h"

// Runs the dialog: message boxes answer `answer` (read when each opens) and their texts go to
// boxes; `inside` gets the dialog once it is open, `onTop` any other dialog opened over it. A
// dialog left open ends with IDCANCEL once its loop is idle.
template <class D>
INT_PTR RunDialog(D& dialog, std::vector<CString>& boxes, const int& answer,
                  const std::function<void(D&)>& inside, const std::function<void(CDialog&)>& onTop = {})
{
    bool ran = false;
    QxSetModalHook([&](HWND w) {
        CWnd* window = CWnd::FromHandlePermanent(w);
        if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
            boxes.push_back(box->m_strMessage);
            box->EndWithResult(answer);
        } else if (window == &dialog && !ran) {
            ran = true;
            inside(dialog);
        } else if (auto* other = dynamic_cast<CDialog*>(window); other && onTop) {
            onTop(*other);
        }
    });
    const INT_PTR result = dialog.DoModal();
    QxSetModalHook({});
    return result;
}

// The caption a suite control shows.
inline CString QXCaption(CWnd& control)
{
    BSTR caption = nullptr;
    control.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
    CString text = caption ? CString(caption) : CString();
    SysFreeString(caption);
    return text;
}

// A dialog's height, the top of a control below a row (from the dialog's top), the row's edit
// height and whether the row shows.
struct TRowLayout {
    int height = 0;
    int belowTop = 0;
    int editHeight = 0;
    bool shown = false;
};

inline TRowLayout MeasureRow(CWnd& dialog, CWnd& below, CWnd& label, CWnd& edit)
{
    TRowLayout layout;
    CRect r;
    dialog.GetWindowRect(&r);
    layout.height = r.Height();
    const int top = r.top;
    below.GetWindowRect(&r);
    layout.belowTop = r.top - top;
    edit.GetWindowRect(&r);
    layout.editHeight = r.Height();
    layout.shown = edit.IsWindowVisible() && label.IsWindowVisible();
    return layout;
}
