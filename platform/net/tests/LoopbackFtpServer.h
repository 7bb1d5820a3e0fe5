// An FTP server for tests: the test tree's pyftpdlib script serving a temporary folder on
// 127.0.0.1, started with Debian's python and stopped by its process id.
#pragma once

#include <string>

namespace qxtest {

class LoopbackFtpServer {
public:
    LoopbackFtpServer(const std::string& user = "user", const std::string& password = "pass");
    ~LoopbackFtpServer();
    LoopbackFtpServer(const LoopbackFtpServer&) = delete;
    LoopbackFtpServer& operator=(const LoopbackFtpServer&) = delete;

    // 0 when the server did not start.
    unsigned Port() const { return m_port; }
    // The folder the server serves; tests put their files here.
    const std::string& Root() const { return m_root; }
    void AddFile(const std::string& name, const std::string& content) const;

private:
    std::string m_root;
    int m_pid = -1;
    unsigned m_port = 0;
};

} // namespace qxtest
