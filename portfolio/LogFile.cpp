/*
 * Writes three kinds of log (performance, output, and errors and messages) as CSV, HTML or plain
 * text, with new entries placed ahead of older ones. A write sets CurrentLog, loads the whole file
 * with OpenLog, collects rows with AppendPendingText and puts the file back with WritePendingText;
 * m_OperationLock covers that sequence because the steps share FileText, FilePath and PendingText.
 * Messages also need a process-wide busy flag, and those that find it taken wait in a queue
 * drained by one detached thread. The engine logs take their figures through a reader registered
 * beforehand.
 */
#include "portfolio/LogFile.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#include "foundation/base/StringHelpers.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Clock.h"
#include "platform/core/FileException.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/SpecialFolders.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// One errors-and-messages write at a time across every log of the program.
std::atomic_flag& LogWriteBusy()
{
    return qx::ProcessObject<std::atomic_flag, "portfolio.log-write-busy">();
}
std::atomic<ILogEngineReader*>& EngineReader()
{
    return qx::ProcessObject<std::atomic<ILogEngineReader*>, "portfolio.log-engine-reader">();
}

constexpr int kShortLogBytes = 20;
constexpr int kColumnCount = 17;
// COLORREF keeps red in the lowest byte and blue in the third, so 0x0000F5 is a red and 0xFF0000 a
// blue.
constexpr COLORREF kHeaderBackground = 0xC8C8C8;
constexpr COLORREF kErrorColour = 0x0000F5;
constexpr COLORREF kInformationColour = 0xFF0000;
constexpr COLORREF kUpColour = 0x007F00;
constexpr COLORREF kDownColour = 0x0000F5;

struct Column {
    const char* name;
    int width;
    int alignment;
};
// The order fixes the header and the cells of a full performance row: 11 columns from File to
// Total Passes for the prediction part, then 6 for the trade part. WritePerformanceLog colours
// cells 8 and 12 by index, so moving a column means changing those numbers and the Format calls
// too.
const Column kColumns[kColumnCount] = {
    {"File", 234, 0},
    {"Time Stamp", 170, 0},
    {"Pred Sys Generation", 84, 1},
    {"Pred Sys Confidence Level", 75, 1},
    {"Avg Low Error", 72, 1},
    {"Avg Value Difference", 86, 1},
    {"Avg Correlation Coef", 82, 1},
    {"Avg Complexity Level", 91, 1},
    {"Overall Movement Direction", 95, 2},
    {"Pred Sys Elapsed Time", 85, 2},
    {"Total Passes", 73, 1},
    {"Trade Sys Generation", 94, 1},
    {"Last Trade Position", 88, 2},
    {"Trade Sys Confidence Level", 100, 1},
    {"Total Profit", 123, 1},
    {"Annualized Return", 85, 1},
    {"Trade Sys Elapsed Time", 95, 2},
};

const char* const kLogNames[3] = {"Performance Log", "Output Log", "ZEVA Program Errors and Messages Log"};
const char* const kTableIds[3] = {"PerformanceTable1", "OutputTable1", "ZEVAProgramErrorsTable1"};
const char* const kOutputHeader = "File,Time Stamp,Last File's Date,Confidence Level,Output...,,,,\r\n";
const char* const kMessagesHeader = "Time Stamp,Entry Type,Description\r\n";

CString PerformanceHeader()
{
    CString header;
    for (int i = 0; i < kColumnCount; ++i)
        header += (i ? "," : "") + CString(kColumns[i].name);
    return header + "\r\n";
}

CString HeaderLine(int log)
{
    if (log == kPerformanceLog) return PerformanceHeader();
    if (log == kOutputLog) return kOutputHeader;
    return kMessagesHeader;
}

CString Extension(int type)
{
    if (type == kLogHtml) return ".htm";
    if (type == kLogText) return ".txt";
    return ".csv";
}

CString TimeStamp()
{
    // The # flag drops leading zeros from month, day and hour. The result has no comma, so it can
    // stand in a comma-separated row as it is.
    return CTime(QxNow()).Format("%#m/%#d/%y %#I:%M %p");
}

// Repeats until nothing is found, so runs shrink fully: four spaces become two, then one. The
// replacement must not contain the searched text, or the loop would not end.
void ReplaceAll(CString& text, const char* from, const char* to)
{
    while (text.Replace(from, to) > 0) {
    }
}

// Hides commas that belong to a value behind a placeholder, which SplitRowIntoCells turns back
// after it has cut the row at the real commas.
CString Commaless(CString text)
{
    text.Replace(',', kCommaPlaceholder);
    return text;
}

// "%i:%M" of a span: whole hours, then the minutes.
CString ElapsedText(LONGLONG seconds)
{
    // 3725 seconds give "1:02": one whole hour, then 62 minutes modulo 60. A negative span is
    // shown as "0:00".
    if (seconds < 0) seconds = 0;
    CString text;
    text.Format("%i:%02i", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60));
    return text;
}

} // namespace

// Registers the object through which WriteOutputLog and WritePerformanceLog read the engines. The
// bare pointer is stored, so the reader must outlive those calls; while it is null, both write
// nothing.
void SetLogEngineReader(ILogEngineReader* reader)
{
    EngineReader() = reader;
}

CString EscapeHtml(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// ---- construction and settings ---------------------------------------------------------------

CLogFile::CLogFile()
{
    RetryWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
    OpenFile = [](CFile& file, const CString& path, UINT mode) {
        CFileException error;
        if (file.Open(path, mode, &error)) return 0;
        // A failed open with cause 0 is reported as a generic error, since 0 means success to the
        // callers.
        return error.m_cause != 0 ? error.m_cause : static_cast<int>(CFileException::genericException);
    };
}

// Delegates to the default constructor, so the copy gets the standard RetryWait and OpenFile.
// Entries waiting in the other log's queue stay there.
CLogFile::CLogFile(const CLogFile& other) : CLogFile()
{
    CopySettings(other);
    FileText = other.FileText;
    PendingText = other.PendingText;
}

CLogFile& CLogFile::operator=(const CLogFile& other)
{
    if (this == &other) return *this;
    std::lock_guard<std::recursive_mutex> lock(m_OperationLock);
    CopySettings(other);
    FilePath = other.FilePath;
    FileText = other.FileText;
    PendingText = other.PendingText;
    return *this;
}

void CLogFile::CopySettings(const CLogFile& o)
{
    Folder = o.Folder;
    OverwriteEveryTime = o.OverwriteEveryTime;
    LogErrorsAndMessages = o.LogErrorsAndMessages;
    LogFiveDayOutput = o.LogFiveDayOutput;
    LogTomorrowOutput = o.LogTomorrowOutput;
    LogPredSysPerformance = o.LogPredSysPerformance;
    LogTradeSysPerformance = o.LogTradeSysPerformance;
    FileType = o.FileType;
    CurrentLog = o.CurrentLog;
}

// The worker thread is detached and uses this object, so the destructor waits until it has ended.
// Queued entries are discarded, while a write already under way is finished first. The wait
// releases m_QueueLock, which the worker needs in order to see m_Closing.
CLogFile::~CLogFile()
{
    std::unique_lock<std::mutex> lock(m_QueueLock);
    m_Closing = true;
    m_Queue.clear();
    m_QueueIdle.wait(lock, [this] { return !m_QueueRunning; });
}

// CurrentLog is left out, because the write methods change it as they go.
BOOL CLogFile::SameSettings(const CLogFile& o) const
{
    return Folder == o.Folder && OverwriteEveryTime == o.OverwriteEveryTime &&
                   LogErrorsAndMessages == o.LogErrorsAndMessages && LogFiveDayOutput == o.LogFiveDayOutput &&
                   LogTomorrowOutput == o.LogTomorrowOutput && LogPredSysPerformance == o.LogPredSysPerformance &&
                   LogTradeSysPerformance == o.LogTradeSysPerformance && FileType == o.FileType
               ? TRUE
               : FALSE;
}

// Accepts a stored folder that is really a full file path and cuts the file name off, keeping the
// separator: a path of 20 characters ending in a 10-character name of a known type leaves the
// first 10.
CString CLogFile::RepairFolder(const CString& folder)
{
    if (GetFileTypeFromExtension(folder, TRUE) < 0) return folder;
    const CString name = GetFileNameFromPath(folder);
    if (name.IsEmpty() || folder.GetLength() < name.GetLength() || folder.Right(name.GetLength()) != name)
        return folder;
    return folder.Left(folder.GetLength() - name.GetLength());
}

// The order of the fields is the archive format, so it must stay the same in both branches. The
// three reserved integers are written as 0 and their values are discarded on reading. A version
// below 0 or above kLogFileVersion throws before a setting is touched.
void CLogFile::Serialize(CArchive& ar)
{
    int reserved = 0;
    if (ar.IsStoring()) {
        ar << kLogFileVersion << Folder << OverwriteEveryTime << LogErrorsAndMessages << LogFiveDayOutput
           << LogTomorrowOutput << LogPredSysPerformance << FileType << reserved << reserved
           << LogTradeSysPerformance << reserved;
        return;
    }
    int version = 0;
    ar >> version;
    if (version < 0 || version > kLogFileVersion) {
        CString name;
        name.Format("CLogFile v%i", version);
        AfxThrowArchiveException(CArchiveException::badSchema, name);
    }
    ar >> Folder >> OverwriteEveryTime >> LogErrorsAndMessages >> LogFiveDayOutput >> LogTomorrowOutput >>
        LogPredSysPerformance >> FileType >> reserved >> reserved >> LogTradeSysPerformance >> reserved;
    Folder = RepairFolder(Folder);
}

// Reads a layout that has no version number, knows just a CSV flag and lacks the trade system
// setting, which is therefore switched on. Storing in this layout throws.
void CLogFile::SerializeOld(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, "CLogFile");
    int csv = 0;
    ar >> Folder >> OverwriteEveryTime >> LogErrorsAndMessages >> LogFiveDayOutput >> LogTomorrowOutput >>
        LogPredSysPerformance >> csv;
    FileType = csv != 0 ? kLogCsv : kLogText;
    LogTradeSysPerformance = 1;
    Folder = RepairFolder(Folder);
}

CString CLogFile::GetEntryTypeName(int type)
{
    switch (type) {
    case kLogError: return "Error";
    case kLogInformation: return "Information";
    case kLogOther: return "Other";
    default: return CString();
    }
}

CString CLogFile::GetPerformanceColumnName(int column)
{
    return column >= 0 && column < kColumnCount ? CString(kColumns[column].name) : CString();
}

int CLogFile::GetPerformanceColumnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].width : 95;
}

// ---- files -----------------------------------------------------------------------------------

CString CLogFile::OwnerPrefix(CZEVAPortfolioInvestment* investment) const
{
    if (!investment) return CString();
    CString owner = investment->GetName();
    owner.TrimRight('.');
    if (owner.IsEmpty()) owner = investment->GetSymbol();
    // The name may come from a web page: it must stay one file name inside the folder.
    owner = MakeSymbolFileName(owner);
    CString clean;
    // The cast matters: where char is signed, letters above 0x7F would be negative and be dropped
    // with the control characters.
    for (int i = 0; i < owner.GetLength(); ++i)
        if (static_cast<unsigned char>(owner[i]) >= 0x20 && owner[i] != 0x7F) clean += owner[i];
    ReplaceAll(clean, "..", ".");
    clean.Trim();
    if (clean.IsEmpty() || clean == ".") return CString();
    return clean + "'s ";
}

// The path depends on CurrentLog and FileType, so CurrentLog must be set before OpenLog is called.
// An empty Folder selects a Logs folder under the common data folder and creates it, leaving the
// setting empty. The messages log has no owner prefix, so its entries go to one file whatever the
// investment.
CString CLogFile::GetLogFilePath(CZEVAPortfolioInvestment* investment)
{
    CString folder = Folder;
    if (folder.IsEmpty()) {
        folder = GetCommonDataFolder();
        if (!folder.IsEmpty() && folder.Right(1) != "/" && folder.Right(1) != "\\") folder += "/";
        folder += "Logs/";
        CreateFolderPath(folder);
    } else if (folder.Right(1) != "\\" && folder.Right(1) != "/") {
        Folder += "\\";
        folder = Folder;
    }
    const int log = CurrentLog >= 0 && CurrentLog <= 2 ? CurrentLog : kMessagesLog;
    const CString prefix = log == kMessagesLog ? CString() : OwnerPrefix(investment);
    return folder + prefix + kLogNames[log] + Extension(FileType);
}

// Returns 0 on success, otherwise a nonzero cause. A sharing violation is tried once more after
// RetryWait, as the other holder may let go in the meantime; other causes are returned at once.
int CLogFile::OpenFileWithRetry(CFile& file, const CString& path, UINT mode)
{
    if (path.IsEmpty()) return 2;
    int cause = OpenFile(file, path, mode);
    if (cause == CFileException::sharingViolation) {
        if (RetryWait) RetryWait();
        cause = OpenFile(file, path, mode);
    }
    return cause;
}

namespace {

// The log as a whole new file: the old one stays whole until the new one is complete. A file
// another writer holds is a sharing violation.
int ReplaceLog(CLogFile& log, const CString& path, const std::string& bytes)
{
    CFile guard;
    // The guard holds the path exclusively while the replacement is written, and opening it shows
    // whether another writer is there. modeNoTruncate keeps the old contents, which must survive
    // if the write fails.
    const int cause = log.OpenFileWithRetry(guard, path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                                             CFile::shareExclusive);
    if (cause != 0) return cause;
    const BOOL ok = WriteFileReplacing(path, bytes.data(), bytes.size());
    guard.Abort();
    return ok ? 0 : static_cast<int>(CFileException::diskFull);
}

} // namespace

// Writes a log without entries: the column header for CSV, a page with a title and a table of one
// header row for HTML, an empty file for text. The outcome is left in m_OpenCause, which OpenLog
// checks.
void CLogFile::CreateLogFile(const CString& path, CZEVAPortfolioInvestment* investment)
{
    const int log = CurrentLog >= 0 && CurrentLog <= 2 ? CurrentLog : kMessagesLog;
    CString text;
    if (FileType == kLogCsv) {
        text = HeaderLine(log);
    } else if (FileType == kLogHtml) {
        CString title;
        if (log == kMessagesLog) title = kLogNames[log];
        else title.Format("%s%s", OwnerPrefix(investment).GetString(), kLogNames[log]);
        title = EscapeHtml(title);
        text = CHtmlWriter::FormatHead(title);
        THtmlCell heading;
        heading.Text = title;
        heading.Alignment = 2;
        heading.FontSize = 4;
        text += CHtmlWriter::FormatParagraph(&heading, nullptr);
        int count = 0;
        THtmlCell* cells = SplitRowIntoCells(HeaderLine(log), &count, TRUE);
        int width = 0;
        if (log == kPerformanceLog) {
            for (int i = 0; i < count; ++i) {
                cells[i].Width = GetPerformanceColumnWidth(i);
                width += cells[i].Width;
            }
        }
        text += CHtmlWriter::BeginTable(kTableIds[log], nullptr, width, 1, 0, 2, "8pt", "Arial");
        text += CHtmlWriter::WriteTableRow(cells, count, nullptr);
        delete[] cells;
        text += CHtmlWriter::EndTable(nullptr);
        text += CHtmlWriter::FormatFoot();
    }
    m_OpenCause = ReplaceLog(*this, path, std::string(text.GetString(), static_cast<size_t>(text.GetLength())));
}

// Prepares a write: finds the path, creates the file when needed and loads it whole into FileText.
// On failure it returns 0, with the cause of a failed open or create in m_OpenCause. A failed read
// leaves that cause at 0, which AddEntry turns into -1. With OverwriteEveryTime set to 1 the file
// is created anew each time, so it ends up holding just the latest write.
int CLogFile::OpenLog(CZEVAPortfolioInvestment* investment)
{
    const CString path = GetLogFilePath(investment);
    m_OpenCause = 0;
    bool create = OverwriteEveryTime == 1;
    if (!create) {
        struct stat st {};
        if (::stat(path, &st) != 0) create = true;
        else if (st.st_size <= kShortLogBytes && (FileType == kLogCsv || FileType == kLogHtml)) create = true;
    }
    if (create) {
        CreateLogFile(path, investment);
        if (m_OpenCause != 0) return 0;
    }
    CFile file;
    m_OpenCause = OpenFileWithRetry(file, path, CFile::modeRead | CFile::shareDenyNone);
    if (m_OpenCause != 0) return 0;
    try {
        const ULONGLONG length = file.GetLength();
        std::string text(static_cast<size_t>(length), '\0');
        if (length) text.resize(file.Read(text.data(), static_cast<UINT>(length)));
        file.Close();
        FileText = std::move(text);
    } catch (const CException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0; // a log too large to hold (a damaged or sparse file) is a read failure like any other
    }
    FilePath = path;
    PendingText.clear();
    return 1;
}

void CLogFile::AppendPendingText(const CString& text)
{
    if (!text.IsEmpty()) PendingText.append(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Puts the pending rows in front of the older entries and rewrites the file. The loaded state is
// cleared whether or not the write worked, so each write needs a new OpenLog, and a retry has to
// build its row again, as AddEntry does. Without a loaded log it returns 2.
int CLogFile::WritePendingText()
{
    if (FilePath.IsEmpty()) return 2;
    const std::string& all = FileText;
    size_t insert = std::string::npos;
    // Finds where the next line begins. For an H, a CR LF pair and an A, the line end is at 1 and
    // the result is 3, so new rows go between H and A. With nothing behind the header the result
    // is npos and the rows are appended.
    auto afterLineEnd = [&all](size_t from) {
        const size_t end = all.find_first_of("\r\n", from);
        if (end == std::string::npos) return std::string::npos;
        const size_t next = all.find_first_not_of("\r\n", end);
        return next; // npos: nothing after the line end
    };
    if (FileType == kLogCsv) {
        insert = afterLineEnd(0);
    } else if (FileType == kLogHtml) {
        // The first closed table row is the header, so new rows go on the line after it.
        size_t mark = all.find("</tr>");
        if (mark == std::string::npos) mark = all.find("</table>");
        if (mark != std::string::npos) insert = afterLineEnd(mark);
    }
    std::string out;
    if (FileType == kLogText) out = PendingText + all;
    else if (insert == std::string::npos) out = all + PendingText;
    else out = all.substr(0, insert) + PendingText + all.substr(insert);
    const int result = ReplaceLog(*this, FilePath, out);
    FileText.clear();
    FileText.shrink_to_fit();
    FilePath.Empty();
    PendingText.clear();
    return result;
}

// Cuts a row at each comma and knows no quotes, so commas inside a value must have been replaced
// by the placeholder. "a,,b" gives three cells, the second empty, and an empty row gives one. The
// array comes from new[], and the caller must delete[] it.
THtmlCell* CLogFile::SplitRowIntoCells(const CString& row, int* count, BOOL header)
{
    int commas = 0;
    for (int i = 0; i < row.GetLength(); ++i)
        if (row[i] == ',') ++commas;
    const int n = commas + 1;
    THtmlCell* cells = new THtmlCell[n + 2];
    int start = 0, cell = 0;
    for (int i = 0; i <= row.GetLength(); ++i) {
        if (i < row.GetLength() && row[i] != ',') continue;
        CString text = row.Mid(start, i - start);
        if (i == row.GetLength()) text.Trim();
        text.Replace(kCommaPlaceholder, ',');
        cells[cell].Text = text;
        if (header) {
            cells[cell].Bold = TRUE;
            cells[cell].Alignment = 2;
            cells[cell].Background = kHeaderBackground;
        }
        ++cell;
        start = i + 1;
    }
    if (count) *count = n;
    return cells;
}

// The style function changes the cells before they are written. The array is freed before the
// return, so the function must not keep the pointer.
CString CLogFile::HtmlRow(const CString& line, const std::function<void(THtmlCell*, int)>& style) const
{
    int count = 0;
    THtmlCell* cells = SplitRowIntoCells(line, &count, FALSE);
    if (style) style(cells, count);
    const CString row = CHtmlWriter::WriteTableRow(cells, count, nullptr);
    delete[] cells;
    return row;
}

// ---- messages ----------------------------------------------------------------------------------

int CLogFile::QueueLength() const
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return static_cast<int>(m_Queue.size());
}

// Adds an entry for the worker and starts the worker when none runs. m_QueueRunning is tested and
// set under m_QueueLock, so two threads cannot start two workers. An entry at the attempt limit
// goes to the tracer instead, and a closing log takes no more.
void CLogFile::QueueEntry(const CString& text, int entryType, int formatText, int attempt)
{
    if (attempt >= kMaxLogAttempts) {
        AppendTracerLine("Log entry dropped after " + FormatWithThousands(attempt - 1) + " attempts: " + text);
        return;
    }
    std::lock_guard<std::mutex> lock(m_QueueLock);
    if (m_Closing) return;
    m_Queue.push_back({text, entryType, formatText, attempt});
    if (m_QueueRunning) return;
    m_QueueRunning = true;
    std::thread([this] { ProcessQueue(); }).detach();
}

namespace {

CString FormatMessageText(CString text, int fileType)
{
    const bool html = fileType == kLogHtml;
    // Order matters. Escaping comes first, or the inserted break tags would be escaped too, and
    // the CR LF pair is replaced before the single LF, or a CR would be left over. Runs of spaces
    // shrink to one before sentence gaps are widened, so "end.    Next" ends up with exactly two
    // spaces.
    if (html) text = EscapeHtml(text);
    text.Replace("\r\n", html ? "<BR>" : " ");
    text.Replace("\n", html ? "<BR>" : " ");
    ReplaceAll(text, "  ", " ");
    text.Replace(". ", ".  ");
    if (html) text.Replace(',', kCommaPlaceholder);
    return text;
}

} // namespace

// Writes one message or hands it to the queue. For outside callers 1 means written, queued,
// dropped or switched off, and 0 means a failure that is not retried. With fromQueue set,
// ProcessQueue already holds the busy flag and gets the raw result: 0, a file cause or -1.
int CLogFile::AddEntry(const CString& text, int entryType, int formatText, int attempt, int fromQueue)
{
    if (!fromQueue) {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        // The queue is tested first: with entries waiting, a new one joins them to keep the order,
        // and the flag is not touched. When the condition is false, test_and_set has just taken
        // the flag.
        if (!m_Queue.empty() || LogWriteBusy().test_and_set()) {
            if (attempt + 1 >= kMaxLogAttempts) {
                AppendTracerLine("Log entry dropped: " + text);
                return 1;
            }
            if (m_Closing) return 1;
            m_Queue.push_back({text, entryType, formatText, attempt + 1});
            if (!m_QueueRunning) {
                m_QueueRunning = true;
                std::thread([this] { ProcessQueue(); }).detach();
            }
            return 1;
        }
    }
    // The busy flag is held from here on (the queue took it for a queued entry).
    int result = 0;
    if (LogErrorsAndMessages != 1) {
        result = 0;
    } else {
        std::lock_guard<std::recursive_mutex> operation(m_OperationLock);
        CurrentLog = kMessagesLog;
        if (!OpenLog(nullptr)) {
            // A log another writer holds waits in the queue like a busy write.
            result = m_OpenCause == CFileException::sharingViolation ? m_OpenCause : -1;
        } else {
            CString message = formatText == 1 ? FormatMessageText(text, FileType) : text;
            // FormatMessageText escapes HTML by itself, and escaping its result again would show
            // the entities as text.
            if (formatText != 1 && FileType == kLogHtml) message = EscapeHtml(message);
            const CString stamp = TimeStamp();
            const CString type = GetEntryTypeName(entryType);
            CString line;
            if (FileType == kLogHtml) {
                line.Format("%s,%s,%s", stamp.GetString(), type.GetString(), message.GetString());
                line = HtmlRow(line, [&type](THtmlCell* cells, int count) {
                    if (count <= 2) return;
                    cells[1].Bold = TRUE;
                    if (type == "Error") cells[1].FontColor = kErrorColour;
                    else if (type == "Information") cells[1].FontColor = kInformationColour;
                });
            } else if (FileType == kLogText) {
                line.Format("%s %s %s\r\n", stamp.GetString(), type.GetString(), message.GetString());
            } else {
                line.Format("%s,%s,%s\r\n", stamp.GetString(), type.GetString(), message.GetString());
            }
            AppendPendingText(line);
            result = WritePendingText();
        }
    }
    if (fromQueue) return result; // the queue keeps the flag and reads the cause
    // Released before QueueEntry, because the worker needs the flag to write the entry.
    LogWriteBusy().clear();
    if (result == CFileException::sharingViolation) {
        QueueEntry(text, entryType, formatText, attempt + 1);
        return 1;
    }
    return result == 0 ? 1 : 0;
}

// Runs on the detached thread until the queue is empty or the log closes. Each round takes the
// busy flag and writes the head entry without holding m_QueueLock. After that it removes the
// entry, or leaves it in place with a higher attempt count.
void CLogFile::ProcessQueue()
{
    for (;;) {
        TLogQueueEntry entry;
        {
            std::lock_guard<std::mutex> lock(m_QueueLock);
            if (m_Queue.empty() || m_Closing) {
                m_Queue.clear();
                m_QueueRunning = false;
                // Notified with the lock held, so the destructor cannot go on and destroy the
                // condition variable during this call.
                m_QueueIdle.notify_all();
                return;
            }
            if (LogWriteBusy().test_and_set()) {
                // -1 is no real attempt count; it carries the busy state out of the locked block,
                // so the wait happens without the lock.
                entry.Attempt = -1; // busy: wait below
            } else {
                entry = m_Queue.front();
            }
        }
        if (entry.Attempt < 0) {
            if (RetryWait) RetryWait();
            continue;
        }
        // Written while still at the head of the queue, so later entries wait behind it.
        const int result = AddEntry(entry.Text, entry.EntryType, entry.FormatText, entry.Attempt, 1);
        bool wait = false;
        {
            std::lock_guard<std::mutex> lock(m_QueueLock);
            // The destructor can clear the queue while the entry is being written, so the head may
            // be gone.
            if (!m_Queue.empty()) {
                // Just a sharing violation earns another try. If kMaxLogAttempts were 5, an entry
                // at attempt 3 would become 4 and be tried again, and at 4 it would be dropped
                // with a tracer line. Other failures remove the entry as a success does.
                if (result == CFileException::sharingViolation && m_Queue.front().Attempt + 1 < kMaxLogAttempts) {
                    ++m_Queue.front().Attempt;
                    wait = true;
                } else {
                    if (result == CFileException::sharingViolation)
                        AppendTracerLine("Log entry dropped after " + FormatWithThousands(kMaxLogAttempts - 1) +
                                         " attempts: " + m_Queue.front().Text);
                    m_Queue.pop_front();
                }
            }
            // Cleared under the same lock that covers the queue change, so an AddEntry on this log
            // cannot slip in between the two.
            LogWriteBusy().clear();
        }
        if (wait && RetryWait) RetryWait();
    }
}

// ---- the engine logs ---------------------------------------------------------------------------

namespace {

CString Quoted(const CString& name, BOOL csv)
{
    return csv && name.Find(',') >= 0 ? "\"" + name + "\"" : name;
}

CString LastPart(const CString& path)
{
    return GetFileNameFromPath(path);
}

} // namespace

// Writes one entry with the predicted values: five periods when LogFiveDayOutput is 1, otherwise
// one. It returns 0 before opening the log when both settings are off or when an engine, the
// reader or the close prices are missing.
int CLogFile::WriteOutputLog(CZEVAPortfolioInvestment* investment, int priceFormat, CCOMContainer* engines)
{
    if ((LogTomorrowOutput != 1 && LogFiveDayOutput != 1) || !investment || !engines) return 0;
    ITickerbook* book = engines->m_pTickerbook;
    IGeneticNN* genetic = engines->m_pGeneticNN;
    ILogEngineReader* reader = EngineReader();
    if (!book || !genetic || !reader) return 0;
    void* closes = nullptr;
    int entries = 0;
    if (FAILED(book->get_OriginalClosePtr(&closes)) || FAILED(book->get_OriginalEntries(&entries)) || !closes ||
        entries <= 0)
        return 0;

    std::lock_guard<std::recursive_mutex> operation(m_OperationLock);
    CurrentLog = kOutputLog;
    if (investment->GetPredictionFile().IsEmpty() || !OpenLog(investment)) return 0;
    TPredSysLogFigures figures;
    reader->ReadPredSys(genetic, &figures);
    const int periods = LogFiveDayOutput == 1 ? 5 : 1;
    std::vector<float> values(static_cast<size_t>(periods), 0.0f);
    std::vector<LONGLONG> dates(static_cast<size_t>(periods) + 1, 0);
    TPredSysNNResults request{};
    request.pValues[0] = values.data();
    request.pDates = dates.data();
    request.nReserved = -1;
    request.nWeightSet = 1;
    request.nHistory = 0;
    request.nFuture = periods;
    request.nCapacity = periods;
    if (reader->GetWeightedAvgOutput(genetic, &request) != S_OK) {
        // Drops the loaded log, so no row is written and the next write must call OpenLog again.
        FileText.clear();
        FilePath.Empty();
        return 0;
    }
    LONGLONG lastDate = 0;
    LONG intraday = 0;
    book->get_LastDate(&lastDate);
    book->get_IsIntradayData(&intraday);
    auto dateText = [intraday](LONGLONG t) {
        return intraday ? FormatDateTime(CTime(t), 0) : FormatDate(CTime(t), 0);
    };
    auto priceText = [&](float price) {
        if (priceFormat == 1) return investment->FormatPrice(price, 0);
        CString text;
        text.Format("%0.4f", price);
        return text;
    };
    const float lastClose = static_cast<const float*>(closes)[entries - 1];
    const CString file = LastPart(investment->GetPredictionFile());
    const CString stamp = TimeStamp();
    CString line;
    if (FileType == kLogText) {
        line.Format("File Name:\t%s\r\nTime Stamp:\t%s\r\nLast Close:\t%s at %s\r\nConfidence Level:\t%i%%\r\n",
                    file.GetString(), stamp.GetString(), dateText(lastDate).GetString(), priceText(lastClose).GetString(),
                    figures.Progress);
        // Each change is measured against the value before it, the first against the last close.
        // From 50, the values 51 and 50.49 give +2.00% and -1.00%. A zero reference gives 0
        // instead of a division by zero.
        float reference = lastClose;
        for (int i = 0; i < periods; ++i) {
            const float v = values[static_cast<size_t>(i)];
            const double changePct = reference != 0 ? (v - reference) / static_cast<double>(reference) * 100 : 0.0;
            CString row;
            row.Format("%s:\t%s\t%+0.2f%%\r\n", dateText(dates[static_cast<size_t>(i)]).GetString(),
                       priceText(v).GetString(), changePct);
            line += row;
            reference = v;
        }
        line += "\r\n";
    } else {
        const BOOL csv = FileType != kLogHtml;
        line.Format("%s,%s,%s,%i%%,", csv ? Quoted(file, TRUE).GetString() : Commaless(EscapeHtml(file)).GetString(),
                    stamp.GetString(), dateText(lastDate).GetString(), figures.Progress);
        for (int i = 0; i < periods; ++i)
            line += (csv ? priceText(values[static_cast<size_t>(i)]) : Commaless(priceText(values[static_cast<size_t>(i)]))) + ",";
        // The loop leaves a comma behind the last value, which would make an extra empty cell.
        line.TrimRight(',');
        if (csv) {
            line += "\r\n";
        } else {
            line = HtmlRow(line, [](THtmlCell* cells, int count) {
                for (int i = 3; i < count; ++i)
                    cells[i].Alignment = 1;
            });
        }
    }
    AppendPendingText(line);
    WritePendingText();
    return 1;
}

// Writes one entry with prediction figures, trade figures or both, depending on the two settings
// and on which engines the container holds. Without a registered reader both engine pointers are
// taken as null and nothing is written.
void CLogFile::WritePerformanceLog(CZEVAPortfolioInvestment* investment, int value, CCOMContainer* engines)
{
    std::lock_guard<std::recursive_mutex> operation(m_OperationLock);
    CurrentLog = kPerformanceLog;
    if (!investment || !engines) return;
    ILogEngineReader* reader = EngineReader();
    IGeneticNN* genetic = reader ? engines->m_pGeneticNN : nullptr;
    ITradeSystemBase* trader = reader ? engines->m_pTradeSystemBase : nullptr;
    const bool predPart = LogPredSysPerformance == 1 && genetic;
    const bool tradePart = LogTradeSysPerformance == 1 && trader;
    if (!predPart && !tradePart) return;
    if (investment->GetPredictionFile().IsEmpty() || !OpenLog(investment)) return;
    TTradeSysResults results;
    investment->CopyTradeSysResults(&results);

    const BOOL csv = FileType == kLogCsv || (FileType != kLogHtml && FileType != kLogText);
    const BOOL html = FileType == kLogHtml;
    const CString file = LastPart(investment->GetPredictionFile());
    const CString fileCell = html ? Commaless(EscapeHtml(file)) : Quoted(file, csv);
    const CString stamp = TimeStamp();
    COLORREF movementColour = 0;
    CString line;
    if (predPart) {
        TPredSysLogFigures f;
        reader->ReadPredSys(genetic, &f);
        int direction = 0;
        double change = 0;
        investment->GetCurrentPrediction(value, &direction, &change);
        CString movement = "Even";
        // A direction of 0 stays "Even" without a percentage, and movementColour stays 0, which
        // the row styling below takes as no colour.
        if (direction != 0) {
            movement = direction > 0 ? "Up" : "Down";
            movementColour = direction > 0 ? kUpColour : kDownColour;
            CString text;
            // Tests the value as it would be printed: 0.00003 times 10000 rounds to 0 and is
            // written without a sign, while 0.0123 gives +1.23%.
            if (std::round(change * 10000) == 0) text.Format("%s (0.00%%)", movement.GetString());
            else text.Format("%s (%+0.2f%%)", movement.GetString(), change * 100);
            movement = text;
        }
        const CString elapsed = ElapsedText(f.ElapsedSeconds);
        CString passes;
        if (csv) passes.Format("%i", f.TrainCount);
        else passes = html ? Commaless(FormatWithThousands(f.TrainCount)) : FormatWithThousands(f.TrainCount);
        const double correlation = f.AvgCorrelation * 100.0;
        const int complexity = static_cast<int>(f.AvgComplexity * 100.0);
        if (FileType == kLogText) {
            line.Format("File Name:\t\t\t%s\r\nTime Stamp:\t\t\t%s\r\nPrediction System:\r\n\tGeneration:\t\t\t%i\r\n"
                        "\tConfidence Level:\t\t\t%i%%\r\n\tAvg Low Error:\t\t\t%0.4f\r\n\tAvg Value Difference:\t\t"
                        "%0.3f%%\r\n\tAvg Eval Correlation Coef:\t%0.2f%%\r\n\tAvg Complexity Level:\t\t%i%%\r\n\tElapsed "
                        "Time (hh:mm):\t\t%s\r\n\tTotal Passes:\t\t\t%s\r\n\r\n",
                        file.GetString(), stamp.GetString(), f.Generations, f.Progress, f.AvgLowError, f.AvgValueDif,
                        correlation, complexity, elapsed.GetString(), passes.GetString());
        } else {
            line.Format("%s,%s,%i,%i%%,%0.4f,%0.3f%%,%0.2f%%,%i%%,%s,%s,%s\r\n", fileCell.GetString(), stamp.GetString(),
                        f.Generations, f.Progress, f.AvgLowError, f.AvgValueDif, correlation, complexity,
                        movement.GetString(), elapsed.GetString(), passes.GetString());
        }
    }
    COLORREF positionFore = 0, positionBack = 0xFFFFFF;
    if (tradePart) {
        TTradeSysLogFigures f;
        reader->ReadTradeSys(trader, &f);
        CString position;
        results.GetPositionText(&position, nullptr, nullptr, &positionFore, &positionBack);
        if (html) position = Commaless(EscapeHtml(position));
        const int confidence = std::max(0, results.GetRemainingBars(3));
        const double net = results.ProfitAndLoss.AllTrades.GrossProfit - results.ProfitAndLoss.AllTrades.GrossLoss;
        CString profit;
        if (csv) profit.Format("%0.2f", net);
        else {
            // Rounding to whole cents first keeps sign and digits in agreement: -1234.567 becomes
            // -123457 cents and prints as -1,234.57, while -0.004 becomes 0 and gets no minus
            // sign.
            const long long cents = std::llround(net * 100);
            const long long whole = (cents < 0 ? -cents : cents) / 100;
            profit.Format("%s%s.%02lld", cents < 0 ? "-" : "", FormatInt64WithThousands(whole).GetString(),
                          (cents < 0 ? -cents : cents) % 100);
            if (html) profit = Commaless(profit);
        }
        const double annual = results.ProfitAndLoss.AnnualReturn * 100.0;
        const CString elapsed = ElapsedText(f.TotalTrainSeconds);
        CString part;
        if (FileType == kLogText) {
            if (line.IsEmpty()) line.Format("File Name:\t\t\t%s\r\nTime Stamp:\t\t\t%s\r\n", file.GetString(), stamp.GetString());
            part.Format("Trade System:\r\n\tGeneration:\t\t\t%i\r\n\tLast Trade Position:\t\t\t%s\r\n\tConfidence "
                        "Level:\t\t\t%i%%\r\n\tTotal Profit:\t\t%s\r\n\tAnnualized Return:\t%0.2f%%\r\n\tElapsed Time "
                        "(hh:mm):\t\t%s\r\n\r\n",
                        f.Generations, position.GetString(), confidence, profit.GetString(), annual, elapsed.GetString());
        } else {
            if (!line.IsEmpty()) {
                // The prediction part has already ended its line. The break is removed so that the
                // trade cells continue the same row, 11 cells and then 6.
                line.TrimRight("\r\n");
                line += ",";
            } else {
                line.Format("%s,%s,", fileCell.GetString(), stamp.GetString());
            }
            part.Format("%i,%s,%i%%,%s,%0.2f%%,%s\r\n", f.Generations, position.GetString(), confidence,
                        profit.GetString(), annual, elapsed.GetString());
        }
        line += part;
    }
    if (html) {
        line = HtmlRow(line, [&](THtmlCell* cells, int count) {
            for (int i = 0; i < count; ++i) {
                cells[i].Alignment = i < kColumnCount ? kColumns[i].alignment : 0;
                cells[i].Width = GetPerformanceColumnWidth(i);
            }
            // An unexpected comma in a value would add a cell and shift those behind it, so with
            // more cells than columns the fixed indexes are not used for colouring.
            if (count > kColumnCount) return;
            if (count > 8 && movementColour != 0) {
                cells[8].FontColor = movementColour;
                cells[8].Bold = TRUE;
            }
            if (count > 12 && positionFore != 0) {
                cells[12].FontColor = positionFore;
                cells[12].Background = positionBack;
                cells[12].Bold = TRUE;
            }
        });
    }
    AppendPendingText(line);
    WritePendingText();
}
