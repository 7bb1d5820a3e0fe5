// The portfolio view's symbol lists and symbol requests: investments made from the symbols of a
// list file or of a tool's UM_ADDTOPORTFOLIO.
#include <algorithm>
#include <memory>
#include <utility>

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/MassSymbolImportDlg.h"
#include "app/portfolioui/PortfolioGroupEditor.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/FileTypes.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"

namespace {

constexpr LPCSTR kNoSymbolsText = "No Symbols to Import";
constexpr LPCSTR kImportedText = "Completed importing %i symbols";
constexpr LPCSTR kCreateGroupText = "Create Portfolio Group";
// Row 0 is the first group's own row, so its first investment stands at row 1.
constexpr int kFirstInvestmentRow = 1;
constexpr UINT kSelectInvestmentDelayMs = 50;
// The list action that adds the chosen prediction files.
constexpr int kAddFilesAction = 0;

// Adds the upper-case, trimmed symbol once; FALSE when it was empty, invalid or already there.
BOOL AddDistinctSymbol(CString symbol, CStringArray& symbols)
{
    // The symbol is a copy, so the caller's text stays as it was. With " abc " already taken as
    // "ABC", a later "Abc" is refused as a duplicate.
    symbol.Trim();
    symbol.MakeUpper();
    // A non-zero answer from ValidateSymbolText means that the text was rejected.
    if (symbol.IsEmpty() || ValidateSymbolText(symbol, FALSE)) return FALSE;
    for (int i = 0; i < symbols.GetSize(); ++i)
        if (symbols[i] == symbol) return FALSE;
    symbols.Add(symbol);
    return TRUE;
}

// The whole identity counts: a results record of another file's engine is not this one's.
template <class Engine> BOOL IsEngineOf(Engine* engine, WPARAM identity)
{
    // A missing engine or a failed get_ID counts as no match, so the results are then ignored.
    ULONGLONG id = 0;
    return engine && SUCCEEDED(engine->get_ID(&id)) && id == static_cast<ULONGLONG>(identity);
}

// The security data's type, sector and industry as the investment keeps them; TRUE when any
// changed. Industry 0 is no industry known: a name the profile gave is kept then.
BOOL TakeSecurityCodes(CZEVAPortfolioInvestment& investment, ITickerbook* book)
{
    if (!book) return FALSE;
    SHORT type = 0;
    int sector = 0;
    int industry = 0;
    BOOL changed = FALSE;
    // Held over all three comparisons and writes, so another thread taking this lock does not see
    // a half-updated set of codes.
    CSingleLock lock(&investment.Lock, TRUE);
    if (SUCCEEDED(book->get_SecurityType(&type)) && type != investment.SecurityType) {
        investment.SecurityType = type;
        changed = TRUE;
    }
    // Unlike the industry, a sector of 0 is stored like any other value.
    if (SUCCEEDED(book->get_Sector(&sector)) && sector != investment.SectorCode) {
        investment.SectorCode = sector;
        changed = TRUE;
    }
    if (SUCCEEDED(book->get_Industry(&industry)) && industry != 0) {
        // The investment keeps the industry as text, so the number is formatted before it is
        // compared: 35 becomes "35".
        CString code;
        code.Format("%i", industry);
        if (code != investment.Industry) {
            investment.Industry = code;
            changed = TRUE;
        }
    }
    return changed;
}

} // namespace

// Answers 0 when the file cannot be read, 1 when it holds no usable symbol and 2 when there is at
// least one. OnSymbolsJobDone relies on the difference between 0 and 1 to decide whether to tell
// the user.
int CPortfoliosView::ReadSymbolList(const CString& path, CStringArray& symbols)
{
    symbols.RemoveAll();
    CDataTable table;
    // Every line is data: the header, when there is one, is recognised below.
    table.m_bParseHeader = FALSE;
    if (table.LoadFile(path) != CGenericDataParser::kRead) return 0;
    int first = 0;
    if (table.m_nLineCount > 0) {
        // The first field is a header when it contains SYMBOL anywhere in any case, as "Ticker
        // Symbol" does. A list with nothing but such a header answers 1.
        CString head = table.GetField(0, 0, TRUE);
        head.MakeUpper();
        if (head.Find("SYMBOL") >= 0) first = 1;
    }
    // The first field of each line is the symbol and further fields are ignored. AddDistinctSymbol
    // drops blank lines, invalid text and repeats.
    for (int line = first; line < table.m_nLineCount; ++line)
        AddDistinctSymbol(table.GetField(line, 0, TRUE), symbols);
    return symbols.GetSize() > 0 ? 2 : 1;
}

BOOL CPortfoliosView::IsPortfolioFileName(const CString& path)
{
    if (path.GetLength() < 3) return FALSE;
    const CString tail = path.Right(3);
    // The last three characters are compared without the dot and without regard to case.
    return tail.CompareNoCase("nnp") == 0 || tail.CompareNoCase("nnb") == 0 || tail.CompareNoCase("nnt") == 0;
}

// Adds the symbols to the wanted group and answers how many were added, 0 on failure. When names
// is given it must run parallel to symbols, because the two are paired by position.
int CPortfoliosView::AddSymbols(CStringArray& symbols, const CStringArray* names, int group,
                                int* groupCreated)
{
    int created = 0;
    if (groupCreated) *groupCreated = 0;
    if (!m_pPortfolio || symbols.GetSize() < 1 || !m_pPortfolio->EnsureGroup(&created, TRUE)) return 0;
    // Reported before the symbols are added, so the caller learns of a new group even if the
    // adding then fails.
    if (groupCreated) *groupCreated = created;
    CPortfolioGroup* target = m_pPortfolio->GetGroup(group);
    // With no group selected the callers pass -1, and the symbols then go to the first group.
    if (!target) target = m_pPortfolio->GetGroup(0);
    if (!target) return 0;
    const int before = target->GetInvestmentCount();
    int added = 0;
    if (!target->AddSymbols(symbols, 0, &added) || added < 1) return 0;
    // The new investments are taken to stand at the end of the group in symbol order. With 7 there
    // before and 3 added, names 0 to 2 go to investments 7 to 9. An empty name leaves the
    // investment's own.
    if (names)
        for (int i = 0; i < added && i < names->GetSize(); ++i)
            if (CZEVAPortfolioInvestment* investment = target->GetInvestment(before + i))
                if (!(*names)[i].IsEmpty()) investment->SetName((*names)[i]);
    return added;
}

void CPortfoliosView::SaveOrMarkModified()
{
    CZEVAApp* const app = GetZEVAApp();
    // Saving needs both a document and a file path; a portfolio that has not been saved yet is
    // just marked as changed.
    if (app && app->m_pPortfolioDoc && !app->GetPortfolioFilePath().IsEmpty())
        app->m_pPortfolioDoc->SaveToCurrentPath(TRUE);
    else
        MarkModified();
}

// ---- the symbol jobs ------------------------------------------------------------------------------

// One symbol import or multiple-symbol add: what the view gave its thread and what the thread
// did, posted back as the notice's payload (freed with it).
struct CPortfoliosView::TSymbolsJob : QxMessagePayload {
    enum EKind : int { kImport = 0, kMultiple = 1 };
    CPortfoliosView* View = nullptr;
    int Kind = kImport;
    CString Path;
    // Filled for kMultiple jobs; an import works from Path instead.
    std::unique_ptr<TAddSymbolsRequest> Request;
    int Group = -1;
    // Counted before the thread starts, so the end of the job can tell whether the portfolio got
    // its first prediction files through it.
    int FilesBefore = 0;
    int Read = 0; // ReadSymbolList's answer
    int Added = 0;
    int GroupCreated = 0;
    BOOL AnyUnnamed = FALSE;
};

// TRUE means that the thread was started. The outcome comes later through OnSymbolsJobDone.
BOOL CPortfoliosView::StartSymbolImport(const CString& path)
{
    auto job = std::make_unique<TSymbolsJob>();
    job->Kind = TSymbolsJob::kImport;
    job->Path = path;
    return StartSymbolsJob(std::move(job));
}

BOOL CPortfoliosView::StartSymbolsJob(std::unique_ptr<TSymbolsJob> job)
{
    if (!m_pPortfolio || m_bStop.load()) return FALSE;
    job->View = this;
    // Group and file count are read here, before the worker runs, so that a later change of
    // selection does not redirect the symbols.
    job->Group = GetSelectedGroupIndex(-1);
    job->FilesBefore = m_pPortfolio->CountPredictionFiles();
    // Both counters go up before the thread exists, since a quick worker could finish and count
    // down before this method goes on. m_nImportsRunning lasts until the notice has been handled,
    // m_nImportThreads until the worker is done with the view.
    m_nImportsRunning.fetch_add(1);
    m_nImportThreads.fetch_add(1);
    if (BeginThreadWithAffinity(&SymbolsJobWorker, job.get(), THREAD_PRIORITY_NORMAL, FALSE)) {
        // The worker owns the job from its first line and may already have passed it on or freed
        // it, so the pointer is given up here without being looked at.
        job.release();
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    // No worker took over, so both counts are undone here and the job is freed on return.
    m_nImportThreads.fetch_sub(1);
    m_nImportsRunning.fetch_sub(1);
    return FALSE;
}

UINT CPortfoliosView::SymbolsJobWorker(LPVOID param)
{
    std::unique_ptr<TSymbolsJob> job(static_cast<TSymbolsJob*>(param));
    InstallExceptionTranslator(job->Kind == TSymbolsJob::kImport ? "ZEVA.exe (Import Symbol List)"
                                                                 : "ZEVA.exe (Add Multiple Symbols)");
    // Copied out because the job is moved into the message below, while the view is still needed
    // for the counters.
    CPortfoliosView* const view = job->View;
    // An exception must not leave the thread function: the notice and the counter below have to be
    // reached, or the import would count as running for good.
    try {
        if (job->Kind == TSymbolsJob::kImport)
            view->ImportSymbolList(*job);
        else
            view->AddMultipleSymbols(*job);
    } catch (...) {
        // What was added stays; the notice shows it.
    }
    // The list follows on the view's own thread. Without a window to take the notice the job
    // ends here.
    const WPARAM kind = static_cast<WPARAM>(job->Kind);
    // Once posted, the job belongs to the message and OnSymbolsJobDone lowers the running count.
    // When posting fails that handler does not run, so the count is lowered here instead.
    if (!QxPostMessageWithPayload(view->GetSafeHwnd(), UM_DEFERREDUPDATE, kind, std::move(job)))
        view->m_nImportsRunning.fetch_sub(1);
    // This is the worker's last use of the view. Nothing that touches the view may be put after
    // it, because a count of zero says that no import thread needs the view any longer.
    view->m_nImportThreads.fetch_sub(1);
    return 0;
}

void CPortfoliosView::ImportSymbolList(TSymbolsJob& job)
{
    CStringArray symbols;
    job.Read = ReadSymbolList(job.Path, symbols);
    // The stop flag is asked again after reading, as a long file may have taken a while and a
    // stopping view should get no new investments.
    if (job.Read == 2 && !m_bStop.load())
        job.Added = AddSymbols(symbols, nullptr, job.Group, &job.GroupCreated);
}

void CPortfoliosView::AddMultipleSymbols(TSymbolsJob& job)
{
    CStringArray symbols;
    CStringArray names;
    if (job.Request)
        for (const TAddSymbolsPair& pair : job.Request->Pairs) {
            if (m_bStop.load()) break;
            // A name is kept only with an accepted symbol, which keeps both arrays parallel. The
            // pairs abc/First, ABC/Second and xyz with no name give the symbols ABC, XYZ and the
            // names First and an empty one.
            if (AddDistinctSymbol(pair.Symbol, symbols)) names.Add(pair.Name);
        }
    // The record is freed once its symbols are taken.
    job.Request.reset();
    // Investments without a name learn it from their first update.
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i].IsEmpty()) job.AnyUnnamed = TRUE;
    // A stop during the loop leaves a partial list, which is dropped here and not added.
    if (!m_bStop.load()) job.Added = AddSymbols(symbols, &names, job.Group, &job.GroupCreated);
}

// Runs on the view's thread as the end of a symbol job: it brings the list, the other windows and
// the saved state up to date with what the worker added.
LRESULT CPortfoliosView::OnSymbolsJobDone(WPARAM, LPARAM lParam)
{
    // The pointer is borrowed: the payload is freed with its message, so it must not be deleted or
    // kept here.
    auto* const job = reinterpret_cast<TSymbolsJob*>(lParam);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // An unreadable list ends silently; the document keeps the state it had.
    if (job && job->Kind == TSymbolsJob::kImport && job->Read == 1)
        AfxMessageBox(kNoSymbolsText, MB_OK | MB_ICONINFORMATION, 7080);
    // The portfolio is asked for again because the view may have been given another one, or none,
    // while the worker ran.
    if (job && job->Added > 0 && m_pPortfolio) {
        // The row count comes first, so that the rows selected further down exist in the list.
        SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
        // A group made for the symbols is selected and kept, as one made by a command is.
        if (job->GroupCreated) {
            if (m_List.GetSafeHwnd()) m_List.SelectItem(0, TRUE);
            MarkModified();
        }
        BroadcastToOthers(UM_PORTFOLIOCHANGED);
        if (job->Kind == TSymbolsJob::kImport) {
            SaveOrMarkModified();
            AfterPortfolioChange();
            CString done;
            done.Format(kImportedText, job->Added);
            AfxMessageBox(done, MB_OK | MB_ICONINFORMATION);
            // The portfolio's first prediction file: its investment is selected as the user would.
            if (job->FilesBefore == 0 && m_pPortfolio->CountPredictionFiles() > 0 && m_List.GetSafeHwnd()) {
                m_List.SetItemState(kFirstInvestmentRow, LVIS_SELECTED | LVIS_FOCUSED,
                                    LVIS_SELECTED | LVIS_FOCUSED);
                // The timer lets this handler finish before the selection is acted on, 50 ms
                // later.
                SetTimer(kSelectInvestmentTimer, kSelectInvestmentDelayMs, nullptr);
            }
            AddPortfolioToTicker();
            StartInvestmentUpdate();
        } else {
            AfterPortfolioChange();
            SaveOrMarkModified();
            // The update is started for missing names alone; when each accepted symbol came with a
            // name it is left out.
            if (job->AnyUnnamed) StartInvestmentUpdate();
        }
    }
    // Balances the count raised in StartSymbolsJob, whatever the job achieved. It stands after the
    // message boxes, so the import counts as running while one of them is open.
    m_nImportsRunning.fetch_sub(1);
    return 0;
}

LRESULT CPortfoliosView::OnAddToPortfolio(WPARAM, LPARAM lParam)
{
    // The handler takes ownership of the sender's request, so it is freed on each way out unless a
    // job takes it over.
    std::unique_ptr<TAddSymbolsRequest> request(reinterpret_cast<TAddSymbolsRequest*>(lParam));
    if (!request) return 0;
    // Several symbols go to a background job, and 1 then means that it was started. A request with
    // flags but no pairs falls through to the single symbol below.
    if (request->dwFlags != 0 && !request->Pairs.empty()) {
        auto job = std::make_unique<TSymbolsJob>();
        job->Kind = TSymbolsJob::kMultiple;
        job->Request = std::move(request);
        return StartSymbolsJob(std::move(job)) ? 1 : 0;
    }
    if (request->Symbol.IsEmpty()) return 0;
    // Both presets are set before AddInvestments is called, so that it can find them.
    m_strPresetSymbol = request->Symbol;
    m_strPresetDataLocation = request->SecondText;
    return AddInvestments();
}

// ---- the open file's results ----------------------------------------------------------------------

CZEVAPortfolioInvestment* CPortfoliosView::FindSymbolInvestment(const CString& symbol) const
{
    if (!m_pPortfolio || symbol.IsEmpty()) return nullptr;
    // The first match in portfolio order wins, so of two investments with the same symbol the
    // later one is not reached.
    for (int n = 0; n < m_pPortfolio->GetInvestmentCount(); ++n)
        if (CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(n))
            if (investment->GetSymbol().CompareNoCase(symbol) == 0) return investment;
    return nullptr;
}

// Takes the prediction engine's results for the investment with the same symbol. wParam is the
// identity of the sending engine and lParam a record that is read but not freed here. The answer
// is 0 when the results were not for this view and 1 otherwise, even if nothing changed.
LRESULT CPortfoliosView::OnPredSysResults(WPARAM wParam, LPARAM lParam)
{
    const auto* results = reinterpret_cast<const TPredSysResults*>(lParam);
    CZEVAPortfolioInvestment* investment =
        results && m_pContainer && IsEngineOf(m_pContainer->m_pGeneticNN, wParam)
            ? FindSymbolInvestment(results->Name)
            : nullptr;
    if (!investment) return 0;
    if (investment->SetPredSysResults(*results)) {
        MarkModified();
        const int row = m_pPortfolio->GetInvestmentRow(investment);
        // A negative row means that the investment has no row in the list at present, so there is
        // nothing to redraw.
        if (row >= 0) RefreshPredictionColumns(row);
    }
    return 1;
}

LRESULT CPortfoliosView::OnTradeSysResults(WPARAM wParam, LPARAM lParam)
{
    const auto* results = reinterpret_cast<const TTradeSysResults*>(lParam);
    CZEVAPortfolioInvestment* investment =
        results && m_pContainer && IsEngineOf(m_pContainer->m_pTradeSystemBase, wParam)
            ? FindSymbolInvestment(results->Name)
            : nullptr;
    if (!investment) return 0;
    // Unlike the prediction results, these do not mark the portfolio as modified, and the columns
    // are redrawn each time.
    investment->SetTradeSysResults(m_pContainer, *results);
    const int row = m_pPortfolio->GetInvestmentRow(investment);
    if (row >= 0) RefreshTradeSystemColumns(row);
    return 1;
}

// ---- a new portfolio ------------------------------------------------------------------------------

int CPortfoliosView::NewPortfolio(std::unique_ptr<CPortfolio>* made)
{
    // The new portfolio stands in as the view's own while the group is added, because AddGroup and
    // AddFiles work on m_pPortfolio. The previous one is put back before returning.
    CPortfolio* previous = m_pPortfolio;
    auto portfolio = std::make_unique<CPortfolio>();
    if (m_pInvestmentPM) portfolio->SetProgramManager(m_pInvestmentPM.get());
    // The rows shown belong to the previous portfolio and must be gone before the pointer changes.
    SetListItemCount(0, TRUE);
    // While this is set, AddFiles stores its choice for SetViewPortfolio instead of acting on it.
    // The two resets below drop what an earlier run may have left, so they have to come before
    // AddGroup.
    m_bNewPortfolioMode = TRUE;
    m_bFilesAwaitAdoption = FALSE;
    m_strListAwaitingAdoption.Empty();
    m_pPortfolio = portfolio.get();
    AfxMessageBox(kCreateGroupText, MB_OK | MB_ICONINFORMATION, 7013);
    const BOOL added = m_GroupAdder ? m_GroupAdder(*portfolio) : [&] {
        // Add Group adds it at once in this mode, then asks for the portfolio's files.
        AddGroup();
        return portfolio->GroupCount >= 1 ? TRUE : FALSE;
    }();
    m_bNewPortfolioMode = FALSE;
    // The view never points at a portfolio its caller may delete: the adopted one is named later.
    m_pPortfolio = previous;
    // Without a group the new portfolio is given up: the stored choice is dropped, the list shows
    // the previous portfolio again and the object is freed on return.
    if (!added || portfolio->GroupCount < 1) {
        m_bFilesAwaitAdoption = FALSE;
        m_strListAwaitingAdoption.Empty();
        RefreshList();
        return 0;
    }
    // A caller that passes no receiver still gets 1, but the new portfolio is destroyed here.
    if (made) *made = std::move(portfolio);
    return 1;
}

std::unique_ptr<CPortfolio> CPortfoliosView::RunNewPortfolioWizard()
{
    std::unique_ptr<CPortfolio> made;
    return NewPortfolio(&made) ? std::move(made) : nullptr;
}

void CPortfoliosView::SetViewPortfolio(CPortfolio* portfolio)
{
    // The view keeps a plain pointer and does not own the portfolio. Null is accepted and leaves
    // the view without one.
    m_pPortfolio = portfolio;
    RefreshList();
    // What the new portfolio's Add ZEVA File chose goes into the portfolio adopted for it.
    const CString list = std::exchange(m_strListAwaitingAdoption, CString());
    // The exchange clears the flag even when no files are pending, so a choice is used once.
    // AddFiles stores either files or a symbol list in one run, which is why one branch is enough.
    if (std::exchange(m_bFilesAwaitAdoption, FALSE) && m_PendingFiles.GetSize() > 0) {
        SetListActionRunner(kAddFilesAction, [this] { ApplyAddFiles(); });
        QueueListAction(kAddFilesAction);
    } else if (!list.IsEmpty() && m_pPortfolio) {
        StartSymbolImport(list);
    }
}

LRESULT CPortfoliosView::OnFileDataLoaded(WPARAM, LPARAM)
{
    CZEVAPortfolioInvestment* investment = m_pPortfolio ? m_pPortfolio->GetCurrentInvestment() : nullptr;
    // The loaded file's symbol fills a gap and does not replace a symbol the investment already
    // has.
    if (investment && investment->GetSymbol().IsEmpty() && m_pContainer) {
        investment->SetSymbol(m_pContainer->GetSymbol());
        // The container may have no symbol either; then nothing changed and the portfolio is not
        // marked.
        if (!investment->GetSymbol().IsEmpty()) {
            const int row = m_pPortfolio->GetInvestmentRow(investment);
            if (row >= 0) RedrawRows(row, 1);
            MarkModified();
        }
    }
    UpdateCommandStates();
    return 0;
}

int CPortfoliosView::AddOpenFile(const CString& path)
{
    // EnsureGroup stands last because it can create a group, which must not happen for a path that
    // is refused anyway.
    if (path.IsEmpty() || IsPortfolioFileName(path) || !m_pPortfolio || !EnsureGroup(TRUE)) return 0;
    const int selected = GetSelectedGroupIndex(-1);
    CPortfolioGroup* group = m_pPortfolio->GetGroup(selected < 0 ? 0 : selected);
    int index = -1;
    CZEVAPortfolioInvestment* investment =
        group ? m_pPortfolio->AddPredictionFileToGroup(group, &index, path, 0) : nullptr;
    if (!investment) return 0;
    if (m_pContainer) {
        CString text;
        // Each value is taken over when its read succeeds; a failed read leaves what the
        // investment has. The text buffer is reused from one read to the next.
        if (m_pContainer->ReadSymbol(text)) investment->SetSymbol(text);
        if (m_pContainer->ReadSecurityName(text)) investment->SetName(text);
        if (m_pContainer->ReadNotes(text)) investment->SetNotes(text);
        if (m_pContainer->GetDataFileLoc(text)) investment->SetDataLocation(text);
        TakeSecurityCodes(*investment, m_pContainer->m_pTickerbook);
    }
    MarkModified();
    m_pPortfolio->SetCurrentInvestment(investment);
    RefreshPositionColumns(investment);
    SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
    BroadcastToOthers(UM_PORTFOLIOCHANGED);
    UpdateCommandStates();
    return 1;
}

// Makes the first investment with this prediction file the current one and selects its row. When
// none matches the answer is null and the current investment stays as it was.
CZEVAPortfolioInvestment* CPortfoliosView::SelectFile(const CString& path, BOOL scroll)
{
    if (!m_pPortfolio || path.IsEmpty()) return nullptr;
    for (int n = 0; n < m_pPortfolio->GetInvestmentCount(); ++n) {
        CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(n);
        // The path has to match the stored one exactly; case and spelling are not evened out.
        if (!investment || investment->PredictionFile != path) continue;
        m_pPortfolio->SetCurrentInvestment(investment);
        const int row = m_pPortfolio->GetInvestmentRow(investment);
        if (row >= 0 && m_List.GetSafeHwnd()) m_List.SelectItem(row, scroll);
        return investment;
    }
    return nullptr;
}

IPredictionDocument* CPortfoliosView::GetPredictionDocument() const
{
    if (m_PredictionDocument) return m_PredictionDocument();
    CZEVAApp* const app = GetZEVAApp();
    return app ? app->GetPredictionDocument() : nullptr;
}

// Brings the investment in line with the open file and answers whether anything changed. The
// caller must have checked m_pContainer, which is used here without a test.
BOOL CPortfoliosView::TakeOpenFileValues(CZEVAPortfolioInvestment& investment, const CString& symbol)
{
    BOOL changed = FALSE;
    if (IGeneticNN* optimiser = m_pContainer->m_pGeneticNN) {
        double correlation = 0;
        int progress = 0;
        // The lock covers the two result values and is released at the end of this block, before
        // the other fields are touched.
        CSingleLock lock(&investment.ResultsLock, TRUE);
        if (SUCCEEDED(optimiser->get_AvgEvalCorrelationCoef(&correlation)) &&
            correlation != investment.PredSysResults.Stat1) {
            investment.PredSysResults.Stat1 = correlation;
            changed = TRUE;
        }
        if (SUCCEEDED(optimiser->get_Progress(&progress)) && progress != investment.PredSysResults.StatInt) {
            investment.PredSysResults.StatInt = progress;
            changed = TRUE;
        }
    }
    CString text;
    // Symbol, name and notes are filled in where they are empty, so existing text is kept. Data
    // location and bar interval follow the open file even when they already have a value.
    if (investment.GetSymbol().IsEmpty() && !symbol.IsEmpty()) {
        investment.SetSymbol(symbol);
        changed = TRUE;
    }
    if (investment.GetName().IsEmpty() && m_pContainer->ReadSecurityName(text) && !text.IsEmpty()) {
        investment.SetName(text);
        changed = TRUE;
    }
    if (m_pContainer->GetDataFileLoc(text) && text.CompareNoCase(investment.GetDataLocation()) != 0) {
        investment.SetDataLocation(text);
        changed = TRUE;
    }
    const int interval = m_pContainer->GetIntradayInterval();
    if (interval != investment.BarMinutes) {
        investment.BarMinutes = interval;
        // The price format is renewed after the new interval is stored.
        investment.UpdatePriceFormat();
        changed = TRUE;
    }
    if (investment.GetNotes().IsEmpty() && m_pContainer->ReadNotes(text) && !text.IsEmpty()) {
        investment.SetNotes(text);
        changed = TRUE;
    }
    // The call stands on the left of the || on purpose: the other way round, an earlier change
    // would skip it and the security codes would not be taken.
    return TakeSecurityCodes(investment, m_pContainer->m_pTickerbook) || changed;
}

LRESULT CPortfoliosView::OnPredFileOpened(WPARAM, LPARAM)
{
    if (!m_pPortfolio) return 0;
    IPredictionDocument* const document = GetPredictionDocument();
    // A replaced path function goes first, then the document; without either the path is empty,
    // and nothing is added or selected for it.
    const CString path = m_OpenFilePath ? m_OpenFilePath() : document ? document->GetPathName() : CString();
    // With no group there is nothing to select, so the opened file becomes the portfolio's first
    // investment.
    if (m_pPortfolio->GroupCount < 1) {
        AddOpenFile(path);
        return 0;
    }
    // Selected here, scrolled to the top only when "AutoScrollToInst" asks for it.
    if (!SelectFile(path, m_bAutoScrollToInst ? TRUE : FALSE)) return 0;
    CZEVAPortfolioInvestment* const investment = m_pPortfolio->GetCurrentInvestment();
    if (investment) {
        // Stays empty without a container, and the checks below then compare against an empty
        // symbol.
        CString symbol;
        if (m_pContainer) m_pContainer->ReadSymbol(symbol);
        // The trade-system parameters belong to exactly this symbol.
        const TTradeSysParams* params = m_pContainer && document && !document->GetPathName().IsEmpty() &&
                                                symbol == investment->GetSymbol()
                                            ? document->GetOpenTradeSysParams()
                                            : nullptr;
        if (params) {
            // The parameters are copied as a whole under the lock, so that other threads taking it
            // do not read a mix of old and new.
            CSingleLock lock(&investment->Lock, TRUE);
            investment->TradeSysParams = *params;
        }
        m_strLastOpenedFile = investment->GetPredictionFile();
        // Values are taken when the investment has no symbol yet or has the file's own, ignoring
        // case. A file for another symbol leaves the investment untouched.
        if (m_pContainer &&
            (investment->GetSymbol().IsEmpty() || investment->GetSymbol().CompareNoCase(symbol) == 0) &&
            TakeOpenFileValues(*investment, symbol)) {
            MarkModified();
            const int row = m_pPortfolio->GetInvestmentRow(investment);
            if (row >= 0) RedrawRows(row, 1);
        }
    }
    m_OpenFileSyncTime = CTime::GetCurrentTime();
    const InvestmentHandle handle = investment ? investment->GetHandle() : 0;
    // Opening A and then B leaves B as the open investment and A as the previous one. Opening B
    // again changes neither, so A is not lost.
    if (handle != m_nOpenFileInvestment) {
        m_nPreviousOpenFileInvestment = m_nOpenFileInvestment;
        m_nOpenFileInvestment = handle;
    }
    return 0;
}

void CPortfoliosView::SelectFileInvestment(const CString& path)
{
    if (!m_pPortfolio) return;
    if (m_pPortfolio->GroupCount < 1) {
        AddOpenFile(path);
        return;
    }
    // Remembered because selecting may change the number of rows; the list's count is set again
    // only if it did.
    const int rows = m_pPortfolio->GetListRowCount();
    SelectFile(path);
    if (m_pPortfolio->GetListRowCount() != rows) SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
}

// ---- Add ZEVA File --------------------------------------------------------------------------------

namespace {

// The two filters hold the same entries in a different order, because the dialog starts with the
// first. AddFiles offers symbol lists first while the portfolio has no rows, and ZEVA files first
// after that.
constexpr LPCSTR kListsFirstFilter =
    "Symbol List (1 Symbol per Line) (*.txt) |*.txt|Symbol List (1 Symbol per Line) "
    "(*.csv) |*.csv|ZEVA Files (*.zvn) |*.zvn|All Files (*.*) |*.*||";
constexpr LPCSTR kFilesFirstFilter =
    "ZEVA Files (*.zvn) |*.zvn|Symbol List (1 Symbol per Line) (*.txt) "
    "|*.txt|Symbol List (1 Symbol per Line) (*.csv) |*.csv|All Files (*.*) |*.*||";
constexpr LPCSTR kInvalidPathText = "%s\nfile contains an invalid path\nplease verify the path and try again";
constexpr DWORD kAddFilesDialogFlags = 0x8830C;
// These values are compared with the answer of GetFileTypeFromExtension and have to agree with it.
constexpr int kCsvType = 0;
constexpr int kTextType = 2;

BOOL ChooseFiles(CWnd* owner, const CString& filter, CStringArray& paths)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, kAddFilesDialogFlags, filter, owner);
    if (dialog.DoModal() != IDOK) return FALSE;
    for (POSITION at = dialog.GetStartPosition(); at;)
        paths.Add(dialog.GetNextPathName(at));
    return TRUE;
}

BOOL IsNonEmptyFile(const CString& path)
{
    CFileStatus status;
    // A missing file, a folder and a file of zero bytes all answer FALSE.
    return CFile::GetStatus(path, status) && !(status.m_attribute & CFile::directory) && status.m_size > 0;
}

} // namespace

// Lets the user choose files and sorts them into a symbol list to import or prediction files to
// add. The work itself is done later, by a symbol job or by ApplyAddFiles through the list's
// action queue.
void CPortfoliosView::AddFiles()
{
    m_PendingFiles.RemoveAll();
    if (!m_pPortfolio) return;
    EnsureGroup(FALSE);
    // The target is read before the dialog opens, so the files go to the group that was selected
    // when the command was given.
    int target = GetSelectedGroupIndex(-1);
    const CString filter = HasPortfolioRows() ? kFilesFirstFilter : kListsFirstFilter;
    CStringArray chosen;
    if (!(m_FilesChooser ? m_FilesChooser(filter, chosen) : ChooseFiles(this, filter, chosen))) return;
    // Without a selected group the files go to the first one, which EnsureGroup(TRUE) provides if
    // needed. This waits until the dialog has been accepted.
    if (target < 0) {
        EnsureGroup(TRUE);
        target = 0;
    }
    if (!m_pPortfolio->GetGroup(target)) return;
    for (int i = 0; i < chosen.GetSize(); ++i) {
        // A bad entry is reported and skipped while the good ones go on. A name ending in "*.*" is
        // skipped without a message.
        if (IsNonEmptyFile(chosen[i])) {
            m_PendingFiles.Add(chosen[i]);
        } else if (chosen[i].Right(3) != "*.*") {
            CString text;
            text.Format(kInvalidPathText, chosen[i].GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // A single text or comma-delimited file is read as a symbol list. Among several chosen files
    // the type is not looked at, and they are all treated as prediction files.
    if (m_PendingFiles.GetSize() == 1) {
        const int type = GetFileTypeFromExtension(m_PendingFiles[0], TRUE);
        if (type == kCsvType || type == kTextType) {
            // Copied before the array is emptied, as the path is still needed for the import.
            const CString list = m_PendingFiles[0];
            m_PendingFiles.RemoveAll();
            // A new portfolio is not the view's until its caller adopts it: the import waits.
            if (m_bNewPortfolioMode)
                m_strListAwaitingAdoption = list;
            else
                StartSymbolImport(list);
            return;
        }
    }
    if (m_PendingFiles.GetSize() < 1) return;
    // The queued action runs after this method has returned, so the target is kept as an index in
    // a member.
    m_nAddFilesGroup = target;
    if (m_bNewPortfolioMode) {
        m_bFilesAwaitAdoption = TRUE;
        return;
    }
    SetListActionRunner(kAddFilesAction, [this] { ApplyAddFiles(); });
    QueueListAction(kAddFilesAction);
}

// Runs the import dialog, or its replacement, and answers the dialog's result. processed must not
// be null, since the count is written through it.
int CPortfoliosView::RunMassImport(const TMassImportParams& params, int* processed)
{
    // The importing state is set around the whole run and taken back before the result is
    // returned, also after a cancel.
    SetImportingSymbols(TRUE);
    const int result = m_MassImportRunner ? m_MassImportRunner(params, processed) : [&] {
        CMassSymbolImportDlg dialog(params, this);
        const int answer = static_cast<int>(dialog.DoModal());
        *processed = dialog.GetProcessedCount();
        return answer;
    }();
    SetImportingSymbols(FALSE);
    return result;
}

void CPortfoliosView::ApplyAddFiles()
{
    // The group is looked up again by index, because the portfolio may have changed between
    // queueing and running.
    CPortfolioGroup* group = m_pPortfolio ? m_pPortfolio->GetGroup(m_nAddFilesGroup) : nullptr;
    CStringArray paths;
    // The pending files are moved into a local array before anything can return, so a second run
    // finds nothing to add twice.
    paths.Copy(m_PendingFiles);
    m_PendingFiles.RemoveAll();
    if (!group) return;
    // The count before adding is the index of the first new investment: with 4 there and 3 added,
    // the import covers 4 to 6.
    const int before = group->GetInvestmentCount();
    int added = 0;
    if (!group->AddPredictionFiles(paths, 0, 1, &added) || added < 1) return;

    TMassImportParams params;
    params.AddFiles = 1;
    params.Group = group;
    params.Count = added;
    params.FirstIndex = before;
    int processed = 0;
    // On OK every added file is committed. After a cancel one more than the processed count is:
    // with 5 added and 2 processed, 3 stay. The clamp keeps the number from passing 5 when all had
    // been processed.
    const int result = RunMassImport(params, &processed);
    // A cancelled load keeps the file it was working on.
    group->CommitPendingAdds(result == IDOK ? added : std::clamp(processed + 1, 0, added));

    SetListItemCount(m_pPortfolio->GetListRowCount(), TRUE);
    MarkModified();
    BroadcastToOthers(UM_PORTFOLIOCHANGED);
    AfterPortfolioChange();
    UpdateCurrentRowMark();
    if (!m_bNewPortfolioMode) {
        CZEVAPortfolioInvestment* current = m_pPortfolio->GetCurrentInvestment();
        CString open;
        if (IPredictionDocument* document = GetPredictionDocument()) open = document->GetPathName();
        const CString path = current ? current->GetPredictionFile() : CString();
        // The current investment's file is opened when no document has a path yet; a file that is
        // already open is not replaced. This is left out for a new portfolio, which the view has
        // not adopted yet.
        if (open.IsEmpty() && !path.IsEmpty()) {
            if (m_OpenPredictionFile) {
                m_OpenPredictionFile(path);
            } else if (CZEVAApp* app = GetZEVAApp(); app && app->m_pPortfolioDoc) {
                app->m_pPortfolioDoc->OpenPredictionFile(path);
            }
        }
    }
    UpdateCommandStates();
}
