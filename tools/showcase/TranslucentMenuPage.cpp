/*
 * Pictures a dialog with a translucent frame and a window whose menu bar is being driven by the
 * keyboard, then reads a pixel of each saved file. The dialog is made, shown and pictured in a
 * straight line. The menu needs a detour: its keyboard session blocks the caller, so the picture
 * is taken from a modal hook that runs inside it. Either picture is attempted even if the other
 * fails.
 */
#include "tools/showcase/TranslucentMenuPage.h"
#include "tools/showcase/PageProbes.h"

#include <cstdio>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "uilib/QXDialog.h"

namespace {

// On a scale where 255 is opaque, so 235 is about 92 percent.
constexpr int kOpacity = 235;

class TranslucentDialog : public CQXDialog {
public:
    TranslucentDialog() : CQXDialog("Translucent", 0, nullptr, nullptr, 0) {}
    // Lets WriteDialog return early at any point without cleaning up. The handle is null when
    // creation failed, and then there is nothing to destroy.
    ~TranslucentDialog() override
    {
        if (GetSafeHwnd()) DestroyWindow();
    }
    bool Make()
    {
        SetTranslucent(TRUE, kOpacity);
        QxDialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
        t.cx = 220;
        t.cy = 60;
        t.caption = "Translucent mode";
        if (!CreateIndirect(t, nullptr)) return false;
        // The same test picks the expected alpha in WriteDialog, so the sentence in the picture
        // and the probe agree.
        const char* text = QxHasCompositor() ? "The compositor blends this frame over the desktop."
                                             : "No compositor here: the plain frame is painted.";
        CRect client;
        GetClientRect(&client);
        const HWND label = ::CreateWindowEx(0, "Static", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 14,
                                            client.Width() - 24, 18, m_hWnd, nullptr, nullptr, nullptr);
        ApplyColorScheme();
        // Moves only: SWP_NOSIZE makes the two zeros for the size count for nothing.
        SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(SW_SHOW);
        SetActiveWindow();
        PumpUntilIdle();
        return label != nullptr;
    }
};

LRESULT CALLBACK MenuFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A frame with three menus on its bar.
HWND MakeMenuFrame()
{
    // The static makes registration happen once per process. A second attempt under the same class
    // name would fail, and a failure is remembered as well.
    static const bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &MenuFrameProc;
        // Windows expects a system colour's index plus one here, because a plain zero would mean
        // no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "QxShowcaseMenuFrame";
        return RegisterClassEx(&wc) != 0;
    }();
    if (!registered) return nullptr;
    const HMENU bar = CreateMenu();
    for (const char* title : {"&File", "&Edit", "&View"}) {
        const HMENU sub = CreatePopupMenu();
        // The items can share the identifier 1, as MenuFrameProc handles no commands. Once
        // appended, a submenu belongs to the bar and is destroyed with it.
        AppendMenu(sub, MF_STRING, 1, "&Open");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), title);
    }
    const HWND frame = CreateWindowEx(0, "QxShowcaseMenuFrame", "Menu keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      80, 80, 300, 120, nullptr, bar, nullptr, nullptr);
    // Without a window no one has taken over the bar, so it has to be freed here.
    if (!frame) DestroyMenu(bar);
    return frame;
}

bool WriteDialog(const std::string& path, bool fromScreen, bool verify)
{
    TranslucentDialog d;
    if (!d.Make()) {
        std::fprintf(stderr, "qxshowcase: the translucent dialog could not be made\n");
        return false;
    }
    if (!QxWriteWindowPng(d.m_hWnd, path.c_str(), fromScreen)) {
        std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        return false;
    }
    if (!verify) return true;
    const BYTE expected = QxHasCompositor() ? kOpacity : 255;
    CRect w;
    d.GetWindowRect(&w);
    const QImage image(QString::fromStdString(path));
    // The middle of the top row lies on the frame: for a window 320 wide, the pixel (160, 0).
    const COLORREF ring = At(image, POINT{w.Width() / 2, 0});
    std::printf("probe translucent frame %06X, alpha %d\n", static_cast<unsigned>(ring),
                QxGetFrameTranslucency(d.m_hWnd));
    if (QxGetFrameTranslucency(d.m_hWnd) != expected || ring != d.m_crFrame) {
        std::fprintf(stderr, "qxshowcase: the translucent dialog's frame is %06X at alpha %d\n",
                     static_cast<unsigned>(ring), QxGetFrameTranslucency(d.m_hWnd));
        return false;
    }
    return true;
}

bool WriteMenu(const std::string& path, bool fromScreen, bool verify)
{
    const HWND frame = MakeMenuFrame();
    if (!frame) {
        std::fprintf(stderr, "qxshowcase: the menu frame could not be made\n");
        return false;
    }
    SetActiveWindow(frame);
    UpdateWindow(frame);
    PumpUntilIdle();
    bool written = false;
    // Stays invalid if the hook never runs, so it cannot be mistaken for the highlight colour.
    COLORREF selected = CLR_INVALID;
    // Alt alone puts the keyboard on the bar: the picture is taken inside that session.
    QxSetModalHook([&](HWND) {
        written = QxWriteWindowPng(frame, path.c_str(), fromScreen) != FALSE;
        RECT item{}, wr{};
        GetMenuItemRect(frame, GetMenu(frame), 0, &item);
        GetWindowRect(frame, &wr);
        const QImage image(QString::fromStdString(path));
        // Both rectangles are in screen coordinates, and their difference is the place in the
        // picture. With the frame at x = 80 and the item at 88, the probe reads x = 10, two pixels
        // inside the item's corner and clear of its letters.
        selected = At(image, POINT{item.left + 2 - wr.left, item.top + 2 - wr.top});
    });
    // A zero parameter stands for Alt without a letter. The call returns only when the menu
    // session is over, so the locals captured by the hook are still alive while it runs.
    SendMessage(frame, WM_SYSCOMMAND, SC_KEYMENU, 0);
    QxSetModalHook({});
    // Fetched now because the window can no longer be asked for its menu once it is destroyed.
    const HMENU bar = GetMenu(frame);
    DestroyWindow(frame);
    DestroyMenu(bar);
    PumpUntilIdle();
    if (!written) {
        std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("probe menu bar selection %06X\n", static_cast<unsigned>(selected));
    if (verify && selected != GetSysColor(COLOR_HIGHLIGHT)) {
        std::fprintf(stderr, "qxshowcase: the bar's first item is %06X, not selected\n",
                     static_cast<unsigned>(selected));
        return false;
    }
    return true;
}

} // namespace

bool WriteTranslucentMenuPage(const std::string& dialogPath, const std::string& menuPath, bool fromScreen,
                              bool verify)
{
    const bool dialog = WriteDialog(dialogPath, fromScreen, verify);
    const bool menu = WriteMenu(menuPath, fromScreen, verify);
    return dialog && menu;
}
