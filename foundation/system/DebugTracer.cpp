#include "foundation/system/DebugTracer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "foundation/base/StringHelpers.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/SpecialFolders.h"
#include "platform/module/Profile.h"

namespace {

struct TracerState {
    std::mutex lock;
    CString path;
    bool active = false;
};

// One tracer for the process: the servers' lines go to the file the program traces into.
TracerState& State()
{
    return qx::ProcessObject<TracerState, "foundation.debug-tracer">();
}

int OpenNoFollow(const CString& path, int extraFlags)
{
    int fd;
    do
        fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | extraFlags, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes the stamp as the file's whole content. The file is never reached through a symbolic
// link and is only ever a regular file of the user's own (mode 0600 when created); one that
// cannot be opened is skipped.
void WriteStamp(const CString& path, bool mustBeNew)
{
    const int fd = OpenNoFollow(path, mustBeNew ? O_EXCL : 0);
    if (fd < 0) return;
    struct stat st {};
    // Others may read the file while it is written, but not write it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    const CString stamp = GetTracerStampText();
    try {
        CFile file(fd);
        file.Write(stamp.GetString(), static_cast<UINT>(stamp.GetLength()));
        file.Flush();
    } catch (CException&) {
        // A tracer that cannot write stays silent; the program runs on.
    }
    ::close(fd);
}

} // namespace

CString GetTracerStampText()
{
    return GetNowText() + "\r\n\r\n";
}

CString GetDefaultTracerPath()
{
    const CString folder = QxGetSpecialFolder(CSIDL_LOCAL_APPDATA, true);
    return folder.IsEmpty() ? CString() : folder + DEBUG_TRACER_FILE_NAME;
}

void InitDebugTracer()
{
    {
        std::lock_guard lock(State().lock);
        if (State().active) return;
    }
    if (GetProfileInt("Settings", "DebugModeTracer", 0) != 0) StartDefaultTracer();
}

void StartDefaultTracer()
{
    StartTracer(GetDefaultTracerPath());
}

void StartTracer(const CString& path)
{
    TracerState& s = State();
    std::lock_guard lock(s.lock);
    s.path = path;
    if (path.IsEmpty()) return;
    s.active = true;
    struct stat st {};
    if (lstat(path, &st) != 0 && errno == ENOENT) WriteStamp(path, true);
}

void WriteTracerStamp()
{
    TracerState& s = State();
    std::lock_guard lock(s.lock);
    if (!s.path.IsEmpty()) WriteStamp(s.path, false);
}

void AppendTracerLine(const CString& text)
{
    TracerState& s = State();
    std::lock_guard lock(s.lock);
    if (!s.active || s.path.IsEmpty()) return;
    const int fd = OpenNoFollow(s.path, O_APPEND);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const CString line = text + "\r\n";
        try {
            CFile file(fd);
            file.Write(line.GetString(), static_cast<UINT>(line.GetLength()));
            file.Flush();
        } catch (CException&) {
            // A tracer that cannot write stays silent.
        }
    }
    ::close(fd);
}

CString GetTracerPath()
{
    std::lock_guard lock(State().lock);
    return State().path;
}

bool IsTracerActive()
{
    std::lock_guard lock(State().lock);
    return State().active;
}

void ResetDebugTracer()
{
    std::lock_guard lock(State().lock);
    State().path.Empty();
    State().active = false;
}
