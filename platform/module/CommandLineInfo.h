// The program's command line as the application reads it at start: the file to open and the
// switches (/Embedding, /Automation, /Register …).
#pragma once

#include <vector>

#include "platform/module/ModuleState.h"

class QX_MODULE_LOCAL CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One argument: a switch (bFlag, without its leading '-' or '/') or a parameter. The first
    // parameter is the file to open; after /pt the next ones are the printer, driver and port.
    virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    int m_printToParams = 0;
};

// Whether an argument is a switch, and its name: "-name", or "/name" for a name that is no path
// (no further '/'), since a path given on the command line begins with '/' too.
QX_MODULE_LOCAL bool QxCommandLineSwitch(LPCSTR argument, CString* name);
// The program's arguments after its own name, as it was started (/proc/self/cmdline).
QX_MODULE_LOCAL std::vector<CString> QxProgramArguments();
