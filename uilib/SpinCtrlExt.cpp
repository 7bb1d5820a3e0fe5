/*
 * Turns clicks on an integer spin control into steps of a floating-point value, and has a static
 * strip pass on mouse movement. m_dValue is the value that counts: SetPos derives both the
 * platform position and the buddy's text from it. Setup needs an existing window, because it reads
 * the style and sends messages. A click arrives in OnDeltaPos as a reflected notification, which
 * steps and limits the value, stores it through SetPos and then informs the parent.
 */
#include "uilib/SpinCtrlExt.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MessageMap.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ControlSupport.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr double kSpinWholeTolerance = 1e-4;

} // namespace

BEGIN_MESSAGE_MAP(CSpinCtrlExt, CSpinButtonCtrl)
ON_NOTIFY_REFLECT(UDN_DELTAPOS, &CSpinCtrlExt::OnDeltaPos)
END_MESSAGE_MAP()

CSpinCtrlExt::CSpinCtrlExt() : m_nIdentifier(NextControlIdentifier())
{
    UpdateIntegerRange();
}

CSpinCtrlExt::~CSpinCtrlExt() = default;

// The integer limits are cached, so this must follow every change of scale or bounds. The casts
// drop the fraction: a maximum of 2.5 at scale 1 gives 2.
void CSpinCtrlExt::UpdateIntegerRange()
{
    m_nMaxInt = static_cast<int>(m_dMax * m_dScale);
    m_nMinInt = static_cast<int>(m_dMin * m_dScale);
}

void CSpinCtrlExt::Setup(CWnd* buddy, LPCSTR format, double scale, int buddyMode, double widthFactor)
{
    m_pBuddy = buddy;
    m_strFormat = format ? format : "";
    m_dScale = scale;
    UpdateIntegerRange();
    // Wrapping is sampled here only; a later style change has no effect on stepping until Setup
    // runs again.
    m_bWrap = (GetStyle() & UDS_WRAP) ? TRUE : FALSE;
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(m_nMinInt), static_cast<LPARAM>(m_nMaxInt));
    if (buddyMode == 1)
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr), 0);
    else if (buddyMode == 2 && buddy)
        TakeBuddyStrip(widthFactor);
}

void CSpinCtrlExt::TakeBuddyStrip(double widthFactor)
{
    // The rectangle is taken before the buddy shrinks, so its right edge is still the old one that
    // the spin control must end at. A buddy 20 high with factor 0.8 gives up 16 pixels.
    CRect buddy;
    m_pBuddy->GetWindowRect(&buddy);
    CRect client;
    GetClientRect(&client);
    const int w = static_cast<int>(buddy.Height() * widthFactor + client.left);
    if (CWnd* parent = m_pBuddy->GetParent()) {
        GrowChildWindow(parent, m_pBuddy, client.left - w, 0, TRUE, FALSE);
        parent->ScreenToClient(&buddy);
        MoveWindow(CRect(buddy.right - w + client.left, buddy.top + 1, buddy.right, buddy.bottom + 1), TRUE);
        return;
    }
    m_pBuddy->SetWindowPos(nullptr, 0, 0, buddy.Width() - w + client.left, buddy.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    buddy.right = buddy.right - w + client.left;
    m_pBuddy->ScreenToClient(&buddy);
    MoveWindow(buddy.right, buddy.top, w - client.left, buddy.Height(), TRUE);
}

BOOL CSpinCtrlExt::SetRange(double minimum, double maximum)
{
    m_dMin = minimum;
    m_dMax = maximum;
    UpdateIntegerRange();
    return static_cast<BOOL>(
        SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(m_nMinInt), static_cast<LPARAM>(m_nMaxInt)));
}

double CSpinCtrlExt::SetPos(double value)
{
    if (m_pBuddy && !m_strFormat.IsEmpty()) {
        // A format with a literal percent sign shows a fraction as a percentage: 0.25 with
        // "%.0f%%" at scale 100 reads "25%", with position 25. At scale 1 the value is printed
        // unchanged.
        const bool percent = m_strFormat.Find("%%") >= 0 && m_dScale != 1.0;
        CString text;
        text.Format(m_strFormat, percent ? value * 100.0 : value);
        m_pBuddy->SetWindowText(text);
    }
    SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(static_cast<int>(value * m_dScale)), 0));
    const double previous = m_dValue;
    m_dValue = value;
    return previous;
}

void CSpinCtrlExt::OnDeltaPos(NMHDR* header, LRESULT* result)
{
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    // A value held in binary (0.102 x 1000 = 101.99999...) counts as the whole position it stands for.
    double current = m_dValue * m_dScale;
    if (std::fabs(current - std::round(current)) < kSpinWholeTolerance) current = std::round(current);
    const int delta = step->iDelta;
    const int truncated = static_cast<int>(current);
    int n = static_cast<int>(current + delta);
    // Truncation toward zero can hide a step across zero: from -0.5, a delta of 1 gives 0.5, and
    // both truncate to 0, so n becomes 1.
    if (n == truncated) n = truncated + delta; // a step that rounding would swallow still moves
    if (m_bWrap) {
        if (n > m_nMaxInt)
            n = m_nMinInt;
        else if (n < m_nMinInt)
            n = m_nMaxInt;
    } else {
        // std::clamp requires the minimum not to exceed the maximum, so the bounds given to
        // SetRange must be in order.
        n = std::clamp(n, m_nMinInt, m_nMaxInt);
    }
    SetPos(n / m_dScale);
    // Sent after SetPos, so a parent calling GetPos already gets the new value. It is sent even
    // when a limit kept the value unchanged.
    if (CWnd* parent = GetParent())
        parent->SendMessage(UM_SPINDELTA, static_cast<WPARAM>(m_nIdentifier), static_cast<LPARAM>(delta));
    *result = 0;
}

// ---- the splitter strip -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStaticBorder, CStatic)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CStaticBorder::CStaticBorder()
{
    RegisterControlClass("CStaticBorder", CS_DBLCLKS, IDC_SIZEWE, GetSysColorBrush(COLOR_BTNFACE));
}

CStaticBorder::~CStaticBorder() = default;

void CStaticBorder::SetMouseMoveTarget(BOOL enable, CWnd* target)
{
    m_pTarget = enable == 1 ? target : nullptr;
}

LRESULT CStaticBorder::OnNcHitTest(CPoint point)
{
    // Hit tests can repeat without movement; only a changed position is forwarded.
    if (point.x != m_nLastX || point.y != m_nLastY) {
        m_nLastX = point.x;
        m_nLastY = point.y;
        if (m_pTarget && m_pTarget->GetSafeHwnd()) {
            CPoint inTarget = point;
            m_pTarget->ScreenToClient(&inTarget);
            m_pTarget->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inTarget.x, inTarget.y));
        }
    }
    return CStatic::OnNcHitTest(point);
}
