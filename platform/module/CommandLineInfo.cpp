/*
 * Splits the process's command line into arguments, tells switches from parameters, and stores
 * what they ask for in public fields. ParseParam works as a small state machine: a switch selects
 * a command, and the parameters after it fill the fields still open. Arguments must therefore
 * reach it in command-line order.
 */
#include "platform/module/CommandLineInfo.h"

#include <fstream>
#include <iterator>
#include <string>

void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL)
{
    const CString param = pszParam ? pszParam : "";
    if (bFlag) {
        // A switch ends a running /pt sequence; only /pt itself starts the count again.
        m_printToParams = 0;
        if (param.CompareNoCase("pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_printToParams = 3;
        } else if (param.CompareNoCase("p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (param.CompareNoCase("dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (param.CompareNoCase("Register") == 0 || param.CompareNoCase("Regserver") == 0) {
            m_nShellCommand = AppRegister;
        } else if (param.CompareNoCase("Unregister") == 0 || param.CompareNoCase("Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        } else if (param.CompareNoCase("Embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
            m_nShellCommand = FileNothing;
        } else if (param.CompareNoCase("Automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
            m_nShellCommand = FileNothing;
        }
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        // A file named after /p, /pt or /dde keeps that command; only the untouched default turns
        // into an open.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
        return;
    }
    if (m_printToParams == 3)
        m_strPrinterName = param;
    else if (m_printToParams == 2)
        m_strDriverName = param;
    else if (m_printToParams == 1)
        m_strPortName = param;
    // After "/pt a p d t", a becomes the file and leaves the count at 3; p, d and t then meet 3, 2
    // and 1. At 0 further parameters are dropped.
    if (m_printToParams > 0) --m_printToParams;
}

bool QxCommandLineSwitch(LPCSTR argument, CString* name)
{
    if (!argument || !argument[1] || (argument[0] != '-' && argument[0] != '/')) return false;
    const CString rest = argument + 1;
    if (argument[0] == '/' && rest.Find('/') >= 0) return false; // a path
    if (name) *name = rest;
    return true;
}

std::vector<CString> QxProgramArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    std::vector<CString> args;
    size_t start = all.find('\0'); // the program's own name first
    // For "app\0-p\0", 7 bytes long, start is 3 and then 6; 6 + 1 < 7 fails, so the final NUL adds
    // no empty argument.
    while (start != std::string::npos && start + 1 < all.size()) {
        const size_t end = all.find('\0', start + 1);
        args.emplace_back(all.substr(start + 1, end - start - 1).c_str());
        start = end;
    }
    return args;
}
