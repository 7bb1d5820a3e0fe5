/*
 * Runs the start panel: six command buttons and two lists of recent files, portfolios and
 * predictions. The first showing reads both lists on a worker thread, which posts them back;
 * TakeSides then replaces the rows, and the virtual lists ask for each cell through OnCellRequest.
 * A click either opens the entry or starts a deletion, which waits for a timer, asks in a dialog,
 * gathers the files in a plan and confirms it before anything is removed. Row numbers index the
 * sides last taken, so they hold only until the next refresh, and the panel's state belongs to its
 * own window thread.
 */
#include "app/portfolioui/ViewLauncher.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "app/core/PortfolioDocument.h"
#include "app/core/PredictionFile.h"
#include "app/portfolioui/MassSymbolImport.h"
#include "app/portfolioui/PortfolioDialogsResource.h"
#include "app/wizard/FileDeletionDlg.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/App.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioFile.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCTextMeasure.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/ToolTipCtrlExt.h"
#include "uilib/WindowLayout.h"

namespace {

// The position decides the place on the panel: even indexes go left, odd ones right, two to a row.
// The first two are the buttons UpdateVisibility swaps with the lists, so the order can't change
// alone.
constexpr int kButtonIds[6] = {IDC_LAUNCH_NEW_PORTFOLIO,   IDC_LAUNCH_NEW_PREDICTION,
                               IDC_LAUNCH_OPEN_PORTFOLIO,  IDC_LAUNCH_OPEN_PREDICTION,
                               IDC_LAUNCH_ADD_INVESTMENTS, IDC_LAUNCH_IMPORT_SYMBOLS};
constexpr int kCellGap = 8;
constexpr int kTipDelayMs = 500;
constexpr int kTipHideMs = 32750;
constexpr int kTipBorder = 11;
// A dy of this value is no growth: it tells Resize to move the panel back onto the reference
// window.
constexpr int kRedockDy = 10000;
// Answers of a cell request: the list draws the text; the cell was drawn here; no such row.
constexpr LRESULT kCellFilled = 1;
constexpr LRESULT kCellDrawn = 2;
constexpr LRESULT kNoSuchRow = -1;
// The two lists' fixed columns (icon and delete icon) take these widths.
constexpr int kPortfolioFixedColumns = 56;
constexpr int kPredictionFixedColumns = 54;

// The hand cursor is shown while any row of either list is hovered; the panel lives on the
// user-interface thread, the only one that touches this.
BOOL g_bHandCursorShown = FALSE;

// Both lists, read on a worker, handed to the panel's thread in one piece.
class CRefreshPayload : public QxMessagePayload {
public:
    CViewLauncher::TRecentSide Prediction;
    CViewLauncher::TRecentSide Portfolio;
};

// ShowLauncher allocates it and RefreshThread frees it; if the thread doesn't start, ShowLauncher
// frees it itself.
struct TRefreshRequest {
    HWND Panel;
    int PredictionSize;
};

int PredictionListSize()
{
    // The length of the prediction list is a user setting, while that of the portfolio list is
    // fixed.
    return static_cast<int>(
        GetProfileInt("Settings", "MaxFileList", CViewLauncher::kDefaultPredictionEntries));
}

// The text fits in the width, else keeps as much of its start and its end as fits around "...".
CString ShortenInMiddle(const TextWidthFunction& measure, const CString& text, int width)
{
    const auto fits = [&](const CString& s) { return measure(s.GetString(), s.GetLength()) <= width; };
    // A missing measure leaves the text whole, and has to be tested before fits calls it.
    if (!measure || fits(text)) return text;
    // One character fewer is kept on each pass, the odd one going to the start: "Portfolio" is
    // tried as "Port...olio" with 8 kept, then "Port...lio" with 7.
    for (int keep = text.GetLength() - 1; keep > 0; --keep) {
        const int head = (keep + 1) / 2;
        const CString candidate = text.Left(head) + "..." + text.Right(keep - head);
        if (fits(candidate)) return candidate;
    }
    // Answered even where the dots alone are wider than the width.
    return "...";
}

BOOL SamePathText(const CString& a, const CString& b)
{
    // An empty path matches nothing, so an investment without a file never marks one as used.
    return !a.IsEmpty() && a == b;
}

} // namespace

// ---- deletion plan --------------------------------------------------------------------------------

BOOL IsRegularFileNoFollow(const CString& path)
{
    // lstat looks at the link itself, so a symbolic link is refused whatever it points to, as are
    // folders and devices.
    struct stat st {};
    return !path.IsEmpty() && ::lstat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

// Sorts a path into the files to delete or those to keep. Whatever is not an existing regular file
// is dropped without a word, so empty paths may be passed in.
void TLauncherDeletion::Add(const CString& path, const CPortfolio* openPortfolio)
{
    if (!IsRegularFileNoFollow(path)) return;
    // Several investments may share one data file; it is listed once, in whichever list took it
    // first.
    if (std::find(Delete.begin(), Delete.end(), path) != Delete.end() ||
        std::find(Kept.begin(), Kept.end(), path) != Kept.end())
        return;
    BOOL used = FALSE;
    // Without an open portfolio nothing counts as used, and the path goes to the files to delete.
    if (openPortfolio) {
        for (int g = 0; g < openPortfolio->GroupCount && !used; ++g) {
            const CPortfolioGroup* group = openPortfolio->GetGroup(g);
            for (int i = 0; group && i < group->GetInvestmentCount() && !used; ++i)
                if (const CZEVAPortfolioInvestment* inv = group->GetInvestment(i))
                    used = SamePathText(inv->GetDataLocation(), path) ||
                           SamePathText(inv->GetPredictionFile(), path);
        }
    }
    (used ? Kept : Delete).push_back(path);
}

// Words the question for the user. The answer is empty when the plan holds no file, which
// CarryOutDeletion takes as nothing to ask.
CString TLauncherDeletion::Confirmation(int listed) const
{
    if (Delete.empty() && Kept.empty()) return CString();
    // The first paths by name, the rest counted.
    const auto names = [listed](const std::vector<CString>& paths) {
        CString text;
        const int shown = std::min(listed, static_cast<int>(paths.size()));
        for (int i = 0; i < shown; ++i)
            text += "\n" + paths[static_cast<size_t>(i)];
        // With listed at 2 and five paths, two are named and the text ends in "and 3 more".
        if (static_cast<int>(paths.size()) > shown) {
            CString more;
            more.Format("\nand %d more", static_cast<int>(paths.size()) - shown);
            text += more;
        }
        return text;
    };
    // A plan with only kept files still asks, since the list entry may be about to go.
    CString text = Delete.empty() ? CString("No file will be deleted.")
                                  : "These files will be deleted permanently:\n" + names(Delete);
    if (!Kept.empty()) text += "\n\nKept, because the open portfolio still uses them:\n" + names(Kept);
    return text + "\n\nContinue?";
}

// ---- the panel ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CViewLauncher, CQXDialog)
ON_MESSAGE(UM_LISTGETCELL, &CViewLauncher::OnCellRequest)
ON_MESSAGE(UM_DEFERREDUPDATE, &CViewLauncher::OnDeferredUpdate)
ON_MESSAGE(UM_SHOWLAUNCHER, &CViewLauncher::OnShowLauncherMessage)
ON_NOTIFY(LVN_GETINFOTIP, IDC_LAUNCH_PREDICTION_LIST, &CViewLauncher::OnGetInfoTip)
ON_NOTIFY(LVN_GETINFOTIP, IDC_LAUNCH_PORTFOLIO_LIST, &CViewLauncher::OnGetInfoTip)
ON_NOTIFY(NM_CLICK, IDC_LAUNCH_PREDICTION_LIST, &CViewLauncher::OnListClick)
ON_NOTIFY(NM_CLICK, IDC_LAUNCH_PORTFOLIO_LIST, &CViewLauncher::OnListClick)
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewLauncher, CQXDialog)
ON_EVENT(CViewLauncher, IDC_LAUNCH_NEW_PORTFOLIO, DISPID_CLICK, OnClickNewPortfolio, VTS_NONE)
ON_EVENT(CViewLauncher, IDC_LAUNCH_NEW_PREDICTION, DISPID_CLICK, OnClickNewPrediction, VTS_NONE)
ON_EVENT(CViewLauncher, IDC_LAUNCH_OPEN_PORTFOLIO, DISPID_CLICK, OnClickOpenPortfolio, VTS_NONE)
ON_EVENT(CViewLauncher, IDC_LAUNCH_OPEN_PREDICTION, DISPID_CLICK, OnClickOpenPrediction, VTS_NONE)
ON_EVENT(CViewLauncher, IDC_LAUNCH_ADD_INVESTMENTS, DISPID_CLICK, OnClickAddInvestments, VTS_NONE)
ON_EVENT(CViewLauncher, IDC_LAUNCH_IMPORT_SYMBOLS, DISPID_CLICK, OnClickImportSymbols, VTS_NONE)
END_EVENTSINK_MAP()

struct QX_MODULE_LOCAL CViewLauncher::TRecentLists {
    // These two serve RemoveEntry, which rereads them before each change. They use the same
    // sections and entry format as ReadRecentSide, so both see the same stored entries.
    CRecentFileList prediction{0, kPredictionSection, "File%d", PredictionListSize(), kDisplayLength};
    CRecentFileList portfolio{0, kPortfolioSection, "File%d", kPortfolioEntries, kDisplayLength};
};

// Loads cursors, icon strips and fonts and sets the default hooks; the window itself comes with
// Create. The hooks are replaceable members, so the panel reaches the document only through them.
CViewLauncher::CViewLauncher()
    : CQXDialog("CViewLauncher", IDD_VIEW_LAUNCHER, nullptr, nullptr, 0),
      m_pRecentLists(std::make_unique<TRecentLists>())
{
    m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_hHandCursor = ::LoadCursor(nullptr, IDC_HAND);
    // The same bitmap is loaded once per strip, because each copy is recoloured for a different
    // row state. A strip that fails to load stays null, and cells using it fall back to text.
    for (auto& strip : m_IconStrips) {
        auto bitmap = std::make_unique<CQXBitmap>();
        if (bitmap->Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_LAUNCH_ICON_STRIP))))
            strip = std::move(bitmap);
    }
    m_NumberFont.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, TRUE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Microsoft Sans Serif");
    m_NameFont.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Microsoft Sans Serif");
    MakeSecurityData = [] { return MakeTickerbookObject(); };
    OpenPredictionFile = [](const CString& path) -> BOOL {
        CPortfolioDocument* doc = GetPortfolioDocument();
        return doc && doc->OpenPredictionFile(path);
    };
    OpenPortfolioEntry = [](int index) -> BOOL {
        CPortfolioDocument* doc = GetPortfolioDocument();
        return doc && doc->OpenRecentPortfolio(index);
    };
    // The cast keeps a null document null, so callers can test the result.
    GetOpenPortfolio = [] { return static_cast<CPortfolio*>(GetPortfolioDocument()); };
}

CViewLauncher::~CViewLauncher()
{
    // The strips' own bitmaps are taken out of their device contexts first, as GDI won't delete a
    // bitmap that is still selected.
    for (size_t i = 0; i < m_StripDCs.size(); ++i)
        if (m_StripDCs[i] && m_OldStripBitmaps[i]) m_StripDCs[i]->SelectObject(m_OldStripBitmaps[i]);
}

void CViewLauncher::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        DDX_Control(pDX, kButtonIds[i], m_Buttons[i]);
    DDX_Control(pDX, IDC_LAUNCH_PORTFOLIO_GROUP, m_PortfolioGroup);
    DDX_Control(pDX, IDC_LAUNCH_PREDICTION_GROUP, m_PredictionGroup);
    DDX_Control(pDX, IDC_LAUNCH_PORTFOLIO_LIST, m_PortfolioList);
    DDX_Control(pDX, IDC_LAUNCH_PREDICTION_LIST, m_PredictionList);
}

// Builds the window once and sets up its controls; further calls answer TRUE and keep the first
// call's views and handler. The lists are still empty afterwards: ShowLauncher has them read.
BOOL CViewLauncher::Create(CWnd* parent, CWnd* portfolioView, CWnd* referenceWindow,
                           CBaseProgMgr* messageHandler)
{
    if (m_bCreated) return TRUE;
    m_pPortfolioView = portfolioView;
    m_pReferenceWindow = referenceWindow;
    m_pMessageHandler = messageHandler;
    if (!CDialog::Create(IDD_VIEW_LAUNCHER, parent)) return FALSE;
    m_Groups.push_back(&m_PortfolioGroup);
    m_Groups.push_back(&m_PredictionGroup);
    ApplyColorScheme();
    SetUpGroups();
    ColorizeStrips();
    // Optional: if the list or its bitmap fails, the image list is dropped and SetUpList attaches
    // none.
    m_bRowImages = m_RowImages.Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 0, 0);
    if (m_bRowImages) {
        CBitmap rows;
        m_bRowImages =
            rows.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_LAUNCH_ROW_IMAGES))) &&
            m_RowImages.Add(&rows, kIconKeyColor) >= 0;
        if (!m_bRowImages) m_RowImages.DeleteImageList();
    }
    // Has to be set before SetUpList, which uses it for the lists and their tips.
    m_crListBackground = GetScheme().Lightest;
    SetUpList(m_PortfolioList);
    SetUpList(m_PredictionList);
    m_PortfolioList.SetEmptyText(kNoPortfoliosText);
    m_PredictionList.SetEmptyText(kNoPredictionFilesText);
    // The panel covers the reference window, whose screen rectangle is turned into the parent's
    // coordinates.
    if (m_pReferenceWindow && m_pReferenceWindow->GetSafeHwnd() && parent) {
        CRect r;
        m_pReferenceWindow->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        MoveWindow(&r, FALSE);
    }
    // Measured after the move, so the widths fit the new size. The outer columns take 28 + 28 =
    // 56, leaving 244 of a 300 wide list for the name. Column 0 is the icon, 1 the name and 2 the
    // delete icon; the click and tip handlers rely on that 2.
    CRect client;
    m_PortfolioList.GetClientRect(&client);
    m_PortfolioList.InsertColumn(0, "", LVCFMT_LEFT, 28);
    m_PortfolioList.InsertColumn(1, "", LVCFMT_LEFT, std::max(0, client.Width() - kPortfolioFixedColumns));
    m_PortfolioList.InsertColumn(2, "", LVCFMT_LEFT, 28);
    m_PredictionList.GetClientRect(&client);
    m_PredictionList.InsertColumn(0, "", LVCFMT_LEFT, 26);
    m_PredictionList.InsertColumn(1, "", LVCFMT_LEFT, std::max(0, client.Width() - kPredictionFixedColumns));
    m_PredictionList.InsertColumn(2, "", LVCFMT_LEFT, 28);
    m_bCreated = TRUE;
    return TRUE;
}

void CViewLauncher::SetUpGroups()
{
    // The separator takes the colour 60 % of the way to the border.
    COLORREF border = 0, separator = 0;
    // The colours are read from the portfolio group alone and used for both groups; a failed read
    // leaves a colour at 0.
    RunGuarded([&] {
        m_PortfolioGroup.GetProperty(DISPID_QXGROUP_ColorBorder, VT_UI4, &border);
        m_PortfolioGroup.GetProperty(DISPID_QXGROUP_ColorHeaderSeparator, VT_UI4, &separator);
    });
    const COLORREF blended = BlendColors(separator, border, 0.6);
    for (CQXGroupCtrl* group : {&m_PortfolioGroup, &m_PredictionGroup}) {
        // Properties can be set only on a control that has both its window and its site.
        if (!group->GetSafeHwnd() || !group->m_pCtrlSite) continue;
        RunGuarded([&] {
            group->SetProperty(DISPID_QXGROUP_HeaderHeight, VT_I2, 31);
            group->SetProperty(DISPID_QXGROUP_BorderRadiusLower, VT_I2, 3);
            group->SetProperty(DISPID_QXGROUP_ColorHeaderSeparator, VT_UI4, blended);
        });
    }
}

void CViewLauncher::ColorizeStrips()
{
    // The order has to agree with kNormalStrip, kHoverStrip and kMissingStrip: an icon's
    // background must equal the row colour that OnCellRequest fills in, or a box would show around
    // it.
    const COLORREF rows[3] = {GetScheme().Lightest, GetScheme().Lighter, kMissingRowColor};
    for (size_t i = 0; i < m_IconStrips.size(); ++i) {
        if (!m_IconStrips[i]) continue;
        stColorMap map;
        map.BaseColor = rows[i];
        map.KeyColor = kIconKeyColor;
        map.KeyReplacement = rows[i];
        map.MatchColor = kIconKeyColor; // nothing but the key changes
        m_IconStrips[i]->Colorize(map);
        // EnsureStripDCs later selects this bitmap into its own device context, and GDI allows a
        // bitmap in only one at a time.
        ReleaseBitmapDC(m_IconStrips[i].get());
    }
}

void CViewLauncher::SetUpList(CListCtrlExt& list)
{
    if (!list.GetSafeHwnd()) return;
    list.SetBkColor(m_crListBackground);
    list.SetSelectedBkColor(GetScheme().Lighter);
    list.SetInactiveSelectedBkColor(GetScheme().Lighter);
    list.SetExtendedStyle((list.GetExtendedStyle() | LVS_EX_FULLROWSELECT) & ~LVS_EX_INFOTIP);
    list.Invalidate();
    // The list stores no rows of its own from here on; it asks this panel for each cell with
    // UM_LISTGETCELL.
    list.SetVirtualMode(TRUE, this);
    if (m_bRowImages) list.SetImageList(&m_RowImages, LVSIL_SMALL);
    if (HWND tips = reinterpret_cast<HWND>(list.SendMessage(LVM_GETTOOLTIPS, 0, 0))) {
        ::SendMessage(tips, TTM_SETDELAYTIME, TTDT_INITIAL, kTipDelayMs);
        ::SendMessage(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTipHideMs);
        ::SendMessage(tips, TTM_SETTIPBKCOLOR, m_crListBackground, 0);
    }
    CToolTipCtrlExt& tip = list.GetCellTip();
    tip.m_crBorder = GetScheme().Dark;
    tip.m_nBorderWidth = kTipBorder;
    tip.m_bRingGradient = TRUE;
    const RECT margins{kTipBorder, kTipBorder, kTipBorder, kTipBorder};
    // The colours above are plain members, but the margins need the tip's window to exist.
    if (tip.GetSafeHwnd()) tip.SetMargin(&margins);
    list.EnableCellToolTips(TRUE);
}

// ---- showing, sizing, layout ----------------------------------------------------------------------

void CViewLauncher::ShowLauncher(int showCommand)
{
    // Callable from any thread: a call from elsewhere is posted to the panel's thread, which comes
    // back here through OnShowLauncherMessage. Without a window it does nothing.
    if (!GetSafeHwnd()) return;
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != QxCurrentThreadId()) {
        PostMessage(UM_SHOWLAUNCHER, static_cast<WPARAM>(showCommand), 0);
        return;
    }
    // Any command but SW_SHOW takes down open tips, and leaves the first reading of the lists for
    // later.
    if (showCommand != SW_SHOW) {
        m_PortfolioList.HideCellToolTipNow(TRUE);
        m_PredictionList.HideCellToolTipNow(TRUE);
    } else if (!m_bShownOnce) {
        m_bShownOnce = TRUE;
        // Only the first showing reads in the background, so the panel may appear before its rows
        // do. If no thread starts, the lists are read here, and the window waits for them.
        auto* request = new TRefreshRequest{m_hWnd, PredictionListSize()};
        if (!BeginThreadWithAffinity(&CViewLauncher::RefreshThread, request)) {
            delete request;
            RefreshLists();
        }
    }
    ShowWindow(showCommand);
}

LRESULT CViewLauncher::OnShowLauncherMessage(WPARAM wParam, LPARAM)
{
    ShowLauncher(static_cast<int>(wParam));
    return 0;
}

void CViewLauncher::Resize(int dx, int dy)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent) return;
    // Docking ignores dx and takes the reference window's current place; any other dy is added to
    // the panel's size. Both end in a new layout.
    if (dy == kRedockDy) {
        if (m_pReferenceWindow && m_pReferenceWindow->GetSafeHwnd()) {
            CRect r;
            m_pReferenceWindow->GetWindowRect(&r);
            parent->ScreenToClient(&r);
            MoveWindow(&r, TRUE);
        }
    } else {
        GrowChildWindow(parent, this, dx, dy, TRUE, TRUE);
    }
    LayoutControls();
}

void CViewLauncher::PlaceInCell(CWnd* control, CRect cell, int index)
{
    if (!control || !control->GetSafeHwnd()) return;
    // The cell is a copy of the top left one. For a cell of 100 by 50 at (5, 9), index 3 moves
    // right by 108 and down by 58, to (113, 67).
    if (index % 2 == 1) cell.OffsetRect(cell.Width() + kCellGap, 0);
    cell.OffsetRect(0, (cell.Height() + kCellGap) * (index / 2));
    control->MoveWindow(&cell, TRUE);
}

void CViewLauncher::PlaceSide(CQXGroupCtrl& group, CListCtrlExt& list, const CRect& area, int count,
                              int fixedColumns)
{
    group.MoveWindow(&area, TRUE);
    CRect inner(area.left + 5, area.top + 34, area.right - 10, area.bottom - 14);
    // The list is moved before it is measured, since its client width and the rows per page depend
    // on the new size.
    list.MoveWindow(&inner, TRUE);
    CRect client;
    list.GetClientRect(&client);
    int width = client.Width() - fixedColumns;
    // The name column gives up the scroll bar's width when not all rows fit, so the delete icon
    // stays in view.
    if (count > list.GetCountPerPage()) width -= GetScrollBarWidth(TRUE);
    list.SetColumnWidth(1, std::max(0, width));
    m_nNameColumnWidth = std::max(0, width);
}

void CViewLauncher::LayoutControls()
{
    if (!GetSafeHwnd() || !m_pReferenceWindow || !m_pReferenceWindow->GetSafeHwnd()) return;
    CRect reference;
    m_pReferenceWindow->GetClientRect(&reference);
    reference.DeflateRect(3, 3);
    const int w = reference.Width(), h = reference.Height();
    // Three rows share the height less two gaps. A 606 by 406 window shrinks to 600 by 400, and
    // the first cell becomes (5, 9) to (301, 135).
    CRect cell(5, 7, 5 + (w - kCellGap) / 2, 7 + (h - 16) / 3);
    cell.top += 2;
    UpdateVisibility();
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        PlaceInCell(&m_Buttons[i], cell, static_cast<int>(i));
    // A filled list takes the place of the New button in the first row, slightly larger than the
    // cell: (5, 9) to (306, 141) in the example above, with the prediction side starting at 307.
    CRect groupArea = cell;
    groupArea.right += 5;
    groupArea.bottom += 6;
    if (m_Portfolio.Count() > 0)
        PlaceSide(m_PortfolioGroup, m_PortfolioList, groupArea, m_Portfolio.Count(), kPortfolioFixedColumns);
    if (m_Prediction.Count() > 0) {
        groupArea.OffsetRect(groupArea.Width() + 1, 0);
        PlaceSide(m_PredictionGroup, m_PredictionList, groupArea, m_Prediction.Count(),
                  kPredictionFixedColumns);
    }
    m_PortfolioList.Invalidate();
    m_PredictionList.Invalidate();
}

void CViewLauncher::UpdateVisibility()
{
    // Each side shows either its group with the list or, when it has no entries, the button that
    // creates a new file.
    const auto side = [](int count, CWnd& group, CWnd& list, CQXButtonCtrl& createNew) {
        const int show = count > 0 ? SW_SHOW : SW_HIDE;
        if (group.GetSafeHwnd()) group.ShowWindow(show);
        if (list.GetSafeHwnd()) list.ShowWindow(show);
        if (createNew.GetSafeHwnd()) createNew.ShowWindow(count > 0 ? SW_HIDE : SW_SHOW);
    };
    side(m_Portfolio.Count(), m_PortfolioGroup, m_PortfolioList, m_Buttons[0]);
    side(m_Prediction.Count(), m_PredictionGroup, m_PredictionList, m_Buttons[1]);
}

// ---- the lists ------------------------------------------------------------------------------------

CViewLauncher::TRecentSide CViewLauncher::ReadRecentSide(LPCSTR section, int size)
{
    // Touches no window or member, so it can run on the worker as well as on the panel's thread. A
    // negative size from the settings counts as 0.
    CRecentFileList list(0, section, "File%d", std::max(size, 0), kDisplayLength);
    list.ReadList();
    TRecentSide side;
    // Reading stops at the first empty slot. Entries and Exists grow together, so one index serves
    // both; Exists is a snapshot and isn't updated until the next reading.
    for (int i = 0; i < list.GetSize() && !list[i].IsEmpty(); ++i) {
        CFileStatus status;
        side.Entries.push_back(list[i]);
        side.Exists.push_back(CFile::GetStatus(list[i], status) ? 1 : 0);
    }
    return side;
}

UINT CViewLauncher::RefreshThread(LPVOID param)
{
    // Takes over the request, so it is freed on every way out. The thread uses only the window
    // handle and the size in it and never touches the panel object.
    std::unique_ptr<TRefreshRequest> request(static_cast<TRefreshRequest*>(param));
    auto payload = std::make_unique<CRefreshPayload>();
    payload->Prediction = ReadRecentSide(kPredictionSection, request->PredictionSize);
    payload->Portfolio = ReadRecentSide(kPortfolioSection, kPortfolioEntries);
    QxPostMessageWithPayload(request->Panel, UM_DEFERREDUPDATE, 0, std::move(payload));
    return 0;
}

void CViewLauncher::RefreshLists()
{
    // Reads on the calling thread, so the new rows are in place on return. Row numbers and copies
    // of entries taken before no longer need to match them.
    TakeSides(ReadRecentSide(kPredictionSection, PredictionListSize()),
              ReadRecentSide(kPortfolioSection, kPortfolioEntries));
}

LRESULT CViewLauncher::OnDeferredUpdate(WPARAM, LPARAM lParam)
{
    // A message without a payload only sets the visibility again.
    if (auto* payload = reinterpret_cast<CRefreshPayload*>(lParam))
        TakeSides(std::move(payload->Prediction), std::move(payload->Portfolio));
    else
        UpdateVisibility();
    return 0;
}

void CViewLauncher::TakeSides(TRecentSide prediction, TRecentSide portfolio)
{
    // The data goes in before the counts, so that a cell request raised by SetItemCount already
    // finds its row.
    m_Prediction = std::move(prediction);
    m_Portfolio = std::move(portfolio);
    ++m_nRefreshes;
    if (m_PortfolioList.GetSafeHwnd()) m_PortfolioList.SetItemCount(m_Portfolio.Count());
    if (m_PredictionList.GetSafeHwnd()) m_PredictionList.SetItemCount(m_Prediction.Count());
    LayoutControls();
    // LayoutControls returns early without a reference window, so the visibility is set here as
    // well.
    UpdateVisibility();
}

CString CViewLauncher::GetEntryDisplayName(const CString& path)
{
    CString name = GetFileNameFromPath(path);
    const CString extension = GetFileExtension(path);
    if (!extension.IsEmpty()) name.Replace(extension, "");
    CDC dc;
    // Until a layout has given the column a width, the name is answered unshortened.
    if (m_nNameColumnWidth <= 0 || !dc.CreateCompatibleDC(nullptr)) return name;
    // The width has to be measured in the font the cell is drawn with.
    CFont* old = dc.SelectObject(&m_NameFont);
    name = ShortenInMiddle(MakeTextWidthFunction(&dc), name, m_nNameColumnWidth);
    if (old) dc.SelectObject(old);
    return name;
}

BOOL CViewLauncher::EnsureStripDCs(CDC* paint)
{
    // Made on the first painting and then reused. A strip whose device context can't be created is
    // tried again at the next cell.
    for (size_t i = 0; i < m_IconStrips.size(); ++i) {
        if (!m_IconStrips[i] || m_StripDCs[i]) continue;
        auto dc = std::make_unique<CDC>();
        if (!dc->CreateCompatibleDC(paint)) continue;
        CGdiObject* old = dc->SelectObject(m_IconStrips[i].get());
        // Kept for the destructor, which selects it back.
        m_OldStripBitmaps[i] = old ? old->GetSafeHandle() : nullptr;
        m_StripDCs[i] = std::move(dc);
    }
    return TRUE;
}

int CViewLauncher::HitRow(CListCtrlExt& list, CPoint panelPoint, int* column)
{
    // Takes a point in the panel's coordinates and answers the list's row, or -1. A hidden list
    // has no rows to hit; the column is then left unset.
    if (!list.GetSafeHwnd() || !list.IsWindowVisible() || panelPoint.x < 0) return -1;
    ClientToScreen(&panelPoint);
    list.ScreenToClient(&panelPoint);
    LVHITTESTINFO hit{};
    hit.pt = panelPoint;
    const int row = list.SubItemHitTest(&hit);
    if (column) *column = hit.iSubItem;
    return row;
}

BOOL CViewLauncher::IsHovered(CListCtrlExt* list, int row)
{
    // Worked out from the last mouse position, not from the stored hover rows, which TrackMouse
    // changes only after asking for the repaint.
    return row >= 0 && HitRow(*list, m_ptMouse) == row;
}

// Supplies one cell of either list: colours and text for the list to draw, or the icon drawn here.
LRESULT CViewLauncher::OnCellRequest(WPARAM wParam, LPARAM)
{
    auto* cell = reinterpret_cast<stListCellRequest*>(wParam);
    if (!cell || (cell->pList != &m_PortfolioList && cell->pList != &m_PredictionList)) return 0;
    const BOOL portfolio = cell->pList == &m_PortfolioList;
    const TRecentSide& side = portfolio ? m_Portfolio : m_Prediction;
    const int row = cell->nItem;
    // The list may ask for a row that a refresh has just removed.
    if (row < 0 || row >= side.Count()) return kNoSuchRow;
    const BOOL exists = side.Exists[static_cast<size_t>(row)];
    const BOOL hovered = IsHovered(cell->pList, row);
    // A missing file outranks the hover: its row keeps the same colour under the mouse.
    const COLORREF rowColor = !exists   ? kMissingRowColor
                              : hovered ? GetScheme().Lighter
                                        : GetScheme().Lightest;
    cell->crBk = cell->crBk2 = rowColor;
    cell->crText = kRowTextColor;
    if (cell->pDC) EnsureStripDCs(cell->pDC);
    const size_t strip = !exists ? kMissingStrip : hovered ? kHoverStrip : kNormalStrip;
    CDC* stripDC = m_StripDCs[strip].get();
    const CRect& r = cell->rcCell;
    const int iconTop = r.top + (r.Height() - kIconSize) / 2;
    switch (cell->nSubItem) {
    case 0:
        // Without a strip or a device context the icon column shows the row number instead,
        // counted from 1.
        if (stripDC && cell->pDC) {
            cell->pDC->FillSolidRect(&r, rowColor);
            cell->pDC->BitBlt(r.left + (portfolio ? 5 : 3), iconTop, kIconSize, kIconSize, stripDC,
                              portfolio ? kPortfolioIconX : kPredictionIconX, 0, SRCCOPY);
            return kCellDrawn;
        }
        cell->strText.Format("%i", row + 1);
        cell->pFont = &m_NumberFont;
        return kCellFilled;
    case 1:
        cell->strText = GetEntryDisplayName(side.Entries[static_cast<size_t>(row)]);
        cell->pFont = &m_NameFont;
        return kCellFilled;
    // The delete column has no text to fall back to and stays empty, though a click on it still
    // deletes.
    default:
        if (stripDC && cell->pDC) {
            cell->pDC->FillSolidRect(&r, rowColor);
            cell->pDC->BitBlt(r.left, iconTop, kIconSize, kIconSize, stripDC, kDeleteIconX, 0, SRCCOPY);
            return kCellDrawn;
        }
        cell->strText.Empty();
        return kCellFilled;
    }
}

void CViewLauncher::OnGetInfoTip(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* tip = reinterpret_cast<NMLVGETINFOTIP*>(header);
    // Tips stay off once an existing entry has been opened, until a click on a missing one resets
    // the flag.
    if (!tip || !tip->pszText || tip->cchTextMax <= 0 || m_bLastOpenedExisting || tip->iItem < 0) return;
    const TRecentSide& side = header->idFrom == IDC_LAUNCH_PORTFOLIO_LIST ? m_Portfolio : m_Prediction;
    if (tip->iItem >= side.Count()) return;
    const CString& path = side.Entries[static_cast<size_t>(tip->iItem)];
    CString text;
    if (tip->iSubItem == 2)
        text.Format(kDeleteTipFormat, path.GetString());
    else
        text = path;
    // Room for the dots and the closing zero is left: a buffer of 10 takes 6 characters, "..." and
    // the zero.
    if (text.GetLength() + 1 > tip->cchTextMax) text = text.Left(std::max(tip->cchTextMax - 4, 0)) + "...";
    // Limits the copy once more for buffers under 4, which the dots alone would overrun.
    const int n = std::min(text.GetLength(), tip->cchTextMax - 1);
    std::copy_n(text.GetString(), n, tip->pszText);
    tip->pszText[n] = 0;
}

// ---- the mouse ------------------------------------------------------------------------------------

BOOL CViewLauncher::PreTranslateMessage(MSG* pMsg)
{
    // Moves over the lists reach the panel too, in its coordinates.
    if (pMsg && pMsg->message == WM_MOUSEMOVE &&
        (pMsg->hwnd == m_PortfolioList.GetSafeHwnd() || pMsg->hwnd == m_PredictionList.GetSafeHwnd())) {
        // Windows sends these moves to the list under the mouse, so the panel would not see them;
        // the point goes through screen coordinates into the panel's. The message still travels on
        // to the list.
        CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        ::ClientToScreen(pMsg->hwnd, &point);
        ScreenToClient(&point);
        TrackMouse(point);
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}

void CViewLauncher::OnMouseMove(UINT flags, CPoint point)
{
    TrackMouse(point);
    CQXDialog::OnMouseMove(flags, point);
}

void CViewLauncher::TrackMouse(CPoint point)
{
    // Stored before the rows are updated, because their repainting asks IsHovered, which reads it.
    m_ptMouse = point;
    const auto follow = [&](CListCtrlExt& list, int& hover) {
        const int row = HitRow(list, point);
        // Moves within a row repaint nothing; a change repaints the row left and the row entered.
        if (row == hover) return;
        if (hover >= 0) list.Update(hover);
        if (row >= 0) list.Update(row);
        hover = row;
    };
    follow(m_PortfolioList, m_nHoverPortfolio);
    follow(m_PredictionList, m_nHoverPrediction);
    // The hand itself is set in OnSetCursor; here the arrow is put back once, when the mouse
    // leaves the last row.
    if (m_nHoverPortfolio >= 0 || m_nHoverPrediction >= 0) {
        g_bHandCursorShown = TRUE;
    } else if (g_bHandCursorShown) {
        g_bHandCursorShown = FALSE;
        ::SetCursor(m_hArrowCursor);
    }
}

BOOL CViewLauncher::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_nHoverPortfolio >= 0 || m_nHoverPrediction >= 0) {
        ::SetCursor(m_hHandCursor);
        // TRUE ends the handling, so the list can't set its own cursor over the hand.
        return TRUE;
    }
    return CQXDialog::OnSetCursor(wnd, hitTest, message);
}

// ---- opening and deleting -------------------------------------------------------------------------

void CViewLauncher::OnListClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const BOOL portfolio = header->idFrom == IDC_LAUNCH_PORTFOLIO_LIST;
    CListCtrlExt& list = portfolio ? m_PortfolioList : m_PredictionList;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    // The row and column come from the click point; a click below the last row gives -1 and is
    // ignored.
    LVHITTESTINFO hit{};
    hit.pt = click->ptAction;
    const int row = list.SubItemHitTest(&hit);
    const TRecentSide& side = portfolio ? m_Portfolio : m_Prediction;
    if (row < 0 || row >= side.Count()) return;
    if (hit.iSubItem == 2)
        OnDeleteClick(portfolio, row);
    else
        OpenEntry(portfolio, row);
}

void CViewLauncher::OpenEntry(BOOL portfolio, int row)
{
    const TRecentSide& side = portfolio ? m_Portfolio : m_Prediction;
    // Path and flag are copied, since opening or refreshing may replace the side they come from.
    const CString path = side.Entries[static_cast<size_t>(row)];
    const BOOL exists = side.Exists[static_cast<size_t>(row)];
    m_bLastOpenedExisting = exists;
    if (portfolio) {
        // Opened by position, so the document's recent list has to be in the same order as the
        // rows shown. A prediction is opened by its path.
        if (exists && OpenPortfolioEntry) OpenPortfolioEntry(row);
        // A missing file is a sign of a stale list, so it is read again.
        if (!exists) RefreshLists();
        return;
    }
    const BOOL opened = exists && OpenPredictionFile && OpenPredictionFile(path);
    if (!opened) RefreshLists();
}

void CViewLauncher::OnDeleteClick(BOOL portfolio, int row)
{
    (portfolio ? m_nPendingPrediction : m_nPendingPortfolio) = -1;
    CListCtrlExt& list = portfolio ? m_PortfolioList : m_PredictionList;
    // The click has selected the row; the selection is taken off before the question appears.
    list.DeselectItem(row);
    list.Update(row);
    const TRecentSide& side = portfolio ? m_Portfolio : m_Prediction;
    if (side.Exists[static_cast<size_t>(row)]) {
        (portfolio ? m_nPendingPortfolio : m_nPendingPrediction) = row;
        // The path is remembered along with the row, so the file asked about stays the one
        // clicked.
        m_strPendingPath = side.Entries[static_cast<size_t>(row)];
        // OnTimer opens the dialog, after this click has been fully handled. Another click within
        // the delay restarts the same timer and replaces the pending row.
        SetTimer(kDeleteTimer, kDeleteDelayMs, nullptr);
        return;
    }
    // With no file behind the entry there is nothing to lose, so it goes without a question.
    RemoveEntry(portfolio, row);
    RefreshLists();
}

void CViewLauncher::RemoveEntry(BOOL portfolio, int index)
{
    CRecentFileList& list = portfolio ? m_pRecentLists->portfolio : m_pRecentLists->prediction;
    // Reads the stored list afresh, so that writing it back keeps entries added meanwhile.
    list.ReadList();
    // The entry is taken out by its path: the list may have changed since it was shown.
    const TRecentSide& side = portfolio ? m_Portfolio : m_Prediction;
    // The index counts the rows shown, so this has to run before RefreshLists replaces them.
    const CString path = index < side.Count() ? side.Entries[static_cast<size_t>(index)] : CString();
    for (int i = 0; i < list.GetSize(); ++i) {
        // Only the first match is removed, and without a match nothing is written.
        if (!path.IsEmpty() && list[i] == path) {
            list.Remove(i);
            list.WriteList();
            break;
        }
    }
    // The program's own copy of the list would write the entry back when it next saves it.
    if (!portfolio)
        if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) app->m_pRecentFileList->ReadList();
}

void CViewLauncher::RepaintRow(BOOL portfolio, int row)
{
    CListCtrlExt& list = portfolio ? m_PortfolioList : m_PredictionList;
    if (row >= 0 && list.GetSafeHwnd()) list.Update(row);
}

void CViewLauncher::OnTimer(UINT_PTR id)
{
    if (id != kDeleteTimer) {
        CQXDialog::OnTimer(id);
        return;
    }
    // A timer repeats until it is killed, and the dialog's message loop would deliver it again
    // while the question is open.
    KillTimer(kDeleteTimer);
    m_nHoverPrediction = m_nHoverPortfolio = -1;
    // At most one of the two pending rows is set, since OnDeleteClick clears the other; it also
    // tells which list is meant.
    const BOOL portfolio = m_nPendingPortfolio >= 0;
    const int row = portfolio ? m_nPendingPortfolio : m_nPendingPrediction;
    if (row >= 0) {
        CFileDeletionDlg dialog(
            m_strPendingPath,
            portfolio ? CFileDeletionDlg::kPortfolioFileMode : CFileDeletionDlg::kPredictionFileMode, this);
        if (dialog.DoModal() == IDOK)
            CarryOutDeletion(dialog, portfolio);
        else
            RepaintRow(portfolio, row);
    }
    // Cleared only now, because CarryOutDeletion reads the pending row and path.
    m_nPendingPrediction = m_nPendingPortfolio = -1;
    m_strPendingPath.Empty();
}

// Carries out the dialog's answers in a fixed order: gather the files, confirm them, take out the
// entry, delete. Until the confirmation nothing has changed, so a refusal only repaints the row.
void CViewLauncher::CarryOutDeletion(const CFileDeletionDlg& answers, BOOL portfolioFile)
{
    const CString path = m_strPendingPath;
    const int row = portfolioFile ? m_nPendingPortfolio : m_nPendingPrediction;
    const CPortfolio* open = GetOpenPortfolio ? GetOpenPortfolio() : nullptr;
    TLauncherDeletion plan;
    if (portfolioFile) {
        // The portfolio is loaded only when an answer concerns files named inside it.
        if (answers.m_bDeleteDataFiles || answers.m_bDeletePredictionFiles ||
            answers.m_bDeletePredictionDataFiles) {
            CPortfolio named;
            // An empty answer means that the file was loaded. If it wasn't, the files it names
            // stay out of the plan, but the portfolio file itself can still be deleted.
            if (LoadPortfolioFile(path, named).IsEmpty()) {
                for (int g = 0; g < named.GroupCount; ++g) {
                    const CPortfolioGroup* group = named.GetGroup(g);
                    for (int i = 0; group && i < group->GetInvestmentCount(); ++i) {
                        const CZEVAPortfolioInvestment* inv = group->GetInvestment(i);
                        if (!inv) continue;
                        const CString prediction = inv->GetPredictionFile();
                        if (IsRegularFileNoFollow(prediction)) {
                            // Nothing is deleted during planning, so the prediction file is still
                            // there to be read for its data file.
                            if (answers.m_bDeletePredictionDataFiles)
                                plan.Add(ReadAssociatedDataFile(prediction, MakeSecurityData), open);
                            if (answers.m_bDeletePredictionFiles) plan.Add(prediction, open);
                        }
                        if (answers.m_bDeleteDataFiles) plan.Add(inv->GetDataLocation(), open);
                    }
                }
            }
        }
    } else if (answers.m_bDeleteDataFile) {
        plan.Add(ReadAssociatedDataFile(path, MakeSecurityData), open);
    }
    // Added last, so it stands at the end of the list the user sees.
    if (answers.m_bDeleteFile) plan.Add(path, open);

    // Outside data names these files: the user sees every one before any goes.
    const CString question = plan.Confirmation(kListedDeletions);
    // If only the list entry goes, the question is empty and none is asked. A No cancels
    // everything, the removal of the entry included.
    if (!question.IsEmpty() && AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        RepaintRow(portfolioFile, row);
        return;
    }
    // Choosing to delete the file takes its entry along, even if the entry's own box is not
    // ticked.
    if (answers.m_bDeleteEntry || answers.m_bDeleteFile) {
        RemoveEntry(portfolioFile, row);
        RefreshLists();
    } else {
        RepaintRow(portfolioFile, row);
    }
    // Only the confirmed files are walked; those in Kept were merely shown to the user.
    for (const CString& file : plan.Delete)
        DeleteFileRetry(file, kDeleteTries, kDeletePauseMs, FALSE);
}

// ---- buttons --------------------------------------------------------------------------------------

void CViewLauncher::SendCommand(UINT id)
{
    // Adding investments and importing symbols go straight to the portfolio view, the other four
    // commands to the main view. Without its target a command is dropped.
    const BOOL mainView = id != IDC_LAUNCH_ADD_INVESTMENTS && id != IDC_LAUNCH_IMPORT_SYMBOLS;
    if (mainView) {
        if (m_pMessageHandler) m_pMessageHandler->SendToMainView(WM_COMMAND, id, 0);
    } else if (m_pPortfolioView && m_pPortfolioView->GetSafeHwnd()) {
        m_pPortfolioView->SendMessage(WM_COMMAND, id, 0);
    }
}

// Like the other button handlers, it passes on its own control id, which serves as the command id
// too.
void CViewLauncher::OnClickNewPortfolio()
{
    SendCommand(IDC_LAUNCH_NEW_PORTFOLIO);
}

void CViewLauncher::OnClickNewPrediction()
{
    SendCommand(IDC_LAUNCH_NEW_PREDICTION);
}

void CViewLauncher::OnClickOpenPortfolio()
{
    SendCommand(IDC_LAUNCH_OPEN_PORTFOLIO);
}

void CViewLauncher::OnClickOpenPrediction()
{
    SendCommand(IDC_LAUNCH_OPEN_PREDICTION);
}

void CViewLauncher::OnClickAddInvestments()
{
    SendCommand(IDC_LAUNCH_ADD_INVESTMENTS);
}

void CViewLauncher::OnClickImportSymbols()
{
    SendCommand(IDC_LAUNCH_IMPORT_SYMBOLS);
}

void CViewLauncher::OnDestroy()
{
    // Stops a deletion still waiting for its delay, so no dialog opens for a panel that is going
    // away.
    KillTimer(kDeleteTimer);
    CQXDialog::OnDestroy();
}
