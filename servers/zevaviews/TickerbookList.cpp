/*
 * Feeds a virtual list from price arrays it only points into and from indicator series it computes
 * itself, writing each cell's text when the list asks for it. LinkData is the hub: it fetches the
 * array pointers, computes the series, then inserts and orders the columns, and Reload goes
 * through it after dropping the old columns. OnDataReloadQuery lets go of the pointers before the
 * arrays are refilled, and OnDataLoaded fetches them again. User choices are read from the profile
 * on the first link and written back by ApplyCustomization. List columns are turned into logical
 * ones through m_Shown, which must match the columns inserted.
 */
#include "servers/zevaviews/TickerbookList.h"

#include <algorithm>

#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevaviews/CustomDataListDlg.h"

namespace {

constexpr const char* kTickerbookListName = "CTickerbookList";
constexpr int kTickerbookTextIndent = 5;

// The stored parameters of the list's indicators, with their defaults.
struct TTickerbookParameter {
    const char* name;
    // The pointer to member lets one table drive both the reading and the writing of the
    // parameters.
    int TIndicatorSettings::*member;
    int fallback;
};
// ReadStoredChoices and ApplyCustomization both loop over this table, so a new row is stored and
// read without further code. Renaming an entry makes the old stored value unreachable, and the
// fallback applies.
constexpr TTickerbookParameter kTickerbookParameters[] = {
    {"SmoothingPeriod", &TIndicatorSettings::SmoothingPeriod, 14},
    {"SmoothingType", &TIndicatorSettings::SmoothingType, 1},
    {"BBPeriod", &TIndicatorSettings::BBPeriod, 20},
    {"MA1Period", &TIndicatorSettings::MA1Period, 30},
    {"MA2Period", &TIndicatorSettings::MA2Period, 50},
    {"MA1Type", &TIndicatorSettings::MA1Type, 1},
    {"MA2Type", &TIndicatorSettings::MA2Type, 0},
    {"SDPeriod", &TIndicatorSettings::SDPeriod, 30},
};
// Used for each word of the selection that has no stored value.
constexpr DWORD kTickerbookIndicatorWords[4] = {0, 0, 0, 0x7C000};

// The entry is named after the logical column, so a width stays with its column when others are
// shown or hidden.
CString TickerbookWidthEntry(int logical)
{
    CString entry;
    entry.Format("Column%iWidth", logical);
    return entry;
}

CString TickerbookIndicatorEntry(int word)
{
    CString entry;
    // The entries count from 1: word 0 is stored as "IndicatorSet1".
    entry.Format("IndicatorSet%i", word + 1);
    return entry;
}

} // namespace

// Windows sends F10 as a system key and the menu key as an ordinary one, so both key messages lead
// to OnMenuKey.
BEGIN_MESSAGE_MAP(CTickerbookList, CListCtrlExt)
ON_WM_DESTROY()
ON_MESSAGE(UM_LISTGETCELL, &CTickerbookList::OnGetCell)
ON_MESSAGE(UM_LISTCOLUMNORDER, &CTickerbookList::OnColumnsReordered)
ON_MESSAGE(UM_DATALOADED, &CTickerbookList::OnDataLoaded)
ON_MESSAGE(UM_FILEINITIALIZED, &CTickerbookList::OnFileOpened)
ON_MESSAGE(UM_DATARELOADQUERY, &CTickerbookList::OnDataReloadQuery)
ON_MESSAGE(WM_KEYDOWN, &CTickerbookList::OnMenuKey)
ON_MESSAGE(WM_SYSKEYDOWN, &CTickerbookList::OnMenuKey)
END_MESSAGE_MAP()

CTickerbookList::CTickerbookList(TIndicatorSettings* settings) : m_pSettings(settings)
{
    // Done before any link, because the version check may delete the whole profile section that
    // ReadStoredChoices reads later.
    LoadColumnOrder();
    SetDecimals(4);
}

CTickerbookList::~CTickerbookList()
{
    // The window has to go while this is still a CTickerbookList: once this destructor has ended,
    // the base class no longer reaches OnDestroy here, and the registration would not be undone.
    if (GetSafeHwnd()) DestroyWindow();
}

void CTickerbookList::LoadColumnOrder()
{
    m_nColumnOrderVersion = static_cast<int>(GetProfileInt(kTickerbookSection, "ColumnOrderVersion", 0));
    // A missing version reads as 0 and so counts as a mismatch. The whole section is then deleted:
    // the widths and indicator choices go along with the order.
    if (m_nColumnOrderVersion != kTickerbookOrderVersion) {
        const CString base = GetAppRegistryKeyPath();
        // With an empty base the path would begin at a backslash and not below the application's
        // key, so nothing is deleted then.
        if (!base.IsEmpty()) RegDeleteTree(HKEY_CURRENT_USER, base + "\\" + kTickerbookSection);
        m_nColumnOrderVersion = kTickerbookOrderVersion;
        // Written after the deletion, so that the next start finds the version and keeps the
        // user's choices.
        WriteProfileInt(kTickerbookSection, "ColumnOrderVersion", m_nColumnOrderVersion);
    }
    // Also serves as the fallback of the read below, so a missing entry parses like a stored one.
    const CString defaults = FormatColumnOrder(DefaultColumnOrder());
    // A stored order that is not a whole permutation is replaced by the default one.
    if (!ParseColumnOrder(GetProfileString(kTickerbookSection, "csColumnOrder", defaults), &m_Order))
        m_Order = DefaultColumnOrder();
}

// Called on the first link only. Later links keep the values in memory, which ApplyCustomization
// updates itself.
void CTickerbookList::ReadStoredChoices()
{
    TIndicatorMask mask;
    for (int word = 0; word < 4; ++word)
        mask.m_Words[word] = GetProfileInt(kTickerbookSection, TickerbookIndicatorEntry(word),
                                           static_cast<int>(kTickerbookIndicatorWords[word]));
    // Without settings the mask and parameters are dropped, but the additional columns and widths
    // are still read.
    if (m_pSettings) {
        m_pSettings->SetSelection(mask);
        for (const TTickerbookParameter& p : kTickerbookParameters)
            m_pSettings->*p.member = static_cast<int>(GetProfileInt(kTickerbookSection, p.name, p.fallback));
    }
    m_Additional.priceChange = GetProfileInt(kTickerbookSection, "ShowPriceChange", 1) != 0;
    m_Additional.percentChange = GetProfileInt(kTickerbookSection, "ShowPercentChange", 1) != 0;
    m_Additional.baseMA = GetProfileInt(kTickerbookSection, "ShowBaseMA", 0) != 0;
    m_bShowCurrentIndicators = GetProfileInt(kTickerbookSection, "ShowCurrentIndicators", 0) != 0;
    for (int i = 0; i < kTickerbookColumns; ++i)
        m_nWidths[i] = static_cast<int>(
            GetProfileInt(kTickerbookSection, TickerbookWidthEntry(i), GetTickerbookColumn(i).width));
}

void CTickerbookList::ReadPriceArrays()
{
    ITickerbook* book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    // Throws a _com_error before anything is changed; OnDataLoaded catches it.
    if (!book) _com_issue_error(E_POINTER);
    TPriceBars bars;
    void* p = nullptr;
    // A getter that fails gives a null pointer, which later hides the columns that need that
    // array.
    auto floats = [&](HRESULT (STDMETHODCALLTYPE ITickerbook::*get)(void**)) -> const float* {
        p = nullptr;
        return SUCCEEDED((book->*get)(&p)) ? static_cast<const float*>(p) : nullptr;
    };
    LONGLONG* times = nullptr;
    bars.dates = SUCCEEDED(book->get_OriginalDatesPtr(&times)) ? times : nullptr;
    times = nullptr;
    bars.times = SUCCEEDED(book->get_OriginalTimePtr(&times)) ? times : nullptr;
    bars.open = floats(&ITickerbook::get_OriginalOpenPtr);
    bars.close = floats(&ITickerbook::get_OriginalClosePtr);
    bars.high = floats(&ITickerbook::get_OriginalHighPtr);
    bars.low = floats(&ITickerbook::get_OriginalLowPtr);
    bars.volume = floats(&ITickerbook::get_OriginalVolumePtr);
    int entries = 0;
    // A failed count becomes 0 and a negative one is raised to 0 below, so the list is empty and
    // no bar index is valid.
    if (FAILED(book->get_OriginalEntries(&entries))) entries = 0;
    bars.entries = std::max(entries, 0);
    // Assigned in one step at the end, so m_Bars never holds a mixture of old and new pointers.
    m_Bars = bars;
}

// Inserts columns without removing those already there, so a repeated link has to go through
// Reload. It does not set the number of rows either; Reload does that afterwards.
void CTickerbookList::LinkData(CZEVAProgMngr* progMngr, CCOMContainer* container)
{
    m_pProgMngr = progMngr;
    m_pContainer = container;
    // Registers once, and only when the window exists. A link made earlier leaves the registration
    // to a later one.
    if (progMngr && !m_bRegistered && GetSafeHwnd())
        m_bRegistered = progMngr->RegisterWindow(this, kTickerbookListName);
    // Has to come before the container is used below, since it throws when the container or its
    // tickerbook is null.
    ReadPriceArrays();
    m_bDataReleased = FALSE;
    ITickerbook* book = container->m_pTickerbook;
    // Setup for the first link only. Repeating it would read the profile again over the choices
    // held in memory.
    if (!m_bLinked) {
        SetTextIndent(kTickerbookTextIndent);
        Invalidate();
        SHORT type = 0;
        if (FAILED(book->get_SecurityType(&type))) type = 0;
        m_Format.largeNumbers = IsIndexSymbol(container->GetSymbol()) || type == 2;
        ReadStoredChoices();
        SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        SetVirtualMode(TRUE, this);
    }
    LONG adjusted = 0;
    if (FAILED(book->get_UsingAdjClose(&adjusted))) adjusted = 0;
    m_bAdjusted = adjusted == 1;
    // The selection of the current inputs replaces the stored one before the series are computed.
    // If it cannot be fetched, the earlier selection stays.
    if (m_bShowCurrentIndicators && m_pSettings) {
        TNNSet<float>* inputs = nullptr;
        if (SUCCEEDED(book->GetIndicatorSet(1, &inputs)) && inputs) {
            TIndicatorMask mask;
            inputs->GetSelection(mask);
            m_pSettings->SetSelection(mask);
        }
    }
    // Uses the same settings, bars and additional choices as InsertColumns below, so that the
    // computed columns shown have their series.
    if (m_pSettings) m_Series.Compute(m_Bars, *m_pSettings, m_Additional);
    InsertColumns();
    // Needs the inserted columns and m_Shown, so it follows InsertColumns.
    SyncColumnOrder(TRUE);
    if (m_bShowCurrentIndicators) SaveColumnOrder();
    // Set last: if a step above throws, the next link runs the first-time setup again.
    m_bLinked = TRUE;
}

void CTickerbookList::InsertColumns()
{
    m_Shown = m_pSettings ? ShownTickerbookColumns(*m_pSettings, m_Bars, m_Additional) : std::vector<int>{};
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        const TTickerbookColumn& column = GetTickerbookColumn(m_Shown[i]);
        // The position in m_Shown is the list column, while header, alignment and width come from
        // the logical column it holds.
        InsertColumn(static_cast<int>(i), m_bAdjusted ? column.adjustedHeader : column.header,
                     column.leftAligned ? LVCFMT_LEFT : LVCFMT_RIGHT, m_nWidths[m_Shown[i]]);
    }
}

void CTickerbookList::DropAllColumns()
{
    // The rows go first, so that the list has no cells to ask for while its columns disappear. The
    // loop below also ends when a deletion fails.
    SetItemCountEx(0);
    while (GetColumnCount() > 0 && DeleteColumn(0)) {
    }
    m_Shown.clear();
}

void CTickerbookList::Reload()
{
    DropAllColumns();
    if (!m_pContainer) return;
    LinkData(m_pProgMngr, m_pContainer);
    // Only after the link do the bars give the new count.
    SetItemCountEx(m_Bars.entries);
    if (CWnd* parent = GetParent()) parent->Invalidate();
    Invalidate();
}

void CTickerbookList::SetDecimals(int decimals)
{
    // Limits the decimals to 0..10. The constructor calls this before there is a window, hence the
    // test below.
    m_Format.decimals = std::clamp(decimals, 0, 10);
    if (GetSafeHwnd()) Invalidate();
}

void CTickerbookList::SetListFont(CFont* font)
{
    // Only the pointer is kept and handed out with each cell, so the font has to outlive its use
    // here.
    m_pFont = font;
    if (GetSafeHwnd() && font)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*font)), TRUE);
}

int CTickerbookList::LogicalOfListColumn(int listColumn) const
{
    if (listColumn < 0 || listColumn >= static_cast<int>(m_Shown.size())) return kUnknownColumn;
    return m_Shown[static_cast<size_t>(listColumn)];
}

void CTickerbookList::SaveColumnWidth(int listColumn, int width)
{
    const int logical = LogicalOfListColumn(listColumn);
    // A list column that is not shown has no logical number and would index outside the widths.
    if (logical == kUnknownColumn) return;
    m_nWidths[logical] = width;
    WriteProfileInt(kTickerbookSection, TickerbookWidthEntry(logical), width);
}

void CTickerbookList::SyncColumnOrder(BOOL restore)
{
    const int count = static_cast<int>(m_Shown.size());
    if (count == 0 || !GetSafeHwnd()) return;
    std::vector<int> display(static_cast<size_t>(count));
    if (restore) {
        // The result holds list column numbers in display order, the form the control takes.
        display = RestoreColumnOrder(m_Shown, m_Order);
        SetColumnOrderArray(count, display.data());
        return;
    }
    // The control answers with list column numbers. With m_Shown {0, 2, 4} and a display of {2, 0,
    // 1}, the logical order read back is {4, 0, 2}.
    if (!GetColumnOrderArray(display.data(), count)) return;
    std::vector<int> logical;
    for (int column : display)
        logical.push_back(LogicalOfListColumn(column));
    ReadBackColumnOrder(logical, &m_Order);
}

void CTickerbookList::SaveColumnOrder()
{
    WriteProfileInt(kTickerbookSection, "ColumnOrderVersion", m_nColumnOrderVersion);
    // Has to precede the writing, as it brings m_Order up to date with the display. With no
    // columns shown, m_Order is stored as it is.
    SyncColumnOrder(FALSE);
    WriteProfileString(kTickerbookSection, "csColumnOrder", FormatColumnOrder(m_Order));
}

TTickerbookFormat CTickerbookList::CellFormat() const
{
    // Works on a copy made for each cell, so a changed price format of the investment takes effect
    // at the next drawing.
    TTickerbookFormat format = m_Format;
    format.fraction = FALSE;
    if (m_bFraction && m_hInvestment)
        format.fraction =
            CZEVAPortfolioInvestment::WithInvestment(m_hInvestment, [&](CZEVAPortfolioInvestment& i) {
                format.fractionMode = i.CurrentQuote.PriceFormat.FractionMode;
                format.fractionDecimals = i.CurrentQuote.PriceFormat.Decimals;
            });
    return format;
}

CString CTickerbookList::GetCellText(int row, int listColumn) const
{
    if (m_bDataReleased) return "";
    // Row 0 is the newest bar: with 500 entries it shows bar 499, and row 499 shows bar 0.
    return TickerbookCellText(LogicalOfListColumn(listColumn), m_Bars.entries - 1 - row, m_Bars, m_Series,
                              CellFormat());
}

LRESULT CTickerbookList::OnGetCell(WPARAM wParam, LPARAM)
{
    auto* request = reinterpret_cast<stListCellRequest*>(wParam);
    if (!request) return 0;
    request->pFont = m_pFont;
    const COLORREF back = request->nItem % 2 == 0 ? RGB(255, 255, 255) : m_crOddRow;
    // Set before the text, so the row keeps its striping even when the text fails.
    request->crBk = request->crBk2 = back;
    try {
        request->strText = GetCellText(request->nItem, request->nSubItem);
    } catch (...) {
        // A cell that cannot be written keeps what it holds.
    }
    return 1;
}

LRESULT CTickerbookList::OnColumnsReordered(WPARAM, LPARAM)
{
    // Read back and stored at once, since after a drag the new order exists only in the control.
    SaveColumnOrder();
    if (CWnd* parent = GetParent()) parent->Invalidate();
    return 0;
}

LRESULT CTickerbookList::OnDataLoaded(WPARAM, LPARAM)
{
    try {
        Reload();
    } catch (const _com_error&) {
        // The link failed, so the columns are dropped too. When the tickerbook is missing,
        // LinkData has not yet cleared m_bDataReleased and cells stay empty.
        DropAllColumns();
    }
    return 0;
}

LRESULT CTickerbookList::OnFileOpened(WPARAM, LPARAM)
{
    // Only the rows go; the columns stay until the data of the new file are loaded.
    SetItemCountEx(0);
    return 0;
}

LRESULT CTickerbookList::OnDataReloadQuery(WPARAM, LPARAM)
{
    // The security data object clears and refills its arrays: nothing is read until they are loaded.
    m_bDataReleased = TRUE;
    m_Series.Clear();
    // The pointers are forgotten and the entry count becomes 0. The columns remain, and LinkData
    // ends this state.
    m_Bars = TPriceBars{};
    SetItemCountEx(0);
    return 0;
}

LRESULT CTickerbookList::OnMenuKey(WPARAM wParam, LPARAM)
{
    // The high bit of the key state tells that Shift is held down.
    const bool shiftF10 = wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    CWnd* parent = GetParent();
    if ((shiftF10 || wParam == VK_APPS) && parent) {
        // Windows uses the position (-1, -1) for a context menu asked for by keyboard.
        parent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(-1, -1));
        return 0;
    }
    // Other keys must reach the list's own handling, or moving through the rows would stop
    // working.
    return Default();
}

void CTickerbookList::OnDestroy()
{
    // Uses the name given at registration and runs before the base class handles the destruction.
    if (m_bRegistered && m_pProgMngr) m_pProgMngr->UnregisterWindow(this, kTickerbookListName);
    m_bRegistered = FALSE;
    CListCtrlExt::OnDestroy();
}

void CTickerbookList::Customize()
{
    CCustomDataListDlg dialog(m_pProgMngr, GetParent());
    // The dialog edits a copy, so Cancel leaves the list's settings as they were.
    if (m_pSettings) dialog.m_Settings = *m_pSettings;
    dialog.m_bShowPriceChange = m_Additional.priceChange;
    dialog.m_bShowPercentChange = m_Additional.percentChange;
    dialog.m_bShowBaseMA = m_Additional.baseMA;
    dialog.m_bUseCurrentIndicators = m_bShowCurrentIndicators;
    dialog.m_pContainer = m_pContainer;
    if (dialog.DoModal() == IDOK) ApplyCustomization(dialog);
}

void CTickerbookList::ApplyCustomization(const CCustomDataListDlg& dialog)
{
    // Everything is taken from the dialog's settings, so the choices are stored even when the list
    // has no settings object.
    TIndicatorMask mask;
    dialog.m_Settings.GetSelection(mask);
    for (int word = 0; word < 4; ++word)
        WriteProfileInt(kTickerbookSection, TickerbookIndicatorEntry(word),
                        static_cast<int>(mask.m_Words[word]));
    for (const TTickerbookParameter& p : kTickerbookParameters)
        WriteProfileInt(kTickerbookSection, p.name, dialog.m_Settings.*p.member);
    WriteProfileInt(kTickerbookSection, "ShowPriceChange", dialog.m_bShowPriceChange ? 1 : 0);
    WriteProfileInt(kTickerbookSection, "ShowPercentChange", dialog.m_bShowPercentChange ? 1 : 0);
    WriteProfileInt(kTickerbookSection, "ShowBaseMA", dialog.m_bShowBaseMA ? 1 : 0);
    WriteProfileInt(kTickerbookSection, "ShowCurrentIndicators", dialog.m_bUseCurrentIndicators ? 1 : 0);
    // Copying is needed beside storing: once linked, the Reload below does not read the profile
    // again and works from these members.
    if (m_pSettings) *m_pSettings = dialog.m_Settings;
    m_Additional.priceChange = dialog.m_bShowPriceChange;
    m_Additional.percentChange = dialog.m_bShowPercentChange;
    m_Additional.baseMA = dialog.m_bShowBaseMA;
    m_bShowCurrentIndicators = dialog.m_bUseCurrentIndicators;
    Reload();
}
