// CLogFile: a portfolio group's logging settings and its three logs — program errors and
// messages, the output log of the weighted-average predictions, and the performance log of the
// prediction and trade systems — written as CSV, HTML or text, newest entry first. Entries that
// meet a busy log wait in a retry queue that a worker of the log drains.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "foundation/net/HtmlWriter.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ISynaptor.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"

class CZEVAPortfolioInvestment;
struct IGeneticNN;
struct ITradeSystemBase;

struct TLogQueueEntry {
    CString Text;
    int EntryType = 0;
    int FormatText = 0;
    int Attempt = 0;
};

// The figures the performance and output logs read of the engines.
struct TPredSysLogFigures {
    LONGLONG ElapsedSeconds = 0;
    int Generations = 0;
    int Progress = 0; // the confidence, percent
    float AvgLowError = 0;
    float AvgValueDif = 0;
    float AvgCorrelation = 0;
    float AvgComplexity = 0;
    int TrainCount = 0;
};
struct TTradeSysLogFigures {
    int Generations = 0;
    LONGLONG TotalTrainSeconds = 0;
};

// Reads the engines for the logs. The application installs the reader that speaks the servers'
// interfaces; without one the engine parts of the logs are left out.
class ILogEngineReader {
public:
    virtual ~ILogEngineReader() = default;
    virtual BOOL ReadPredSys(IGeneticNN* engine, TPredSysLogFigures* out) = 0;
    virtual BOOL ReadTradeSys(ITradeSystemBase* engine, TTradeSysLogFigures* out) = 0;
    virtual HRESULT GetWeightedAvgOutput(IGeneticNN* engine, TPredSysNNResults* request) = 0;
};
void SetLogEngineReader(ILogEngineReader* reader);

enum eLogKind { kPerformanceLog = 0, kOutputLog = 1, kMessagesLog = 2 };
enum eLogFileType { kLogCsv = 0, kLogHtml = 1, kLogText = 2 };
enum eLogEntryType { kLogError = 0, kLogInformation = 1, kLogOther = 2 };

constexpr int kLogFileVersion = 2;
constexpr int kMaxLogAttempts = 11;

class CLogFile {
public:
    CString Folder;
    int OverwriteEveryTime = 0;
    int LogErrorsAndMessages = 1;
    int LogFiveDayOutput = 1;
    int LogTomorrowOutput = 0;
    int LogPredSysPerformance = 1;
    int LogTradeSysPerformance = 1;
    int FileType = kLogHtml;
    int CurrentLog = kMessagesLog;
    CString FilePath;
    std::string FileText;
    std::string PendingText;

    CLogFile();
    CLogFile(const CLogFile& other);
    CLogFile& operator=(const CLogFile& other);
    ~CLogFile();

    BOOL SameSettings(const CLogFile& other) const;
    // "CLogFile v%i": stores version 2, loads 0 to 2.
    void Serialize(CArchive& ar);
    // The settings inside group records of old portfolio files; loading only.
    void SerializeOld(CArchive& ar);

    // 1 written, queued or not wanted; 0 when the log cannot be opened or written.
    int AddEntry(const CString& text, int entryType, int formatText, int attempt, int fromQueue);
    int WriteOutputLog(CZEVAPortfolioInvestment* investment, int priceFormat, CCOMContainer* engines);
    void WritePerformanceLog(CZEVAPortfolioInvestment* investment, int value, CCOMContainer* engines);

    static CString GetEntryTypeName(int type);
    static CString GetPerformanceColumnName(int column);
    static int GetPerformanceColumnWidth(int column);

    CString GetLogFilePath(CZEVAPortfolioInvestment* investment);
    int OpenLog(CZEVAPortfolioInvestment* investment);
    void CreateLogFile(const CString& path, CZEVAPortfolioInvestment* investment);
    void AppendPendingText(const CString& text);
    // 0, 2 without a loaded log, or the failing open's cause (11: a sharing violation).
    int WritePendingText();
    // count receives the number of cells; the caller delete[]s them.
    static THtmlCell* SplitRowIntoCells(const CString& row, int* count, BOOL header);
    void QueueEntry(const CString& text, int entryType, int formatText, int attempt);
    void ProcessQueue();
    int QueueLength() const;

    // The 250 ms wait of the retries; tests shorten it.
    std::function<void()> RetryWait;
    // Opens a log file; tests put a busy file in its place. 0 or the file error's cause.
    std::function<int(CFile& file, const CString& path, UINT mode)> OpenFile;
    int OpenFileWithRetry(CFile& file, const CString& path, UINT mode);

    // Repairs a folder that ends in a file name: only the final component is removed.
    static CString RepairFolder(const CString& folder);

private:
    CString OwnerPrefix(CZEVAPortfolioInvestment* investment) const;
    CString HtmlRow(const CString& line, const std::function<void(THtmlCell*, int)>& style) const;
    void CopySettings(const CLogFile& other);

    mutable std::mutex m_QueueLock;
    std::condition_variable m_QueueIdle;
    std::deque<TLogQueueEntry> m_Queue;
    bool m_QueueRunning = false;
    bool m_Closing = false;
    int m_OpenCause = 0; // why the last OpenLog failed
    std::recursive_mutex m_OperationLock;
};

// The comma that belongs inside an HTML cell value until the row is cut into cells.
constexpr char kCommaPlaceholder = '\x01';
// & < > " as entities.
CString EscapeHtml(const CString& text);
