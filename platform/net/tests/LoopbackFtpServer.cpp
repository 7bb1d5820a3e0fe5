/*
 * Runs a Python FTP script as a child process over a new temporary folder, takes its port from the
 * number the child prints first, and stops the child before deleting the folder.
 */
#include "platform/net/tests/LoopbackFtpServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace qxtest {

LoopbackFtpServer::LoopbackFtpServer(const std::string& user, const std::string& password)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxftp-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    // Set only once the folder exists; while it is empty the destructor deletes nothing.
    m_root = tmpl;
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = std::string(ZEVA_SOURCE_DIR) + "/platform/net/tests/ftp_server.py";
    const char* argv[] = {"/usr/bin/python3", script.c_str(),   m_root.c_str(),
                          user.c_str(),       password.c_str(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits early or never started gives end of
    // file below instead of a blocked read, and the port stays 0.
    close(out[1]);
    if (rc == 0) m_pid = pid;
    FILE* in = fdopen(out[0], "r");
    unsigned port = 0;
    if (in && fscanf(in, "%u", &port) == 1) m_port = port;
    if (in) fclose(in);
}

LoopbackFtpServer::~LoopbackFtpServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting reaps the child, so it has ended before its folder goes.
        waitpid(m_pid, nullptr, 0);
    }
    if (!m_root.empty()) std::filesystem::remove_all(m_root);
}

void LoopbackFtpServer::AddFile(const std::string& name, const std::string& content) const
{
    std::ofstream(m_root + "/" + name, std::ios::binary) << content;
}

} // namespace qxtest
