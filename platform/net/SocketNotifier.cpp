/*
 * Turns socket readiness into window messages. One detached thread polls a snapshot of the
 * registered sockets, Observe works out which FD_ events a report stands for, and each is posted
 * with the registration's id to the window of the thread that registered it. SocketWindowProc runs
 * on that thread, finds the owner by id and dispatches. The free functions at the end change an
 * entry under the notifier's mutex and wake the poll so that the new state counts at once. An
 * announced FD_READ, FD_WRITE or FD_ACCEPT stays disarmed until a later call arms it.
 */
#include "platform/net/SocketNotifier.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/core/Messages.h"

namespace qxsock {

namespace {

// State of one registration, guarded by m_mu. events is what the owner asked for, armed the part
// still due; the flags decide how a readiness report is to be read.
struct Entry {
    CAsyncSocket* owner = nullptr;
    SOCKET fd = INVALID_SOCKET;
    HWND window = nullptr;
    long events = 0;
    long armed = 0;      // the FD_ events that will be announced when ready
    bool dormant = true; // neither connected, connecting nor listening: nothing to watch yet
    bool connecting = false;
    bool listening = false;
    bool finished = false; // FD_CLOSE or a failed connect was announced
    bool readWait = false; // FD_READ was announced; nothing more until the reader receives
};

// One readiness observation of an entry, turned into the notifications to post.
struct Outcome {
    long event;
    int error;
};

LRESULT CALLBACK SocketWindowProc(HWND, UINT, WPARAM, LPARAM);

class Notifier {
public:
    static Notifier& Instance()
    {
        // Lives to the end of the process: sockets may still close while static objects are destroyed.
        static Notifier* n = new Notifier;
        return *n;
    }

    uint64_t Add(CAsyncSocket* owner, SOCKET fd, long events, HWND window)
    {
        std::lock_guard lk(m_mu);
        // Ids count up from 1 and are not reused, so a message still queued for a removed socket
        // finds no owner, and 0 can mean "not registered".
        const uint64_t id = ++m_lastId;
        Entry e;
        e.owner = owner;
        e.fd = fd;
        e.window = window;
        e.events = events;
        e.armed = events & (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CLOSE);
        e.armed &= ~FD_WRITE; // writability is announced once connected
        m_entries[id] = e;
        Wake();
        return id;
    }

    template <class F> void Change(uint64_t id, F&& change)
    {
        std::lock_guard lk(m_mu);
        if (auto it = m_entries.find(id); it != m_entries.end()) change(it->second);
        Wake();
    }

    void Remove(uint64_t id)
    {
        std::lock_guard lk(m_mu);
        m_entries.erase(id);
        Wake();
    }

    CAsyncSocket* OwnerOf(uint64_t id)
    {
        std::lock_guard lk(m_mu);
        const auto it = m_entries.find(id);
        return it == m_entries.end() ? nullptr : it->second.owner;
    }

private:
    Notifier() : m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        // Started in the body, after m_wake and the other members are built, because the thread
        // uses them at once.
        std::thread([this] { Run(); }).detach();
    }

    void Wake()
    {
        // The eventfd adds up writes until it is read: a wake sent just before poll starts is not
        // lost, and several in a row end a single wait.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    }

    // Zero keeps the entry out of the poll set altogether. Passing the descriptor with no events
    // would not do, since poll reports POLLHUP and POLLERR unasked and would return again and
    // again for a finished socket.
    static short PollEventsOf(const Entry& e)
    {
        if (e.finished || e.dormant) return 0;
        if (e.connecting) return POLLOUT;
        short ev = 0;
        if (e.listening) return (e.armed & FD_ACCEPT) ? POLLIN : 0;
        if ((e.armed & (FD_READ | FD_CLOSE)) && !e.readWait) ev |= POLLIN;
        if (e.armed & FD_WRITE) ev |= POLLOUT;
        return ev;
    }

    static int SocketError(SOCKET fd)
    {
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        return err;
    }

    // Decides what a readiness report means for an entry and updates it; the caller holds m_mu.
    static void Observe(Entry& e, short revents, std::vector<Outcome>& out)
    {
        if (revents & POLLNVAL) {
            e.finished = true;
            return;
        }
        if (e.connecting) {
            // A non-blocking connect signals its end as writability whether it worked or not;
            // SO_ERROR tells which. FD_WRITE is only armed here and posted in a later round, so
            // FD_CONNECT is posted before it.
            const int err = SocketError(e.fd);
            e.connecting = false;
            const int wsa = err ? WSAErrorFromErrno(err) : 0;
            if (e.events & FD_CONNECT) out.push_back({FD_CONNECT, wsa});
            if (err) {
                e.finished = true;
                return;
            }
            if (e.events & FD_WRITE) e.armed |= FD_WRITE;
            return;
        }
        if (e.listening) {
            if (revents & POLLIN) {
                e.armed &= ~FD_ACCEPT;
                out.push_back({FD_ACCEPT, 0});
            }
            return;
        }
        if ((revents & (POLLIN | POLLHUP | POLLERR)) && !e.readWait) ObserveReadable(e, out);
        if ((revents & POLLOUT) && (e.armed & FD_WRITE) && !e.finished) {
            e.armed &= ~FD_WRITE;
            out.push_back({FD_WRITE, 0});
        }
    }

    static void ObserveReadable(Entry& e, std::vector<Outcome>& out)
    {
        // Peeks at one byte without taking it from the reader. Data is looked at before the close,
        // so FD_CLOSE waits until the reader has drained the socket. With 10 bytes queued FD_READ
        // is posted once; after 4 are received and FD_READ is rearmed, the 6 left are announced
        // again.
        char probe;
        const ssize_t n = recv(e.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            // Unread data stays readable: wait for the reader before looking again.
            if (e.armed & FD_READ) out.push_back({FD_READ, 0});
            e.armed &= ~FD_READ;
            e.readWait = true;
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        const int wsa = n == 0 ? 0 : WSAErrorFromErrno(errno);
        e.finished = true;
        if (e.events & FD_CLOSE) out.push_back({FD_CLOSE, wsa});
    }

    void Run()
    {
        std::vector<pollfd> fds;
        std::vector<uint64_t> ids;
        for (;;) {
            // Slot 0 of both vectors belongs to the wake descriptor, so fds[i] and ids[i] describe
            // the same socket from 1 on.
            fds.assign(1, pollfd{m_wake, POLLIN, 0});
            ids.assign(1, 0);
            {
                std::lock_guard lk(m_mu);
                for (const auto& [id, e] : m_entries) {
                    const short ev = PollEventsOf(e);
                    if (!ev) continue;
                    fds.push_back(pollfd{e.fd, ev, 0});
                    ids.push_back(id);
                }
            }
            if (poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents & POLLIN) {
                uint64_t count;
                [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
            }
            Deliver(fds, ids);
        }
    }

    void Deliver(const std::vector<pollfd>& fds, const std::vector<uint64_t>& ids)
    {
        std::vector<Outcome> outcomes;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            std::lock_guard lk(m_mu);
            const auto it = m_entries.find(ids[i]);
            // poll ran without the lock, so the entry may have been removed meanwhile; its report
            // is then dropped.
            if (it == m_entries.end() || it->second.fd != fds[i].fd) continue;
            outcomes.clear();
            Observe(it->second, fds[i].revents, outcomes);
            // The event travels in the low 16 bits and the error in the high 16: a refused connect
            // is 0x10 with 10061 (0x274D), sent as 0x274D0010.
            for (const auto& o : outcomes)
                PostMessage(it->second.window, WM_SOCKET_NOTIFY, static_cast<WPARAM>(ids[i]),
                            WSAMAKESELECTREPLY(o.event, o.error));
        }
    }

    std::mutex m_mu;
    std::unordered_map<uint64_t, Entry> m_entries;
    uint64_t m_lastId = 0;
    int m_wake;
};

constexpr const char* kSocketWindowClass = "QxSocketWindow";

LRESULT CALLBACK SocketWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SOCKET_NOTIFY) return DefWindowProc(hwnd, message, wParam, lParam);
    // OwnerOf has released m_mu before the handler runs. The mutex is not recursive, so a handler
    // that rearms or unregisters its socket would otherwise deadlock.
    if (CAsyncSocket* s = Notifier::Instance().OwnerOf(static_cast<uint64_t>(wParam)))
        s->DispatchNotification(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    return 0;
}

// The calling thread's socket window, made on first use.
HWND ThreadSocketWindow()
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &SocketWindowProc;
        wc.lpszClassName = kSocketWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    thread_local HWND window = nullptr;
    // Made again if the thread's earlier window has been destroyed; stays null when the class
    // could not be registered.
    if (registered && !IsWindow(window))
        window =
            CreateWindowEx(0, kSocketWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

} // namespace

uint64_t Register(CAsyncSocket* owner, SOCKET s, long events)
{
    return Notifier::Instance().Add(owner, s, events, ThreadSocketWindow());
}

void Unregister(uint64_t id)
{
    if (id) Notifier::Instance().Remove(id);
}

void SetEvents(uint64_t id, long events)
{
    Notifier::Instance().Change(id, [events](Entry& e) {
        e.events = events;
        e.armed = events & ~FD_WRITE;
    });
}

void Rearm(uint64_t id, long event)
{
    Notifier::Instance().Change(id, [event](Entry& e) {
        if (e.events & event) e.armed |= event;
        if (event == FD_READ && (e.events & FD_CLOSE)) e.armed |= FD_CLOSE;
        // Cleared even when FD_READ was not asked for: readWait also holds back the probe that
        // discovers the peer's close.
        if (event == FD_READ) e.readWait = false;
    });
}

void SetConnecting(uint64_t id)
{
    Notifier::Instance().Change(id, [](Entry& e) {
        e.dormant = false;
        e.connecting = true;
        // Lets a socket whose earlier connect failed be watched again.
        e.finished = false;
    });
}

void SetConnected(uint64_t id)
{
    Notifier::Instance().Change(id, [](Entry& e) {
        e.dormant = false;
        e.armed |= e.events & FD_WRITE;
    });
}

void SetListening(uint64_t id)
{
    Notifier::Instance().Change(id, [](Entry& e) {
        e.dormant = false;
        e.listening = true;
        e.armed |= e.events & FD_ACCEPT;
    });
}

} // namespace qxsock
