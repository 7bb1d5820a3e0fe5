// The watcher behind CAsyncSocket's notifications: one thread polls every registered socket and
// posts WM_SOCKET_NOTIFY to the socket window of the thread that registered it. Internal to qxnet.
#pragma once

#include <cstdint>

#include "platform/net/Socket.h"

namespace qxsock {

// Registers a socket for the given FD_ events on the calling thread, which must run a message
// loop for the notifications to arrive. Answers the registration's id (never 0).
uint64_t Register(CAsyncSocket* owner, SOCKET s, long events);
// Forgets a registration; notifications already queued for it are ignored.
void Unregister(uint64_t id);
void SetEvents(uint64_t id, long events);
// Announces the event again once the socket is ready for it (FD_READ, FD_WRITE, FD_ACCEPT).
void Rearm(uint64_t id, long event);
// A connect is in progress: FD_CONNECT comes when it ends, then FD_WRITE.
void SetConnecting(uint64_t id);
// Already connected (accepted or attached): FD_WRITE comes at once, then reads are watched.
void SetConnected(uint64_t id);
void SetListening(uint64_t id);

} // namespace qxsock
