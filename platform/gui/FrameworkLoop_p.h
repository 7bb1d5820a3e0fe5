// The application's message loop on Qt's event loop, with the framework's idle passes.
#pragma once

#include "platform/core/Messages.h"

// Makes CWinApp::Run run Qt's event loop on this thread, and the idle passes update the frames.
void QxInstallFrameworkLoop();
// The layer dispatched a message of its queue: a user's message starts the idle passes again.
void QxNoteDispatchedMessage(const MSG& msg);
