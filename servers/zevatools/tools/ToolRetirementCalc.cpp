/*
 * Shows the retirement plan's form and draws a prompt in its results window. Create sets up the
 * base dialog first, then sizes the results window and paints the prompt; ResizeTool repeats that
 * sizing and painting when the size changes later.
 */
#include "servers/zevatools/tools/ToolRetirementCalc.h"

#include "servers/zevatools/ZEVAToolsResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kRetirementKind = 15;

} // namespace

CToolRetirementCalc::CToolRetirementCalc() : CToolsBase(IDD_TOOL_RETIREMENT_CALC, kRetirementKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
}

CToolRetirementCalc::~CToolRetirementCalc() = default;

void CToolRetirementCalc::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RET_RESULTS, m_Results);
}

int CToolRetirementCalc::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                                CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    // The base fills a local rectangle because GetSizeToView needs it even when the caller passes
    // no clientRect.
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    const CSize grow = GetSizeToView(client);
    m_Results.m_pCommandWnd = this;
    GrowChildWindow(this, &m_Results, grow.cx, grow.cy, TRUE, TRUE);
    m_Results.ResizeMemoryDC(FALSE);
    m_Results.ClearToBackground(FALSE);
    ShowPrompt(kRetirementPrompt);
    m_bCreated = 1;
    return 1;
}

BOOL CToolRetirementCalc::ShowTool(int nCmdShow)
{
    if (nCmdShow == SW_SHOW && !m_bShownOnce) {
        // The flag makes the help context a matter of the first SW_SHOW alone; later shows skip
        // it.
        m_bShownOnce = 1;
        m_nIDHelp = kHelpContext;
    }
    return CToolsBase::ShowTool(nCmdShow);
}

void CToolRetirementCalc::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    if (!m_Results.GetSafeHwnd()) return;
    GrowChildWindow(this, &m_Results, dx, dy, TRUE, TRUE);
    m_Results.ResizeMemoryDC(FALSE);
    m_Results.ClearToBackground(FALSE);
    // Clearing the window has wiped the prompt, so it is drawn again, but only when the resize
    // repaints and no result is on show.
    if (repaint && !m_bResultShown) ShowPrompt(kRetirementPrompt);
}

void CToolRetirementCalc::ShowPrompt(const CString& text)
{
    DrawToolMessage(&m_Results, text, kToolFailureColor);
}
