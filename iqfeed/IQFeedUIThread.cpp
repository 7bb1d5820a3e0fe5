/*
 * Runs the client's message loop on a thread of its own and launches the external program from
 * there. Start returns once the loop's queue exists, after which PostStart and PostStop steer the
 * thread by posted messages. The start message creates the window first and then the process,
 * whose outcome is posted to that window.
 */
#include "iqfeed/IQFeedUIThread.h"

#include <pthread.h>

#include "foundation/system/RegistryAccess.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/Thread.h"

namespace {
constexpr const char* kGlobalsKey = "Software\\Quarvex Tech\\Globals\\";
constexpr const char* kCommandValue = "IQFeedClientCommand";
constexpr const char* kDefaultCommand = "IQConnect.exe";
} // namespace

CIQFeedUIThread::CIQFeedUIThread(CIQFeedData* client, HWND owner, double clientVersion)
    : m_client(client), m_owner(owner), m_clientVersion(clientVersion)
{}

CIQFeedUIThread::~CIQFeedUIThread()
{
    PostStop();
    Join();
}

BOOL CIQFeedUIThread::Start()
{
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return FALSE;
    }
    std::unique_lock<std::mutex> hold(m_lock);
    // Without this wait PostStart could post to thread id 0, or to a thread that has no queue yet.
    m_ready.wait(hold, [this] { return m_running.load(); });
    return TRUE;
}

BOOL CIQFeedUIThread::PostStart()
{
    return PostThreadMessage(m_threadId, TM_IQSTART, reinterpret_cast<WPARAM>(m_client), 0);
}

void CIQFeedUIThread::PostStop()
{
    // The id is 0 until Run has set it, so stopping a thread that was never started does nothing.
    if (m_threadId) PostThreadMessage(m_threadId, TM_IQSTOP, 0, 0);
}

void CIQFeedUIThread::Join()
{
    // A thread that joins itself would deadlock, so a call from the loop returns at once.
    if (m_thread.joinable() && !IsCurrentThread()) m_thread.join();
}

std::vector<CString> CIQFeedUIThread::BuildCommand(double clientVersion)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    const CString command = key.ReadString(kGlobalsKey, kCommandValue, kDefaultCommand);
    std::vector<CString> argv;
    // A setting that cannot be split, or splits into nothing, falls back to the default program;
    // the arguments below are added either way.
    if (!SplitExecLine(command, argv) || argv.empty()) argv = {CString(kDefaultCommand)};
    CString version;
    // Two decimals are always written: 5.1 becomes "5.10".
    version.Format("%0.2f", clientVersion);
    for (const char* arg : {"-product", kProduct, "-version"})
        argv.emplace_back(arg);
    argv.push_back(version);
    return argv;
}

void CIQFeedUIThread::Run()
{
    SetThreadTaskName("IQFeed (Client Thread)");
    pthread_setname_np(pthread_self(), "IQFeed client");
    MSG msg{};
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue exists from here on
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The id is stored before the running flag, under the lock Start waits with, so Start
        // never returns with the id unset.
        m_threadId = QxCurrentThreadId();
        m_running = true;
    }
    m_ready.notify_all();
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // Start and stop are posted to the thread and carry no window; a window's message with the
        // same number still goes to DispatchMessage.
        if (!msg.hwnd && msg.message == TM_IQSTART) {
            OnStart();
            continue;
        }
        if (!msg.hwnd && msg.message == TM_IQSTOP) {
            m_client->OnThreadStop();
            break;
        }
        DispatchMessage(&msg);
    }
    m_running = false;
}

void CIQFeedUIThread::OnStart()
{
    // A second start message (Connect called again before the window existed) starts nothing more.
    if (m_client->GetSafeHwnd()) return;
    if (!m_client->CreateMessageWindow("CIQFeedData")) {
        // No window exists to post to here, so the error is forwarded directly; the later failure
        // can be posted.
        m_client->ForwardError(UM_IQERROR, 1, 0);
        return;
    }
    const ProcessResult started = StartProcess(BuildCommand(m_clientVersion));
    if (started.started)
        m_client->PostMessage(UM_IQCONNECTADMIN, 0, 0);
    else
        m_client->PostMessage(UM_IQERROR, 1, static_cast<LPARAM>(started.win32Error));
}
