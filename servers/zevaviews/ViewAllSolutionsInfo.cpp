/*
 * Turns the optimiser's per-solution figures into list rows and keeps them current while training
 * runs. FillAll reads each solution through m_ReadSolution into m_Solutions, and AddRow writes the
 * rows and notes in listItem where each one landed. m_Solutions stays in solution order whatever
 * the list is sorted by, so window messages and the timer index it directly and reach the row
 * through listItem. Changes to one solution go through RefreshSolution, which patches cells in
 * place, while wider changes run FillAll again. Sort column, sort order and column widths are kept
 * in the profile between runs.
 */
#include "servers/zevaviews/ViewAllSolutionsInfo.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenome.h"
#include "interfaces/IGenomeNN.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaviews/ZEVAViewsModule.h"
#include "servers/zevaviews/ZEVAViewsResource.h"

namespace {

constexpr const char* kSolutionsSection = "AllNetsInfo";
// Ends in two spaces like the text from IntText, so that placeholders line up with figures in the
// right-aligned columns.
constexpr const char* kNoFigure = "na  ";

struct TSolutionColumn {
    const char* heading;
    int format;
    int width;
};
// Indexed by list column number, so the order here must match the cases in SolutionCellText and
// SolutionSortKey. The widths are defaults, which a stored width replaces for every column but 0.
constexpr TSolutionColumn kColumns[kSolutionColumns] = {
    {"", LVCFMT_LEFT, 18},
    {"Index", LVCFMT_RIGHT, 38},
    {"Rank", LVCFMT_RIGHT, 38},
    {"Correlation %", LVCFMT_RIGHT, 73},
    {"Value Difference", LVCFMT_RIGHT, 65},
    {"Best Pass", LVCFMT_RIGHT, 70},
    {"Input Period", LVCFMT_RIGHT, 45},
    {"Complexity Level", LVCFMT_RIGHT, 72},
    {"Prediction Range", LVCFMT_RIGHT, 70},
    {"Survived Generations", LVCFMT_RIGHT, 64},
    {"Epochs", LVCFMT_LEFT, 70},
};

// The animation frame shared by every view of the class: 1 to 5.
int g_nAnimationFrame = 1;

// The two trailing spaces are part of the cell text. RefreshSolution finds a row by comparing with
// this exact result, so cells of the Index column must be written through this function too.
CString IntText(int value)
{
    CString text;
    text.Format("%i  ", value);
    return text;
}

// Calls a COM getter through a member pointer and gives the fallback when the object is null or
// the call fails. On failure it returns fallback and not value, so whatever a failing getter may
// have written is dropped.
template <class I, class T> T ReadFigure(I* object, HRESULT (STDMETHODCALLTYPE I::*get)(T*), T fallback)
{
    T value = fallback;
    if (!object || FAILED((object->*get)(&value))) return fallback;
    return value;
}

} // namespace

CString SolutionCellText(const TSolutionInfo& s, int column)
{
    CString text;
    switch (column) {
    case 1: return IntText(s.index);
    // Ranks start at 1. ReadFromOptimizer sets 0 for a network that was never trained, and that
    // shows as the placeholder.
    case 2: return s.rank > 0 ? IntText(s.rank) : CString(kNoFigure);
    case 3: text.Format("%0.2f%%  ", s.correlation); return text;
    case 4:
        // The exact comparison works because the sentinel is assigned as a constant and never
        // computed.
        if (s.valueDifference == kNoValueDifference) return kNoFigure;
        text.Format("%0.3f%%  ", s.valueDifference);
        return text;
    case 5: return s.bestPass == -1 ? CString(kNoFigure) : IntText(s.bestPass);
    case 6: return IntText(s.inputPeriod);
    case 7: text.Format("%0.0f%%  ", s.complexity + 0.5); return text;
    case 8: return IntText(s.predictionRange);
    case 9: return IntText(s.generationsSurvived);
    case 10: return IntText(s.epochs);
    default: return CString();
    }
}

// Missing figures are swapped for a key at the far end of the chosen direction. A correlation of
// 0, for example, becomes 100 when ascending and -100 when descending, so it follows solutions
// with a real correlation between those bounds.
double SolutionSortKey(const TSolutionInfo& s, int column, int order, int population)
{
    const bool descending = order == 1;
    switch (column) {
    case 0: return s.animation;
    case 1: return s.index;
    case 2: return s.rank < 1 ? (descending ? 0 : population) : s.rank;
    case 3: return s.correlation == 0 ? (descending ? -100 : 100) : s.correlation;
    // Ascending needs no swap: the sentinel of 1000 is already a large key. Descending would put
    // it first, so it becomes 0.
    case 4: return s.valueDifference == kNoValueDifference && descending ? 0 : s.valueDifference;
    case 5: return s.bestPass == -1 ? (descending ? -1 : 10000) : s.bestPass;
    case 6: return s.inputPeriod;
    case 7: return s.complexity;
    case 8: return s.predictionRange;
    case 9: return s.generationsSurvived;
    case 10: return s.epochs;
    default: return 0;
    }
}

// Sorts positions, not records, so the caller's vector keeps its solution order. With keys 5, 9, 5
// the result is 0, 2, 1 ascending and 1, 0, 2 descending: the two equal keys stay in index order
// both ways.
std::vector<int> SortSolutions(const std::vector<TSolutionInfo>& infos, int column, int order)
{
    const int population = static_cast<int>(infos.size());
    std::vector<double> keys(infos.size());
    // Keys are worked out once per solution, so the comparison below only looks them up.
    for (size_t i = 0; i < infos.size(); ++i)
        keys[i] = SolutionSortKey(infos[i], column, order, population);
    std::vector<int> sorted(infos.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    // Both directions use a strict comparison. Getting descending order by negating "less than"
    // would make equal keys compare true both ways, which std::stable_sort does not allow.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return order == 1 ? keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)]
                          : keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    return sorted;
}

BEGIN_MESSAGE_MAP(CViewAllSolutionsInfo, CViewsBase)
ON_WM_TIMER()
ON_NOTIFY(NM_DBLCLK, IDC_SOLUTIONS_LIST, &CViewAllSolutionsInfo::OnDblClk)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CViewAllSolutionsInfo::OnSort)
ON_MESSAGE(UM_LISTCOLUMNWIDTH, &CViewAllSolutionsInfo::OnColumnWidth)
ON_MESSAGE(UM_DATALOADED, &CViewAllSolutionsInfo::OnDataNotify)
ON_MESSAGE(UM_SOLUTIONFINISHED, &CViewAllSolutionsInfo::OnSolutionTrained)
ON_MESSAGE(UM_GENERATIONDONE, &CViewAllSolutionsInfo::OnGenerationDone)
ON_MESSAGE(UM_SOLUTIONSCHANGED, &CViewAllSolutionsInfo::OnRefill)
ON_MESSAGE(UM_SOLUTIONSRESET, &CViewAllSolutionsInfo::OnRefill)
ON_MESSAGE(UM_TRAININGSTARTED, &CViewAllSolutionsInfo::OnTrainingStarted)
ON_MESSAGE(UM_PREDSYSTRAINING, &CViewAllSolutionsInfo::OnTrainingEvent)
END_MESSAGE_MAP()

CViewAllSolutionsInfo::CViewAllSolutionsInfo() : CViewsBase("CViewAllSolutionsInfo", IDD_VIEW_ALL_SOLUTIONS)
{
    // The callback holds this object's address, so the view must stay where it was built. A caller
    // may replace it before Create, which can already read solutions through FillAll.
    m_ReadSolution = [this](int i, TSolutionInfo* info) { return ReadFromOptimizer(i, info); };
}

CViewAllSolutionsInfo::~CViewAllSolutionsInfo()
{
    // The window goes while m_List and the other members still exist. Left to the base destructor,
    // it would be destroyed after them.
    if (GetSafeHwnd()) DestroyWindow();
}

std::unique_ptr<CViewsBase> CViewAllSolutionsInfo::MakeView(const TViewCreateArgs& args)
{
    auto view = std::make_unique<CViewAllSolutionsInfo>();
    // On failure the unique_ptr deletes the half-made view, and its destructor closes a window
    // that may already exist.
    if (!view->Create(args.parent, args.viewArea, args.container, args.progMngr)) return nullptr;
    return view;
}

void CViewAllSolutionsInfo::DoDataExchange(CDataExchange* pDX)
{
    CViewsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SOLUTIONS_LIST, m_List);
}

// Throws a COM error when there is no engine, so callers need no null check but must expect the
// exception. Negative counts become 0 because FillAll converts the result to size_t, where -1
// would be an enormous size.
int CViewAllSolutionsInfo::Population() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return std::max(0, ReadFigure(engine, &IGeneticNN::get_Population, 0));
}

BOOL CViewAllSolutionsInfo::OptimizeEpochs() const
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return ReadFigure(engine, &IGeneticNN::get_OptimizeEpochs, FALSE) == 1;
}

// Uses the same entry name that OnColumnWidth writes. Column 3 reads "Column3Width" and falls back
// to 73.
int CViewAllSolutionsInfo::ReadColumnWidth(int column) const
{
    CString entry;
    entry.Format("Column%iWidth", column);
    return static_cast<int>(GetProfileInt(kSolutionsSection, entry, kColumns[column].width));
}

void CViewAllSolutionsInfo::InsertSolutionColumn(int column)
{
    // Column 0 holds only the image and always takes its fixed width; OnColumnWidth ignores it for
    // the same reason.
    m_List.InsertColumn(column, kColumns[column].heading, kColumns[column].format,
                        column == 0 ? kColumns[0].width : ReadColumnWidth(column));
}

BOOL CViewAllSolutionsInfo::Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container,
                                   CZEVAProgMngr* progMngr)
{
    if (m_bCreated) return TRUE;
    CRect designed;
    if (!CViewsBase::Create(parent, viewArea, container, progMngr, &designed)) return FALSE;
    m_RowColoredLists.push_back(&m_List);
    ApplyColorScheme();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The bitmap is only needed until Add has copied it into the image list. Magenta pixels become
    // transparent. If any step fails, m_bImages stays FALSE and the view works without pictures.
    CBitmap strip;
    m_bImages =
        strip.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_ALL_SOLUTIONS_IMAGES))) &&
        m_Images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 1) && m_Images.Add(&strip, RGB(255, 0, 255)) >= 0;
    if (m_bImages) m_List.SetImageList(&m_Images, LVSIL_SMALL);
    // The Epochs column is left out here. FillAll adds or removes it to follow the optimiser's
    // setting.
    for (int column = 0; column < kEpochsColumn; ++column)
        InsertSolutionColumn(column);
    m_List.LockColumnWidth(0, FALSE);
    // A temporary row is inserted just to measure its height, which FillAll needs to restore the
    // scroll position. If measuring fails, the default in m_nRowHeight stands.
    m_List.InsertItem(0, "");
    CRect row;
    if (m_List.GetItemRect(0, &row, LVIR_BOUNDS)) m_nRowHeight = std::max(1, row.Height());
    m_List.DeleteItem(0);
    FitControlsFrom(designed);
    m_nSortColumn = static_cast<int>(GetProfileInt(kSolutionsSection, "SortCol", -1));
    m_nSortOrder = static_cast<int>(GetProfileInt(kSolutionsSection, "SortOrder", 0));
    // Set only after the columns exist: OnColumnWidth ignores notices until then, so building the
    // list cannot overwrite stored widths.
    m_bCreated = TRUE;
    if (Population() > 0) FillAll();
    // Population has already thrown if the container or the engine is null, so both can be used
    // here unchecked. A view opened during training starts its own timer because it missed the
    // start message.
    if (ReadFigure(m_pCOMContainer->m_pGeneticNN, &IGeneticNN::get_IsTraining, FALSE) == 1)
        SetTimer(kAnimationTimerId, kAnimationTimerMs, nullptr);
    return TRUE;
}

// Fills info from the solution's network and genome. It returns FALSE before writing any field if
// an interface cannot be had; after that point a single failing getter only yields its fallback.
BOOL CViewAllSolutionsInfo::ReadFromOptimizer(int i, TSolutionInfo* info)
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    CCOMContainer solution;
    CCOMContainer chromosomes;
    if (FAILED(engine->GetGenomesInterface(i, &solution)) ||
        FAILED(engine->GetSolutionsInterface(i, &solution)) || !solution.m_pGenomeNN ||
        !solution.m_pSynaptor || FAILED(solution.m_pGenomeNN->get_ChromosomesInterface(&chromosomes))) {
        solution.ReleaseAll();
        ShowViewsMessage("Error Acquiring Interface Ptr", MB_OK);
        return FALSE;
    }
    // Both pointers belong to the solution container and must not be used after its ReleaseAll
    // below.
    ISynaptor* net = solution.m_pSynaptor;
    IGenomeNN* genome = solution.m_pGenomeNN;
    const int inputs = ReadFigure(net, &ISynaptor::get_InputNeurons, 0);
    const int set = ReadFigure(net, &ISynaptor::get_InputSet, 1);
    // Inputs per input set, in whole numbers: 60 input neurons in 5 sets give a period of 12. A
    // set count of 0 gives 0 instead of a division by zero.
    info->inputPeriod = set != 0 ? inputs / set : 0;
    info->generationsSurvived = ReadFigure(genome, &IGenomeNN::get_GenerationsSurvived, 0);
    info->trainCount = ReadFigure(net, &ISynaptor::get_TrainCount, 0);
    info->bestPass = ReadFigure(net, &ISynaptor::get_BestPass, -1);
    IGenome* base = nullptr;
    // QueryInterface adds a reference, which is released as soon as the rank is read. If the
    // interface is missing, the rank keeps the value info came in with.
    if (SUCCEEDED(genome->QueryInterface(IID_IGenome, reinterpret_cast<void**>(&base))) && base) {
        info->rank = ReadFigure(base, &IGenome::get_Rank, 0);
        base->Release();
    }
    // A rank means nothing before the first training, so it is cleared whatever the genome
    // reports.
    if (info->trainCount == 0) info->rank = 0;
    info->predictionRange = ReadFigure(net, &ISynaptor::get_PredictionSpread, 0);
    info->epochs = ReadFigure(net, &ISynaptor::get_Epoch, 0);
    int hidden = 0;
    if (FAILED(net->GetHiddenNeurons(0, &hidden))) hidden = 0;
    // Hidden neurons as a percentage of inputs: 15 hidden and 60 inputs give 25. The cast comes
    // before the division, as integers would give 0 here.
    info->complexity = inputs != 0 ? static_cast<double>(hidden) / inputs * 100 : 0;
    info->valueDifference = ReadFigure(net, &ISynaptor::get_ValueDeviationAvg, kNoValueDifference);
    info->correlation = ReadFigure(net, &ISynaptor::get_EvalCorrelationCoef, 0.0) * 100;
    solution.ReleaseAll();
    chromosomes.ReleaseAll();
    return TRUE;
}

// Appends a row and stores its position in info.listItem. Rows must therefore be added in display
// order, and any rebuild of the list has to come through here or the animation would draw on the
// wrong row.
void CViewAllSolutionsInfo::AddRow(TSolutionInfo& info)
{
    const int item = m_List.InsertItem(m_List.GetItemCount(), "");
    if (item < 0) return;
    info.listItem = item;
    if (m_bImages) m_List.SetCellImage(item, 0, info.animation);
    // Without the Epochs column the last index is 9, so no text is written to a column that is not
    // there.
    const int last = m_List.GetColumnCount() > kEpochsColumn ? kEpochsColumn : kEpochsColumn - 1;
    for (int column = 1; column <= last; ++column)
        m_List.SetItemText(item, column, SolutionCellText(info, column));
}

// Discards all rows and records and reads every solution again, keeping the sort and the scroll
// position. The new records start with animation at 0, and the timer marks the solution in
// training again on its next tick.
void CViewAllSolutionsInfo::FillAll()
{
    if (!m_List.GetSafeHwnd()) return;
    // Must be read before the rows are deleted, since an empty list has no top row to remember.
    const int top = m_List.GetTopIndex();
    m_List.DeleteAllItems();
    const BOOL epochs = OptimizeEpochs();
    // The column count tells whether the Epochs column is present: 10 means it is absent and 11
    // present. The column is therefore never inserted or deleted twice.
    if (epochs && m_List.GetColumnCount() <= kEpochsColumn) InsertSolutionColumn(kEpochsColumn);
    if (!epochs && m_List.GetColumnCount() > kEpochsColumn) m_List.DeleteColumn(kEpochsColumn);
    const int population = Population();
    m_Solutions.assign(static_cast<size_t>(population), TSolutionInfo{});
    for (int i = 0; i < population; ++i) {
        TSolutionInfo& info = m_Solutions[static_cast<size_t>(i)];
        info.index = i + 1;
        if (m_ReadSolution(i, &info)) AddRow(info);
    }
    // The sort column has just disappeared, so the list falls back to solution order.
    if (m_nSortColumn == kEpochsColumn && !epochs) m_nSortColumn = -1;
    if (m_nSortColumn < 0) {
        ColorListRows(&m_List, 0, 0, -1);
    } else {
        // Sorting by the same column inverts the order: invert it first to keep it.
        m_nSortOrder = m_nSortOrder ? 0 : 1;
        SortBy(m_nSortColumn);
    }
    // The refilled list starts at its top, and Scroll takes pixels: a top row of 12 at 17 pixels
    // each scrolls by 204.
    if (top > 0) m_List.Scroll(CSize(0, top * m_nRowHeight));
}

// A new column keeps the current direction and only a repeated one inverts it. The choice is
// stored even with no solutions loaded, so it applies to the next fill.
void CViewAllSolutionsInfo::SortBy(int column)
{
    if (column == m_nSortColumn)
        m_nSortOrder = m_nSortOrder ? 0 : 1;
    else
        m_nSortColumn = column;
    WriteProfileInt(kSolutionsSection, "SortCol", m_nSortColumn);
    WriteProfileInt(kSolutionsSection, "SortOrder", m_nSortOrder);
    if (m_Solutions.empty()) return;
    const std::vector<int> order = SortSolutions(m_Solutions, m_nSortColumn, m_nSortOrder);
    // Rows are rebuilt rather than moved, which also renews each solution's listItem through
    // AddRow.
    m_List.DeleteAllItems();
    for (int i : order)
        AddRow(m_Solutions[static_cast<size_t>(i)]);
    ColorListRows(&m_List, 0, 0, -1);
}

LRESULT CViewAllSolutionsInfo::OnSort(WPARAM wParam, LPARAM lParam)
{
    const auto* notice = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Column clicks are accepted only from this view's own list, which identifies itself in
    // wParam.
    if (!notice || static_cast<std::uint64_t>(wParam) != m_List.GetListId()) return 0;
    SortBy(notice->iSubItem);
    return 0;
}

LRESULT CViewAllSolutionsInfo::OnColumnWidth(WPARAM wParam, LPARAM lParam)
{
    const int column = static_cast<int>(wParam);
    // Column 0 has a fixed width, and notices sent before Create has finished come from building
    // the list, not from the user.
    if (!m_bCreated || column < 1 || column >= kSolutionColumns) return 0;
    CString entry;
    entry.Format("Column%iWidth", column);
    WriteProfileInt(kSolutionsSection, entry, static_cast<int>(lParam));
    return 0;
}

void CViewAllSolutionsInfo::OnDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int item = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0 || !GetProgMngr()) return;
    // The row position depends on the sort, so the solution number is taken from the Index cell.
    // Text "7  " gives 7, since atoi stops at the spaces, and the request carries the zero-based
    // 6.
    const int number = std::atoi(m_List.GetItemText(item, 1).GetString());
    auto request = std::make_unique<TViewRequest>();
    request->dwView = kCurrentSolutionView;
    request->nValue1 = -1;
    request->nValue2 = number - 1;
    PostViewRequest(std::move(request));
    *result = 1;
}

// Re-reads one solution, given by its zero-based index, and rewrites only the cells that training
// changes. The rows are not sorted again, so a row keeps its place even if its sort key changed.
void CViewAllSolutionsInfo::RefreshSolution(int i)
{
    if (m_List.GetItemCount() == 0) FillAll();
    const int population = Population();
    if (population <= 0 || i < 0 || i >= static_cast<int>(m_Solutions.size())) return;
    TSolutionInfo& info = m_Solutions[static_cast<size_t>(i)];
    // The read goes into a copy, so a failed read leaves the stored figures untouched.
    TSolutionInfo fresh = info;
    if (!m_ReadSolution(i, &fresh)) return;
    info.valueDifference = fresh.valueDifference;
    info.correlation = fresh.correlation;
    info.trainCount = fresh.trainCount;
    info.bestPass = fresh.bestPass;
    info.complexity = fresh.complexity;
    const CString key = IntText(i + 1);
    // Finds the row by its Index text: solution 6 looks for "7  ". This holds in any sort order,
    // and listItem is corrected on the way.
    for (int row = 0; row < std::min(population, m_List.GetItemCount()); ++row) {
        if (m_List.GetItemText(row, 1) != key) continue;
        for (int column : {4, 3, 5, 7})
            m_List.SetItemText(row, column, SolutionCellText(info, column));
        info.listItem = row;
        break;
    }
}

BOOL CViewAllSolutionsInfo::ShowViewWindow(int nCmdShow)
{
    const BOOL shown = ShowView(nCmdShow);
    // Rows laid out while hidden had no heading above them.
    if (nCmdShow == SW_SHOW && m_List.GetSafeHwnd()) m_List.Invalidate();
    return shown;
}

BOOL CViewAllSolutionsInfo::ResizeView(int nXDif, int nYDif, BOOL bRedraw)
{
    if (bRedraw) CViewsBase::Resize(nXDif, nYDif);
    if (!m_List.GetSafeHwnd()) return FALSE;
    CRect r;
    m_List.GetWindowRect(&r);
    ScreenToClient(&r);
    m_List.MoveWindow(r.left, r.top, r.Width() + nXDif, r.Height() + nYDif, bRedraw);
    return TRUE;
}

// OnGenerationDone skips its refill during optimised training, so the list is brought up to date
// once that mode ends.
void CViewAllSolutionsInfo::SetOptimizedTraining(BOOL value)
{
    CViewsBase::SetOptimizedTraining(value);
    if (!value && m_bCreated) FillAll();
}

void CViewAllSolutionsInfo::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kAnimationTimerId) {
        CViewsBase::OnTimer(nIDEvent);
        return;
    }
    // A hidden view neither draws nor advances the frame, which all views of the class share.
    if (m_nShowCmd != SW_SHOW) return;
    const int s = ReadFigure(m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr,
                             &IGeneticNN::get_CurrentTrainingSolution, -1);
    // Covers both -1, for no engine or no current solution, and an index beyond the records read
    // by the last fill.
    if (s < 0 || s >= static_cast<int>(m_Solutions.size())) return;
    TSolutionInfo& info = m_Solutions[static_cast<size_t>(s)];
    // Recorded as well as drawn: AddRow shows this image again after a sort, and sorting by column
    // 0 uses it as the key.
    info.animation = 1;
    if (m_bImages && info.listItem >= 0) m_List.SetCellImage(info.listItem, 0, g_nAnimationFrame);
    // Frames run 1, 2, 3, 4, 5 and back to 1. Image 0 is the resting picture and stays out of the
    // cycle.
    g_nAnimationFrame = g_nAnimationFrame >= 5 ? 1 : g_nAnimationFrame + 1;
}

LRESULT CViewAllSolutionsInfo::OnDataNotify(WPARAM wParam, LPARAM lParam)
{
    CViewsBase::OnDataLoaded(wParam, lParam);
    if (wParam == 1) FillAll();
    return 0;
}

void CViewAllSolutionsInfo::StopAnimation(int i)
{
    if (i < 0 || i >= static_cast<int>(m_Solutions.size())) return;
    TSolutionInfo& info = m_Solutions[static_cast<size_t>(i)];
    info.animation = 0;
    if (m_bImages && info.listItem >= 0) m_List.SetCellImage(info.listItem, 0, 0);
}

LRESULT CViewAllSolutionsInfo::OnSolutionTrained(WPARAM, LPARAM lParam)
{
    // Refreshing comes first because it may fill an empty list and corrects listItem, which
    // StopAnimation then uses to find the row.
    RefreshSolution(static_cast<int>(lParam));
    StopAnimation(static_cast<int>(lParam));
    return 0;
}

LRESULT CViewAllSolutionsInfo::OnGenerationDone(WPARAM wParam, LPARAM)
{
    IGeneticNN* engine = m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr;
    // Only generations of this view's own engine count. Without an engine the id reads as all
    // ones, so an ordinary id does not match.
    if (ReadFigure(engine, &IGeneticNN::get_ID, static_cast<ULONGLONG>(~0ULL)) ==
            static_cast<ULONGLONG>(wParam) &&
        !m_bOptimizedTraining)
        FillAll();
    return 0;
}

LRESULT CViewAllSolutionsInfo::OnRefill(WPARAM, LPARAM)
{
    FillAll();
    return 0;
}

LRESULT CViewAllSolutionsInfo::OnTrainingStarted(WPARAM, LPARAM)
{
    // Setting a timer with an id already in use replaces it, so repeated start messages do not
    // stack timers.
    SetTimer(kAnimationTimerId, kAnimationTimerMs, nullptr);
    return 0;
}

LRESULT CViewAllSolutionsInfo::OnTrainingEvent(WPARAM, LPARAM)
{
    const int s = ReadFigure(m_pCOMContainer ? m_pCOMContainer->m_pGeneticNN : nullptr,
                             &IGeneticNN::get_CurrentTrainingSolution, -1);
    // An index of -1 is harmless here: RefreshSolution and StopAnimation both reject it, though an
    // empty list is still filled first.
    RefreshSolution(s);
    KillTimer(kAnimationTimerId);
    StopAnimation(s);
    return 0;
}
