// SMTP servers for tests on 127.0.0.1: a scripted server thread that answers each command from a
// responder and keeps what the client sent, and the aiosmtpd script that delivers real mail into a
// temporary folder (with STARTTLS and AUTH when asked).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Process.h"
#include "platform/core/String.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/net/Socket.h"

namespace smtptest {

constexpr DWORD kServerWaitMs = qxtest::kHangGuardMs;

inline std::string LocalHostName()
{
    char name[101] = {};
    gethostname(name, 100);
    return name;
}

// One connection on 127.0.0.1, served by a script: the greeting in the pieces given, then for
// every command line (and for the data after DATA) the responder's reply, which may be empty
// for silence. Everything the client sent is kept.
class ScriptedServer {
public:
    using Responder = std::function<std::string(const std::string& command)>;

    ScriptedServer(std::vector<std::string> greeting, Responder responder)
        : m_greeting(std::move(greeting)), m_responder(std::move(responder))
    {
        AfxSocketInit();
        m_listener.SetTimeOut(kServerWaitMs);
        EXPECT_TRUE(m_listener.Create(0, SOCK_STREAM, "127.0.0.1"));
        EXPECT_TRUE(m_listener.Listen());
        CString address;
        m_listener.GetSockName(address, m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedServer()
    {
        m_listener.Close();
        m_thread.join();
    }

    UINT Port() const { return m_port; }
    std::string Received() const
    {
        std::lock_guard lk(m_mu);
        return m_received;
    }
    // Waits for the client to close its side.
    void WaitForEnd()
    {
        m_thread.join(), m_thread = std::thread([] {});
    }

private:
    void Serve()
    {
        CSocket client;
        if (!m_listener.Accept(client)) return;
        client.SetTimeOut(kServerWaitMs);
        for (const std::string& piece : m_greeting)
            client.Send(piece.data(), static_cast<int>(piece.size()));
        std::string pending;
        bool inData = false;
        char chunk[4096];
        for (;;) {
            const std::string end = inData ? "\r\n.\r\n" : "\r\n";
            size_t at;
            while ((at = pending.find(end)) == std::string::npos) {
                const int n = client.Receive(chunk, sizeof chunk);
                if (n <= 0) return;
                pending.append(chunk, static_cast<size_t>(n));
                std::lock_guard lk(m_mu);
                m_received.append(chunk, static_cast<size_t>(n));
            }
            const std::string command = pending.substr(0, at);
            pending.erase(0, at + end.size());
            const std::string reply = inData ? m_responder("<data>") : m_responder(command);
            inData = !inData && command == "DATA" && reply.rfind("354", 0) == 0;
            if (reply == "<close>") return;
            if (!reply.empty()) client.Send(reply.data(), static_cast<int>(reply.size()));
        }
    }

    CSocket m_listener;
    UINT m_port = 0;
    std::vector<std::string> m_greeting;
    Responder m_responder;
    mutable std::mutex m_mu;
    std::string m_received;
    std::thread m_thread;
};

// The replies of a server that accepts everything.
inline std::string Agreeable(const std::string& command)
{
    if (command.rfind("EHLO", 0) == 0) return "250-smtp.test greets you\r\n250 SIZE 1000000\r\n";
    if (command == "DATA") return "354 End data with <CR><LF>.<CR><LF>\r\n";
    if (command == "QUIT") return "221 Bye\r\n";
    return "250 OK\r\n";
}

// The aiosmtpd script on 127.0.0.1, stopped by closing its stdin and then by its pid.
class LocalMailServer {
public:
    LocalMailServer(const std::vector<CString>& options)
    {
        int toServer[2], fromServer[2];
        if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0) return;
        std::vector<CString> argv = {"/usr/bin/python3",
                                     ZEVA_SOURCE_DIR "/foundation/net/tests/smtp_server.py",
                                     CString(m_dir.Path())};
        argv.insert(argv.end(), options.begin(), options.end());
        ProcessStartOptions o;
        o.stdinFd = toServer[0];
        o.stdoutFd = fromServer[1];
        const ProcessResult r = StartProcess(argv, o);
        close(toServer[0]);
        close(fromServer[1]);
        m_stdin = toServer[1];
        m_pid = r.started ? r.pid : 0;
        std::string line;
        char c;
        while (read(fromServer[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(fromServer[0]);
        m_port = line.empty() ? 0 : std::stoi(line);
    }
    ~LocalMailServer()
    {
        if (m_stdin >= 0) close(m_stdin);
        if (m_pid > 0) TerminateProcessGracefully(static_cast<DWORD>(m_pid), 5000);
    }
    int Port() const { return m_port; }
    std::string Message(int n) const
    {
        return qxtest::ReadFile(m_dir / ("msg-" + std::to_string(n) + ".eml"));
    }
    std::string Folder() const { return m_dir.Path(); }

private:
    qxtest::TempDir m_dir;
    int m_stdin = -1;
    pid_t m_pid = 0;
    int m_port = 0;
};

// A self-signed certificate for 127.0.0.1, made for the test.
inline bool MakeCertificate(const std::string& folder)
{
    ProcessStartOptions o;
    o.wait = true;
    o.timeoutMs = 60000;
    o.stdoutFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const ProcessResult r = StartProcess(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", CString(folder + "/key.pem"), "-out", CString(folder + "/cert.pem"), "-days", "1",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
        o);
    close(o.stdoutFd);
    return r.started && r.ended && r.exitCode == 0;
}

} // namespace smtptest
