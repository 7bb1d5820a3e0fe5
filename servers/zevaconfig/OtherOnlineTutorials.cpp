/*
 * Fills a list control with tutorials fetched in the background and opens the one that is clicked.
 * Init builds the controls, loads the visited titles and calls StartRetrieval, which starts a
 * detached thread in RetrieveTutorials. That thread posts its result to the page's window, where
 * OnTutorialsRetrieved passes it to FillList. A click looks the title up in m_Entries, launches
 * its address and, on a first visit, saves m_Visited and marks the row. The members belong to the
 * page's thread; the worker shares just the atomic count of running workers.
 */
#include "servers/zevaconfig/OtherOnlineTutorials.h"

#include <thread>

#include "foundation/base/NumberFormat.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kTutorialsLink = 40;
constexpr int kResponseBytes = 250000;
constexpr int kMinScrollBarWidth = 15;
constexpr int kImageWidth = 21;
constexpr int kImageHeight = 16;
// Pixels of this colour in the mark's bitmap become transparent in the image list.
constexpr COLORREF kImageMask = RGB(255, 0, 255);
constexpr COLORREF kSizeColor = RGB(0, 0, 0);
constexpr const char* kTitleTip = "Tutorial Topics Online";
constexpr const char* kFirstTimeSection = "Messages";
constexpr const char* kFirstTimeEntry = "OnlineTutorialsFirstTimeMsg";
constexpr const char* kFirstTimeText =
    "It is necessary that you cover the \"Basics\" Tutorials first\nif you are not already familiar with "
    "ZEVA.  All remaining tutorials\nmake the assumption that the viewer is already familiar with "
    "ZEVA\n(the Basics).  So if you are not, the remaining tutorials will be\ndifficult or confusing to "
    "follow.";

struct TColumn {
    const char* heading;
    int format;
    int width;
};
// A row's position is its column index in the list. kTitleColumn and the literal 0, 1 and 3 used
// in Init, FillList, AddHeadingRow and OnTutorialClick depend on this order.
constexpr TColumn kColumns[] = {
    {"Visited", LVCFMT_LEFT, 21},
    {"Header", LVCFMT_LEFT, 1}, // its text spans into the next columns
    {"Tutorial", LVCFMT_LEFT, 302},
    {"Size", LVCFMT_RIGHT, 110},
};
constexpr int kTitleColumn = 2;

// What a worker found, owned by its message.
class CTutorialsFound : public QxMessagePayload {
public:
    std::vector<TTutorialEntry> entries;
    CString address;
};

} // namespace

// Raised on the page's thread before a worker starts, and lowered by the worker after its post or
// by StartRetrieval when the thread could not start.
std::atomic<int> COtherOnlineTutorials::s_nRunningWorkers{0};

BEGIN_MESSAGE_MAP(COtherOnlineTutorials, CEditConfigBase)
ON_NOTIFY(NM_CLICK, IDC_TUTORIALS_LIST, &COtherOnlineTutorials::OnTutorialClick)
ON_NOTIFY(NM_DBLCLK, IDC_TUTORIALS_LIST, &COtherOnlineTutorials::OnTutorialClick)
ON_MESSAGE(UM_TUTORIALSRETRIEVED, &COtherOnlineTutorials::OnTutorialsRetrieved)
ON_MESSAGE(UM_FILECLOSING, &COtherOnlineTutorials::OnFileClosing)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

COtherOnlineTutorials::COtherOnlineTutorials(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_ONLINE_TUTORIALS, parent)
{}

COtherOnlineTutorials::~COtherOnlineTutorials()
{
    // The list window goes first: the heading font and the image list it uses are declared after
    // m_List and are therefore destroyed before that member.
    if (m_List.GetSafeHwnd()) m_List.DestroyWindow();
    if (GetSafeHwnd()) DestroyWindow();
}

void COtherOnlineTutorials::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TUTORIALS_TITLE, m_Title);
    DDX_Control(pDX, IDC_TUTORIALS_LIST, m_List);
}

int COtherOnlineTutorials::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                                CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    RECT rect{};
    if (Create(parent, viewCtrl, container, progMngr, nullptr, nullptr, &rect) != 1) return 0;
    m_StaticsOnFace.push_back(&m_Title);
    ApplyColorScheme();
    m_Title.SetToolTipText(kTitleTip);
    m_Title.SetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, TRUE);
    m_Title.SetProperty(DISPID_QXSTATIC_ShowToolTips, VT_BOOL, TRUE);
    m_List.SetEmptyText(kTutorialsRetrievingText);
    m_List.m_nTextIndent = kCellMargin;
    m_List.Invalidate();

    CBitmap mark;
    // The list receives the images only when all three steps succeed. The image list copies the
    // bitmap, so mark may go out of scope afterwards.
    if (mark.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_TUTORIAL_VISITED))) &&
        m_Images.Create(kImageWidth, kImageHeight, ILC_COLOR24 | ILC_MASK, 1, 1) &&
        m_Images.Add(&mark, kImageMask) >= 0)
        m_List.SetImageList(&m_Images, LVSIL_SMALL);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    const COLORREF selected = GetScheme().Base;
    m_List.SetSelectedBkColor(selected);
    m_List.SetInactiveSelectedBkColor(selected);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        m_List.InsertColumn(i, kColumns[i].heading, kColumns[i].format, kColumns[i].width);
    m_List.SetColumnTextSpan(1, TRUE);
    m_HeadingFont.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_ROMAN, "Arial");

    const CSize grow = GetSizeToView(rect);
    int dx = grow.cx, dy = grow.cy;
    // Runs after the columns exist, because Resize adjusts the title column through SizeColumns.
    Resize(dx, dy);
    // Loaded before the retrieval starts, because FillList looks up each title in m_Visited to set
    // its mark.
    LoadVisited();
    StartRetrieval();
    ShowFirstTimeMessage();
    m_bInitialised = 1;
    return 1;
}

void COtherOnlineTutorials::ShowFirstTimeMessage()
{
    if (GetProfileInt(kFirstTimeSection, kFirstTimeEntry, 0) != 0) return;
    // Stored before the box is shown, so the text does not come back if the program ends while the
    // box is open.
    WriteProfileInt(kFirstTimeSection, kFirstTimeEntry, 1);
    ShowConfigMessage(this, kFirstTimeText, MB_OK);
}

// Measures the window before and after the base class resizes it and gives the children the real
// difference instead of dx and dy. Example: from 500 by 300 to 540 by 280, the title grows 40 in
// width, the list 40 in width and -20 in height, and the title column 40.
int COtherOnlineTutorials::Resize(int& dx, int& dy)
{
    CRect before;
    if (GetSafeHwnd()) GetWindowRect(&before);
    if (CEditConfigBase::Resize(dx, dy) == 0) return 0;
    if (!GetSafeHwnd()) return 1;
    CRect after;
    GetWindowRect(&after);
    const int w = after.Width() - before.Width(), h = after.Height() - before.Height();
    if (m_Title.GetSafeHwnd()) GrowChildWindow(this, &m_Title, w, 0, TRUE, FALSE);
    if (m_List.GetSafeHwnd()) {
        // The list is resized before its columns, since SizeColumns compares the rows with the new
        // client height.
        GrowChildWindow(this, &m_List, w, h, TRUE, TRUE);
        SizeColumns(w);
    }
    if (dy == kRefitHeight) dy = 0;
    return 1;
}

// Empties the list, then starts a worker unless the program is offline. The worker receives the
// window handle rather than this, since the page may be destroyed before the worker ends.
void COtherOnlineTutorials::StartRetrieval()
{
    m_List.SetEmptyText(kTutorialsRetrievingText);
    m_List.DeleteAllItems();
    m_Entries.clear();
    TOnlineCheck check;
    if (!CheckOnlineStatus(&check)) {
        m_List.SetEmptyText(kTutorialsOfflineText);
        m_List.Invalidate();
        return;
    }
    ++s_nRunningWorkers;
    const HWND page = GetSafeHwnd();
    try {
        std::thread(&COtherOnlineTutorials::RetrieveTutorials, reinterpret_cast<LPVOID>(page)).detach();
    } catch (const std::system_error&) {
        // No worker exists to lower the count, so it is lowered here.
        --s_nRunningWorkers;
        m_List.SetEmptyText(kTutorialsNoneText);
    }
}

// Runs on the worker thread and touches no member of a page object. It posts a result even when
// nothing was found, so that the page can replace its retrieving text; after an exception the
// entries are dropped but an address already found is kept.
UINT COtherOnlineTutorials::RetrieveTutorials(LPVOID param)
{
    const HWND page = reinterpret_cast<HWND>(param);
    auto found = std::make_unique<CTutorialsFound>();
    try {
        TWebLinkQuery query;
        SetWebLinkQueryLink(&query, kTutorialsLink, 0);
        CWebLinks links(&query);
        found->address = links.GetLinkURL(query);
        CWebRequest request;
        if (!found->address.IsEmpty() && request.AllocBuffer(kResponseBytes)) {
            request.m_strURL = found->address;
            if (links.RetrieveWebRequest(&request) == 1 && request.m_bSuccess == 1 &&
                request.m_nBytesRead > 0) {
                // The byte count bounds the text, so the buffer needs no terminating zero.
                const CString text(reinterpret_cast<const char*>(request.m_pBuffer), request.m_nBytesRead);
                found->entries = ParseTutorialsPage(text, GetTutorialsBaseURL(found->address));
            }
        }
    } catch (...) {
        // Nothing leaves the worker: a failed retrieval lists no tutorials.
        found->entries.clear();
    }
    // A page that is gone drops what was found.
    QxPostMessageWithPayload(page, UM_TUTORIALSRETRIEVED, 0, std::move(found));
    // Lowered after the post, so a count of zero means that no worker still has a result to hand
    // over.
    --s_nRunningWorkers;
    return 0;
}

// Moves the entries out of the payload but does not delete it, because the message owns it. An
// address that is not a web address clears the title's link.
LRESULT COtherOnlineTutorials::OnTutorialsRetrieved(WPARAM, LPARAM lParam)
{
    auto* found = reinterpret_cast<CTutorialsFound*>(lParam);
    if (!found) return 0;
    m_strTutorialsURL = found->address;
    if (m_Title.GetSafeHwnd())
        m_Title.SetWebAddress(IsWebAddress(m_strTutorialsURL) ? m_strTutorialsURL : CString());
    FillList(std::move(found->entries));
    return 0;
}

// Replaces the list's rows, starting a group wherever the heading differs from the previous
// entry's. Example: headings A, A, B give six rows: heading A, two titles, a blank row, heading B,
// one title. The colour counter n restarts with each group. Entries at the top with an empty
// heading get no heading row, and a heading that returns later in the list gets a second one.
void COtherOnlineTutorials::FillList(std::vector<TTutorialEntry> entries)
{
    m_Entries = std::move(entries);
    if (!m_List.GetSafeHwnd()) return;
    m_List.DeleteAllItems();
    if (m_Entries.empty()) {
        m_List.SetEmptyText(kTutorialsNoneText);
        m_List.Invalidate();
        return;
    }
    CString heading;
    int n = 0;
    for (const TTutorialEntry& entry : m_Entries) {
        if (entry.heading != heading) {
            if (n > 0) m_List.InsertItemWithColors(m_List.GetItemCount(), "", kTitleColor, GetRowColor(n));
            n = 0;
            AddHeadingRow(entry.heading);
            heading = entry.heading;
        }
        const COLORREF back = GetRowColor(n++);
        const int item = m_List.InsertItemWithColors(m_List.GetItemCount(), "", kTitleColor, back);
        if (item < 0) continue;
        if (IsVisited(entry.title, FALSE)) m_List.SetCellImage(item, 0, 0);
        m_List.SetItemTextWithColors(item, kTitleColumn, entry.title, kTitleColor, back);
        m_List.SetItemTextWithColors(item, 3, FormatDoubleWithCommas(entry.size, 2, FALSE) + " KB   ",
                                     kSizeColor, back);
        // Column 0 holds the visited mark and gets no link, which matches OnTutorialClick ignoring
        // that column.
        for (int column = 1; column <= 3; ++column)
            m_List.SetCellHyperlink(item, column, TRUE);
    }
    // A change of 0 still matters: the new rows may have brought or removed the scroll bar.
    SizeColumns(0);
    m_List.Invalidate();
}

// The title column is left without text, which is how OnTutorialClick recognises and ignores a
// heading row.
void COtherOnlineTutorials::AddHeadingRow(const CString& heading)
{
    const int item = m_List.InsertItem(m_List.GetItemCount(), "");
    if (item < 0) return;
    m_List.SetItemTextWithColors(item, 1, heading, kHeadingColor, GetScheme().Base);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        m_List.SetCellFont(item, column, &m_HeadingFont);
        m_List.SetCellBkColors(item, column, GetScheme().Base, GetScheme().Light);
    }
}

// Gives the title column the change in width and makes room for a vertical scroll bar. Example: at
// width 302 with dx 0, a bar of 17 appearing leaves 285, and its going restores 302.
// m_nScrollBarWidth remembers what was taken, so the same amount is given back.
void COtherOnlineTutorials::SizeColumns(int dx)
{
    if (!m_List.GetSafeHwnd()) return;
    CRect client;
    m_List.GetClientRect(&client);
    const CSize needed = m_List.ApproximateViewRect(CSize(-1, -1), m_List.GetItemCount());
    const BOOL scrollBar = needed.cy > client.Height() ? TRUE : FALSE;
    int width = m_List.GetColumnWidth(kTitleColumn) + dx;
    if (scrollBar != m_bScrollBarShown) {
        if (scrollBar) {
            m_nScrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
            if (m_nScrollBarWidth <= 0) m_nScrollBarWidth = kMinScrollBarWidth;
            width -= m_nScrollBarWidth;
        } else {
            width += m_nScrollBarWidth;
            m_nScrollBarWidth = 0;
        }
        m_List.SetColumnWidth(kTitleColumn, width);
        m_bScrollBarShown = scrollBar;
    } else if (dx != 0) {
        m_List.SetColumnWidth(kTitleColumn, width);
    }
}

// Returns the state before the call, so a title added now still gives 0; OnTutorialClick relies on
// that to recognise a first visit.
int COtherOnlineTutorials::IsVisited(const CString& title, BOOL add)
{
    for (const CString& visited : m_Visited)
        if (visited == title) return 1;
    if (add && static_cast<int>(m_Visited.size()) < kMaxVisitedTutorials) m_Visited.push_back(title);
    return 0;
}

void COtherOnlineTutorials::LoadVisited()
{
    // A path set beforehand is kept; an empty one is replaced by the default.
    if (m_strVisitedPath.IsEmpty()) m_strVisitedPath = GetVisitedTutorialsPath();
    m_Visited = LoadVisitedTutorials(m_strVisitedPath);
}

void COtherOnlineTutorials::SaveVisited()
{
    if (m_strVisitedPath.IsEmpty()) m_strVisitedPath = GetVisitedTutorialsPath();
    SaveVisitedTutorials(m_strVisitedPath, m_Visited);
}

void COtherOnlineTutorials::OnTutorialClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (!click || click->iItem < 0 || click->iSubItem == 0) return;
    // Row numbers are not indexes into m_Entries, because heading and blank rows lie between the
    // titles, so the entry is found by its title.
    const CString title = m_List.GetItemText(click->iItem, kTitleColumn);
    if (title.IsEmpty()) return;
    const TTutorialEntry* entry = nullptr;
    for (const TTutorialEntry& e : m_Entries)
        if (e.title == title) {
            entry = &e;
            break;
        }
    // Only a web page is opened from the list.
    if (!entry || !IsWebAddress(entry->address) || !ExecuteProcess(entry->address, FALSE)) return;
    // Asks for the online setting after the launch; when it says offline, the title is neither
    // recorded nor marked.
    TOnlineCheck setting;
    setting.m_bQueryOnly = 1;
    CheckOnlineStatus(&setting);
    if (setting.m_bOffline == 1) return;
    if (IsVisited(title, TRUE) == 0) {
        SaveVisited();
        m_List.SetCellImage(click->iItem, 0, 0);
        m_List.RedrawCell(click->iItem, 0);
    }
}

LRESULT COtherOnlineTutorials::OnFileClosing(WPARAM, LPARAM)
{
    // The page itself stays. FillList and SizeColumns test the list's handle and return early from
    // now on.
    if (m_List.GetSafeHwnd()) m_List.DestroyWindow();
    return 0;
}

void COtherOnlineTutorials::OnShowWindow(BOOL show, UINT status)
{
    CEditConfigBase::OnShowWindow(show, status);
    if (show && !m_bHelpIdSet) {
        m_nIDHelp = kHelpId;
        m_bHelpIdSet = TRUE;
    }
}
