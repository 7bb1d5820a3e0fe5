// The common dialogs: file open and save, folder browse, colour and print. Each is one of our modal
// dialogs hosting the desktop's own (non-native) dialog widget, so the modal test hook reaches it
// and drives it with the common-dialog messages (CDM_SETCONTROLTEXT, then IDOK).
#pragma once

#include <vector>

#include "platform/gui/Dialog.h"

// ---- file dialogs ---------------------------------------------------------------------------------------
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_EXPLORER 0x00080000u
#define OFN_ENABLESIZING 0x00800000u

// The common-dialog messages a hook or the dialog's owner sends it.
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)        // the typed name(s) into lParam's buffer of wParam bytes
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)    // the folder and the typed name
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)  // the folder shown
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004) // wParam the control (edt1: the name), lParam the text
// The controls of the file dialog.
#define lst1 0x0460
#define cmb1 0x0470
#define edt1 0x0480

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    // Pairs "description\0pattern\0" ending with an extra "\0"; patterns separated by ';'.
    LPCSTR lpstrFilter = nullptr;
    DWORD nFilterIndex = 1; // 1-based
    // In: the name the dialog starts with; out: the path, or with OFN_ALLOWMULTISELECT the folder
    // and then each name, NUL-separated, ending with an extra NUL.
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
};
using LPOPENFILENAME = OPENFILENAME*;

// FALSE on cancel (CommDlgExtendedError then answers 0) and when the chosen path does not fit
// nMaxFile (FNERR_BUFFERTOOSMALL).
#define FNERR_BUFFERTOOSMALL 0x3003
QXGUI_API BOOL GetOpenFileName(LPOPENFILENAME ofn);
QXGUI_API BOOL GetSaveFileName(LPOPENFILENAME ofn);
QXGUI_API DWORD CommDlgExtendedError();

using POSITION = struct QxPosition*;

class QXGUI_API CFileDialog : public CDialog {
public:
    // The filter is "description|pattern|…||" (patterns separated by ';').
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    INT_PTR DoModal() override;

    // The chosen path: the folder and the name as typed (a name with wildcards included), with the
    // default extension added to a name that has none.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // The chosen paths of a multiple selection, in order.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Chooses a folder instead of files.
    void SetFolderMode();

private:
    struct Impl;
    Impl* m_impl;
    std::vector<CString> m_chosen;
    CString m_strFilter; // the filter in the OPENFILENAME form
    char m_file[4096] = {};
};

// The folder dialog: TRUE with the chosen folder, FALSE when cancelled (folder unchanged).
QXGUI_API BOOL QxBrowseForFolder(HWND owner, LPCSTR title, LPCSTR startFolder, CString& folder);

// ---- colour ---------------------------------------------------------------------------------------------
#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_PREVENTFULLOPEN 0x00000004u
#define CC_ANYCOLOR 0x00000100u

class QXGUI_API CColorDialog : public CDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CColorDialog() override;

    INT_PTR DoModal() override;
    // The colour chosen with OK, else the first one.
    COLORREF GetColor() const { return m_color; }
    // The colour the open dialog shows (before DoModal: the first one).
    void SetCurrentColor(COLORREF clr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwFlags;
    // The sixteen custom colours the dialog offers and keeps for the process.
    static COLORREF* GetSavedCustomColors();

private:
    struct Impl;
    Impl* m_impl;
    COLORREF m_color;
};
// CDM_SETCONTROLTEXT for the colour dialog: wParam 0, lParam a COLORREF, not a text.
#define QXCDM_SETCOLOR (CDM_FIRST + 0x0010)

// ---- print ----------------------------------------------------------------------------------------------
#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_PRINTSETUP 0x00000040u
#define PD_RETURNDC 0x00000100u
#define PD_HIDEPRINTTOFILE 0x00100000u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u

// The print dialog: the printer, from those the desktop knows by name, or a PDF file to print to
// (unless PD_HIDEPRINTTOFILE), the copies and, unless PD_NOPAGENUMS, a range of pages. Print setup
// (bPrintSetupOnly) makes its printer the one later print dialogs start with.
class QXGUI_API CPrintDialog : public CDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;

    INT_PTR DoModal() override;
    CString GetDeviceName() const { return m_device; }
    int GetCopies() const { return m_copies; }
    BOOL PrintAll() const { return !PrintRange(); }
    BOOL PrintRange() const { return (m_dwFlags & PD_PAGENUMS) != 0; }
    BOOL PrintToFile() const { return (m_dwFlags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const { return PrintRange() ? m_fromPage : 0; }
    int GetToPage() const { return PrintRange() ? m_toPage : 0; }
    // The file printed to, with PrintToFile.
    CString GetOutputFileName() const { return PrintToFile() ? m_outputFile : CString(); }
    // A printer DC for what was chosen, pages of the given size in pixels at 300 dpi; NULL when the
    // printer is gone (last error ERROR_INVALID_PRINTER_NAME). The caller deletes it.
    HDC GetPrinterDC(int pageWidth = 2550, int pageHeight = 3300) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwFlags;

private:
    struct Impl;
    Impl* m_impl;
    BOOL m_bSetupOnly;
    CString m_device;
    int m_copies = 1;
    int m_fromPage = 1, m_toPage = 1;
    CString m_outputFile;
};
// For the print dialog's hook: CDM_SETCONTROLTEXT with these ids names the printer, the file to
// print to (an empty text prints to the printer again) and the first and last page of a range.
#define QXPD_PRINTERNAME 0x0473
#define QXPD_OUTPUTFILE 0x0410
#define QXPD_FROMPAGE 0x0480
#define QXPD_TOPAGE 0x0481
