#include "patchpilot/PatchpilotDlg.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "foundation/system/RegistryAccess.h"
#include "patchpilot/AboutDlg.h"
#include "patchpilot/PatchpilotDlgAutoProxy.h"
#include "patchpilot/PatchpilotResource.h"
#include "platform/core/LocalServer.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/Shell.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/WindowLayout.h"

namespace {

// The dialog's own messages that carry work to its thread.
constexpr UINT kRunPostedMessage = WM_APP + 0x101; // lParam: the owned QxRunPayload
constexpr UINT kRunSentMessage = WM_APP + 0x102;   // lParam: a std::function<void()>*

class QxRunPayload : public QxMessagePayload {
public:
    explicit QxRunPayload(std::function<void()> f) : m_f(std::move(f)) {}
    void Run() const { m_f(); }

private:
    std::function<void()> m_f;
};

CPatchpilotDlg* g_pPatchpilotDlg = nullptr;
// The close timer's firings, for the whole process.
int g_nCloseFirings = 0;

struct TColumn {
    const char* heading;
    int width;
};
constexpr TColumn kColumns[] = {
    {"", 20}, {"File/Module", 182}, {"Cur. Ver", 59}, {"Avail. Ver", 62}, {"File Size", 77}};
constexpr int kImageSize = 16;
constexpr COLORREF kImageKey = RGB(255, 0, 255);
constexpr LPCSTR kPlacementEntry = "PatchpilotDlg";
constexpr LPCSTR kFontFace = "Arial";
constexpr int kFontHeight = 15;

} // namespace

namespace qxrc_patchpilot {
extern QxResourceTable g_table;
}

HINSTANCE GetPatchpilotResourceHandle()
{
    return reinterpret_cast<HINSTANCE>(&qxrc_patchpilot::g_table);
}

void UsePatchpilotTemplate(CDialog& dialog, UINT templateId)
{
    dialog.m_hResource = GetPatchpilotResourceHandle();
    if (const QxRcDialog* r = QxFindDialogResource(dialog.m_hResource, MAKEINTRESOURCE(templateId))) {
        dialog.m_template = QxDialogTemplate::FromResource(*r);
        dialog.m_bHaveTemplate = true;
    }
}

BEGIN_MESSAGE_MAP(CPatchpilotDlg, CQXDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_WINDOWPOSCHANGING()
ON_WM_SETCURSOR()
ON_WM_SYSCOMMAND()
ON_COMMAND(IDC_CANCEL_BUTTON, &CPatchpilotDlg::OnCancelButton)
ON_COMMAND(IDC_UPDATE_BUTTON, &CPatchpilotDlg::OnUpdateButton)
ON_COMMAND(ID_APP_ABOUT_COMMAND, &CPatchpilotDlg::OnAbout)
ON_MESSAGE(kRunPostedMessage, &CPatchpilotDlg::OnRunPosted)
ON_MESSAGE(kRunSentMessage, &CPatchpilotDlg::OnRunSent)
ON_MESSAGE(UM_VERSIONSCHECKED, &CPatchpilotDlg::OnVersionsChecked)
ON_MESSAGE(UM_UPDATEDOWNLOADED, &CPatchpilotDlg::OnUpdateDownloadedMessage)
END_MESSAGE_MAP()

CPatchpilotDlg::CPatchpilotDlg(TInstallFolders folders, std::shared_ptr<const IManifestChecker> checker)
    : CQXDialog("CPatchpilotDlg", IDD_PATCHPILOT_DIALOG, nullptr, nullptr, -1)
{
    g_pPatchpilotDlg = this;
    UsePatchpilotTemplate(*this, IDD_PATCHPILOT_DIALOG);
    m_pCore = std::make_unique<CPatchpilotCore>(*this, std::move(folders), std::move(checker));
    std::error_code ec;
    std::filesystem::create_directories(m_pCore->GetStagingFolder().str(), ec);
    m_BoldFont.CreateFont(kFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, kFontFace);
    m_NormalFont.CreateFont(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, kFontFace);
    m_hIcon = ::LoadIcon(GetPatchpilotResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    m_hBusyCursor = ::LoadCursor(nullptr, IDC_WAIT);
}

CPatchpilotDlg::~CPatchpilotDlg()
{
    // Members called later find no dialog and answer 0 or an empty text.
    if (m_pAutoProxy) m_pAutoProxy->m_pDialog = nullptr;
    // The core's workers may still report: they end before the window's parts go.
    m_pCore.reset();
    if (g_pPatchpilotDlg == this) g_pPatchpilotDlg = nullptr;
}

CPatchpilotDlg* CPatchpilotDlg::Instance()
{
    return g_pPatchpilotDlg;
}

BOOL CPatchpilotDlg::Create(CWnd* parent)
{
    return CreateFromResource(GetPatchpilotResourceHandle(), MAKEINTRESOURCE(IDD_PATCHPILOT_DIALOG), parent);
}

void CPatchpilotDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_LIST, m_List);
    DDX_Control(pDX, IDC_CANCEL_BUTTON, m_Cancel);
    DDX_Control(pDX, IDC_UPDATE_BUTTON, m_Update);
    DDX_Control(pDX, IDC_LAST_UPDATE, m_LastUpdate);
    DDX_Control(pDX, IDC_UPDATE_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_NOTICE, m_Notice);
}

BOOL CPatchpilotDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    if (!m_bUIInitialised) {
        m_bUIInitialised = 1;
        m_LastUpdate.SetFontWeight(FW_BOLD);
        m_LastUpdate.SetFontFace("Microsoft Sans Serif");
        m_LastUpdate.SetFontHeight(kFontHeight);
        const CString about = LoadResourceString(IDS_ABOUTBOX);
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE); menu && !about.IsEmpty()) {
            ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenu(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
        m_Progress.SetRange(0, 100);
        m_Progress.SetPos(0);
        ShowLastUpdate();
        m_Notice.SetBkColor(::GetSysColor(COLOR_BACKGROUND));
        m_Notice.SetFontWeight(FW_BOLD);
        SetupList();
        CRect client;
        GetClientRect(&client);
        m_nLastClientWidth = client.Width();
        m_nLastClientHeight = client.Height();
        m_bSizeInitialised = 1;
        CRect window;
        GetWindowRect(&window);
        RestoreWindowPlacement(this, kPlacementEntry, window, PATCHPILOT_SETTINGS_SECTION, -1);
    }
    m_pCore->LoadProductInfo();
    ApplyProductColors();
    SetTimer(kStartupTimer, 10, nullptr);
    SetWindowText(MakeTitle());
    return TRUE;
}

void CPatchpilotDlg::SetupList()
{
    if (m_List.GetColumnCount() > 0) return;
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    if (m_Images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 3, 0)) {
        CBitmap strip;
        if (strip.Attach(::LoadBitmap(GetPatchpilotResourceHandle(), MAKEINTRESOURCE(IDB_STATUS_IMAGES))))
            m_Images.Add(&strip, kImageKey);
        m_List.SetImageList(&m_Images, LVSIL_SMALL);
    }
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        m_List.InsertColumn(i, kColumns[i].heading, LVCFMT_CENTER, kColumns[i].width);
        m_List.LockColumnWidth(i, FALSE);
    }
    if (CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt())
        header->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_BoldFont)), TRUE);
    m_List.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_NormalFont)), TRUE);
    FitColumnsToHeadings();
    m_RowColoredLists.push_back(&m_List);
}

void CPatchpilotDlg::FitColumnsToHeadings()
{
    CHeaderCtrlExt* header = m_List.GetHeaderCtrlExt();
    if (!header) return;
    // The header draws a heading 6 pixels in from either side of its column.
    constexpr int kHeadingMargin = 12;
    const HDC dc = ::GetDC(header->m_hWnd);
    if (!dc) return;
    const HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(m_BoldFont));
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        SIZE size{};
        const CString heading = kColumns[i].heading;
        ::GetTextExtentPoint32(dc, heading, heading.GetLength(), &size);
        const int width = std::max(kColumns[i].width, heading.IsEmpty() ? 0 : size.cx + kHeadingMargin);
        m_List.SetColumnWidth(i, width);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(header->m_hWnd, dc);
    FitNameColumn();
}

void CPatchpilotDlg::FitNameColumn()
{
    constexpr int kLeastNameWidth = 100;
    if (m_List.GetColumnCount() < 2) return;
    // The name column takes the room the others leave beside the scroll bar, so no column hides
    // behind it and no name is cut while there is room.
    CRect client;
    m_List.GetClientRect(&client);
    // Room is kept for the vertical scroll bar whether or not it shows yet.
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    const int width = client.Width() + ((m_List.GetStyle() & WS_VSCROLL) ? bar : 0);
    int others = 0;
    for (int i = 0; i < m_List.GetColumnCount(); ++i)
        if (i != 1) others += m_List.GetColumnWidth(i);
    const int room = width - bar - others;
    if (room > 0) m_List.SetColumnWidth(1, std::max(kLeastNameWidth, room));
}

void CPatchpilotDlg::LastUpdateChecked()
{
    // Called from the check's thread: the label is the dialog's.
    if (m_hWnd)
        QxRunOnWindowThread(m_hWnd, [this]() -> LRESULT {
            ShowLastUpdate();
            return 0;
        });
}

void CPatchpilotDlg::ShowLastUpdate()
{
    const DWORD last =
        CRegistrySection(PATCHPILOT_REGISTRY_KEY)
            .ReadSettingDWORD(PATCHPILOT_SOFTWARE_UPDATE_SECTION, PATCHPILOT_LAST_UPDATE_VALUE, 0);
    if (last == 0) return m_LastUpdate.SetText("Never");
    const time_t when = static_cast<time_t>(last);
    struct tm local {};
    localtime_r(&when, &local);
    char date[64];
    strftime(date, sizeof date, "%B %d, %Y", &local);
    CString text(date);
    // "%#d": the day without its leading zero.
    const int comma = text.Find(',');
    if (comma >= 2 && text[comma - 2] == '0') text = text.Left(comma - 2) + text.Mid(comma - 1);
    m_LastUpdate.SetText("Last Update Check: " + text);
}

CString CPatchpilotDlg::MakeTitle() const
{
    const CString maker = m_pCore->GetMakerName();
    CString title;
    if (maker.IsEmpty())
        title.Format("Program Updater v%0.2f", kPatchpilotVersion);
    else
        title.Format("%s Program Updater v%0.2f", maker.GetString(), kPatchpilotVersion);
    return title;
}

CString CPatchpilotDlg::LoadResourceString(UINT id)
{
    char text[512] = {};
    return ::LoadString(GetPatchpilotResourceHandle(), id, text, sizeof text) > 0 ? CString(text) : CString();
}

COLORREF CPatchpilotDlg::GetRowColor(int row)
{
    return (row % 2) ? kOddRowColor : RGB(255, 255, 255);
}

void CPatchpilotDlg::ApplyProductColors()
{
    m_nColorKind = m_pCore->GetProductCode();
    LoadAppearance();
    if (m_nColorKind == -1) {
        const COLORREF base = kDefaultBase;
        m_Scheme.Built = FALSE;
        m_Scheme.Build(m_nColorKind, &base);
    }
    if (!GetSafeHwnd()) return;
    ApplyColorScheme();
    m_LastUpdate.SetBkColor(m_Scheme.Face);
    m_Notice.SetBkColor(m_Scheme.Face);
    Invalidate();
}

void CPatchpilotDlg::SetStatusImage(int row, int image)
{
    m_List.SetCellImage(row, 0, image);
}

// ---- the run flow --------------------------------------------------------------------------------

BOOL CPatchpilotDlg::PostToParent(UINT message, WPARAM wParam, LPARAM lParam, BOOL alsoSelf)
{
    BOOL posted = FALSE;
    if (m_nClientToken) {
        posted = QxPostToClientWindow(m_nClientToken, message, wParam, lParam);
        // A client that is gone is forgotten.
        if (!posted) m_nClientToken = 0;
    }
    if (alsoSelf && GetSafeHwnd()) PostMessage(message, wParam, lParam);
    return posted;
}

int CPatchpilotDlg::CanClose()
{
    if (!m_pAutoProxy) return 1;
    ShowWindow(SW_HIDE);
    if (PostToParent(UM_UPDATERRELEASE, 0, 0, FALSE)) {
        SetTimer(kCloseTimer, kCloseRetryMs, nullptr);
        return 0;
    }
    return 1;
}

void CPatchpilotDlg::RequestEnd(int result)
{
    if (CanClose()) EndDialog(result);
}

void CPatchpilotDlg::EndDialog(int result)
{
    m_nEndResult = result;
    CQXDialog::EndDialog(result);
}

int CPatchpilotDlg::GetCloseFirings()
{
    return g_nCloseFirings;
}

void CPatchpilotDlg::OnOK()
{
    RequestEnd(IDOK);
}

void CPatchpilotDlg::OnCancel()
{
    RequestEnd(IDCANCEL);
}

void CPatchpilotDlg::OnClose()
{
    RequestEnd(IDCANCEL);
}

void CPatchpilotDlg::OnCancelButton()
{
    RequestEnd(1);
}

void CPatchpilotDlg::OnUpdateButton()
{
    m_pCore->StartDownload();
}

void CPatchpilotDlg::OnTimer(UINT_PTR id)
{
    if (id == kStartupTimer) return StartupTimer();
    if (id == kCloseTimer) return CloseTimer();
    if (id == kFrontTimer) {
        if (::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW))
            KillTimer(kFrontTimer);
        return;
    }
    CQXDialog::OnTimer(id);
}

void CPatchpilotDlg::StartupTimer()
{
    KillTimer(kStartupTimer);
    CPatchpilotCore& core = *m_pCore;
    // The automation client drives the updater.
    if (core.m_bUpdateRequested != 1 && (m_pAutoProxy || m_bStartedForClient)) {
        m_Update.EnableWindow(FALSE);
        return;
    }
    core.m_bUpdateRequested = 0;
    m_bVisible = 1;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    if (core.UpdateWaiting()) core.UpdateFiles();
    if (core.ScanForFiles() == 1) {
        core.LoadProductInfo();
        core.CheckOnlineFiles(core.BaseProductCode, core.BaseProductVersion);
    }
}

void CPatchpilotDlg::CloseTimer()
{
    KillTimer(kCloseTimer);
    if (++g_nCloseFirings < kCloseFirings)
        RequestEnd(1);
    else
        EndDialog(1);
}

void CPatchpilotDlg::OnDestroy()
{
    SaveWindowPlacement(this, kPlacementEntry, PATCHPILOT_SETTINGS_SECTION);
    PostToParent(UM_UPDATERDESTROYED, 0, 0, FALSE);
    CQXDialog::OnDestroy();
}

void CPatchpilotDlg::OnSize(UINT type, int cx, int cy)
{
    CQXDialog::OnSize(type, cx, cy);
    if (!m_bSizeInitialised || type == SIZE_MINIMIZED) return;
    const int dx = cx - m_nLastClientWidth;
    const int dy = cy - m_nLastClientHeight;
    m_nLastClientWidth = cx;
    m_nLastClientHeight = cy;
    if (!dx && !dy) return;
    auto rectOf = [this](CWnd& control) {
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    CRect list = rectOf(m_List);
    m_List.MoveWindow(list.left, list.top, list.Width() + dx, list.Height() + dy, TRUE);
    if (dx) FitNameColumn();
    CRect progress = rectOf(m_Progress);
    m_Progress.MoveWindow(progress.left, progress.top + dy, progress.Width() + dx, progress.Height(), TRUE);
    // The notice's own picture follows its size.
    m_Notice.ResizeBy(this, dx, 0);
    for (CWnd* moves : {static_cast<CWnd*>(&m_Cancel), static_cast<CWnd*>(&m_Update)}) {
        CRect r = rectOf(*moves);
        moves->MoveWindow(r.left + dx, r.top + dy, r.Width(), r.Height(), TRUE);
    }
    m_Progress.Invalidate();
}

void CPatchpilotDlg::OnSizing(UINT side, LPRECT rect)
{
    CQXDialog::OnSizing(side, rect);
    const bool left = side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT;
    if (left)
        rect->left = rect->right - kWidth;
    else
        rect->right = rect->left + kWidth;
    const int height = std::clamp(static_cast<int>(rect->bottom - rect->top), kMinHeight, kMaxHeight);
    const bool top = side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT;
    if (top)
        rect->top = rect->bottom - height;
    else
        rect->bottom = rect->top + height;
}

void CPatchpilotDlg::OnWindowPosChanging(WINDOWPOS* pos)
{
    // Hidden until a client (or the start-up timer) lets it show.
    if (!m_bVisible) pos->flags &= ~SWP_SHOWWINDOW;
    CQXDialog::OnWindowPosChanging(pos);
}

BOOL CPatchpilotDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_pCore->m_bChecking == 1) {
        ::SetCursor(m_hBusyCursor);
        return TRUE;
    }
    return CQXDialog::OnSetCursor(wnd, hitTest, message);
}

void CPatchpilotDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX) return OnAbout();
    CQXDialog::OnSysCommand(id, lParam);
}

void CPatchpilotDlg::OnAbout()
{
    CAboutDlg about(m_pCore->GetMakerName(), m_pCore->GetProductCode(), this);
    about.DoModal();
}

void CPatchpilotDlg::FitWindowToList()
{
    if (!GetSafeHwnd()) return;
    const int rows = m_List.GetItemCount();
    CSize view = m_List.ApproximateViewRect(CSize(-1, -1), rows);
    CRect client;
    m_List.GetClientRect(&client);
    CRect header;
    if (CHeaderCtrlExt* h = m_List.GetHeaderCtrlExt()) h->GetWindowRect(&header);
    const int rowHeight = rows > 0 ? view.cy / std::max(rows, 1) : 0;
    if (client.Height() + rowHeight >= view.cy) view = m_List.ApproximateViewRect(CSize(-1, -1), rows + 2);
    CRect window;
    GetWindowRect(&window);
    RECT work{0, 0, 0, 0};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const int workHeight = work.bottom - work.top;
    int height = window.Height() + (view.cy - header.Height() - client.Height());
    height = std::clamp(height, kMinHeight, std::min(kMaxHeight, workHeight > 0 ? workHeight : kMaxHeight));
    MoveWindow(window.left, window.top, kWidth, height, TRUE);
}

// ---- what the automation object calls -----------------------------------------------------------

void CPatchpilotDlg::AutomationShowWindow(UINT showCommand)
{
    m_bVisible = showCommand == SW_SHOW ? 1 : 0;
    ShowWindow(static_cast<int>(showCommand));
}

int CPatchpilotDlg::UpdateAvailable()
{
    CPatchpilotCore& core = *m_pCore;
    core.m_bSilent = 1;
    if (core.ScanForFiles() == 1) {
        core.m_bChecking = 1;
        core.RetrieveOnlineVersions();
        core.m_bChecking = 0;
    }
    core.m_bSilent = 0;
    SetTimer(kCloseTimer, kAvailableCloseMs, nullptr);
    return core.NeedsUpdating;
}

BOOL CPatchpilotDlg::DownloadFiles(BOOL silently)
{
    KillTimer(kCloseTimer);
    if (silently) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_bVisible = 1;
        ShowWindow(SW_SHOW);
    }
    CPatchpilotCore& core = *m_pCore;
    if (!core.m_bDownloadRunning && !core.m_Files.empty()) {
        const int all = core.DownloadFiles();
        SetTimer(kCloseTimer, kDownloadCloseMs, nullptr);
        return all;
    }
    core.FilesUpdated = 0;
    return FALSE;
}

void CPatchpilotDlg::SetProductInfo(int productCode, LONG versionTimes100, ULONG configuration)
{
    CPatchpilotCore& core = *m_pCore;
    core.ProductConfig = static_cast<int>(configuration);
    core.ProductVersion = versionTimes100 / 100.0;
    if (productCode != core.GetProductCode()) core.SetProductCode(productCode);
}

// ---- the listener: every call reaches the window on its thread ----------------------------------

bool CPatchpilotDlg::OnOwnThread() const
{
    if (!GetSafeHwnd()) return true;
    return ::GetWindowThreadProcessId(m_hWnd, nullptr) == QxCurrentThreadId();
}

void CPatchpilotDlg::OnUiThread(std::function<void()> f)
{
    if (OnOwnThread()) return f();
    QxPostMessageWithPayload(m_hWnd, kRunPostedMessage, 0, std::make_unique<QxRunPayload>(std::move(f)));
}

void CPatchpilotDlg::OnUiThreadAndWait(const std::function<void()>& f)
{
    if (OnOwnThread()) return f();
    SendMessage(kRunSentMessage, 0, reinterpret_cast<LPARAM>(&f));
}

LRESULT CPatchpilotDlg::OnRunPosted(WPARAM, LPARAM lParam)
{
    reinterpret_cast<const QxRunPayload*>(lParam)->Run();
    return 0;
}

LRESULT CPatchpilotDlg::OnRunSent(WPARAM, LPARAM lParam)
{
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
}

void CPatchpilotDlg::ScanStarted(BOOL silent)
{
    OnUiThread([this, silent] {
        if (!silent) ShowWindow(SW_SHOW);
        ::SetCursor(m_hBusyCursor);
    });
}

void CPatchpilotDlg::FillFileList(const std::vector<TUpdateFileInfo>& files)
{
    OnUiThread([this, files] {
        if (!GetSafeHwnd()) return;
        m_List.DeleteAllItems();
        for (int i = 0; i < static_cast<int>(files.size()); ++i) {
            m_List.InsertItemWithImage(i, "", 0);
            m_List.SetItemText(i, 1, files[i].DisplayName);
            CString version;
            version.Format("%0.2f", files[i].CurrentVersion);
            m_List.SetItemText(i, 2, version);
            m_List.SetRowBkColor(i, GetRowColor(i));
            SetStatusImage(i, 0);
            m_List.SetCellAlignment(i, 1, 0);
            for (int column = 2; column <= 4; ++column)
                m_List.SetCellAlignment(i, column, 1);
        }
    });
}

void CPatchpilotDlg::ScanEnded()
{
    OnUiThread([this] { FitWindowToList(); });
}

void CPatchpilotDlg::ProductChanged(int)
{
    OnUiThread([this] {
        ApplyProductColors();
        if (GetSafeHwnd()) SetWindowText(MakeTitle());
    });
}

void CPatchpilotDlg::SetCellText(int row, int column, const CString& text)
{
    OnUiThread([this, row, column, text] {
        if (GetSafeHwnd()) m_List.SetItemText(row, column, text);
    });
}

void CPatchpilotDlg::SetRowImage(int row, int image)
{
    OnUiThread([this, row, image] {
        if (GetSafeHwnd()) SetStatusImage(row, image);
    });
}

void CPatchpilotDlg::AddTotalRow(const CString& label, const CString& size)
{
    OnUiThread([this, label, size] {
        if (!GetSafeHwnd()) return;
        const int row = m_List.GetItemCount();
        m_List.InsertItem(row, "");
        m_List.SetItemText(row, 1, label);
        m_List.SetItemText(row, 4, size);
        m_List.SetRowBkColor(row, GetRowColor(row));
    });
}

void CPatchpilotDlg::ShowProgress(int range)
{
    OnUiThread([this, range] {
        if (!GetSafeHwnd()) return;
        m_Update.ShowWindow(SW_HIDE);
        m_Progress.SetRange(0, range);
        m_Progress.SetPos(0);
        m_Progress.ShowWindow(SW_SHOW);
    });
}

void CPatchpilotDlg::SetProgressPos(int position)
{
    OnUiThread([this, position] {
        if (GetSafeHwnd()) m_Progress.SetPos(position);
    });
}

void CPatchpilotDlg::ShowNotice(const CString& notice)
{
    OnUiThread([this, notice] {
        if (!GetSafeHwnd()) return;
        if (!notice.IsEmpty()) m_LastUpdate.ShowWindow(SW_HIDE);
        m_Notice.SetScrollText(notice);
    });
}

void CPatchpilotDlg::VersionsChecked()
{
    OnUiThread([this] { PostToParent(UM_VERSIONSCHECKED, 0, 0, TRUE); });
}

LRESULT CPatchpilotDlg::OnVersionsChecked(WPARAM, LPARAM)
{
    m_pCore->VersionsCheckedHandled();
    m_Progress.ShowWindow(SW_HIDE);
    m_Update.ShowWindow(SW_SHOW);
    m_Update.EnableWindow(m_pCore->NeedsUpdating == 1);
    return 0;
}

int CPatchpilotDlg::ShowMessage(const CString& text, UINT type)
{
    int answer = IDCANCEL;
    OnUiThreadAndWait([&] {
        CString caption;
        GetWindowText(caption);
        answer = ::MessageBox(GetSafeHwnd(), text, caption.IsEmpty() ? MakeTitle() : caption, type);
    });
    return answer;
}

CString CPatchpilotDlg::BrowseForFile(const CString& fileName, const CString& defaultExtension,
                                      const CString& filter)
{
    CString picked;
    OnUiThreadAndWait([&] {
        std::string pairs = filter.str();
        std::replace(pairs.begin(), pairs.end(), '|', '\0');
        pairs.push_back('\0');
        char path[4096] = {};
        fileName.str().copy(path, sizeof path - 1);
        OPENFILENAME ofn;
        ofn.hwndOwner = GetSafeHwnd();
        ofn.lpstrFilter = pairs.c_str();
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrDefExt = defaultExtension;
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        if (::GetOpenFileName(&ofn)) picked = path;
    });
    return picked;
}

void CPatchpilotDlg::OpenWebsite(const CString& url)
{
    OnUiThread([this, url] { ::ShellExecute(GetSafeHwnd(), "open", url, nullptr, nullptr, SW_SHOWNORMAL); });
}

void CPatchpilotDlg::DownloadStarted(int range)
{
    OnUiThread([this, range] {
        if (!GetSafeHwnd()) return;
        m_Update.ShowWindow(SW_HIDE);
        m_Notice.ShowWindow(SW_HIDE);
        m_Cancel.EnableWindow(FALSE);
        m_Progress.SetRange(0, range);
        m_Progress.SetPos(0);
        m_Progress.ShowWindow(SW_SHOW);
    });
}

void CPatchpilotDlg::ShowCellProgress(int row, BOOL show)
{
    OnUiThread([this, row, show] {
        if (!GetSafeHwnd()) return;
        if (show)
            m_List.ShowCellProgress(row, 4);
        else
            m_List.HideCellProgress(row, 4);
    });
}

void CPatchpilotDlg::SetCellProgress(int row, int percent)
{
    OnUiThread([this, row, percent] {
        if (GetSafeHwnd()) m_List.SetCellProgressPos(row, 4, percent);
    });
}

void CPatchpilotDlg::UpdateDownloaded(BOOL all)
{
    OnUiThread([this, all] { PostToParent(UM_UPDATEDOWNLOADED, all ? 1 : 0, 0, TRUE); });
}

LRESULT CPatchpilotDlg::OnUpdateDownloadedMessage(WPARAM wParam, LPARAM)
{
    if (m_pCore->OnUpdateDownloaded(wParam ? TRUE : FALSE)) SetTimer(kStartupTimer, 10, nullptr);
    return 0;
}

void CPatchpilotDlg::DownloadEnded()
{
    OnUiThread([this] {
        if (!GetSafeHwnd()) return;
        m_Progress.ShowWindow(SW_HIDE);
        m_Cancel.EnableWindow(TRUE);
    });
}

void CPatchpilotDlg::BringToFront()
{
    OnUiThread([this] {
        if (GetSafeHwnd()) SetTimer(kFrontTimer, 1000, nullptr);
    });
}
