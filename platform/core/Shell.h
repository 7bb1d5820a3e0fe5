// The shell's services: opening a web address or a document with the user's program, composing
// a mail in the user's mail program, and the user's default web browser.
//
// Only the safe forms exist. Opening accepts http, https and mailto addresses and existing
// regular files, and runs the desktop's opener (xdg-open) with that one argument, never a
// shell. The programs used can be replaced through QX_OPENER, QX_MAILER and QX_XDG_SETTINGS.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// ShellExecute's results: above 32 is success.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_NOASYNC 0x00000100u
#define SEE_MASK_FLAG_DDEWAIT 0x00000100u
#define SEE_MASK_DOENVSUBST 0x00000200u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#define SEE_MASK_HMONITOR 0x00200000u
#define SEE_MASK_WAITFORINPUTIDLE 0x02000000u

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;       // NULL or "open"
    LPCSTR lpFile;       // the address or document
    LPCSTR lpParameters; // one text; a document or address takes none, so it is not used
    LPCSTR lpDirectory;  // the opener's working folder; a relative lpFile is found in it
    INT nShow;           // the desktop decides how the program shows itself
    HINSTANCE hInstApp;  // out: the ShellExecute result
    LPVOID lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess; // out, with SEE_MASK_NOCLOSEPROCESS: the opener (see Process.h; close it)
};
using SHELLEXECUTEINFOA = SHELLEXECUTEINFO;
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFO*;

// Above 32 when the opener was started; otherwise SE_ERR_FNF, SE_ERR_PNF, SE_ERR_ACCESSDENIED,
// SE_ERR_OOM, or SE_ERR_NOASSOC for anything refused (another verb or scheme, a folder, a
// control character) or when there is no opener.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCmd);
// TRUE when the opener was started; FALSE with the last error set otherwise (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_NO_ASSOCIATION ...). hInstApp gets the
// ShellExecute result either way.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);

// ---- mail ------------------------------------------------------------------------------------
#ifndef SUCCESS_SUCCESS
#define SUCCESS_SUCCESS 0
#define MAPI_E_FAILURE 2
#define MAPI_E_ATTACHMENT_NOT_FOUND 11
#define MAPI_E_INVALID_RECIPS 25
#endif

struct UserMailMessage {
    CString subject;
    CString body;
    // Addresses, an "SMTP:" prefix allowed, or "Name <address>" for a recipient with a display name.
    std::vector<CString> to, cc, bcc;
    std::vector<CString> attachments; // existing files
};

// Opens a new message in the user's mail program (xdg-email) filled from the record; the user
// sends it from there. SUCCESS_SUCCESS when the program was started; else a MAPI_E_ code and a
// reason in errorText. process, when given, receives a handle to the program (see Process.h).
ULONG ComposeMailWithUserProgram(const UserMailMessage& message, CString* errorText = nullptr,
                                 HANDLE* process = nullptr);

// ---- the default web browser ---------------------------------------------------------------------
// The desktop file id of the user's default browser ("firefox-esr.desktop"), from xdg-settings;
// empty when it cannot be told.
CString GetDefaultWebBrowserId();
// The browser's command from its desktop file, with url placed where the file asks for one.
bool GetDefaultWebBrowserCommand(std::vector<CString>& argv, const CString& url = CString());
// The full path of the browser's program; empty when unknown.
CString GetDefaultWebBrowserPath();
