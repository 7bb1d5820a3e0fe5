// The application framework: command-user-interface updates, frames, views, documents, templates.
#include <exception>
#include <memory>

#include "platform/core/Accelerators.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ReplaceFile.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Windows.h"
#include "platform/module/App.h"

// ---- CCmdUI -------------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn)
{
    if (m_hMenu) {
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    } else if (m_pOther && m_pOther->m_hWnd && !dynamic_cast<CControlBar*>(m_pOther)) {
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_hMenu) ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (m_hMenu) {
        ::ModifyMenu(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING,
                     ::GetMenuItemID(m_hMenu, static_cast<int>(m_nIndex)), lpszText);
    } else if (m_pOther && m_pOther->m_hWnd) {
        m_pOther->SetWindowText(lpszText);
    }
}

void CCmdUI::SetMenuItems(const std::vector<CString>& texts, UINT maxCount)
{
    if (!m_hMenu || texts.empty()) return;
    while (m_nIndex + 1 < static_cast<UINT>(::GetMenuItemCount(m_hMenu))) {
        const UINT id = ::GetMenuItemID(m_hMenu, static_cast<int>(m_nIndex + 1));
        if (id <= m_nID || id >= m_nID + maxCount) break;
        ::DeleteMenu(m_hMenu, m_nIndex + 1, MF_BYPOSITION);
    }
    ::ModifyMenu(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | MF_ENABLED, m_nID, texts.front());
    for (size_t i = 1; i < texts.size(); ++i) {
        ::InsertMenu(m_hMenu, m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | MF_ENABLED,
                     m_nID + static_cast<UINT>(i), texts[i]);
    }
    // The update goes on after the new items.
    m_nIndex += static_cast<UINT>(texts.size() - 1);
    m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(m_hMenu));
    m_bEnableChanged = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE; // separators and sub-menus
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (handled && m_bContinueRouting) handled = FALSE;
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void QxUpdateMenuCmdUI(HMENU menu, CCmdTarget* target, BOOL bDisableIfNoHndler)
{
    if (!menu || !target) return;
    CCmdUI state;
    state.m_hMenu = menu;
    state.m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(menu));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = ::GetMenuItemID(menu, static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
        state.DoUpdate(target, bDisableIfNoHndler);
    }
}

namespace qxframework {

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

// A new object of a run-time class that must be a T; null (nothing left over) when it is not.
template <class T> T* MakeOf(const CRuntimeClass* cls)
{
    CObject* made = cls ? cls->CreateObject() : nullptr;
    auto* object = dynamic_cast<T*>(made);
    if (!object) delete made;
    return object;
}

} // namespace qxframework

void QxIdleUpdateCmdUI()
{
    std::vector<HWND> tops;
    ::EnumWindows(&qxframework::CollectTopLevel, reinterpret_cast<LPARAM>(&tops));
    for (const HWND top : tops) {
        if (!::IsWindow(top) || !::IsWindowVisible(top)) continue;
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(top))) {
            frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
    }
    CWnd::DeleteTempMap();
}

// ---- CView --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CObject)

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
    }
    return nullptr;
}

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID, void* pContext)
{
    auto* context = static_cast<CCreateContext*>(pContext);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        if (FindMessageEntry(WM_PAINT)) break;
        PAINTSTRUCT ps{};
        const HDC hdc = ::BeginPaint(m_hWnd, &ps);
        if (hdc) {
            CDC dc;
            dc.Attach(hdc);
            OnDraw(&dc);
            dc.Detach();
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_INITIALUPDATE: OnInitialUpdate(); return 0;
    case WM_MOUSEACTIVATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this) {
            frame->SetActiveView(this);
        }
        return result;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CView::PostNcDestroy()
{
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) {
        frame->SetActiveView(nullptr, FALSE);
    }
    delete this; // views are made on the heap by their frame
}

// ---- CFormView ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFormView, CView)

namespace qxframework {

// The form's messages reach the object through the window's procedure; the dialog procedure
// handles none of them itself.
INT_PTR CALLBACK FormDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

} // namespace qxframework

CFormView::CFormView(HINSTANCE instance, LPCSTR lpszTemplateName)
    : m_hResource(instance), m_lpszTemplateName(lpszTemplateName)
{
    if (QxIsIntResource(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void* pContext)
{
    const QxRcDialog* resource = QxFindDialogResource(m_hResource, m_lpszTemplateName);
    if (!resource || !pParentWnd) return FALSE;
    QxDialogTemplate t = QxDialogTemplate::FromResource(*resource);
    constexpr DWORD kFrameStyles = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_BORDER |
                                   WS_DLGFRAME | DS_MODALFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    t.style = (t.style & ~(kFrameStyles | WS_VISIBLE)) | WS_CHILD | (dwStyle & (WS_VISIBLE | WS_BORDER));
    t.exStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE);
    t.caption.clear();
    auto* context = static_cast<CCreateContext*>(pContext);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    const HWND h = QxCreateDialogForObject(
        m_hResource, t, pParentWnd->m_hWnd, false, [this](HWND hwnd) { SubclassWindow(hwnd); },
        &qxframework::FormDialogProc);
    if (!h) {
        if (m_pDocument) m_pDocument->RemoveView(this);
        return FALSE;
    }
    CRect size(0, 0, t.cx, t.cy);
    ::MapDialogRect(h, &size);
    m_templateSize = size.Size();
    ::SetWindowLongPtr(h, GWLP_ID, static_cast<LONG_PTR>(nID));
    ::SetWindowPos(h, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

BOOL CFormView::UpdateData(BOOL bSaveAndValidate)
{
    return QxExchangeData(this, bSaveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (CView::PreTranslateMessage(pMsg)) return TRUE;
    // The frame's accelerators come before the dialog keys of the form's controls, which would
    // take Tab and the mnemonics for themselves.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->PreTranslateMessage(pMsg)) return TRUE;
    return m_hWnd && pMsg->hwnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) &&
           pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && ::IsDialogMessage(m_hWnd, pMsg);
}

LRESULT CFormView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog paints its own background and controls.
    if (message == WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    return CView::WindowProc(message, wParam, lParam);
}

// ---- CDocument ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CObject)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    for (CView* view : m_views) {
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    const int slash = m_strPathName.ReverseFind('/');
    SetTitle(m_strPathName.Mid(slash + 1));
    if (bAddToMRU && !m_strPathName.IsEmpty()) {
        if (auto* app = static_cast<CWinApp*>(QxGetHostApplication()))
            app->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::AddView(CView* pView)
{
    if (!pView || pView->m_pDocument == this) return;
    if (pView->m_pDocument) pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    std::erase(m_views, pView);
    if (pView && pView->m_pDocument == this) pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    for (CView* view : std::vector<CView*>(m_views)) {
        if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    CFile file;
    CFileException error;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(lpszPathName, &error, FALSE, 0);
        return FALSE;
    }
    DeleteContents();
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
    } catch (CException& e) {
        DeleteContents();
        ReportSaveLoadException(lpszPathName, &e, FALSE, 0);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName)
{
    // What went wrong inside the writer, told once the temporary file is gone.
    std::exception_ptr failure;
    const BOOL written = WriteFileReplacing(lpszPathName, [&](CFile& file) {
        try {
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
            Serialize(ar);
            ar.Close();
            return true;
        } catch (CException&) {
            failure = std::current_exception();
            return false;
        }
    });
    if (written) {
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (CException& e) {
            ReportSaveLoadException(lpszPathName, &e, TRUE, 0);
        }
    } else {
        const auto osError = static_cast<LONG>(::GetLastError());
        CFileException error(CFileException::OsErrorToException(osError), osError, lpszPathName);
        ReportSaveLoadException(lpszPathName, &error, TRUE, 0);
    }
    return FALSE;
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT)
{
    char message[512] = {};
    if (!e || !e->GetErrorMessage(message, sizeof message)) {
        snprintf(message, sizeof message,
                 bSaving ? "Failed to save document %s." : "Failed to open document %s.",
                 lpszPathName ? lpszPathName : "");
    }
    ::MessageBox(nullptr, message, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
    for (CView* view : std::vector<CView*>(m_views)) {
        if (CFrameWnd* frame = view->GetParentFrame()) frame->DestroyWindow();
    }
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    CString path = lpszPathName ? lpszPathName : "";
    if (path.IsEmpty()) {
        // Save As: the dialog starts with the document's name.
        path = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        if (!m_pDocTemplate) {
            CFileDialog dialog(FALSE, nullptr, path,
                               OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
            if (dialog.DoModal() != IDOK) return FALSE;
            path = dialog.GetPathName();
        } else if (!m_pDocTemplate->DoPromptFileName(path, FALSE)) {
            return FALSE;
        }
    }
    if (!OnSaveDocument(path)) return FALSE;
    if (bReplace) SetPathName(path);
    return TRUE;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified()) return TRUE;
    CString name =
        m_strPathName.IsEmpty() ? m_strTitle : m_strPathName.Mid(m_strPathName.ReverseFind('/') + 1);
    if (name.IsEmpty()) name = "Untitled";
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    return DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strPathName));
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CFrameWnd ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CObject)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_COMMAND(ID_HELP, &CFrameWnd::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, &CFrameWnd::OnHelp)
ON_COMMAND(ID_HELP_FINDER, &CFrameWnd::OnHelpFinder)
ON_COMMAND(ID_DEFAULT_HELP, &CFrameWnd::OnHelpFinder)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::LoadAccelTableFrom(HINSTANCE instance, LPCSTR lpszResourceName)
{
    const HACCEL table = ::LoadAccelerators(instance, lpszResourceName);
    if (!table) return FALSE;
    if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = table;
    return TRUE;
}

namespace {

// The state a command's update gives it, for a key of the accelerator table: nothing is drawn.
class QxAccelCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(LPCSTR) override {}
    void SetMenuItems(const std::vector<CString>&, UINT) override {}
    BOOL m_bEnabled = TRUE;
};

} // namespace

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd || !m_hAccelTable || !pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // The edit with the focus keeps its clipboard and undo keys.
    if (QxEditTakesKey(pMsg)) return FALSE;
    const WORD command = ::QxAcceleratorCommand(m_hAccelTable, pMsg);
    if (!command) return FALSE;
    // A disabled command does not run from its key, as its menu item could not be chosen.
    QxAccelCmdUI state;
    state.m_nID = command;
    state.DoUpdate(this, m_bAutoMenuEnable);
    if (state.m_bEnabled) SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return TRUE;
}

BOOL CFrameWnd::CreateFrom(HINSTANCE instance, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                           const RECT& rect, CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle,
                           CCreateContext* pContext)
{
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    if (instance) m_hResourceInstance = instance;
    HMENU menu = nullptr;
    if (lpszMenuName) {
        menu = ::LoadMenu(instance, lpszMenuName);
        if (!menu) return FALSE;
    }
    const bool useDefault = rect.left == CW_USEDEFAULT;
    m_pCreating = pContext;
    const BOOL made =
        CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE),
                 useDefault ? CW_USEDEFAULT : rect.left, useDefault ? CW_USEDEFAULT : rect.top,
                 useDefault ? 640 : rect.right - rect.left, useDefault ? 480 : rect.bottom - rect.top,
                 pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext);
    if (!made) {
        // PostNcDestroy has deleted this frame: nothing of it may be touched now.
        if (menu) ::DestroyMenu(menu);
        return FALSE;
    }
    m_pCreating = nullptr;
    return TRUE;
}

BOOL CFrameWnd::LoadFrameFrom(HINSTANCE instance, UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                              CCreateContext* pContext)
{
    char title[256] = {};
    ::LoadString(instance, nIDResource, title, sizeof title);
    // The title string may carry the document strings after a newline.
    if (char* newline = strchr(title, '\n')) *newline = '\0';
    HMENU menu = ::LoadMenu(instance, MAKEINTRESOURCE(nIDResource));
    if (!m_hAccelTable) m_hAccelTable = ::LoadAccelerators(instance, MAKEINTRESOURCE(nIDResource));
    m_hResourceInstance = instance;
    m_nIDHelp = nIDResource;
    m_strTitle = title;
    m_pCreating = pContext;
    if (!CreateEx(0, nullptr, title, dwDefaultStyle & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE), CW_USEDEFAULT,
                  CW_USEDEFAULT, 640, 480, pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
        // PostNcDestroy has deleted this frame: nothing of it may be touched now.
        if (menu) ::DestroyMenu(menu);
        return FALSE;
    }
    m_pCreating = nullptr;
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    auto* view = qxframework::MakeOf<CView>(pContext->m_pNewViewClass);
    if (!view) return nullptr;
    CRect client;
    GetClientRect(&client);
    // A view that fails to be made has deleted itself (PostNcDestroy), leaving its document.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, nID, pContext)) return nullptr;
    pContext->m_pLastView = view;
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew) return;
    m_pViewActive = pViewNew;
    if (!bNotify) return;
    if (old) old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* bar : m_listControlBars) {
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd) return;
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (!bDelay) RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd || m_inLayout) return;
    m_inLayout = true;
    CRect rest;
    GetClientRect(&rest);
    for (CControlBar* bar : m_listControlBars) {
        // A bar counts by its own style: in a hidden frame every bar is hidden with it.
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        const DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        const bool horizontal = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || align == 0;
        const CSize size = bar->CalcFixedLayout(TRUE, horizontal ? TRUE : FALSE);
        CRect place = rest;
        if (align & CBRS_ALIGN_BOTTOM) {
            place.top = rest.bottom - size.cy;
            rest.bottom = place.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            place.right = rest.left + size.cx;
            rest.left = place.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            place.left = rest.right - size.cx;
            rest.right = place.left;
        } else {
            place.bottom = rest.top + size.cy;
            rest.top = place.bottom;
        }
        bar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (rest.bottom < rest.top) rest.bottom = rest.top;
    if (rest.right < rest.left) rest.right = rest.left;
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
        pane->SetWindowPos(nullptr, rest.left, rest.top, rest.Width(), rest.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_inLayout = false;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* view = GetActiveView();
    if (!view) {
        if (auto* pane =
                dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)))) {
            SetActiveView(pane, FALSE);
            view = pane;
        }
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    (void)pDoc;
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        RecalcLayout();
        ActivateFrame();
        if (view) view->SetFocus();
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) ShowWindow(nCmdShow);
    BringToTop(nCmdShow);
}

void CFrameWnd::BringToTop(int nCmdShow)
{
    // A frame shown minimised or hidden is not brought forward.
    if (nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINIMIZED && nCmdShow != SW_SHOWMINNOACTIVE &&
        nCmdShow != SW_HIDE && IsWindowVisible())
        ::SetForegroundWindow(m_hWnd);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_hWnd) return;
    CDocument* doc = GetActiveDocument();
    if (!bAddToTitle || !doc || doc->GetTitle().IsEmpty()) {
        SetWindowText(m_strTitle);
        return;
    }
    CString text = doc->GetTitle();
    if (!m_strTitle.IsEmpty()) text = text + " - " + m_strTitle;
    SetWindowText(text);
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
        bar->SetPaneText(0, lpszText);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    const char* text = m_hResourceInstance ? QxFindStringResource(m_hResourceInstance, nID) : nullptr;
    if (!text) return;
    rMessage = text;
    if (const int newline = rMessage.Find('\n'); newline >= 0) rMessage = rMessage.Left(newline);
}

void CFrameWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    std::vector<HWND> level{m_hWnd};
    while (!level.empty()) {
        std::vector<HWND> next;
        for (const HWND parent : level) {
            for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                next.push_back(child);
            }
        }
        for (const HWND child : next) {
            if (::IsWindow(child)) ::SendMessage(child, message, wParam, lParam);
        }
        if (!bDeep) break;
        level = std::move(next);
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Last the program's application object (file new, open, the recent files, exit).
    auto* app = static_cast<CWinApp*>(QxGetHostApplication());
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (result == -1) return -1;
        auto* cs = reinterpret_cast<LPCREATESTRUCT>(lParam);
        if (!OnCreateClient(cs, m_pCreating)) return -1;
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (wParam != SIZE_MINIMIZED) RecalcLayout();
        return result;
    }
    case WM_INITMENUPOPUP: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (!HIWORD(lParam)) QxUpdateMenuCmdUI(reinterpret_cast<HMENU>(wParam), this, m_bAutoMenuEnable);
        return result;
    }
    case WM_SETMESSAGESTRING: {
        CString text;
        if (lParam)
            text = reinterpret_cast<LPCSTR>(lParam);
        else if (wParam)
            GetMessageString(static_cast<UINT>(wParam), text);
        SetMessageText(text);
        return 0;
    }
    case WM_CLOSE:
        if (!FindMessageEntry(WM_CLOSE)) {
            OnClose();
            return 0;
        }
        break;
    case WM_NCDESTROY: {
        // The main window gone, the program's message loop ends.
        auto* app = static_cast<CWinApp*>(QxGetHostApplication());
        const bool main = app && app->m_pMainWnd == this;
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (main) {
            app->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        return result;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return; // the user kept it open
    if (doc && doc->m_pDocTemplate) {
        doc->OnCloseDocument(); // destroys this frame
        return;
    }
    DestroyWindow();
}

void CFrameWnd::HtmlHelp(DWORD_PTR dwData, UINT nCmd)
{
    const auto* app = static_cast<CWinApp*>(QxGetHostApplication());
    if (!app || !app->m_pszHelpFilePath || !*app->m_pszHelpFilePath) return;
    if (::HtmlHelp(m_hWnd, app->m_pszHelpFilePath, nCmd, dwData)) return;
    // A page that is there but could not be opened is not missing help.
    const CString page = QxHelpPage(app->m_pszHelpFilePath, nCmd, dwData);
    if (page.IsEmpty()) {
        AfxMessageBox("No help is available for this item.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    AfxMessageBox("The help page could not be opened:\n" + page +
                      "\nThe desktop's opener (xdg-open) did not start.\nOpen the page in your web browser.",
                  MB_OK | MB_ICONEXCLAMATION);
}

void CFrameWnd::OnHelp()
{
    HtmlHelp(HID_BASE_RESOURCE + m_nIDHelp, HH_HELP_CONTEXT);
}

void CFrameWnd::OnHelpFinder()
{
    HtmlHelp(0, HH_HELP_FINDER);
}

void CFrameWnd::PostNcDestroy()
{
    delete this; // frames are made on the heap
}

// ---- templates ----------------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(HINSTANCE instance, UINT nIDResource, CRuntimeClass* pDocClass,
                           CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : m_hResource(instance), m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass)
{}

CDocTemplate::~CDocTemplate() = default;

CDocument* CDocTemplate::CreateNewDocument()
{
    auto* doc = qxframework::MakeOf<CDocument>(m_pDocClass);
    if (!doc) return nullptr;
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    auto* frame = qxframework::MakeOf<CFrameWnd>(m_pFrameClass);
    if (!frame) return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!frame->LoadFrameFrom(m_hResource, m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr,
                              &context)) {
        return nullptr; // the frame deleted itself in PostNcDestroy
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty()) title = "Untitled";
    pDocument->SetTitle(title);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    const char* text = QxFindStringResource(m_hResource, m_nIDResource);
    if (!text) return FALSE;
    const CString all = text;
    int start = 0;
    for (int i = 0; i < index; ++i) {
        start = all.Find('\n', start);
        if (start < 0) return FALSE;
        ++start;
    }
    const int end = all.Find('\n', start);
    rString = end < 0 ? all.Mid(start) : all.Mid(start, end - start);
    return TRUE;
}

BOOL CDocTemplate::DoPromptFileName(CString& fileName, BOOL bOpenFileDialog)
{
    CString name, extension;
    GetDocString(name, filterName);
    GetDocString(extension, filterExt);
    // "Files (*.a;*.b)|*.a;*.b|All Files (*.*)|*||"
    CString filter;
    if (!name.IsEmpty() && !extension.IsEmpty()) {
        CString patterns;
        for (int start = 0; start < extension.GetLength();) {
            int end = extension.Find(';', start);
            if (end < 0) end = extension.GetLength();
            if (!patterns.IsEmpty()) patterns += ";";
            patterns += "*" + extension.Mid(start, end - start);
            start = end + 1;
        }
        filter = name + "|" + patterns + "|";
    }
    filter += "All Files (*.*)|*||";
    const CString defaultExt =
        extension.Left(extension.Find(';') < 0 ? extension.GetLength() : extension.Find(';'))
            .Mid(extension.Left(1) == "." ? 1 : 0);
    const DWORD flags =
        OFN_HIDEREADONLY | (bOpenFileDialog ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    CFileDialog dialog(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : static_cast<LPCSTR>(defaultExt),
                       fileName, flags, filter);
    if (dialog.DoModal() != IDOK) return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

CSingleDocTemplate::CSingleDocTemplate(HINSTANCE instance, UINT nIDResource, CRuntimeClass* pDocClass,
                                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : CDocTemplate(instance, nIDResource, pDocClass, pFrameClass, pViewClass)
{}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        CDocument* doc = m_pOnlyDoc;
        m_pOnlyDoc = nullptr;
        doc->m_pDocTemplate = nullptr;
        // A document whose frames are gone belongs to nobody else: it goes with its template.
        if (doc->Views().empty()) delete doc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        if (!doc->Views().empty()) frame = doc->Views().front()->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) return nullptr;
        created = true;
    }
    bool newFrame = false;
    if (!frame) {
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            if (created) delete doc;
            return nullptr;
        }
        newFrame = true;
    }
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (created) {
                frame->DestroyWindow();
                delete doc;
            }
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(lpszPathName)) {
            if (created) {
                frame->DestroyWindow();
                delete doc;
            }
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
    }
    // The program's first frame is its main window.
    if (auto* app = static_cast<CWinApp*>(QxGetHostApplication()); app && newFrame && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
