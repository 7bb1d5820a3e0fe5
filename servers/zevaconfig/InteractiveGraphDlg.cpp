#include "servers/zevaconfig/InteractiveGraphDlg.h"

#include <algorithm>

#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

// The size, grown from the first size by whole grid steps only.
int Snapped(int size, int first, int step)
{
    return step > 1 ? first + (size - first) / step * step : size;
}

} // namespace

BEGIN_MESSAGE_MAP(CInteractiveGraphDlg, CDialog)
ON_WM_SIZING()
ON_WM_SIZE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CInteractiveGraphDlg::CInteractiveGraphDlg() : CDialog(IDD_INTERACTIVE_GRAPH, nullptr) {}

CInteractiveGraphDlg::~CInteractiveGraphDlg()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CInteractiveGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INTERACTIVE_GRAPH, m_Graph);
}

BOOL CInteractiveGraphDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // The graph fills the dialog whatever the template's placement.
    if (m_Graph.GetSafeHwnd()) {
        m_Graph.MoveWindow(&client, FALSE);
        m_Graph.ResizeMemoryDC(FALSE);
    }
    m_LastClientSize = client.Size();
    return TRUE;
}

BOOL CInteractiveGraphDlg::Create(CWnd* owner)
{
    const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    m_pOwner = owner;
    const BOOL created = CDialog::Create(IDD_INTERACTIVE_GRAPH, owner);
    if (created) {
        ShowWindow(SW_SHOW);
        if (!m_bFirstSizeRecorded) {
            CRect client;
            GetClientRect(&client);
            m_FirstClientSize = client.Size();
            m_bFirstSizeRecorded = TRUE;
        }
    }
    ::SetCursor(previous);
    return created;
}

void CInteractiveGraphDlg::OnSizing(UINT nSide, LPRECT lpRect)
{
    CDialog::OnSizing(nSide, lpRect);
    if (!lpRect) return;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const CSize frame(window.Width() - client.Width(), window.Height() - client.Height());
    const int width = std::max(
        kMinWidth, Snapped(lpRect->right - lpRect->left, m_FirstClientSize.cx + frame.cx, m_nStepWidth));
    const int height = std::max(
        kMinHeight, Snapped(lpRect->bottom - lpRect->top, m_FirstClientSize.cy + frame.cy, m_nStepHeight));
    ClampSizingRect(nSide, lpRect, width, height, width, height);
}

void CInteractiveGraphDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || !m_Graph.GetSafeHwnd()) return;
    GrowChildWindow(this, &m_Graph, cx - m_LastClientSize.cx, cy - m_LastClientSize.cy, TRUE, TRUE);
    m_LastClientSize = CSize(cx, cy);
    m_Graph.ResizeMemoryDC(FALSE);
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(UM_GRAPHDLGRESIZED, 0, 0);
}

void CInteractiveGraphDlg::OnClose()
{
    CDialog::OnClose();
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(UM_GRAPHDLGCLOSED, 0, 0);
}
