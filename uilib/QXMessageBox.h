// The message box of every deliverable: a skinned dialog built from the suite's controls (a
// static for the text, a button per answer, on request a check box to remember the answer),
// taking the platform box's style bits plus its own. Remembered answers live in the settings
// store and answer the next call without a window; a countdown can press the default button or
// keep the buttons locked until it ends. When any part of the content cannot be made, the
// platform's plain box shows the same message instead.
#pragma once

#include <memory>
#include <vector>

#include "foundation/system/CoInitializer.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

// The box's own style bits beside the platform's.
#define QXMB_EMAIL 0x00000600u
#define QXMB_DONTSHOWAGAIN 0x01000000u
#define QXMB_DONTASKAGAIN 0x02000000u
#define QXMB_REMEMBER (QXMB_DONTSHOWAGAIN | QXMB_DONTASKAGAIN)
#define QXMB_YESTOALL 0x04000000u
#define QXMB_NOTOALL 0x08000000u
#define QXMB_REMEMBERCHECKED 0x10000000u
#define QXMB_BUTTONSRIGHT 0x20000000u
#define QXMB_SILENT 0x40000000u

// The answers of the extra buttons.
#define IDYESTOALL 14
#define IDNOTOALL 15
#define IDSKIP 16
#define IDSKIPALL 17
#define IDIGNOREALL 18
#define IDEMAIL 20

// The box's template, the remember box's control id and the string ids of its texts.
constexpr UINT IDD_QXMESSAGEBOX = 917;
// The height of the message text's font, whatever the dialog font.
constexpr LONG kQXMBTextFontHeight = 15;
constexpr UINT IDC_QXMB_REMEMBER = 19;
constexpr UINT IDS_QXMB_ABORT = 9009;
constexpr UINT IDS_QXMB_CANCEL = 9010;
constexpr UINT IDS_QXMB_CONTINUE = 9011;
constexpr UINT IDS_QXMB_DONTASKAGAIN = 9012;
constexpr UINT IDS_QXMB_DONTSHOWAGAIN = 9013;
constexpr UINT IDS_QXMB_HELP = 9014;
constexpr UINT IDS_QXMB_IGNORE = 9015;
constexpr UINT IDS_QXMB_IGNOREALL = 9016;
constexpr UINT IDS_QXMB_NO = 9017;
constexpr UINT IDS_QXMB_NOTOALL = 9018;
constexpr UINT IDS_QXMB_OK = 9019;
constexpr UINT IDS_QXMB_RETRY = 9020;
constexpr UINT IDS_QXMB_SKIP = 9021;
constexpr UINT IDS_QXMB_SKIPALL = 9022;
constexpr UINT IDS_QXMB_YES = 9023;
constexpr UINT IDS_QXMB_YESTOALL = 9024;
// The icon bitmaps of the icon styles 0x40, 0x30, 0x10 and 0x20.
constexpr UINT IDB_QXMB_INFORMATION = 6300;
constexpr UINT IDB_QXMB_EXCLAMATION = 6301;
constexpr UINT IDB_QXMB_STOP = 6302;
constexpr UINT IDB_QXMB_QUESTION = 6309;
// Timers of the box: keeping it on top, and the countdown.
constexpr UINT_PTR kQXMBTopmostTimer = 1;
constexpr UINT_PTR kQXMBCountdownTimer = 23;

struct stMessageBoxButton {
    int Id = 0;
    int StringId = -1;
    CString Text;                          // used when not empty, else the string resource
    std::unique_ptr<CQXButtonCtrl> Button; // the control made for it
};

class CQXMessageBox : public CQXDialog {
public:
    CQXMessageBox(CWnd* parent, const CString& message, const CString& caption, UINT style, UINT messageId,
                  int colorKind);
    ~CQXMessageBox() override;

    void SetCountdown(int seconds, BOOL lock);
    void AddButton(int id, UINT stringId, BOOL isDefault, BOOL isCancel);
    void AddButton(int id, const CString& text, BOOL isDefault, BOOL isCancel);
    void SetAnswerValueName(const CString& name) { m_strValueName = name; }
    void SetSound(const CString& sound, BOOL isResource);
    // A remembered answer is returned at once; otherwise the box runs (on the GUI thread).
    INT_PTR DoModal() override;
    // Ends the box, storing the answer when the remember box is ticked.
    void EndWithResult(int id);

    // One box at a time: 0 while a box shown by this function is open. Style -1 is an OK box
    // with "Don't show this message again."
    static int ShowMessage(const CString& message, CString caption = CString(), CString valueName = CString(),
                           UINT style = static_cast<UINT>(-1), int countdown = 0);
    static int ShowResourceMessage(UINT stringId, CString caption, CString valueName, UINT style,
                                   int countdown);
    static int GetRememberedAnswer(const CString& message, CString valueName);
    static int GetRememberedAnswerById(UINT stringId, CString valueName);
    static CString MakeAnswerValueName(const CString& message, UINT messageId);
    // Where remembered answers live under HKEY_CURRENT_USER.
    static const char* const kMessagesKey;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnCancel() override;

    CString m_strMessage;
    CString m_strCaption;
    UINT m_nStyle;
    UINT m_nMessageId;
    int m_nCountdown = 0;
    BOOL m_bCountdownLocks = FALSE;
    UINT_PTR m_nCountdownTimer = 0;
    CString m_strValueName;
    std::vector<stMessageBoxButton> m_MessageButtons;
    int m_nDefaultId = -1;
    int m_nCancelId = -1;
    CStatic m_IconCtrl;
    CQXStaticCtrl m_TextCtrl;
    CQXCheckCtrl* m_pCheckBox = nullptr;
    CQXBitmap* m_pIconBitmap = nullptr;
    CCoInitializer m_CoInitializer{TRUE, COINIT_APARTMENTTHREADED};
    CSize m_szUnits{0, 0};
    CSize m_szIcon{0, 0};
    CSize m_szText{0, 0};
    CSize m_szCheck{0, 0};
    CSize m_szButton{0, 0};
    CString m_strSound;
    BOOL m_bSoundIsResource = TRUE;

protected:
    void OnButtonClick();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();

private:
    void Reset();
    BOOL BuildButtons();
    BOOL LoadIconBitmap(UINT resource);
    void PrepareIcon();
    BOOL CreateTextControl();
    void CreateCheckBox();
    void CreateButtons();
    void LayoutControls();
    void GetDialogUnits();
    int DluX(int n) const { return n * m_szUnits.cx / 1000; }
    int DluY(int n) const { return n * m_szUnits.cy / 1000; }
    CString ButtonText(const stMessageBoxButton& b) const;
    void EnableControls(BOOL enable);
    void DestroyCheckBox();
    stMessageBoxButton* FindButton(int id);
    INT_PTR RunModal();
};

// Routes the system's message boxes (MessageBox, AfxMessageBox) to CQXMessageBox; each program
// calls it at start on its GUI thread. The plain box that was in place stays the fallback.
void InstallQXMessageBox();
// Puts the plain box back.
void UninstallQXMessageBox();
