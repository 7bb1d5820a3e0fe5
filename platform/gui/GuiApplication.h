// The process's Qt application. The window layer's programs and test programs make one, on the
// thread that will run windows, before any font is measured.
#pragma once

#include "platform/gui/Gdi.h"

class QXGUI_API CQtApplication {
public:
    // Makes the application unless one exists; the program's arguments are kept for Qt.
    CQtApplication(int argc = 0, char** argv = nullptr);
    // Ends the application when this object made it.
    ~CQtApplication();
    CQtApplication(const CQtApplication&) = delete;
    CQtApplication& operator=(const CQtApplication&) = delete;

    // Runs the event loop until the application quits; answers its exit code.
    int Exec();
    static bool Exists();

private:
    struct Impl;
    Impl* m_impl;
};
