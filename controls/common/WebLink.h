// The web link of the progress, static-text and group controls (WebLink, WebAddress, OpenURL):
// its cursor, the click report to the parent and the opening of the address.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// Opens an address; answers non-zero when the launch started. Tests install a recorder.
using QXUrlOpener = std::function<int(const CString& address)>;
// Replaces the opener (an empty function restores ExecuteProcess on a worker thread); answers the
// previous one.
QXUrlOpener SetWebLinkOpener(QXUrlOpener opener);

// Only web and mail addresses are opened: a persisted or automation-set WebAddress naming a file
// or a program must not start it.
bool IsOpenableWebAddress(const CString& address);

class CQXWebLink {
public:
    // The link is live: on, with an address.
    bool IsActive() const { return m_bWebLink && !m_strWebAddress.IsEmpty(); }
    // The hand cursor is shown while the mouse is over a live link.
    bool WantsHandCursor() const { return IsActive(); }
    // Opens the address when the link is live and the address is openable; answers whether an
    // opener was started.
    bool OpenURL() const;
    // After the framework's own WM_LBUTTONUP handling: tells the parent of control about the
    // click (UM_WEBLINKCLICKED with the control's id and address) on a live link, else forwards
    // WM_LBUTTONUP with the point in the parent's client coordinates. Nothing without a parent.
    void ReportClick(HWND control, UINT keyFlags, POINT point) const;

    BOOL m_bWebLink = FALSE;
    CString m_strWebAddress;
};

// The system hand cursor, else the module's own cursor resource.
HCURSOR LoadHandCursor(HINSTANCE module, UINT cursorResource);

// Answers UM_QUERYVALUE for a control: code 1 writes its dialog control id to *lParam (when not
// null) and answers 1; any other code answers 0.
LRESULT AnswerQueryValue(HWND control, WPARAM code, LPARAM lParam);
