/*
 * Shows the skinned message box: style bits become a set of buttons, the texts are measured, and
 * the dialog ends with the ID of the chosen button. InstallQXMessageBox places the box behind the
 * process-wide hook and keeps the previous hook, which ShowPlainBox uses when the skinned box
 * cannot be shown. DoModal looks for a remembered answer first and only then runs the dialog on
 * the GUI thread. OnInitDialog builds the controls in a fixed order, since each step uses sizes
 * left by earlier ones. Clicks, Return, Escape, closing and an expired countdown all meet in
 * EndWithResult, which also stores the answer if the check box is ticked.
 */
#include "uilib/QXMessageBox.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/HelpOpener.h"
#include "platform/gui/Menus.h"
#include "platform/gui/OleDispatchDriver.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/App.h"
#include "platform/module/ModuleState.h"
#include "uilib/Dib.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"

// Lies below HKEY_CURRENT_USER. Each remembered answer is one DWORD value in this key and holds
// the ID of the button that ended the box.
const char* const CQXMessageBox::kMessagesKey = "Software\\Quarvex Tech\\Messages\\";

namespace {

// Added to the style of every box by the constructor, whatever the caller passes.
constexpr UINT kAddedStyle = QXMB_BUTTONSRIGHT | MB_TOPMOST;
constexpr int kSoundVersionLimit = 14;

// text is the ID of a string resource and is loaded only when the button is made.
struct ButtonDef {
    int id;
    UINT text;
};
struct ButtonSet {
    std::vector<ButtonDef> buttons;
    int defaultId;
    // -1 if the set has no cancelling button; Escape and closing then do nothing.
    int cancelId;
};

// The buttons of a style's low four bits; Yes/No sets take the "to all" buttons on request.
ButtonSet SetOf(UINT style)
{
    const bool yesAll = style & QXMB_YESTOALL, noAll = style & QXMB_NOTOALL;
    // Builds the row from left to right: Yes, Yes to all, No, No to all, Cancel. The optional
    // buttons are inserted in place, so each "to all" button stands beside its plain one.
    auto yesNo = [&](bool cancel) {
        ButtonSet s{{{IDYES, IDS_QXMB_YES}}, IDYES, cancel ? IDCANCEL : -1};
        if (yesAll) s.buttons.push_back({IDYESTOALL, IDS_QXMB_YESTOALL});
        s.buttons.push_back({IDNO, IDS_QXMB_NO});
        if (noAll) s.buttons.push_back({IDNOTOALL, IDS_QXMB_NOTOALL});
        if (cancel) s.buttons.push_back({IDCANCEL, IDS_QXMB_CANCEL});
        return s;
    };
    switch (style & MB_TYPEMASK) {
    case 1: return {{{IDOK, IDS_QXMB_OK}, {IDCANCEL, IDS_QXMB_CANCEL}}, IDOK, IDCANCEL};
    case 2:
        return {
            {{IDABORT, IDS_QXMB_ABORT}, {IDRETRY, IDS_QXMB_RETRY}, {IDIGNORE, IDS_QXMB_IGNORE}}, IDABORT, -1};
    case 3: return yesNo(true);
    case 4: return yesNo(false);
    case 5: return {{{IDRETRY, IDS_QXMB_RETRY}, {IDCANCEL, IDS_QXMB_CANCEL}}, IDRETRY, IDCANCEL};
    case 6:
        return {{{IDCANCEL, IDS_QXMB_CANCEL}, {IDTRYAGAIN, IDS_QXMB_RETRY}, {IDCONTINUE, IDS_QXMB_CONTINUE}},
                IDCANCEL,
                IDCANCEL};
    case 7: return {{{IDCONTINUE, IDS_QXMB_CONTINUE}, {IDABORT, IDS_QXMB_ABORT}}, IDCONTINUE, -1};
    case 8:
        return {{{IDSKIP, IDS_QXMB_SKIP}, {IDSKIPALL, IDS_QXMB_SKIPALL}, {IDCANCEL, IDS_QXMB_CANCEL}},
                IDSKIP,
                IDCANCEL};
    case 9:
        return {{{IDIGNORE, IDS_QXMB_IGNORE}, {IDIGNOREALL, IDS_QXMB_IGNOREALL}, {IDCANCEL, IDS_QXMB_CANCEL}},
                IDIGNORE,
                IDCANCEL};
    // OK is the cancelling button as well, so Escape and the close button answer IDOK here.
    default: return {{{IDOK, IDS_QXMB_OK}}, IDOK, IDOK};
    }
}

// A missing resource gives an empty text and no error.
CString LoadText(UINT id)
{
    const char* text = QxFindStringResource(AfxFindResourceHandle(), id);
    return text ? CString(text) : CString();
}

// Serves as the default caption and as a part of the value names for remembered answers.
CString ApplicationName()
{
    CWinApp* app = AfxGetApp();
    if (!app) return "Unknown";
    return app->m_strAppName;
}

// ---- the plain box and the GUI thread -----------------------------------------------------------

// The skinned box is installed once for the process, over the one hook of the window layer: a
// module installing after another must not take the first one's box for the plain one.
struct BoxInstall {
    std::mutex lock;
    MessageBoxHook plainBox; // the hook that was in place before InstallQXMessageBox
    bool installed = false;
    // Set while a box from ShowMessage is open; a second ShowMessage in the process returns at
    // once.
    std::atomic<bool> showMessageOpen{false};
};

BoxInstall& Boxes()
{
    return qx::ProcessObject<BoxInstall, "uilib.message-box">();
}

// Has three ways out: without the installation the ordinary call, with it the hook that was there
// before, and without such a hook the default answer for the style.
int ShowPlainBox(HWND owner, const CString& text, const CString& caption, UINT style)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = text;
    call.caption = caption;
    call.type = style;
    MessageBoxHook plain;
    bool installed = false;
    {
        std::lock_guard lk(Boxes().lock);
        // The hook is copied under the lock and called after its release. A box can stay open for
        // long, and installing or uninstalling must not wait for it.
        plain = Boxes().plainBox;
        installed = Boxes().installed;
    }
    if (!installed) return QxMessageBox(owner, text.GetString(), caption.GetString(), style);
    if (plain) return plain(call);
    // Calling QxMessageBox here would go through the installed hook and come back to the skinned
    // box, so the question is answered without a window.
    return QxDefaultMessageBoxAnswer(style);
}

// Runs the step on the GUI thread and waits for its answer; at once when this is that thread.
INT_PTR OnGuiThread(const std::function<INT_PTR()>& step)
{
    return static_cast<INT_PTR>(QxRunOnGuiThread([&step] { return static_cast<LRESULT>(step()); }));
}

bool NobodyCanAnswer()
{
    // Offscreen, only a test's modal hook can answer a box.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::strcmp(platform, "offscreen") != 0) return false;
    // The hook is read by exchanging it for an empty one and then put back. In between, no modal
    // hook is set.
    QxModalHook hook = QxSetModalHook({});
    const bool none = !hook;
    QxSetModalHook(std::move(hook));
    return none;
}

int ShowSkinned(const MessageBoxCall& call)
{
    if (NobodyCanAnswer()) return ShowPlainBox(call.owner, call.text, call.caption, call.type);
    // Capturing the call by reference works because OnGuiThread returns only after the step has
    // finished.
    return static_cast<int>(OnGuiThread([&call]() -> INT_PTR {
        CQXMessageBox box(CWnd::FromHandle(call.owner), call.text, call.caption, call.type, call.helpId, 0);
        return box.DoModal();
    }));
}

} // namespace

void InstallQXMessageBox()
{
    {
        std::lock_guard lk(Boxes().lock);
        // Only the first call exchanges the hook. A second one would get ShowSkinned back as the
        // previous hook and store it as the plain box.
        if (Boxes().installed) return;
        Boxes().installed = true;
    }
    MessageBoxHook previous = SetMessageBoxHook(&ShowSkinned);
    std::lock_guard lk(Boxes().lock);
    Boxes().plainBox = std::move(previous);
}

void UninstallQXMessageBox()
{
    // The previous hook is taken out under the lock and set after its release. Without an
    // installation nothing is changed.
    MessageBoxHook previous;
    {
        std::lock_guard lk(Boxes().lock);
        if (!Boxes().installed) return;
        Boxes().installed = false;
        previous = std::move(Boxes().plainBox);
        Boxes().plainBox = nullptr;
    }
    SetMessageBoxHook(std::move(previous));
}

// ---- the box -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQXMessageBox, CQXDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

const AFX_EVENTSINKMAP* CQXMessageBox::GetThisEventSinkMap()
{
    // All entries lead to the same handler, which finds the button by the focus. The second
    // argument is the button ID, so a button with a new ID needs an entry here for its click to
    // arrive. The entry of zeros ends the table.
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {
        ON_EVENT(CQXMessageBox, 3, DISPID_CLICK, OnButtonClick,
                 VTS_NONE) ON_EVENT(CQXMessageBox, 2, DISPID_CLICK, OnButtonClick, VTS_NONE)
            ON_EVENT(CQXMessageBox, 11, DISPID_CLICK, OnButtonClick,
                     VTS_NONE) ON_EVENT(CQXMessageBox, 20, DISPID_CLICK, OnButtonClick, VTS_NONE)
                ON_EVENT(CQXMessageBox, 9, DISPID_CLICK, OnButtonClick,
                         VTS_NONE) ON_EVENT(CQXMessageBox, 5, DISPID_CLICK, OnButtonClick, VTS_NONE)
                    ON_EVENT(CQXMessageBox, 18, DISPID_CLICK, OnButtonClick,
                             VTS_NONE) ON_EVENT(CQXMessageBox, 7, DISPID_CLICK, OnButtonClick, VTS_NONE)
                        ON_EVENT(CQXMessageBox, 15, DISPID_CLICK, OnButtonClick,
                                 VTS_NONE) ON_EVENT(CQXMessageBox, 1, DISPID_CLICK, OnButtonClick, VTS_NONE)
                            ON_EVENT(CQXMessageBox, 4, DISPID_CLICK, OnButtonClick, VTS_NONE)
                                ON_EVENT(CQXMessageBox, 16, DISPID_CLICK, OnButtonClick, VTS_NONE)
                                    ON_EVENT(CQXMessageBox, 17, DISPID_CLICK, OnButtonClick, VTS_NONE)
                                        ON_EVENT(CQXMessageBox, 10, DISPID_CLICK, OnButtonClick, VTS_NONE)
                                            ON_EVENT(CQXMessageBox, 6, DISPID_CLICK, OnButtonClick, VTS_NONE)
                                                ON_EVENT(CQXMessageBox, 14, DISPID_CLICK, OnButtonClick,
                                                         VTS_NONE){0, 0, 0, nullptr}};
    static const AFX_EVENTSINKMAP map{entries};
    return &map;
}

// An empty message or caption gets a default text, so neither is empty later on. messageId names
// the remembered answer and is also the help context.
CQXMessageBox::CQXMessageBox(CWnd* parent, const CString& message, const CString& caption, UINT style,
                             UINT messageId, int colorKind)
    : CQXDialog("CQXMessageBox", IDD_QXMESSAGEBOX, parent, nullptr, colorKind),
      m_strMessage(message.IsEmpty() ? CString("Unknown Error") : message),
      m_strCaption(caption.IsEmpty() ? ApplicationName() : caption), m_nStyle(style | kAddedStyle),
      m_nMessageId(messageId)
{
    Reset();
}

CQXMessageBox::~CQXMessageBox()
{
    // Does nothing if OnDestroy has already removed the check box, since the pointer is null by
    // then.
    DestroyCheckBox();
    RunGuarded([this] { delete m_pIconBitmap; });
    m_pIconBitmap = nullptr;
}

void CQXMessageBox::Reset()
{
    m_nCountdown = 0;
    m_bCountdownLocks = FALSE;
    m_nCountdownTimer = 0;
    m_MessageButtons.clear();
    // -1 stands for no button, both here and for the cancelling one.
    m_nDefaultId = -1;
    m_nCancelId = -1;
    m_szUnits = m_szIcon = m_szText = m_szCheck = m_szButton = CSize(0, 0);
}

// With lock set, the controls stay disabled until the time is up and then become usable. Without
// it, the default button answers when the time is up.
void CQXMessageBox::SetCountdown(int seconds, BOOL lock)
{
    m_nCountdown = seconds;
    m_bCountdownLocks = lock;
}

// The flag decides whether the text is played as a resource name or as a file name. An empty text
// leaves the beep that belongs to the icon style.
void CQXMessageBox::SetSound(const CString& sound, BOOL isResource)
{
    m_strSound = sound;
    m_bSoundIsResource = isResource;
}

// The last button marked as default or cancelling wins. BuildButtons appends the set of the style
// when the dialog opens, so its default replaces one given earlier, and so does its cancelling
// button if the set has one.
void CQXMessageBox::AddButton(int id, UINT stringId, BOOL isDefault, BOOL isCancel)
{
    stMessageBoxButton b;
    b.Id = id;
    b.StringId = static_cast<int>(stringId);
    m_MessageButtons.push_back(std::move(b));
    if (isDefault) m_nDefaultId = id;
    if (isCancel) m_nCancelId = id;
}

// The text given here takes precedence over a string ID in ButtonText.
void CQXMessageBox::AddButton(int id, const CString& text, BOOL isDefault, BOOL isCancel)
{
    stMessageBoxButton b;
    b.Id = id;
    b.Text = text;
    m_MessageButtons.push_back(std::move(b));
    if (isDefault) m_nDefaultId = id;
    if (isCancel) m_nCancelId = id;
}

// Returns the first button with this ID. The pointer leads into the vector and does not survive
// another AddButton.
stMessageBoxButton* CQXMessageBox::FindButton(int id)
{
    for (auto& b : m_MessageButtons)
        if (b.Id == id) return &b;
    return nullptr;
}

// Makes the registry value name from the message ID or, without one, from the application name,
// the start of the message and a checksum. With the application "Demo" and the message "Ab" the
// sum is 65 * 1 + 98 * 2 = 261 and the name "DemoAb261". Any change to this rule leaves stored
// answers unfound.
CString CQXMessageBox::MakeAnswerValueName(const CString& message, UINT messageId)
{
    CString name;
    if (messageId != 0) {
        name.Format("%i", static_cast<int>(messageId));
    } else {
        const CString a = ApplicationName().Left(7);
        if (message.IsEmpty()) {
            name = a;
        } else {
            long long sum = 0;
            const char* bytes = message.GetString();
            // Weighting by position separates texts with the same letters: "ab" gives 293 and "ba"
            // 292.
            for (int i = 0; i < message.GetLength(); ++i)
                sum += static_cast<long long>(static_cast<unsigned char>(bytes[i])) * (i + 1);
            // Only the low 32 bits are used, read as a signed number, so a very long message can
            // give a negative one. Its minus sign passes the filter below.
            name.Format("%s%s%i", a.GetString(), message.Left(6).GetString(),
                        static_cast<int>(static_cast<unsigned int>(sum & 0xFFFFFFFFu)));
        }
    }
    // Keeps ASCII letters, digits, '-' and '.' only. Spaces, punctuation and accented letters from
    // the message disappear from the name.
    CString kept;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char c = name[i];
        if (c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
            (c >= 'A' && c <= 'Z'))
            kept += c;
    }
    return kept;
}

// Returns -1 if nothing is stored. The default name is made without a message ID, so the answer of
// a box that has one is found only if its value name is passed in.
int CQXMessageBox::GetRememberedAnswer(const CString& message, CString valueName)
{
    if (valueName.IsEmpty()) valueName = MakeAnswerValueName(message, 0);
    CRegKeyExt reg(HKEY_CURRENT_USER);
    return reg.ReadDWORD(kMessagesKey, valueName.GetString(), -1);
}

int CQXMessageBox::GetRememberedAnswerById(UINT stringId, CString valueName)
{
    const char* text = QxFindStringResource(AfxFindResourceHandle(), stringId);
    // A missing text counts as no remembered answer.
    if (!text) return -1;
    return GetRememberedAnswer(text, valueName);
}

int CQXMessageBox::ShowMessage(const CString& message, CString caption, CString valueName, UINT style,
                               int countdown)
{
    bool expected = false;
    // Test and set are one atomic step, so of two threads only one opens its box. The other gets
    // 0, which is not a button ID.
    if (!Boxes().showMessageOpen.compare_exchange_strong(expected, true)) return 0;
    // A style of -1 asks for the default kind: a system-modal box with the check box text "don't
    // show again".
    if (style == static_cast<UINT>(-1)) style = QXMB_DONTSHOWAGAIN | MB_SYSTEMMODAL;
    int result = 0;
    RunGuarded([&] {
        auto box = std::make_unique<CQXMessageBox>(nullptr, message, caption, style, 0, 0);
        box->SetAnswerValueName(valueName);
        box->SetCountdown(countdown, FALSE);
        result = static_cast<int>(box->DoModal());
    });
    Boxes().showMessageOpen = false;
    return result;
}

int CQXMessageBox::ShowResourceMessage(UINT stringId, CString caption, CString valueName, UINT style,
                                       int countdown)
{
    const char* text = QxFindStringResource(AfxFindResourceHandle(), stringId);
    // -1 reports a missing text and differs from the 0 for a box that is already open.
    if (!text) return -1;
    return ShowMessage(text, caption, valueName, style, countdown);
}

INT_PTR CQXMessageBox::DoModal()
{
    if (m_nStyle & QXMB_REMEMBER) {
        // The name is settled before the lookup and kept, so EndWithResult writes to the value
        // that was read here.
        if (m_strValueName.IsEmpty()) m_strValueName = MakeAnswerValueName(m_strMessage, m_nMessageId);
        CRegKeyExt reg(HKEY_CURRENT_USER);
        const int stored = reg.ReadDWORD(kMessagesKey, m_strValueName.GetString(), -1);
        // A stored answer is returned as if the button had been pressed, and no window appears.
        if (stored != -1) return stored;
    }
    return OnGuiThread([this] { return RunModal(); });
}

INT_PTR CQXMessageBox::RunModal()
{
    return CQXDialog::DoModal();
}

void CQXMessageBox::EndWithResult(int id)
{
    BOOL ticked = FALSE;
    // The check box has to be read before EndDialog, because OnDestroy deletes it.
    if (m_pCheckBox && m_pCheckBox->GetSafeHwnd() && (m_nStyle & QXMB_REMEMBER)) {
        RunGuarded([&] { m_pCheckBox->GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &ticked); });
        if (ticked) {
            if (m_strValueName.IsEmpty()) m_strValueName = MakeAnswerValueName(m_strMessage, m_nMessageId);
            CRegKeyExt reg(HKEY_CURRENT_USER);
            // Whichever ID ends the box is stored, Cancel included, and the next DoModal with the
            // same name returns it.
            reg.WriteDWORD(kMessagesKey, m_strValueName.GetString(), static_cast<DWORD>(id), TRUE);
        }
    }
    EndDialog(id);
}

CString CQXMessageBox::ButtonText(const stMessageBoxButton& b) const
{
    return !b.Text.IsEmpty() ? b.Text : LoadText(static_cast<UINT>(b.StringId));
}

// Appends the buttons of the style and then the optional ones. It returns FALSE only if the icon
// cannot be loaded, and OnInitDialog then falls back to the plain box.
BOOL CQXMessageBox::BuildButtons()
{
    const ButtonSet set = SetOf(m_nStyle);
    for (const ButtonDef& d : set.buttons)
        AddButton(d.id, d.text, d.id == set.defaultId, d.id == set.cancelId);
    if (m_nStyle & MB_HELP) AddButton(IDHELP, IDS_QXMB_HELP, FALSE, FALSE);
    if (m_nStyle & QXMB_EMAIL) AddButton(IDEMAIL, CString("eMail"), FALSE, FALSE);
    // The default-button bits count from 0: MB_DEFBUTTON2 is 0x100 and gives position 1, the
    // second button in the list. Position 0 keeps the default of the set, and so does one beyond
    // the end.
    const int position = static_cast<int>((m_nStyle & MB_DEFMASK) >> 8);
    if (position >= 1 && position <= 5 && position < static_cast<int>(m_MessageButtons.size()))
        m_nDefaultId = m_MessageButtons[static_cast<size_t>(position)].Id;
    static const UINT kIcons[] = {0, IDB_QXMB_STOP, IDB_QXMB_QUESTION, IDB_QXMB_EXCLAMATION,
                                  IDB_QXMB_INFORMATION};
    // The icon bits shifted by 4 give the table index: MB_ICONEXCLAMATION, 0x30, becomes 3.
    // Without icon bits the first entry is not used and no icon is loaded.
    const UINT icon = (m_nStyle & MB_ICONMASK) >> 4;
    if (icon >= 1 && icon <= 4 && !m_pIconBitmap) return LoadIconBitmap(kIcons[icon]);
    return TRUE;
}

BOOL CQXMessageBox::LoadIconBitmap(UINT resource)
{
    HBITMAP bitmap = LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(resource));
    if (!bitmap) return FALSE;
    // Owned by this object and deleted in the destructor.
    m_pIconBitmap = new CQXBitmap;
    m_pIconBitmap->Attach(bitmap);
    m_pIconBitmap->UpdateBitmapInfo();
    if (m_IconCtrl.GetSafeHwnd()) PrepareIcon();
    return TRUE;
}

void CQXMessageBox::PrepareIcon()
{
    if (!m_pIconBitmap) return;
    // CreateTextControl subtracts this size from the width for the text, so the icon is prepared
    // before it.
    m_szIcon = CSize(m_pIconBitmap->GetWidth(), m_pIconBitmap->GetHeight());
    stColorMap map;
    map.BaseColor = m_Scheme.Base;
    map.KeyReplacement = CLR_INVALID;
    // The colour to match is taken from the bitmap itself, so icons with different backgrounds go
    // through the same map.
    map.MatchColor = m_pIconBitmap->GetTransparentColor(nullptr, FALSE);
    map.KeyColor = CLR_INVALID;
    map.DarkColor = RGB(255, 255, 255);
    map.LightColor = RGB(255, 255, 255);
    map.TwoTone = 0;
    map.Threshold = 0.5;
    map.Tolerance = 0;
    m_pIconBitmap->Colorize(map);
    ReleaseBitmapDC(m_pIconBitmap);
    // The control is made once and reused for a later icon. Being disabled, it does not take the
    // focus from the buttons.
    if (!m_IconCtrl.GetSafeHwnd())
        m_IconCtrl.Create("", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_BITMAP,
                          CRect(0, 0, m_szIcon.cx, m_szIcon.cy), this, 0xFFFF);
    m_IconCtrl.SendMessage(STM_SETIMAGE, IMAGE_BITMAP,
                           reinterpret_cast<LPARAM>(m_pIconBitmap->GetSafeHandle()));
}

// Measures 1000 dialog units at once, so that integer arithmetic keeps fractions: a result of 1500
// means 1.5 pixels per unit, and sizes are scaled by 1500 / 1000.
void CQXMessageBox::GetDialogUnits()
{
    if (m_szUnits.cx) return;
    CRect r(0, 0, 1000, 1000);
    MapDialogRect(&r);
    m_szUnits = CSize(r.Width(), r.Height());
}

// Creates the control without a size and works out in m_szText how much room it needs;
// LayoutControls moves it into place.
BOOL CQXMessageBox::CreateTextControl()
{
    const DWORD style = WS_CHILD | WS_VISIBLE | ((m_nStyle & MB_RIGHT) ? 4u : 0u);
    if (!m_TextCtrl.Create(nullptr, m_strMessage, style, CRect(0, 0, 0, 0), this, 0)) return FALSE;
    RunGuarded([this] { m_TextCtrl.SetCaption(m_strMessage); });
    CFont font;
    const BOOL haveFont = CreateDialogFont(&font, 1.0);
    if (haveFont) CopyFontToStatic(&m_TextCtrl, &font);
    GetDialogUnits();
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    CFont* old = haveFont ? dc->SelectObject(&font) : nullptr;
    // The text wraps at half the screen width plus 100 pixels, less the icon and its margins. On a
    // screen 1920 wide without an icon that is 1060.
    int m = GetSystemMetrics(SM_CXSCREEN) / 2 + 100;
    if (m_pIconBitmap) m -= m_szIcon.cx + 2 * DluX(8);
    CRect caption(0, 0, m, m);
    dc->DrawText(m_strCaption, &caption, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The caption takes part in the width, with an allowance for the close button, so that a short
    // message does not cut off a long title.
    const int captionWidth = caption.right + static_cast<int>(0.75 * m_nCloseButtonWidth);
    CRect text(0, 0, m, m);
    dc->DrawText(m_strMessage, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The text control ends with its own height (LayoutControls), which may draw wider and taller
    // than the dialog font it is measured with: the area never gets smaller than that text.
    CRect drawn(0, 0, m, m);
    CFont final;
    if (haveFont) {
        LOGFONT lf{};
        font.GetLogFont(&lf);
        lf.lfHeight = kQXMBTextFontHeight;
        if (final.CreateFontIndirect(&lf)) {
            dc->SelectObject(&final);
            dc->DrawText(m_strMessage, &drawn, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        }
    }
    // Both local fonts must be out of the DC before their destructors delete them.
    if (old) dc->SelectObject(old);
    ::ReleaseDC(nullptr, screen);
    const int ux = m_szUnits.cx;
    // Scales the measured width and adds 4 percent: 400 pixels at 1500 units give 600 and then
    // 624.
    m_szText.cx =
        static_cast<int>(static_cast<int>(ux * std::max<int>(text.Width(), captionWidth) / 1000) * 1.04);
    m_szText.cy = static_cast<int>(static_cast<int>(ux * (text.Height() + 3) / 1000) * 1.12);
    if (final.GetSafeHandle()) {
        // The control keeps a pixel clear on either side of its text.
        m_szText.cx = std::max<int>(m_szText.cx, drawn.Width() + 4);
        m_szText.cy = std::max<int>(m_szText.cy, drawn.Height() + 2);
    }
    return TRUE;
}

// Makes the box only for a style that remembers answers; m_pCheckBox stays null otherwise, and the
// other methods test for that. It needs m_szUnits, which CreateTextControl has filled.
void CQXMessageBox::CreateCheckBox()
{
    if (!(m_nStyle & QXMB_REMEMBER)) return;
    const CString text =
        LoadText((m_nStyle & QXMB_DONTSHOWAGAIN) ? IDS_QXMB_DONTSHOWAGAIN : IDS_QXMB_DONTASKAGAIN);
    auto* box = new CQXCheckCtrl;
    if (!box->Create(nullptr, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | 3, CRect(0, 0, 0, 0), this,
                     IDC_QXMB_REMEMBER)) {
        delete box;
        return;
    }
    // Published only after it was created successfully. From here on DestroyCheckBox is
    // responsible for deleting it.
    m_pCheckBox = box;
    CFont font;
    const BOOL haveFont = CreateDialogFont(&font, 1.0);
    if (haveFont) {
        COleDispatchDriver oleFont;
        GetControlFont(box, oleFont);
        if (oleFont) CopyFontToOleFont(&oleFont, &font);
    }
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    CFont* old = haveFont ? dc->SelectObject(&font) : nullptr;
    const CSize extent = dc->GetTextExtent(text);
    if (old) dc->SelectObject(old);
    ::ReleaseDC(nullptr, screen);
    const int ux = m_szUnits.cx;
    m_szCheck.cx = static_cast<int>(extent.cx * 1.1) * ux / 1000 + DluX(4);
    m_szCheck.cy = static_cast<int>(extent.cy * 1.1) * ux / 1000;
    if (m_szCheck.cy < 16) m_szCheck.cy = 15;
    // Ticks the box in advance, so that the answer is stored unless the user clears it.
    if (m_nStyle & QXMB_REMEMBERCHECKED)
        RunGuarded([box] { box->SetProperty(DISPID_QXCHECK_Check, VT_BOOL, TRUE); });
}

// Gives all buttons one common size, that of the largest text, and creates them without a
// position.
void CQXMessageBox::CreateButtons()
{
    m_szButton = CSize(DluX(40), DluY(14));
    CFont font;
    const BOOL haveFont = CreateDialogFont(&font, 1.0);
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    CFont* old = haveFont ? dc->SelectObject(&font) : nullptr;
    const int ux = m_szUnits.cx;
    // System-modal boxes count down as well but do not show the seconds.
    const bool counting = m_nCountdown > 0 && !(m_nStyle & MB_SYSTEMMODAL);
    for (auto& b : m_MessageButtons) {
        CString text = ButtonText(b);
        CString shown = text;
        // Every text is measured with the seconds at their starting value, which has the most
        // digits. The common width therefore holds while the number gets shorter.
        if (counting) shown.Format("%s in %i", text.GetString(), m_nCountdown);
        const CSize extent = dc->GetTextExtent(shown);
        m_szButton.cx = std::max<int>(m_szButton.cx, static_cast<int>(extent.cx * 1.1) * ux / 1000);
        m_szButton.cy = std::max<int>(m_szButton.cy, static_cast<int>(extent.cy * 1.1) * ux / 1000);
        b.Button.reset();
        auto button = std::make_unique<CQXButtonCtrl>();
        // Only the default button counts down; the others keep their plain texts.
        const CString caption = counting && b.Id == m_nDefaultId ? shown : text;
        // A button that cannot be created stays in the list without a control, and the later steps
        // pass over it.
        if (!button->Create(nullptr, caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), this,
                            static_cast<UINT>(b.Id)))
            continue;
        RunGuarded([&] { button->SetProperty(DISPID_CAPTION, VT_BSTR, caption.GetString()); });
        if (haveFont) {
            COleDispatchDriver oleFont;
            GetControlFont(button.get(), oleFont);
            if (oleFont) CopyFontToOleFont(&oleFont, &font);
        }
        b.Button = std::move(button);
    }
    if (old) dc->SelectObject(old);
    ::ReleaseDC(nullptr, screen);
    m_szButton.cx += DluX(8);
    m_szButton.cy += 2 * ux / 1000;
}

// Works out the client size N by H from the icon, text, check box and button row, places the
// controls and then fits and centres the window around them. The sizes from the Create methods
// must be ready.
void CQXMessageBox::LayoutControls()
{
    const int mx = DluX(8), my = DluY(4), gap = DluX(4), smallGap = DluY(2);
    int W = 2 * mx, H = 2 * my, textLeft = mx;
    if (m_pIconBitmap && m_IconCtrl.GetSafeHwnd()) {
        m_IconCtrl.MoveWindow(mx, my, m_szIcon.cx, m_szIcon.cy);
        W = 3 * mx + m_szIcon.cx;
        H = 3 * my + m_szIcon.cy;
        textLeft = 2 * mx + m_szIcon.cx;
        m_Bitmaps1.push_back(m_pIconBitmap);
    }
    // With margins of 12, an icon 32 wide and text 300 wide, the text starts at 56 and N is 36 +
    // 32 + 12 + 300 = 380.
    int N = W + mx + m_szText.cx;
    H = std::max(H, 2 * my + smallGap + m_szText.cy);
    m_TextCtrl.MoveWindow(textLeft, my, m_szText.cx, m_szText.cy);
    const int checkTop = 2 * my + smallGap + m_szText.cy;
    int checkHeight = m_szCheck.cy;
    if (m_pCheckBox) {
        N = std::max(N, textLeft + m_szCheck.cx + mx);
        H = std::max(H, checkTop + m_szCheck.cy + my);
        m_ChecksOnPanel.push_back(m_pCheckBox);
    }
    int count = 0;
    for (const auto& b : m_MessageButtons)
        if (b.Button) ++count;
    // Three buttons of 80 with gaps of 6 take 3 * 80 + 2 * 6 = 252; without any button the max
    // keeps the gaps from going negative.
    const int R = count * m_szButton.cx + std::max(count - 1, 0) * gap;
    N = std::max(N, R + 2 * mx);
    H = H + my + m_szButton.cy;
    const bool right = (m_nStyle & QXMB_BUTTONSRIGHT) != 0;
    int left = right ? N - mx - R : (N - R) / 2;
    int top = H - my - m_szButton.cy;
    // Only if check box, button row and 68 pixels of spacing fit in the width do both share a row,
    // and the window becomes lower by the height saved.
    if (m_pCheckBox && right && m_szCheck.cx + R + 68 < N) {
        // The check box and the buttons share a row.
        const int up = checkHeight / 2 + m_szButton.cy;
        top -= up;
        H -= up;
        (void)checkHeight;
    }
    // Centres the check box on the button row, but never below its place under the text.
    if (m_pCheckBox)
        m_pCheckBox->MoveWindow(textLeft, std::min(checkTop, top + (m_szButton.cy - m_szCheck.cy) / 2),
                                m_szCheck.cx, m_szCheck.cy);
    for (auto& b : m_MessageButtons) {
        if (!b.Button) continue;
        b.Button->MoveWindow(left, top, m_szButton.cx, m_szButton.cy);
        left += m_szButton.cx + gap;
        RunGuarded([&] { b.Button->SetProperty(DISPID_FORECOLOR, VT_UI4, RGB(255, 255, 255)); });
        m_Buttons1.push_back(b.Button.get());
    }
    // N and H describe the client area, so the frame is added before the window is sized and
    // centred.
    CRect window(0, 0, N, H);
    ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(nullptr, (sw - window.Width()) / 2, (sh - window.Height()) / 2, window.Width(),
                 window.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_StaticsOnPanel.push_back(&m_TextCtrl);
    // Comes after the control lists have been filled, so that the buttons, the text, the icon and
    // the check box are in them when the scheme is applied.
    ApplyColorScheme();
    ApplyControlFont(nullptr);
    // Set after ApplyControlFont, so that the text ends with the height it was measured for in
    // CreateTextControl.
    RunGuarded([this] { m_TextCtrl.SetProperty(DISPID_QXSTATIC_FontHeight, VT_I4, kQXMBTextFontHeight); });
    const bool topmost = (m_nStyle & MB_TOPMOST) != 0;
    ::SetWindowPos(m_hWnd, topmost ? HWND_TOPMOST : nullptr, 0, 0, window.Width(), window.Height(),
                   SWP_NOMOVE | SWP_SHOWWINDOW | (topmost ? 0u : static_cast<UINT>(SWP_NOZORDER)));
    // OnTimer puts the box on top again at each tick, four times a second.
    SetTimer(kQXMBTopmostTimer, 250);
}

void CQXMessageBox::EnableControls(BOOL enable)
{
    for (auto& b : m_MessageButtons)
        if (b.Button && b.Button->GetSafeHwnd())
            RunGuarded([&] { b.Button->SetProperty(DISPID_ENABLED, VT_BOOL, enable); });
    if (m_pCheckBox && m_pCheckBox->GetSafeHwnd())
        RunGuarded([&] { m_pCheckBox->SetProperty(DISPID_ENABLED, VT_BOOL, enable); });
}

// The order matters: the buttons and the icon come first, then the text, which needs the icon's
// width, then the check box and the buttons' controls, which need the dialog units, and last the
// layout.
BOOL CQXMessageBox::OnInitDialog()
{
    if (!CDialog::OnInitDialog()) return FALSE;
    SetWindowText(m_strCaption);
    m_nIDHelp = m_nMessageId;
    const BOOL built = BuildButtons();
    m_CoInitializer.Initialize();
    if (built) PrepareIcon();
    if (!built || !CreateTextControl()) {
        CString caption = m_strCaption;
        caption.Trim();
        // The plain box runs with this dialog as its owner, and its answer becomes the result, so
        // the caller sees no difference.
        EndDialog(ShowPlainBox(m_hWnd, m_strMessage, caption, m_nStyle));
        return FALSE;
    }
    CreateCheckBox();
    CreateButtons();
    LayoutControls();
    if (!(m_nStyle & QXMB_SILENT)) {
        if (!m_strSound.IsEmpty())
            PlaySoundIfOS(m_strSound.GetString(),
                          SND_ASYNC | (m_bSoundIsResource ? SND_RESOURCE : SND_FILENAME), kSoundVersionLimit);
        else
            MessageBeepIfOS(m_nStyle & MB_ICONMASK, kSoundVersionLimit);
    }
    if (m_nStyle & MB_SYSTEMMODAL) ModifyStyle(0, DS_SYSMODAL);
    if (m_nStyle & MB_SETFOREGROUND) ::SetForegroundWindow(m_hWnd);
    if (m_nStyle & MB_TOPMOST) ModifyStyleEx(0, WS_EX_TOPMOST);
    // Without a cancelling button closing has no answer to give, so the menu entry is greyed.
    if (m_nCancelId == -1)
        ::EnableMenuItem(::GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (m_nCountdown > 0) {
        if (m_bCountdownLocks) EnableControls(FALSE);
        m_nCountdownTimer = SetTimer(kQXMBCountdownTimer, 1000);
    }
    if (stMessageBoxButton* def = FindButton(m_nDefaultId);
        def && def->Button && def->Button->GetSafeHwnd()) {
        def->Button->SetFocus();
        SendMessage(DM_SETDEFID, static_cast<WPARAM>(m_nDefaultId), 0);
        // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it
        // to the first control.
        return FALSE;
    }
    return TRUE;
}

void CQXMessageBox::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kQXMBTopmostTimer) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        return;
    }
    if (nIDEvent != kQXMBCountdownTimer) {
        CQXDialog::OnTimer(nIDEvent);
        return;
    }
    // A tick that arrives after the end of the countdown must not answer a second time.
    if (m_nCountdown <= 0) return;
    --m_nCountdown;
    if (m_nCountdown == 0) {
        KillTimer(kQXMBCountdownTimer);
        m_nCountdownTimer = 0;
        // A locked box becomes usable at zero, an unlocked one answers with its default button.
        if (m_bCountdownLocks) {
            EnableControls(TRUE);
        } else {
            EndWithResult(m_nDefaultId);
        }
    }
    // Refreshes the number on the default button. At zero the plain text comes back, which matters
    // for a locked box that stays open.
    if (stMessageBoxButton* def = FindButton(m_nDefaultId);
        def && def->Button && def->Button->GetSafeHwnd()) {
        CString text = ButtonText(*def);
        if (m_nCountdown > 0 && !(m_nStyle & MB_SYSTEMMODAL))
            text.Format("%s in %i", ButtonText(*def).GetString(), m_nCountdown);
        RunGuarded([&] { def->Button->SetProperty(DISPID_CAPTION, VT_BSTR, text.GetString()); });
    }
}

BOOL CQXMessageBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN) {
        // While the box is locked, every key press is swallowed, so neither Return nor Tab has an
        // effect.
        if (m_nCountdown > 0 && m_bCountdownLocks) return TRUE;
        if (pMsg->wParam == VK_RETURN) {
            if (CWnd* focus = CWnd::GetFocus()) {
                const int id = focus->GetDlgCtrlID();
                // Return answers with the button that has the focus. With the focus elsewhere,
                // such as on the check box, the default button stays.
                if (FindButton(id)) m_nDefaultId = id;
            }
            EndWithResult(m_nDefaultId);
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) {
            if (m_nCancelId != -1) EndWithResult(m_nCancelId);
            // Swallowed even without a cancelling button, otherwise the base class would get the
            // key.
            return TRUE;
        }
    }
    return CQXDialog::PreTranslateMessage(pMsg);
}

BOOL CQXMessageBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Handled ahead of the base class, so that closing always gives the cancelling ID or nothing
    // at all.
    if (message == WM_CLOSE) {
        if (!(m_nCountdown > 0 && m_bCountdownLocks) && m_nCancelId != -1) EndWithResult(m_nCancelId);
        if (pResult) *pResult = 0;
        return TRUE;
    }
    return CQXDialog::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CQXMessageBox::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CN_EVENT && !pHandlerInfo &&
        qxdisp::DispatchSinkEvent(this, GetThisEventSinkMap(), nID, pExtra))
        return TRUE;
    if (nCode == CN_COMMAND && !pHandlerInfo) {
        if (nID == IDHELP) {
            CWinApp* app = AfxGetApp();
            if (app && app->m_pszHelpFilePath)
                HtmlHelp(m_hWnd, app->m_pszHelpFilePath, HH_HELP_CONTEXT, m_nIDHelp);
            // A help command leaves the box open, with or without a help file.
            return TRUE;
        }
        // Any other command ID ends the box with that ID. Excluded are the text control with 0,
        // the icon with 0xFFFF and the check box, since these are not answers.
        if (nID != static_cast<UINT>(-1) && nID != static_cast<UINT>(0xFFFF) && nID != IDC_QXMB_REMEMBER &&
            nID != 0) {
            if (m_nCountdown > 0 && m_bCountdownLocks) return TRUE;
            // A cancel command is dropped if the set has no cancelling button, as with Abort,
            // Retry, Ignore.
            if (nID == IDCANCEL && m_nCancelId == -1) return TRUE;
            EndWithResult(static_cast<int>(nID));
            return TRUE;
        }
    }
    return CQXDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CQXMessageBox::OnCancel()
{
    // The caption's close button: closing does what Escape does.
    if (!(m_nCountdown > 0 && m_bCountdownLocks) && m_nCancelId != -1) EndWithResult(m_nCancelId);
}

void CQXMessageBox::OnButtonClick()
{
    CWnd* focus = CWnd::GetFocus();
    if (!focus) return;
    // The event does not say which button was clicked, so the focused control is taken as the
    // sender and must be one of the box's buttons.
    if (FindButton(focus->GetDlgCtrlID())) EndWithResult(focus->GetDlgCtrlID());
}

// Can be called repeatedly, because the pointer is null afterwards. The window is destroyed before
// the object that wraps it.
void CQXMessageBox::DestroyCheckBox()
{
    if (!m_pCheckBox) return;
    RunGuarded([this] {
        if (m_pCheckBox->GetSafeHwnd()) m_pCheckBox->DestroyWindow();
        delete m_pCheckBox;
    });
    m_pCheckBox = nullptr;
}

void CQXMessageBox::OnDestroy()
{
    CQXDialog::OnDestroy();
    // The list holds a plain pointer to the check box and is emptied before the object is deleted.
    m_ChecksOnPanel.clear();
    DestroyCheckBox();
}
