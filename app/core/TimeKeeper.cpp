#include "app/core/TimeKeeper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "platform/net/Socket.h"

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kSystem = "System";
constexpr const char* kIntervalValue = "UpdateSystemTimeInterval";
constexpr const char* kServerIndexValue = "TimeServerIndex";
constexpr const char* kServersValue = "TimeServers";
constexpr const char* kDefaultTypeValue = "DefaultW32TimeType";
constexpr const char* kNoSync = "NoSync";
constexpr const char* kTaskName = "Time Keeper (Update Time)";
constexpr int kAnswerWordCount = 9;
constexpr int kHealthWord = 5;

constexpr const char* kNistDaytimeHosts[CTimeKeeper::kServerCapacity] = {
    "time-a-g.nist.gov",   "time-b-g.nist.gov",   "time-c-g.nist.gov",   "time-d-g.nist.gov",
    "time-e-g.nist.gov",   "time-a-wwv.nist.gov", "time-b-wwv.nist.gov", "time-c-wwv.nist.gov",
    "time-d-wwv.nist.gov", "time-e-wwv.nist.gov", "time-a-b.nist.gov",   "time-b-b.nist.gov",
    "time-c-b.nist.gov",   "time-d-b.nist.gov",   "time-e-b.nist.gov",
};

// Linux has no Windows Time service: its "Type" value never exists.
class CNoWindowsTimeService : public IWindowsTimeService {
public:
    BOOL ReadType(CString&) override { return FALSE; }
    BOOL WriteType(const CString&) override { return FALSE; }
    void RunConfigUpdate() override {}
};

std::vector<CString> SplitWords(const CString& text, int maxWords)
{
    std::vector<CString> words;
    const std::string s = text.GetString();
    size_t i = 0;
    while (static_cast<int>(words.size()) < maxWords) {
        while (i < s.size() && isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= s.size()) break;
        const size_t start = i;
        while (i < s.size() && !isspace(static_cast<unsigned char>(s[i])))
            ++i;
        words.emplace_back(s.substr(start, i - start).c_str());
    }
    return words;
}

// A word of "a<sep>b<sep>c" as three integers; FALSE with fewer than three parts.
bool SplitTriple(const CString& word, char separator, int out[3])
{
    CString spaced = word;
    spaced.Replace(separator, ' ');
    const std::vector<CString> parts = SplitWords(spaced, 3);
    if (parts.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        out[i] = atoi(parts[static_cast<size_t>(i)]);
    return true;
}

SYSTEMTIME UtcSystemTime(int64_t seconds)
{
    SYSTEMTIME st{};
    const int64_t days = QxFloorDiv(seconds, 86400);
    const int64_t inDay = seconds - days * 86400;
    int64_t year = 0;
    int month = 0;
    int day = 0;
    QxCivilFromDays(days, &year, &month, &day);
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wDayOfWeek = static_cast<WORD>(QxWeekdayFromDays(days));
    st.wHour = static_cast<WORD>(inDay / 3600);
    st.wMinute = static_cast<WORD>(inDay / 60 % 60);
    st.wSecond = static_cast<WORD>(inDay % 60);
    return st;
}

// "host[:port]"; the daytime port when none is given. FALSE for a port out of range.
bool SplitServer(const CString& entry, CString& host, UINT& port)
{
    const int colon = entry.ReverseFind(':');
    port = CTimeKeeper::kDaytimePort;
    if (colon < 0 || entry.Find(':') != colon) {
        host = entry;
        return !host.IsEmpty();
    }
    host = entry.Left(colon);
    const CString digits = entry.Mid(colon + 1);
    if (digits.IsEmpty() || digits.GetLength() > 5 ||
        !std::all_of(digits.GetString(), digits.GetString() + digits.GetLength(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long value = strtol(digits, nullptr, 10);
    if (value < 1 || value > 65535) return false;
    port = static_cast<UINT>(value);
    return !host.IsEmpty();
}

} // namespace

IWindowsTimeService& SystemWindowsTimeService()
{
    static CNoWindowsTimeService service;
    return service;
}

BEGIN_MESSAGE_MAP(CTimeKeeper, CWnd)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(UM_APPCLOSING, &CTimeKeeper::OnAppClosing)
ON_MESSAGE(UM_TIMEKEEPERINTERVAL, &CTimeKeeper::OnNewInterval)
END_MESSAGE_MAP()

CTimeKeeper::CTimeKeeper(CWnd* parent, TProxySettings* proxy, BOOL initialSync)
    : m_pParent(parent), m_pProxy(proxy), m_pTimeService(&SystemWindowsTimeService())
{
    m_bInitialSync = initialSync ? TRUE : FALSE;
    const int64_t minutes = static_cast<int>(GetProfileInt(kSettings, kIntervalValue, kDefaultInterval / 60));
    // A stored 0 would make the update timer fire without pause.
    m_nUpdateInterval = std::clamp<int64_t>(minutes * 60, kMinimumInterval, kMaximumInterval);
    FillServerList();
    const int index = static_cast<int>(GetProfileInt(kSettings, kServerIndexValue, 0));
    m_nServerIndex = index >= 0 && index < GetServerCount() ? index : 0;
    if (m_pParent) Start();
}

CTimeKeeper::~CTimeKeeper()
{
    m_bStopping = TRUE;
    WaitForWorker();
    if (m_hWnd) DestroyWindow();
    if (!m_strSavedTimeType.IsEmpty()) ConfigureWindowsTime(TRUE);
}

void CTimeKeeper::FillServerList()
{
    m_Servers.RemoveAll();
    const CString key = GetAppRegistryKeyPath() + "\\" + kSettings;
    DWORD size = 0;
    DWORD type = 0;
    if (!key.IsEmpty() &&
        RegGetValue(HKEY_CURRENT_USER, key, kServersValue, RRF_RT_REG_MULTI_SZ, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        size > 0) {
        std::vector<char> data(size + 2, '\0');
        if (RegGetValue(HKEY_CURRENT_USER, key, kServersValue, RRF_RT_REG_MULTI_SZ, &type, data.data(),
                        &size) == ERROR_SUCCESS) {
            for (const char* p = data.data(); p < data.data() + size && *p; p += strlen(p) + 1)
                m_Servers.Add(CString(p).Trim());
        }
    }
    if (m_Servers.GetSize() > 0) return;
    for (const char* host : kNistDaytimeHosts)
        m_Servers.Add(host);
}

BOOL CTimeKeeper::Attach(CWnd* parent, TProxySettings* proxy, BOOL syncNow)
{
    m_pParent = parent;
    m_pProxy = proxy;
    m_bInitialSync = syncNow ? TRUE : FALSE;
    if (!m_hWnd) return Start();
    SetParent(parent);
    if (syncNow) StartWorker();
    return TRUE;
}

BOOL CTimeKeeper::Start()
{
    if (m_hWnd) return TRUE;
    if (!m_pParent) return FALSE;
    if (!CreateEx(0, nullptr, "CTimeKeeper", WS_CHILD, 0, 0, 0, 0, m_pParent->GetSafeHwnd(), nullptr))
        return FALSE;
    m_hWndSafe = m_hWnd;
    if (m_bInitialSync && SetTimer(kInitialSyncTimer, kInitialSyncDelayMs)) StartWorker();
    RestartUpdateTimer();
    ConfigureWindowsTime(FALSE);
    return TRUE;
}

void CTimeKeeper::RestartUpdateTimer()
{
    if (!m_hWnd) return;
    KillTimer(kUpdateTimer);
    SetTimer(kUpdateTimer, static_cast<UINT>(m_nUpdateInterval.load() * 1000));
}

void CTimeKeeper::OnTimer(UINT_PTR id)
{
    if (id == kInitialSyncTimer) {
        KillTimer(kInitialSyncTimer);
        StartWorker();
    } else if (id == kUpdateTimer) {
        StartWorker();
    } else {
        Default();
    }
}

LRESULT CTimeKeeper::OnAppClosing(WPARAM, LPARAM)
{
    m_bStopping = TRUE;
    return m_bRunning ? static_cast<LRESULT>(kRunInProgress) : 0;
}

LRESULT CTimeKeeper::OnNewInterval(WPARAM, LPARAM)
{
    RestartUpdateTimer();
    return 0;
}

void CTimeKeeper::OnDestroy()
{
    m_hWndSafe = nullptr;
    KillTimer(kUpdateTimer);
    ConfigureWindowsTime(TRUE);
    CWnd::OnDestroy();
}

void CTimeKeeper::StoreUpdateInterval(int64_t seconds)
{
    m_nUpdateInterval = seconds;
    WriteProfileInt(kSettings, kIntervalValue, static_cast<int>(seconds / 60));
}

void CTimeKeeper::SetUpdateInterval(int64_t seconds)
{
    StoreUpdateInterval(seconds);
    RestartUpdateTimer();
}

int CTimeKeeper::NextServer()
{
    int index = m_nServerIndex.load() + 1;
    if (index >= GetServerCount()) index = 0;
    m_nServerIndex = index;
    WriteProfileInt(kSettings, kServerIndexValue, index);
    return index;
}

// ---- the worker ---------------------------------------------------------------------------------

BOOL CTimeKeeper::StartWorker()
{
    std::lock_guard lock(m_WorkerLock);
    if (m_bStopping || m_bRunning) return FALSE;
    if (m_pWorker) { // the previous run has ended: only its thread object is left
        WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
        delete m_pWorker;
        m_pWorker = nullptr;
    }
    m_bRunning = TRUE;
    m_pWorker = BeginThreadWithAffinity(&CTimeKeeper::WorkerProc, this, THREAD_PRIORITY_NORMAL, TRUE);
    if (!m_pWorker) {
        m_bRunning = FALSE;
        return FALSE;
    }
    m_pWorker->m_bAutoDelete = FALSE;
    ResumeThreadObject(m_pWorker);
    return TRUE;
}

void CTimeKeeper::WaitForWorker()
{
    std::lock_guard lock(m_WorkerLock);
    if (!m_pWorker) return;
    WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
    delete m_pWorker;
    m_pWorker = nullptr;
}

UINT CTimeKeeper::WorkerProc(LPVOID param)
{
    InstallExceptionTranslator(kTaskName);
    static_cast<CTimeKeeper*>(param)->RunWorker();
    return 0;
}

void CTimeKeeper::RunWorker()
{
    if (m_bInitialSync) {
        const BOOL setClock = m_bSetClock;
        m_bSetClock = TRUE;
        Synchronize();
        m_bSetClock = setClock;
        m_bInitialSync = FALSE;
    } else {
        Synchronize();
    }
    m_bRunning = FALSE;
}

BOOL CTimeKeeper::RetrieveAnswer(int index, CString& answer)
{
    answer.Empty();
    if (index < 0 || index >= GetServerCount()) return FALSE;
    CString host;
    UINT port = 0;
    if (!SplitServer(m_Servers[index], host, port)) return FALSE;
    CSocket socket;
    socket.SetTimeOut(m_readTimeoutMs);
    if (!socket.Create() || !socket.Connect(host, port)) return FALSE;
    // The server sends its line and closes; a full buffer ends the read as well.
    char buffer[kAnswerCapacity] = {};
    int length = 0;
    bool closed = false;
    while (length < kAnswerCapacity) {
        const int got = socket.Receive(buffer + length, kAnswerCapacity - length);
        if (got == 0) closed = true;
        if (got <= 0) break;
        length += got;
    }
    if (!closed && length < kAnswerCapacity) return FALSE;
    const int text = static_cast<int>(std::find(buffer, buffer + length, '\0') - buffer);
    answer = CString(std::string(buffer, static_cast<size_t>(text)).c_str());
    return !answer.IsEmpty();
}

BOOL CTimeKeeper::Synchronize()
{
    m_bLastResult = FALSE;
    if (m_bStopping) return FALSE;
    TOnlineCheck check;
    if (!m_WebAccess.CheckOnlineStatus(&check)) return FALSE;
    CString answer;
    const int first = m_nServerIndex;
    const BOOL retrieved = RetrieveAnswer(first, answer);
    if (m_bStopping) return FALSE;
    if (retrieved) m_bLastResult = ParseAnswer(answer);
    // Each of the other servers once; when none answers, the next run begins one server further.
    for (int tries = 1; !m_bLastResult && tries < GetServerCount() && !m_bStopping; ++tries) {
        const int index = NextServer();
        if (RetrieveAnswer(index, answer)) m_bLastResult = ParseAnswer(answer);
    }
    if (!m_bLastResult) {
        if (!m_bStopping && GetServerCount() > 0) {
            m_nServerIndex = first;
            NextServer();
        }
        return FALSE;
    }
    ApplyServerTime();
    return TRUE;
}

BOOL CTimeKeeper::ParseAnswer(const CString& answer)
{
    m_AnswerTime = QxNow();
    if (answer.IsEmpty()) return FALSE;
    CString text = answer;
    text.Trim();
    const std::vector<CString> words = SplitWords(text, kAnswerWordCount);
    for (int i = 0; i < kAnswerWordCount; ++i)
        m_AnswerWords[i] = i < static_cast<int>(words.size()) ? words[static_cast<size_t>(i)] : CString();
    if (words.size() < 8 || atoi(words[kHealthWord]) >= 2) return FALSE;
    int date[3] = {};
    int clock[3] = {};
    if (!SplitTriple(words[1], '-', date) || !SplitTriple(words[2], ':', clock)) return FALSE;
    const int year = date[0] + 2000;
    const int month = date[1];
    const int day = date[2];
    // The answer is UTC; a field out of range is a damaged line, not a time.
    if (month < 1 || month > 12 || day < 1 || day > QxDaysInMonth(year, month) || clock[0] < 0 ||
        clock[0] > 23 || clock[1] < 0 || clock[1] > 59 || clock[2] < 0 || clock[2] > 60)
        return FALSE;
    m_ServerTime = QxDaysFromCivil(year, month, day) * 86400 + clock[0] * 3600 + clock[1] * 60 + clock[2];
    return TRUE;
}

void CTimeKeeper::ApplyServerTime()
{
    int64_t correction = 0;
    if (m_bSetClock) {
        const int64_t before = QxNow();
        m_ServerTime += before - m_AnswerTime;
        const SYSTEMTIME st = UtcSystemTime(m_ServerTime);
        SetSystemTime(&st);
        correction = std::abs(QxNow() - before);
    }
    if (!m_bAdaptive || m_bInitialSync) return;
    const int64_t current = m_nUpdateInterval.load();
    const int64_t next = AdaptInterval(current, correction);
    if (next == current) return;
    StoreUpdateInterval(next);
    if (const HWND window = m_hWndSafe.load()) ::PostMessage(window, UM_TIMEKEEPERINTERVAL, 0, 0);
}

int64_t CTimeKeeper::AdaptInterval(int64_t interval, int64_t correction)
{
    // A step of 150 s per 3 s of correction, never below the minimum; a clock far off takes as
    // long to adapt to as one a little off.
    int64_t next = std::clamp(interval, kMinimumInterval, kMaximumInterval);
    if (correction >= 4) {
        const int64_t stepsToMinimum = (next - kMinimumInterval + kIntervalStep - 1) / kIntervalStep;
        next -= std::min(correction / 3, stepsToMinimum) * kIntervalStep;
    } else if (correction < 2) {
        next += kIntervalStep;
    }
    return std::clamp(next, kMinimumInterval, kMaximumInterval);
}

// ---- the Windows Time service ---------------------------------------------------------------------

void CTimeKeeper::RunWindowsTimeUpdate()
{
    m_pTimeService->RunConfigUpdate();
}

void CTimeKeeper::ConfigureWindowsTime(BOOL restore)
{
    if (restore) {
        if (m_strSavedTimeType.IsEmpty()) return;
        if (m_pTimeService->WriteType(m_strSavedTimeType)) {
            RunWindowsTimeUpdate();
            m_strSavedTimeType.Empty();
        }
        return;
    }
    if (!m_pTimeService->ReadType(m_strSavedTimeType)) m_strSavedTimeType.Empty();
    ReconcileDefaultTimeType();
    if (!m_strSavedTimeType.IsEmpty() && m_pTimeService->WriteType(kNoSync)) {
        RunWindowsTimeUpdate();
        return;
    }
    m_strSavedTimeType.Empty();
}

void CTimeKeeper::ReconcileDefaultTimeType()
{
    CString remembered = GetProfileString(kSystem, kDefaultTypeValue, "");
    if (!remembered.IsEmpty()) {
        if (!m_strSavedTimeType.IsEmpty() && m_strSavedTimeType != remembered &&
            m_strSavedTimeType != kNoSync) {
            remembered = m_strSavedTimeType;
            WriteProfileString(kSystem, kDefaultTypeValue, remembered);
        }
    } else if (!m_strSavedTimeType.IsEmpty()) {
        remembered = m_strSavedTimeType;
        WriteProfileString(kSystem, kDefaultTypeValue, remembered);
    }
    if (m_strSavedTimeType == kNoSync) m_strSavedTimeType = remembered;
}
