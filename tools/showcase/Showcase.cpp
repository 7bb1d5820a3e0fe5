// qxshowcase: opens the window layer's demonstration dialog and writes a PNG of it, so that a
// reviewer can see what the layer draws.
//
//   qxshowcase [-platform NAME] [--verify] [--agree OTHER.png] OUT.png
//
// Offscreen (the default) the picture is composed from the windows' surfaces; on a real display
// (-platform xcb, under xvfb-run for instance) it is taken from the screen. OUT-menu.png shows the
// menu bar's owner-drawn pop-up, OUT-frame.png a frame window with its bars, OUT-graphics.png the
// library's graphics window, static texts and owner-drawn popup menu, OUT-uilib.png the library's
// controls, OUT-graphs-basic.png the graph windows over the shared price data, OUT-tech-chart.png,
// OUT-tech-chart-log.png and OUT-tech-chart-percent.png the tech chart over it, OUT-tech-chart-ui.png
// its dialog and prepared menu and OUT-tech-chart-ui-customize.png "Customize Chart", OUT-qxdialog.png and
// OUT-qxmessagebox.png the library's skinned dialog and message box, OUT-realtime-lists.png an
// investment's time-and-sales list and level II book, OUT-advanced-graph.png its bid/ask/trade
// graph, OUT-indicators.png and
// OUT-indicators-autoselect.png the indicator selection window, OUT-portfolio-columns.png the
// portfolio list's headers of the four column sets, OUT-portfolio-rows.png its rows,
// OUT-portfolio-reports.png the trades report by symbol and the allocation pie of a portfolio over
// the shared prices, OUT-money-flow-bars.png and OUT-money-flow-line.png the money-flow graph,
// OUT-advviews.png the advanced views' branch, a floating view and the magnifier.
// OUT-solution-data.png the current solution's details and the data view.
// OUT-snapshots.png the portfolio list's snapshot pop-ups.
// --verify checks the
// picture's size and a few probes (the dialog's face, a button's frame at its template position);
// --agree compares those probes with another run's picture.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/testing/RecordingControl.h"
#include "platform/module/ModuleState.h"
#include "tools/showcase/AdvViewsPage.h"
#include "tools/showcase/AdvancedGraphPage.h"
#include "tools/showcase/AnalysisToolsPage.h"
#include "tools/showcase/AnalysisViewsPage.h"
#include "tools/showcase/ButtonsPage.h"
#include "tools/showcase/ConfigDataPages.h"
#include "tools/showcase/ConfigFilePages.h"
#include "tools/showcase/ConfigOutsidePage.h"
#include "tools/showcase/ConfigPage.h"
#include "tools/showcase/ConfigSettingsPages.h"
#include "tools/showcase/CorrelationToolsPage.h"
#include "tools/showcase/DataFolderScope.h"
#include "tools/showcase/ExportTradeGraphPage.h"
#include "tools/showcase/FavoritesPage.h"
#include "tools/showcase/FetchdeskFramePage.h"
#include "tools/showcase/FetchdeskViewPage.h"
#include "tools/showcase/FramePage.h"
#include "tools/showcase/GraphicsPage.h"
#include "tools/showcase/GraphsPage.h"
#include "tools/showcase/GroupSliderPage.h"
#include "tools/showcase/IndicatorsPage.h"
#include "tools/showcase/InputViewsPage.h"
#include "tools/showcase/InvestmentEditorPage.h"
#include "tools/showcase/InvestmentEditorPagesPage.h"
#include "tools/showcase/LaunchPanelPage.h"
#include "tools/showcase/ListPage.h"
#include "tools/showcase/LoaderDialogsPage.h"
#include "tools/showcase/MainFramePage.h"
#include "tools/showcase/MainWindowPage.h"
#include "tools/showcase/MoneyFlowPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/PortfolioColumnsPage.h"
#include "tools/showcase/PortfolioCommandsPage.h"
#include "tools/showcase/PortfolioOptionsPage.h"
#include "tools/showcase/PortfolioReportsPage.h"
#include "tools/showcase/PortfolioRowsPage.h"
#include "tools/showcase/PreScreenerPage.h"
#include "tools/showcase/RatingsPage.h"
#ifdef ZEVA_SHOWCASE_PORTAL
#include "tools/showcase/QuickAnalysisPage.h"
#endif
#include "tools/showcase/PredSysViewsPage.h"
#include "tools/showcase/PredictionGraphPage.h"
#include "tools/showcase/ProgramDialogsPage.h"
#include "tools/showcase/QXControlsPage.h"
#include "tools/showcase/QXDialogPage.h"
#include "tools/showcase/QXFramePage.h"
#include "tools/showcase/RealTimeListsPage.h"
#include "tools/showcase/ShapesPage.h"
#include "tools/showcase/ShowcaseResource.h"
#include "tools/showcase/SnapshotsPage.h"
#include "tools/showcase/SolutionDataPage.h"
#include "tools/showcase/StockTickerPage.h"
#include "tools/showcase/SummationViewsPage.h"
#include "tools/showcase/TechChartPage.h"
#include "tools/showcase/TechChartToolPage.h"
#include "tools/showcase/ToolGraphsPage.h"
#include "tools/showcase/ToolsPage.h"
#include "tools/showcase/TradeSysViewsPage.h"
#include "tools/showcase/TradingToolsPage.h"
#include "tools/showcase/TranslucentMenuPage.h"
#include "tools/showcase/UILibPage.h"
#include "tools/showcase/UpdaterPage.h"
#include "tools/showcase/ViewHandlerPage.h"
#include "tools/showcase/ViewsPage.h"
#include "tools/showcase/WebToolsPage.h"
#include "tools/showcase/WeightsSurfacePage.h"
#include "tools/showcase/WizardPagesPage.h"
#include "tools/showcase/WizardTuningPage.h"

namespace {

// One entry of the chart menu. ShowcaseProc hands the entry's index in kChartItems to the menu as
// item data, and the drawing code comes back to the name and swatch colour through that index.
struct ChartItem {
    UINT id;
    const char* name;
    COLORREF swatch;
};
// The order is the menu's order: entry i replaces whatever the template put at position i of the
// first pop-up, and takes over its command id from here. Inserting or moving an entry therefore
// needs the template's pop-up to have as many positions in the same order.
const ChartItem kChartItems[] = {
    {ID_CHART_LINE, "Line", RGB(30, 90, 200)},
    {ID_CHART_BARS, "Bars", RGB(40, 150, 60)},
    {ID_CHART_CANDLES, "Candles", RGB(200, 60, 40)},
};

// Paints one menu entry from back to front: background, swatch, name. The item data is used as an
// index without a check, so a caller must first make sure that it is below the size of
// kChartItems, as the WM_DRAWITEM case does.
void DrawChartItem(const DRAWITEMSTRUCT& dis)
{
    const auto& item = kChartItems[dis.itemData];
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    // The whole rectangle is filled first because the same entry is painted again when the
    // highlight comes or goes, and the earlier state must be covered. This brush belongs to the
    // system and is not deleted, unlike the swatch's brush below.
    FillRect(dis.hDC, &dis.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const HBRUSH swatch = CreateSolidBrush(item.swatch);
    // The swatch is a 12 by 12 square centred on the entry's height. For an entry from top 0 to
    // bottom 22, mid is 11 and the box runs from 5 to 17; across, it takes left + 6 to left + 18,
    // which leaves 8 pixels before the name at left + 26.
    const int mid = (dis.rcItem.top + dis.rcItem.bottom) / 2;
    const RECT box{dis.rcItem.left + 6, mid - 6, dis.rcItem.left + 18, mid + 6};
    FillRect(dis.hDC, &box, swatch);
    // A brush is made for each painting of an entry, so it has to be given back here; otherwise
    // moving through the menu would use up GDI objects.
    DeleteObject(swatch);
    RECT text = dis.rcItem;
    text.left += 26;
    // Without the transparent mode the text would paint its own background box over the highlight.
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawText(dis.hDC, item.name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// Serves the demonstration dialog: it prepares the menu and buttons once, then answers the menu's
// requests for the size and drawing of its owner-drawn entries. TRUE means handled, FALSE leaves
// the message to the dialog's default treatment.
INT_PTR CALLBACK ShowcaseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The chart menu draws its own items: a colour swatch before each name.
        const HMENU chart = GetSubMenu(GetMenu(dialog), 0);
        // With MF_OWNERDRAW the last argument of ModifyMenu is no longer a text but a value that
        // returns as itemData in the measure and draw messages. The index is sent there rather
        // than a pointer, so that WM_DRAWITEM can check its range before using it.
        for (UINT i = 0; i < std::size(kChartItems); ++i)
            ModifyMenu(chart, i, MF_BYPOSITION | MF_OWNERDRAW, kChartItems[i].id,
                       reinterpret_cast<LPCSTR>(uintptr_t{i}));
        CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
        // Clears the buttons from IDC_DAILY to IDC_MONTHLY and marks the weekly one, which works
        // on a range of ids: the three ids must stay consecutive, with the weekly one inside the
        // range.
        CheckRadioButton(dialog, IDC_DAILY, IDC_MONTHLY, IDC_WEEKLY);
        return TRUE;
    }
    case WM_MEASUREITEM: {
        // The size has to be known before the pop-up can be laid out. All chart entries get the
        // same one, and the 22 pixels of height are what the 12 pixel swatch is centred in.
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis->CtlType != ODT_MENU) return FALSE;
        mis->itemWidth = 110;
        mis->itemHeight = 22;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Two refusals in one: owner-drawn things other than menus, and item data that is not an
        // index of kChartItems. With three entries, 0 to 2 pass and 3 is refused, which is the
        // check DrawChartItem depends on.
        if (dis->CtlType != ODT_MENU || dis->itemData >= std::size(kChartItems)) return FALSE;
        DrawChartItem(*dis);
        return TRUE;
    }
    case WM_COMMAND:
        // The dialog comes from CreateDialogParam and so is modeless: it is ended with
        // DestroyWindow, as EndDialog belongs to dialogs run by DialogBox.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
        return TRUE;
    default: return FALSE;
    }
}

// ---- the controls page -----------------------------------------------------------------------------
struct Quote {
    // The values are ready-made texts, not numbers. The first character of change also carries
    // meaning: ControlsProc takes a minus sign there as a falling price.
    const char* symbol;
    const char* last;
    const char* change;
};
// Row i of the list shows entry i, and that link is used later: the custom draw looks up the row's
// number here, and the selection and its probe both mean row 2, INITECH. Reordering the entries
// moves those with them; sorting the list itself would break the link.
const Quote kQuotes[] = {
    {"ACME", "101.25", "+1.20%"},     {"GLOBEX", "48.10", "-0.85%"}, {"INITECH", "12.64", "+0.31%"},
    {"UMBRELLA", "230.00", "-2.40%"}, {"STARK", "77.70", "+0.05%"},
};

// Makes one control of the controls page in code and returns its window. Position and size are
// given in dialog units, like those of a template, and the id is what GetDlgItem and the
// notifications find the control by later.
HWND Child(HWND dialog, const char* cls, DWORD style, UINT id, int x, int y, int cx, int cy,
           DWORD exStyle = 0)
{
    // MapDialogRect converts corners, not sizes, so the rectangle is built with its right and
    // bottom edges first and the pixel width and height are taken from the converted corners. The
    // scale follows the dialog's font.
    RECT r{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &r);
    // For a child window the menu argument carries the control's id, hence the cast. Each control
    // made here is a visible tab stop; style adds what is particular to its class.
    const HWND h = CreateWindowEx(exStyle, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    // A window made with CreateWindowEx starts with the system font, whereas a template's controls
    // receive the dialog's. Passing the dialog's font on makes both kinds look alike; no redraw is
    // asked for, as nothing has been painted yet.
    SendMessage(h, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), FALSE);
    return h;
}

// Fills the report list in the order that it needs: columns, then each row with its first cell,
// then the row's other cells, and finally the selection and the header's arrow. A cell can be set
// only in a row that exists.
void FillQuotes(HWND list)
{
    // A mask of 0 in wParam means that all extended styles are set from lParam, not just selected
    // bits.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const char* headings[] = {"Symbol", "Last", "Change"};
    const int widths[] = {80, 60, 70};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // The symbol reads from the left, while prices and changes are right-aligned so that their
        // last digits line up.
        col.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        col.pszText = const_cast<LPSTR>(headings[c]);
        col.cx = widths[c];
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < static_cast<int>(std::size(kQuotes)); ++i) {
        LVITEM item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPSTR>(kQuotes[i].symbol);
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        const char* cells[] = {kQuotes[i].last, kQuotes[i].change};
        // Starts at 1 because cell 0 is the row's own text, set on insertion. cells has no entry
        // for the symbol, so column c reads cells[c - 1]: column 1 takes last, column 2 takes
        // change.
        for (int c = 1; c < 3; ++c) {
            LVITEM sub{};
            // LVM_SETITEMTEXT takes the row from wParam and reads the column and the text from the
            // structure, so no mask is filled in here, unlike for the insertion above.
            sub.iSubItem = c;
            sub.pszText = const_cast<LPSTR>(cells[c - 1]);
            SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
        }
    }
    LVITEM sel{};
    // stateMask names the bits to change and state gives their new values, so both must hold the
    // two flags; with an empty mask nothing would change. The row number, 2, goes into the message
    // and is the row that VerifyControls probes.
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&sel));
    // The header shows the sort order.
    const HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
    // Setting the format replaces all of it, so the text and alignment flags are repeated beside
    // the arrow; with HDF_SORTUP alone the heading would lose its text. The arrow is just a mark:
    // it moves no rows, and they stay in the order of kQuotes.
    HDITEM hd{};
    hd.mask = HDI_FORMAT;
    hd.fmt = HDF_STRING | HDF_LEFT | HDF_SORTUP;
    SendMessage(header, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&hd));
}

// Adds a node as the last child of parent, so that nodes appear in the order of the calls. The
// returned handle serves as the parent of further nodes; TVI_ROOT as parent gives a top-level
// node.
HTREEITEM AddNode(HWND tree, HTREEITEM parent, const char* text)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

// Builds the tree from parents to children, since a child needs its parent's handle, and sets the
// bold, expanded and selected states afterwards. "Prediction systems" is left collapsed, so that
// the picture shows both an open and a closed branch.
void FillNavigation(HWND tree)
{
    const HTREEITEM portfolio = AddNode(tree, TVI_ROOT, "Portfolio");
    const HTREEITEM growth = AddNode(tree, portfolio, "Growth");
    AddNode(tree, portfolio, "Income");
    const HTREEITEM systems = AddNode(tree, TVI_ROOT, "Prediction systems");
    AddNode(tree, systems, "Daily net");
    AddNode(tree, TVI_ROOT, "Tools");
    TVITEM bold{};
    bold.mask = TVIF_STATE | TVIF_HANDLE;
    bold.hItem = portfolio;
    // As with list rows, the mask limits the change to the bold bit and leaves the node's other
    // state bits as they are.
    bold.state = bold.stateMask = TVIS_BOLD;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold));
    // Expanding comes after the children are added, because a node without children cannot be
    // expanded. "Growth" lies inside this branch and is then selected while it is in view.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(portfolio));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(growth));
}

// Serves the controls page. On initialisation it creates the common controls in code and gives
// them their contents, and later it colours the list's falling prices in the custom draw. The ids
// and places used here are what VerifyControls looks for.
INT_PTR CALLBACK ControlsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // LVS_SHOWSELALWAYS keeps the selected row marked while the list does not have the focus.
        // The "selected row" probe needs this: it expects the grey of an unfocused selection, not
        // the highlight colour.
        FillQuotes(Child(dialog, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, IDC_QUOTES, 7, 7,
                         150, 80));
        FillNavigation(Child(dialog, WC_TREEVIEW,
                             TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER,
                             IDC_NAVIGATION, 165, 7, 88, 80));
        const HWND pages = Child(dialog, WC_TABCONTROL, 0, IDC_PAGES, 7, 94, 150, 50);
        for (const char* name : {"Chart", "Table", "Notes"}) {
            TCITEM tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = const_cast<LPSTR>(name);
            // The current number of tabs is the index for the next one, so each tab is appended:
            // Chart becomes 0, Table 1 and Notes 2, and the selection below picks Table.
            SendMessage(pages, TCM_INSERTITEM,
                        static_cast<WPARAM>(SendMessage(pages, TCM_GETITEMCOUNT, 0, 0)),
                        reinterpret_cast<LPARAM>(&tab));
        }
        SendMessage(pages, TCM_SETCURSEL, 1, 0);
        const HWND days =
            Child(dialog, WC_EDIT, ES_NUMBER | ES_RIGHT | WS_BORDER, IDC_DAYS, 165, 102, 50, 14);
        // The position 0, 0 has no lasting effect: with UDS_ALIGNRIGHT the spin button places
        // itself at the right edge of its buddy as soon as it is given one.
        const HWND spin = Child(dialog, UPDOWN_CLASS, UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS,
                                IDC_DAYS_SPIN, 0, 0, 10, 14);
        // The order of the three messages counts. UDS_SETBUDDYINT writes the position into the
        // buddy, so the edit must be attached before the position is set or it would stay empty;
        // the range comes before the position because a position is kept within the range. The
        // edit ends up showing 14.
        SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(days), 0);
        SendMessage(spin, UDM_SETRANGE32, 1, 250);
        SendMessage(spin, UDM_SETPOS32, 0, 14);
        // For a drop-down box the height of 60 units includes the opened list; the closed box
        // takes its height from the font.
        const HWND period =
            Child(dialog, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, IDC_PERIOD, 165, 130, 88, 60);
        for (const char* p : {"Daily", "Weekly", "Monthly"})
            SendMessage(period, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
        SendMessage(period, CB_SETCURSEL, 1, 0);
        const HWND training = Child(dialog, PROGRESS_CLASS, PBS_SMOOTH, IDC_TRAINING, 7, 150, 150, 10, 0);
        // No range is set, so the control's default of 0 to 100 holds and 65 fills 65 percent of
        // the bar. VerifyControls relies on this share when it probes at a quarter and at nine
        // tenths of the width.
        SendMessage(training, PBM_SETPOS, 65, 0);
        return TRUE;
    }
    case WM_NOTIFY: {
        // Falling prices in red: the list's custom draw at the sub-item stage.
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        // Every notification begins with the same NMHDR, so the sender and code can be read
        // through the larger type before it is known to be a custom draw. The other fields are
        // valid only once this check has passed.
        if (cd->nmcd.hdr.idFrom != IDC_QUOTES || cd->nmcd.hdr.code != NM_CUSTOMDRAW) return FALSE;
        // The list reports the finer stages only if asked at the coarser ones. The reply at the
        // start of painting asks for a call per row, the reply for a row asks for a call per cell,
        // and the colour is set in the cell's call. Dropping either step leaves the prices
        // uncoloured.
        LRESULT reply = CDRF_DODEFAULT;
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) reply = CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) reply = CDRF_NOTIFYSUBITEMDRAW;
        // The stage is tested before the table is read, because dwItemSpec is a row number only at
        // the row and cell stages. Sub-item 2 is the Change column: GLOBEX with "-0.85%" turns
        // red, ACME with "+1.20%" keeps the normal colour.
        if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 2 &&
            kQuotes[cd->nmcd.dwItemSpec].change[0] == '-')
            cd->clrText = RGB(190, 0, 0);
        // A dialog procedure's return value merely says whether the message was handled, so the
        // answer for the list goes into DWLP_MSGRESULT and TRUE makes it count. Returning the
        // reply directly would lose it.
        QxSetDialogLong(dialog, DWLP_MSGRESULT, reply);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
        return TRUE;
    default: return FALSE;
    }
}

// A point of the picture and the exact colour it must have. The coordinates count from the
// window's outer top left corner, frame and title included, so they are also pixel positions in
// the written picture.
struct Probe {
    std::string name;
    int x, y; // window coordinates
    COLORREF expected;
};

// The points whose colours the picture must show: the face between the controls, the default
// button's dark outer frame and a plain button's raised edges, where the template puts them.
std::vector<Probe> Probes(HWND dialog)
{
    // The expected places are worked out from the live window, so the dialog must still exist when
    // this is called.
    RECT wr{};
    GetWindowRect(dialog, &wr);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // The distance from the window's corner to its client area, that is, the frame, title and menu
    // bar. If the window stood at 40, 40 and its client area began at 43, 82, the offsets would be
    // 3 and 42.
    const int ox = origin.x - wr.left, oy = origin.y - wr.top;
    // Takes a template rectangle from dialog units to client pixels and then to window pixels.
    // Shifting before the conversion would scale the offset too.
    auto mapped = [&](int x, int y, int cx, int cy) {
        RECT r{x, y, x + cx, y + cy};
        MapDialogRect(dialog, &r);
        OffsetRect(&r, ox, oy);
        return r;
    };
    const RECT face = mapped(200, 40, 1, 1);
    // These numbers repeat the buttons' places in the dialog's template; if a button moves there,
    // its rectangle has to be changed here as well.
    const RECT ok = mapped(109, 129, 50, 14);
    const RECT cancel = mapped(163, 129, 50, 14);
    // The hosted control draws its back colour and, along its foot, the accent bar for its Ratio.
    RECT hosted{};
    // GetWindowRect answers in screen coordinates, so taking off the dialog's own corner is enough
    // and the client offset is not added. The hosted control's place is read from the window
    // rather than repeated from the template.
    GetWindowRect(GetDlgItem(dialog, IDC_RECORDING), &hosted);
    OffsetRect(&hosted, -wr.left, -wr.top);
    // Edge probes lie 5 pixels below a button's top, clear of its corners, and right - 1 is used
    // because a rectangle's right edge is the first column outside it. The two probes of the
    // hosted control lie one row apart, bottom - 8 for the face and bottom - 7 for the accent bar,
    // so they also check where the bar's top is.
    return {
        {"hosted control face", hosted.right - 6, hosted.bottom - 8, RGB(235, 242, 255)},
        {"hosted control accent", hosted.left + 6, hosted.bottom - 7, RGB(0, 120, 215)},
        {"face", face.left, face.top, GetSysColor(COLOR_BTNFACE)},
        {"default button frame", ok.left, ok.top + 5, GetSysColor(COLOR_3DDKSHADOW)},
        {"button light edge", cancel.left, cancel.top + 5, GetSysColor(COLOR_3DHIGHLIGHT)},
        {"button dark edge", cancel.right - 1, cancel.top + 5, GetSysColor(COLOR_3DDKSHADOW)},
    };
}

COLORREF PixelOf(const QImage& image, int x, int y)
{
    return At(image, POINT{x, y});
}

// Checks the written file rather than the screen: first the size, then each probe against its
// expected colour and, when another picture is named, against that one too. The colours must match
// exactly; there is no tolerance.
bool Verify(HWND dialog, const std::string& path, const std::string& other)
{
    bool ok = true;
    RECT wr{};
    GetWindowRect(dialog, &wr);
    const QImage image(QString::fromStdString(path));
    // A file that cannot be read gives an empty image of width 0 and fails here too. The function
    // returns at once, since probes at positions of another size would say nothing.
    if (image.width() != wr.right - wr.left || image.height() != wr.bottom - wr.top) {
        std::fprintf(stderr, "qxshowcase: %s is %dx%d, the dialog %ldx%ld\n", path.c_str(), image.width(),
                     image.height(), static_cast<long>(wr.right - wr.left),
                     static_cast<long>(wr.bottom - wr.top));
        return false;
    }
    // Without another picture the reference stays null and is skipped below. A named one that
    // cannot be loaded has size 0 by 0, so it is reported as a difference in size.
    const QImage reference = other.empty() ? QImage() : QImage(QString::fromStdString(other));
    if (!other.empty() && reference.size() != image.size()) {
        std::fprintf(stderr, "qxshowcase: %s and %s differ in size\n", path.c_str(), other.c_str());
        // The result is already a failure, but the loop still runs so that the probes against the
        // expected colours are reported as well; just the comparison with the reference is left
        // out.
        ok = false;
    }
    for (const Probe& p : Probes(dialog)) {
        const COLORREF got = PixelOf(image, p.x, p.y);
        // A COLORREF keeps red in its lowest byte, so the hexadecimal text reads blue, green, red:
        // the accent colour RGB(0, 120, 215) is printed as D77800.
        std::printf("probe %-22s (%3d, %3d) %06X\n", p.name.c_str(), p.x, p.y, static_cast<unsigned>(got));
        if (got != p.expected) {
            std::fprintf(stderr, "qxshowcase: %s at (%d, %d) is %06X, expected %06X\n", p.name.c_str(), p.x,
                         p.y, static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
            ok = false;
        }
        if (!reference.isNull() && reference.size() == image.size() && PixelOf(reference, p.x, p.y) != got) {
            std::fprintf(stderr, "qxshowcase: %s differs from %s\n", p.name.c_str(), other.c_str());
            ok = false;
        }
    }
    return ok;
}

// OUT.png's sibling OUT<suffix>.png.
std::string SiblingPath(const std::string& out, const char* suffix)
{
    // A dot counts as the start of an extension only after the last slash. "out/a.png" with
    // "-menu" has its dot at 5 and its slash at 3 and gives "out/a-menu.png"; "run.1/pic" has its
    // dot at 3 and its slash at 5, so nothing is cut and it gives "run.1/pic-menu.png".
    const size_t dot = out.rfind('.');
    const size_t slash = out.rfind('/');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? out.substr(0, dot) : out) + suffix + ".png";
}

// The controls page's probes: the progress bar's fill and its empty part, the list's header face,
// the selected row and the tab's frame, where the page puts them.
bool VerifyControls(HWND page, const std::string& path)
{
    // An unreadable file leaves an empty image here, which the size check below turns into a
    // failure.
    const QImage image(QString::fromStdString(path));
    RECT wr{};
    GetWindowRect(page, &wr);
    // Turns a point counted from a control's own corner into one counted from the page's corner,
    // by way of screen coordinates. It asks the live windows, so the page must not be destroyed
    // before the check.
    auto at = [&](int id, int x, int y) {
        RECT r{};
        GetWindowRect(GetDlgItem(page, id), &r);
        return POINT{r.left - wr.left + x, r.top - wr.top + y};
    };
    RECT bar{};
    GetClientRect(GetDlgItem(page, IDC_TRAINING), &bar);
    // LVM_GETITEMRECT reads the wanted kind of rectangle from the left member and then overwrites
    // the structure with the answer, in the list's client coordinates. Row 2 is the one FillQuotes
    // selected.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(GetDlgItem(page, IDC_QUOTES), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    // The probes follow from the page's contents. The bar is filled to 65 percent, so a quarter of
    // the width is filled and nine tenths is empty: on a bar 300 wide, filled to 195, they fall at
    // 75 and 270. The row's point adds 1 for the list's border and lies at 150, 10 pixels into the
    // Change column, which starts at 80 + 60 = 140, and so left of its right-aligned text.
    struct Named {
        const char* name;
        POINT p;
        COLORREF expected;
    } probes[] = {
        {"progress fill", at(IDC_TRAINING, bar.right / 4, bar.bottom / 2), GetSysColor(COLOR_HIGHLIGHT)},
        {"progress empty", at(IDC_TRAINING, bar.right * 9 / 10, bar.bottom / 2), GetSysColor(COLOR_BTNFACE)},
        {"header face", at(IDC_QUOTES, 40, 4), GetSysColor(COLOR_BTNFACE)},
        {"selected row", at(IDC_QUOTES, 1 + 150, 1 + row.top + 2), GetSysColor(COLOR_BTNFACE)},
        {"tab frame", at(IDC_PAGES, 0, 60), GetSysColor(COLOR_3DHIGHLIGHT)},
    };
    bool ok = image.width() == wr.right - wr.left && image.height() == wr.bottom - wr.top;
    if (!ok) std::fprintf(stderr, "qxshowcase: %s has the wrong size\n", path.c_str());
    for (const Named& p : probes) {
        // A wrong size prevents all probes, and the first wrong colour ends the loop, so unlike in
        // Verify at most one wrong colour is reported per run.
        if (!ok) break;
        const COLORREF got = PixelOf(image, p.p.x, p.p.y);
        std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.p.x),
                    static_cast<long>(p.p.y), static_cast<unsigned>(got));
        if (got != p.expected) {
            std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                         static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
            ok = false;
        }
    }
    return ok;
}

// Friday 15 January 2027, 00:05:47 UTC: a morning, whose clock texts are the widest.
constexpr int64_t kShowcaseTime = 1799971547;

// Returns 2 for main to pass on, which sets a wrong command line apart from the 1 of a picture
// that failed.
int Usage()
{
    std::fprintf(stderr, "usage: qxshowcase [-platform NAME] [--verify] [--agree OTHER.png] OUT.png\n");
    return 2;
}

} // namespace

// Makes the pictures one after another in one process. A missing demonstration dialog or main
// picture ends the run at once with 1; a failure after that is remembered while the remaining
// pages are still made, and decides the exit code at the end.
int main(int argc, char** argv)
{
    std::string out, agree;
    bool verify = false;
    // Options that take a value count only if one follows, so a closing "-platform" or "--agree"
    // falls through to the test for a leading dash and prints the usage. The same happens to other
    // options of Qt. If several paths are given, the last one is used.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-platform" && i + 1 < argc)
            ++i; // Qt's own option
        else if (a == "--verify")
            verify = true;
        else if (a == "--agree" && i + 1 < argc)
            agree = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            out = a;
    }
    if (out.empty()) return Usage();
    // Either the environment or the command line may have chosen the platform; offscreen is filled
    // in only if neither has. The option was skipped in the loop above, hence the second look.
    bool platformGiven = std::getenv("QT_QPA_PLATFORM") != nullptr;
    for (int i = 1; i < argc; ++i)
        platformGiven |= std::string(argv[i]) == "-platform";
    if (!platformGiven) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The final 0 keeps a value that the caller has set. Otherwise 96 dots per inch is fixed, so
    // that text sizes, and the layouts that follow from them, do not depend on the display.
    setenv("QT_FONT_DPI", "96", 0);
    // The pages that copy canned files into the program's data folder do so in this run's own.
    const CDataFolderScope dataFolder;

    // Qt reads the platform and the font resolution while the application object is built, so both
    // variables must be set before this line. As it is made after dataFolder, it is also destroyed
    // before it.
    CQtApplication app(argc, argv);
    // Every page shows the same moment, whatever the machine's clock says: the clocks and dates
    // the windows draw (and so the pictures) do not change with the time of day.
    QxFixedNowScope shownTime(kShowcaseTime);
    // Has to come before the first window that hosts a control, because hosting looks up the
    // registrations made here.
    UseTemporaryStoreWithBuiltControls();
    // The demonstration dialog hosts the recording control by its CLSID.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Needs COM to be initialised and has to precede the dialog's creation, which looks up the
    // control's class.
    QxRegisterRecordingControls();
    // Asked of Qt rather than taken from the command line, so it holds however the platform was
    // chosen; the name is known only once the application exists.
    const bool fromScreen = QGuiApplication::platformName() != "offscreen";
    const HWND dialog =
        CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_SHOWCASE), nullptr, &ShowcaseProc, 0);
    if (!dialog) {
        std::fprintf(stderr, "qxshowcase: the demonstration dialog could not be made\n");
        return 1;
    }
    SetWindowPos(dialog, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    // Showing a window merely queues its painting. The queue is worked off first, so that the
    // picture does not catch a half-drawn dialog.
    PumpUntilIdle();
    if (!QxWriteWindowPng(dialog, out.c_str(), fromScreen)) {
        std::fprintf(stderr, "qxshowcase: cannot write %s\n", out.c_str());
        return 1;
    }
    // Must run while the dialog still exists, as the probes are computed from its windows. Without
    // --verify the answer is true and the picture given with --agree is not looked at.
    const bool verified = !verify || Verify(dialog, out, agree);

    // The chart menu opened from the bar, pictured from inside its loop.
    const std::string menuPath = SiblingPath(out, "-menu");
    // Stays false if the menu never opens, so a missing pop-up counts as a failure in the exit
    // code.
    bool menuWritten = false;
    // TrackPopupMenu does not return until the menu is closed, so the picture must be taken from
    // inside its loop, by a hook that receives the pop-up's window. The hook refers to local
    // variables and is therefore removed right after the menu; left in place, it would also write
    // later pop-ups over this picture.
    QxSetModalHook(
        [&](HWND popup) { menuWritten = QxWriteWindowPng(popup, menuPath.c_str(), fromScreen) != FALSE; });
    RECT item{};
    const HMENU bar = GetMenu(dialog);
    // GetMenuItemRect answers in screen coordinates, which is what TrackPopupMenu takes, so the
    // pop-up opens directly beneath its title. TPM_RETURNCMD returns a choice to the caller
    // instead of sending WM_COMMAND to the dialog; the value is not used.
    if (GetMenuItemRect(dialog, bar, 0, &item))
        TrackPopupMenu(GetSubMenu(bar, 0), TPM_RETURNCMD, item.left, item.bottom, 0, dialog, nullptr);
    QxSetModalHook({});
    if (!menuWritten) std::fprintf(stderr, "qxshowcase: cannot write %s\n", menuPath.c_str());
    // Comes after the menu's picture because the menu bar and its pop-ups belong to the dialog and
    // go with it. The messages left over are worked off before the next page starts.
    DestroyWindow(dialog);
    PumpUntilIdle();

    // The common controls' page.
    const std::string controlsPath = SiblingPath(out, "-controls");
    const HWND page =
        CreateDialogParam(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_CONTROLS), nullptr, &ControlsProc, 0);
    bool controlsWritten = false;
    // Starts as true when no check was asked for. With --verify it starts as false, so a page that
    // was not made or not written cannot pass as checked.
    bool controlsVerified = !verify;
    if (page) {
        SetWindowPos(page, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(page, SW_SHOW);
        SetActiveWindow(page);
        PumpUntilIdle();
        controlsWritten = QxWriteWindowPng(page, controlsPath.c_str(), fromScreen) != FALSE;
        // Probing waits for a written picture and happens before the page is destroyed, since
        // VerifyControls measures the live controls.
        if (controlsWritten && verify) controlsVerified = VerifyControls(page, controlsPath);
        DestroyWindow(page);
        PumpUntilIdle();
    }
    if (!controlsWritten) std::fprintf(stderr, "qxshowcase: cannot write %s\n", controlsPath.c_str());
    // From here on each page stores its answer in a variable of its own instead of being called
    // inside one long condition. A chain of && would stop at the first failure and leave the later
    // pictures unmade.
    const bool framed = WriteFramePage(SiblingPath(out, "-frame"), fromScreen, verify);
    const bool graphics = WriteGraphicsPage(SiblingPath(out, "-graphics"), fromScreen, verify);
    const bool library = WriteUILibPage(SiblingPath(out, "-uilib"), fromScreen, verify);
    const bool lists = WriteListPage(SiblingPath(out, "-list"), fromScreen, verify);
    const bool graphs =
        WriteGraphsPage(SiblingPath(out, "-graphs-basic"),
                        std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", fromScreen, verify);
    const bool toolGraphs =
        WriteToolGraphsPage(SiblingPath(out, "-tool-graphs"),
                            std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", fromScreen, verify);
    // Receives the plain output path, not a sibling's name, because several pictures come from
    // this one call and their suffixes are added on the other side.
    const bool techChart =
        WriteTechChartPage(out, std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", fromScreen, verify);
    const bool shapes = WriteShapesPage(SiblingPath(out, "-shapes"), fromScreen, verify);
    const bool skinnedFrame = WriteQXFramePage(SiblingPath(out, "-qxframe"), fromScreen, verify);
    const bool viewHandler = WriteViewHandlerPage(SiblingPath(out, "-viewhandler"), fromScreen, verify);
    const bool configPage =
        WriteConfigPage(SiblingPath(out, "-config"), SiblingPath(out, "-config-refusal"), fromScreen, verify);
    const bool configOutside =
        WriteConfigOutsidePages(SiblingPath(out, "-config-email"), SiblingPath(out, "-config-fetchlink"),
                                SiblingPath(out, "-config-tutorials"), fromScreen, verify);
    // The pages receive a function that turns a suffix into a path, so they choose the names of
    // their pictures themselves while the rule for siblings stays in SiblingPath.
    const bool configSettings = WriteConfigSettingsPages(
        [&out](const char* suffix) { return SiblingPath(out, suffix); }, fromScreen, verify);
    const bool configFile = WriteConfigFilePages(
        [&out](const char* suffix) { return SiblingPath(out, suffix); }, fromScreen, verify);
    const bool configData =
        WriteConfigDataPages([&out](const char* suffix) { return SiblingPath(out, suffix); },
                             std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", fromScreen, verify);
    const bool viewsPage = WriteViewsPage(SiblingPath(out, "-views"), fromScreen, verify);
    const bool toolsPage = WriteToolsPage(SiblingPath(out, "-tools"), fromScreen, verify);
    const bool advViewsPage = WriteAdvViewsPage(SiblingPath(out, "-advviews"), fromScreen, verify);
    const bool analysisViews = WriteAnalysisViewsPage(SiblingPath(out, "-analysisviews"), fromScreen, verify);
    const bool inputViews = WriteInputViewsPage(SiblingPath(out, "-inputviews"), fromScreen, verify);
    const bool exportTradeGraph =
        WriteExportTradeGraphPage(SiblingPath(out, "-exporttradegraph"), fromScreen, verify);
    const bool weightsSurface =
        WriteWeightsSurfacePage(SiblingPath(out, "-weightssurface"), fromScreen, verify);
    // Here the path is joined by the compiler from two adjacent literals, which works only as long
    // as ZEVA_TESTDATA is defined as a string literal.
    const bool predictionGraph = WritePredictionGraphPage(
        SiblingPath(out, "-predgraph"), ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool buttons = WriteButtonsPage(SiblingPath(out, "-buttons"), fromScreen, verify);
    const bool groupSlider = WriteGroupSliderPage(SiblingPath(out, "-groupslider"), fromScreen, verify);
    const bool favorites = WriteFavoritesPage(SiblingPath(out, "-favorites"), fromScreen, verify);
    const bool skinned = WriteQXDialogPage(SiblingPath(out, "-qxdialog"), SiblingPath(out, "-qxmessagebox"),
                                           fromScreen, verify);
    const bool mainFrame = WriteMainFramePage(SiblingPath(out, "-mainframe"),
                                              SiblingPath(out, "-mainframe-tray"), fromScreen, verify);
    const bool qxcontrols = WriteQXControlsPage(SiblingPath(out, "-qxcontrols"), fromScreen, verify);
    const bool mainWindow = WriteMainWindowPage(SiblingPath(out, "-main-window"), fromScreen, verify);
    const bool navigationMenu =
        WriteNavigationMenuPage(SiblingPath(out, "-navigation-menu"), fromScreen, verify);
    const bool translucentMenu = WriteTranslucentMenuPage(SiblingPath(out, "-translucent"),
                                                          SiblingPath(out, "-menukeys"), fromScreen, verify);
    const bool trainedFile = WriteTrainedFilePage(
        SiblingPath(out, "-trained-file"), ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool fileMenu = WriteFileMenuPage(SiblingPath(out, "-file-menu"),
                                            ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool loaderDialogs =
        WriteLoaderDialogsPage(SiblingPath(out, "-loader-dialogs"), fromScreen, verify);
    const bool fetchdeskView =
        WriteFetchdeskViewPage(SiblingPath(out, "-fetchdesk-view"), fromScreen, verify);
    const bool fetchdeskFrame =
        WriteFetchdeskFramePage(SiblingPath(out, "-fetchdesk-frame"), fromScreen, verify);
    const bool realTimeLists = WriteRealTimeListsPage(
        SiblingPath(out, "-realtime-lists"), ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool indicators =
        WriteIndicatorsPage(SiblingPath(out, "-indicators"), SiblingPath(out, "-indicators-autoselect"),
                            ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool portfolioColumns =
        WritePortfolioColumnsPage(SiblingPath(out, "-portfolio-columns"), fromScreen, verify);
    const bool advancedGraph = WriteAdvancedGraphPage(
        SiblingPath(out, "-advanced-graph"), ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool analysisTools = WriteAnalysisToolPages(
        SiblingPath(out, "-tool-autocorrelation"), SiblingPath(out, "-tool-cycles"),
        SiblingPath(out, "-tool-pricedif"), ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool portfolioRows =
        WritePortfolioRowsPage(SiblingPath(out, "-portfolio-rows"), fromScreen, verify);
    const bool portfolioReports = WritePortfolioReportsPage(
        SiblingPath(out, "-portfolio-reports"), ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool moneyFlow =
        WriteMoneyFlowPage(SiblingPath(out, "-money-flow-bars"), SiblingPath(out, "-money-flow-line"),
                           ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool tradingTools = WriteTradingToolPages(
        SiblingPath(out, "-tool-exits"), SiblingPath(out, "-tool-drawdown"), SiblingPath(out, "-tool-profit"),
        ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool investmentPages =
        WriteInvestmentEditorPages(SiblingPath(out, "-investment-pages"),
                                   SiblingPath(out, "-investment-pages-alert"), fromScreen, verify);
    const bool preScreener = WritePreScreenerPage(SiblingPath(out, "-tool-prescreener"), fromScreen, verify);
    const bool ratings = WriteRatingsPage(SiblingPath(out, "-tool-ratings"),
                                          SiblingPath(out, "-tool-ratings-dialogs"), fromScreen, verify);
#ifdef ZEVA_SHOWCASE_PORTAL
    // The portal's pages are served by the loopback server that only a build with tests has.
    const bool quickAnalysis =
        WriteQuickAnalysisPage(SiblingPath(out, "-tool-quick-analysis"), fromScreen, verify);
#else
    // A build without the portal makes no such picture; true keeps the missing page from failing
    // the whole run.
    const bool quickAnalysis = true;
#endif
    const bool correlationTools = WriteCorrelationToolPages(
        SiblingPath(out, "-tool-crosscorrelation"), SiblingPath(out, "-tool-volatility"),
        ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool investmentEditor =
        WriteInvestmentEditorPage(SiblingPath(out, "-investment-editor"), fromScreen, verify);
    const bool techChartTool =
        WriteTechChartToolPage(SiblingPath(out, "-tool-techchart"), fromScreen, verify);
    const bool techChartDrawing =
        WriteTechChartDrawingPage(SiblingPath(out, "-tool-techchart-drawing"),
                                  ZEVA_TESTDATA "/prices/SP500.csv", fromScreen, verify);
    const bool portfolioCommands =
        WritePortfolioCommandsPage(SiblingPath(out, "-portfolio-commands"),
                                   SiblingPath(out, "-portfolio-commands-import"), fromScreen, verify);
    const bool launchPanel = WriteLaunchPanelPage(SiblingPath(out, "-launch-panel"), fromScreen, verify);
    const bool stockTicker = WriteStockTickerPage(SiblingPath(out, "-stock-ticker"), fromScreen, verify);
    const bool wizardPages = WriteWizardPagesPage(SiblingPath(out, "-wizard-pages"), fromScreen, verify);
    const bool wizardTuning = WriteWizardTuningPage(SiblingPath(out, "-wizard-tuning"), fromScreen, verify);
    const bool programDialogs =
        WriteProgramDialogsPage(SiblingPath(out, "-program-dialogs"), fromScreen, verify);
    const bool portfolioOptions =
        WritePortfolioOptionsPage(SiblingPath(out, "-portfolio-options"), fromScreen, verify);
    const bool updater = WriteUpdaterPage(SiblingPath(out, "-updater"), fromScreen, verify);
    const bool webTools = WriteWebToolsPage(SiblingPath(out, "-tool-web"), fromScreen, verify);
    const bool solutionData = WriteSolutionDataPage(SiblingPath(out, "-solution-data"), fromScreen, verify);
    const bool snapshots =
        WriteSnapshotsPage(SiblingPath(out, "-snapshots"), ZEVA_TESTDATA "/prices/SP500.csv", verify);
    // Its harness puts stand-ins in the place of the control modules it cannot reach.
    const bool tradeSysPage = WriteTradeSysViewsPage(SiblingPath(out, "-tradesys"), fromScreen, verify);
    const bool summationPage = WriteSummationViewsPage(SiblingPath(out, "-summation"), fromScreen, verify);
    // Last: its harness puts stand-ins in the place of the control modules it cannot reach.
    const bool predSysPage = WritePredSysViewsPage(SiblingPath(out, "-predsys"), fromScreen, verify);
    // Last: it stands in for the controls no module has built, which the pages above draw for real.
    const bool techChartUI =
        WriteTechChartUIPage(SiblingPath(out, "-tech-chart-ui"), SiblingPath(out, "-tech-chart-ui-customize"),
                             std::string(ZEVA_TESTDATA) + "/prices/SP500.csv", fromScreen, verify);
    // The exit code is 0 only if all the answers are true. The pages have already run, so the
    // order of the names has no effect. A new page must be added here too, or its failure would
    // show in no exit code.
    return verified && menuWritten && controlsWritten && controlsVerified && framed && graphics && library &&
                   lists && graphs && toolGraphs && techChart && shapes && skinnedFrame && viewHandler &&
                   configPage && configOutside && configSettings && configFile && configData && viewsPage &&
                   buttons && groupSlider && favorites && skinned && mainFrame && qxcontrols && mainWindow &&
                   trainedFile && loaderDialogs && navigationMenu && realTimeLists && translucentMenu &&
                   indicators && portfolioColumns && toolsPage && advancedGraph && analysisTools &&
                   portfolioRows && predSysPage && portfolioReports && moneyFlow && advViewsPage &&
                   predictionGraph && tradingTools && investmentPages && portfolioCommands && updater &&
                   solutionData && tradeSysPage && fileMenu && techChartUI && launchPanel && preScreener &&
                   analysisViews && investmentEditor && snapshots && fetchdeskView && techChartTool &&
                   wizardPages && portfolioOptions && weightsSurface && quickAnalysis && correlationTools &&
                   summationPage && techChartDrawing && wizardTuning && stockTicker && inputViews &&
                   programDialogs && ratings && exportTradeGraph && webTools && fetchdeskFrame
               ? 0
               : 1;
}
