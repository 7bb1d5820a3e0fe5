// A limit on the size of the files a process writes, for tests of saves refused for size. It holds
// for every file the process writes, so a test sets it in a child process; a write past it fails
// with EFBIG instead of ending the process with SIGXFSZ.
#pragma once

#include <sys/resource.h>

#include <csignal>

class QxFileSizeLimit {
public:
    explicit QxFileSizeLimit(rlim_t bytes)
    {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_kept);
        rlimit limit = m_kept;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~QxFileSizeLimit() { Lift(); }
    QxFileSizeLimit(const QxFileSizeLimit&) = delete;
    QxFileSizeLimit& operator=(const QxFileSizeLimit&) = delete;

    bool IsSet() const { return m_set; }
    // The previous limit again, so that the child can write down what it saw.
    void Lift()
    {
        if (m_set) setrlimit(RLIMIT_FSIZE, &m_kept);
        m_set = false;
    }

private:
    rlimit m_kept{};
    bool m_set = false;
};
