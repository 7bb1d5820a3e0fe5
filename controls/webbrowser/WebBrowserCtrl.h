// The control registered as the WebBrowser class: it embeds no engine. A page it is asked to show
// opens in the user's own web browser, and its window says which page that was, as a link that
// opens the page again. Hosts see the WebBrowser contract: Navigate, Refresh, Stop, LocationURL,
// Busy, and the ProgressChange, DocumentComplete and NavigateError events.
#pragma once

#include "controls/common/ControlFrame.h"
#include "interfaces/IWebBrowser.h"

namespace qxctl {

extern const QXControlModuleInfo kQXWebBrowserInfo;

class CQXWebBrowserCtrl : public CQXControlFrame {
public:
    static constexpr const char* kPanelHeading = "Opened in your web browser:";
    static constexpr COLORREF kPanelColor = RGB(255, 255, 255);
    static constexpr COLORREF kLinkColor = RGB(0, 0, 204);

    CQXWebBrowserCtrl();

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

    // ---- the dispatch interface
    // Only web addresses are handed to the user's browser; anything else opens nothing and is
    // reported as a navigation error.
    void Navigate(LPCSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers);
    // There is no page here to reload or to stop.
    void Refresh() {}
    void Stop() {}
    BSTR GetLocationURL() { return SysAllocString(m_strLocation.GetString()); }
    BOOL GetBusy() { return FALSE; }

    const CString& Location() const { return m_strLocation; }
    // Where the address is drawn as a link (empty before one was opened).
    const CRect& LinkRect() const { return m_rcLink; }

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    static BOOL Open(const CString& address);
    void FireNavigateError(const CString& address);

    CString m_strLocation;
    CRect m_rcLink;
};

} // namespace qxctl
