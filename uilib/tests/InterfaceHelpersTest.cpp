/*
 * Tests a set of small interface helpers, from sounds, fonts and image lists to the folder dialog,
 * screen sizes, tree walking and the clipboard. Hooks stand in for what would need real hardware
 * or a user: sounds are recorded, dialogs are answered by a modal hook, and screen measures are
 * set by hand. These hooks and tables are shared by the whole process, so a test that changes one
 * puts it back before it ends.
 */
#include "uilib/InterfaceHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/net/UsageReport.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FontHolder.h"
#include "platform/gui/Sound.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"

namespace {

// The version source is a plain function pointer and can carry no data, so the index reaches it
// through this global. -1 means an unknown version.
int g_machineIndex = -1;
int MachineIndex()
{
    return g_machineIndex;
}

// Records the sound requests instead of playing them, on a machine of a chosen version index,
// inside a module with resources (the current module the sounds play from).
QxResourceTable g_table{"soundtest", nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                        0,           nullptr, 0, nullptr, 0, nullptr, 0, nullptr};
// Built once and kept for the life of the process, so the pointer stays valid after a scope has
// ended.
AFX_MODULE_STATE* SoundModule()
{
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s;
        s.m_strModuleName = "soundtest";
        s.m_pResources = &g_table;
        return s;
    }();
    return &state;
}

// The module member comes first, so the module is switched before the constructor's body runs and
// switched back after the destructor's. Scopes may be nested, as each puts back the source and
// recorder it found.
struct SoundScope {
    explicit SoundScope(int index, bool inModule = true)
        : module(inModule ? SoundModule() : AfxGetModuleState())
    {
        g_machineIndex = index;
        previousSource = SetSoundVersionIndexSource(&MachineIndex);
        // The recorder holds this object's address, so a scope must stay where it was created. The
        // destructor removes the recorder before the list it writes to is gone.
        previousRecorder = QxSetSoundRecorder([this](const QxSoundRequest& r) { requests.push_back(r); });
    }
    ~SoundScope()
    {
        SetSoundVersionIndexSource(previousSource);
        QxSetSoundRecorder(previousRecorder);
    }
    AFX_MAINTAIN_STATE2 module;
    VersionIndexSource previousSource;
    QxSoundRecorder previousRecorder;
    std::vector<QxSoundRequest> requests;
};

} // namespace

TEST(SoundIfOS, BeepsOnlyUpToTheHighestVersionIndex)
{
    // One fresh scope per machine index, so requests do not add up from one round to the next.
    for (int machine = -1; machine <= 13; ++machine) {
        SCOPED_TRACE(machine);
        SoundScope sounds(machine);
        // A highest index of -1 silences even the machine whose own index is -1.
        EXPECT_FALSE(MessageBeepIfOS(MB_ICONASTERISK, -1)); // never
        EXPECT_TRUE(sounds.requests.empty());
        const BOOL beeped = MessageBeepIfOS(MB_ICONASTERISK, 13);
        EXPECT_EQ(beeped, machine != -1); // every known version, never an unknown one
        ASSERT_EQ(sounds.requests.size(), machine != -1 ? 1u : 0u);
        if (beeped) {
            EXPECT_EQ(sounds.requests[0].kind, QxSoundRequest::Beep);
            EXPECT_EQ(sounds.requests[0].flags, static_cast<DWORD>(MB_ICONASTERISK));
        }
    }
    SoundScope newer(9);
    EXPECT_FALSE(MessageBeepIfOS(MB_OK, 8)); // the machine is above the highest index
    EXPECT_TRUE(MessageBeepIfOS(MB_OK, 9));
    EXPECT_EQ(newer.requests.size(), 1u);
}

TEST(SoundIfOS, PlaysAndStopsUnderTheSameCondition)
{
    SoundScope sounds(5);
    // The machine is 5: a limit of 6 lets the sound through and 4 does not. A limit equal to the
    // machine's index counts as wanted, as the stop with 5 shows.
    EXPECT_TRUE(PlaySoundIfOS("SystemExclamation", SND_ALIAS | SND_ASYNC, 6));
    EXPECT_FALSE(PlaySoundIfOS("SystemExclamation", SND_ALIAS | SND_ASYNC, 4));
    StopSoundIfOS(4); // not wanted on this machine: no request
    StopSoundIfOS(5);
    {
        // This inner scope has a recorder of its own and keeps the module that is already current.
        // That module's resource table is then taken away, which is enough to keep both helpers
        // silent.
        SoundScope outside(5, false); // no current module: nothing sounds
        AFX_MODULE_STATE* state = AfxGetModuleState();
        QxResourceTable* kept = std::exchange(state->m_pResources, nullptr);
        EXPECT_FALSE(PlaySoundIfOS("SystemExclamation", SND_ALIAS | SND_ASYNC, 6));
        EXPECT_FALSE(MessageBeepIfOS(MB_OK, 6));
        // Put back before the checks that follow, as the state is static and the outer scope still
        // uses it.
        state->m_pResources = kept;
        EXPECT_TRUE(outside.requests.empty());
    }
    // Of the four outer calls just the play with limit 6 and the stop with limit 5 leave a
    // request; what happened in the inner scope is not in this list.
    ASSERT_EQ(sounds.requests.size(), 2u);
    EXPECT_EQ(sounds.requests[0].kind, QxSoundRequest::Play);
    EXPECT_EQ(sounds.requests[0].sound, "SystemExclamation");
    EXPECT_EQ(sounds.requests[0].flags, static_cast<DWORD>(SND_ALIAS | SND_ASYNC));
    EXPECT_EQ(sounds.requests[1].kind, QxSoundRequest::Stop);
}

TEST(CopyFontToOleFont, SetsTheOleFontFromTheGdiFont)
{
    IDispatch* disp = nullptr;
    ASSERT_EQ(OleCreateFontIndirect(nullptr, IID_IFontDisp, reinterpret_cast<void**>(&disp)), S_OK);
    // The driver takes over the reference to the font object and releases it at the end, so the
    // test does not release disp itself.
    COleDispatchDriver driver(disp);
    CFont font;
    ASSERT_TRUE(font.CreateFont(12, 0, 0, 0, FW_BOLD, TRUE, TRUE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    CopyFontToOleFont(&driver, &font);
    IFont* ole = nullptr;
    ASSERT_EQ(disp->QueryInterface(IID_IFont, reinterpret_cast<void**>(&ole)), S_OK);
    CY size{};
    ole->get_Size(&size);
    // A CY counts ten-thousandths, so 12 points read as 120000.
    EXPECT_EQ(size.int64, 120000); // the height taken as points
    SHORT weight = 0;
    ole->get_Weight(&weight);
    EXPECT_EQ(weight, FW_BOLD);
    BOOL flag = FALSE;
    ole->get_Bold(&flag);
    EXPECT_TRUE(flag);
    ole->get_Italic(&flag);
    EXPECT_TRUE(flag);
    ole->get_Underline(&flag);
    EXPECT_TRUE(flag);
    ole->get_Strikethrough(&flag);
    EXPECT_FALSE(flag);
    BSTR name = nullptr;
    ole->get_Name(&name);
    EXPECT_EQ(CString(name), "Arial");
    // The getter hands over a string that the caller has to free.
    SysFreeString(name);

    // A negative height in CreateFont is the character height in pixels: 16 * 72 / 96 = 12 points.
    // The size therefore equals the first font's, and it is the changed bold and strikethrough
    // flags that show the second copy took place.
    CFont pixels; // a character height of 16 pixels is 12 points
    ASSERT_TRUE(
        pixels.CreateFont(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, TRUE, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    CopyFontToOleFont(&driver, &pixels);
    ole->get_Size(&size);
    EXPECT_EQ(size.int64, 120000);
    ole->get_Bold(&flag);
    EXPECT_FALSE(flag);
    ole->get_Strikethrough(&flag);
    EXPECT_TRUE(flag);

    CopyFontToOleFont(&driver, nullptr); // nothing without both
    CopyFontToOleFont(nullptr, &font);
    ole->get_Size(&size);
    EXPECT_EQ(size.int64, 120000);
    ole->Release();
}

TEST(ImageListFromBitmaps, FailsWithoutTheBitmapButKeepsTheList)
{
    CImageList list;
    EXPECT_FALSE(CreateImageListFromBitmaps(list, 16, 0x7F01, 0x7F02)); // no such resources
    // The answer is FALSE, yet the list has been created: it has a handle and simply holds no
    // images.
    EXPECT_NE(list.GetSafeHandle(), nullptr);
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(BrowseForFolder, AnswersTheChosenFolderOrTheStartFolder)
{
    // A writable array is needed, because mkdtemp replaces the six X characters with the name it
    // chose.
    char pattern[] = "/tmp/browse-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string dir = pattern;
    int status = 0;
    QxSetModalHook([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    // The cast selects the overload, since a bare null would fit both a CWnd pointer and a window
    // handle. After a cancel the start folder comes back, so just the status tells it from a
    // choice.
    EXPECT_EQ(BrowseForFolder(&status, static_cast<CWnd*>(nullptr), "Pick", dir.c_str(), 0), dir.c_str());
    EXPECT_EQ(status, BROWSE_FOLDER_CANCELLED);
    EXPECT_EQ(BrowseForFolder(&status, static_cast<HWND>(nullptr), "Pick", "", 0), "");
    EXPECT_EQ(status, BROWSE_FOLDER_CANCELLED);
    // Confirms the dialog with its edit field emptied. The status is then chosen, while the folder
    // falls back to the start folder.
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(""));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(BrowseForFolder(&status, static_cast<HWND>(nullptr), "Pick", dir.c_str(), 0), dir.c_str());
    EXPECT_EQ(status, BROWSE_FOLDER_CHOSEN);
    QxSetModalHook({});
    rmdir(dir.c_str());
}

TEST(ScreenSize, WorkAreaLeavesOutTheTaskBar)
{
    QxSetSystemMetric(SM_CXSCREEN, 1024);
    QxSetSystemMetric(SM_CYSCREEN, 768);
    QxSetWorkArea(RECT{0, 0, 1024, 738}); // a 30-pixel bar at the bottom
    RECT r{};
    // The size and the rectangle both leave out the bar: 768 - 30 = 738 rows.
    const CSize work = GetScreenSize(TRUE, &r);
    EXPECT_EQ(work.cx, 1024);
    EXPECT_EQ(work.cy, 738);
    EXPECT_EQ(r.bottom, 738);
    const CSize whole = GetScreenSize(FALSE, &r);
    EXPECT_EQ(whole.cx, 1024);
    EXPECT_EQ(whole.cy, 768);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
    EXPECT_EQ(GetScreenSize(TRUE).cy, 738); // the rectangle is optional
    QxSetSystemMetric(SM_CXVSCROLL, 17);
    QxSetSystemMetric(SM_CXHSCROLL, 15);
    // TRUE asks for the vertical scroll bar's metric and FALSE for the horizontal one's; the two
    // are set to different numbers so that a mix-up would show.
    EXPECT_EQ(GetScrollBarWidth(TRUE), 17);
    EXPECT_EQ(GetScrollBarWidth(FALSE), 15);
    // The metrics belong to the whole process, so later tests would otherwise still see this
    // screen.
    QxResetSystemTables();
}

TEST(NextTreeItem, WalksTheTreeSkippingAGrandparentsSibling)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 1));
    // A { A1 { A1a { A1a1 } }, A2 }, B { B1 }, C
    const HTREEITEM a = tree.InsertItem("A");
    const HTREEITEM a1 = tree.InsertItem("A1", a);
    const HTREEITEM a1a = tree.InsertItem("A1a", a1);
    tree.InsertItem("A1a1", a1a);
    tree.InsertItem("A2", a);
    const HTREEITEM b = tree.InsertItem("B");
    tree.InsertItem("B1", b);
    tree.InsertItem("C");

    std::vector<std::string> order;
    // GetNextTreeItem is fed its own result until it answers null, so the expected list also shows
    // that the walk ends. It goes to a child first, then to a sibling, and climbs when there is
    // neither.
    for (HTREEITEM item = tree.GetRootItem(); item; item = GetNextTreeItem(tree, item))
        order.emplace_back(tree.GetItemText(item));
    // From the deepest leaf the walk climbs to A's sibling, so A2 is never reached from A1a1.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "A1a", "A1a1", "B", "B1", "C"}));
    // A leaf whose parent has a next sibling goes there; the last item has nothing after it.
    const HTREEITEM a2 = tree.GetNextSiblingItem(a1);
    EXPECT_EQ(GetNextTreeItem(tree, a2), b);
    const HTREEITEM c = tree.GetNextSiblingItem(b);
    EXPECT_EQ(GetNextTreeItem(tree, c), nullptr);
    tree.DestroyWindow();
    parent.DestroyWindow();
}

TEST(CopyTextToClipboard, PutsTheTextWithItsZeroByte)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateMessageWindow());
    const std::string text = "Close 12.50";
    ASSERT_TRUE(CopyTextToClipboard(owner.m_hWnd, text.c_str()));
    // Opening again succeeds because the helper has closed the clipboard after writing.
    ASSERT_TRUE(OpenClipboard(owner.m_hWnd));
    const HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // 11 characters and the closing zero byte make 12.
    ASSERT_EQ(GlobalSize(data), text.size() + 1);
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    EXPECT_EQ(std::string(bytes, text.size() + 1), text + '\0');
    // The memory belongs to the clipboard, so it is unlocked here but not freed.
    GlobalUnlock(data);
    CloseClipboard();
    // An empty text replaces what was there (the desktop's clipboard then holds no text).
    ASSERT_TRUE(CopyTextToClipboard(owner.m_hWnd, ""));
    ASSERT_TRUE(OpenClipboard(owner.m_hWnd));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    // A clipboard another window holds open cannot be written.
    CWnd other;
    ASSERT_TRUE(other.CreateMessageWindow());
    // Here the clipboard stays open for the other window while the owner tries to write; the
    // helper must answer FALSE.
    ASSERT_TRUE(OpenClipboard(other.m_hWnd));
    EXPECT_FALSE(CopyTextToClipboard(owner.m_hWnd, "x"));
    CloseClipboard();
    other.DestroyWindow();
    owner.DestroyWindow();
}

TEST(ScreenSize, UsageReportMeasuresTheWholeScreen)
{
    QxSetSystemMetric(SM_CXSCREEN, 1024);
    QxSetSystemMetric(SM_CYSCREEN, 768);
    // The work area is made smaller than the screen on purpose: a report based on it would end in
    // 738.
    QxSetWorkArea(RECT{0, 0, 1024, 738});
    InstallScreenSizeForUsageReport();
    TFeedbackInfo info;
    info.m_bFirstReport = 1;
    CString query;
    BuildFeedbackQuery(&info, query, nullptr);
    // Width and height are joined without a separator, so 1024 and 768 become 10240768.
    EXPECT_NE(std::string(query.GetString()).find("&sz=10240768"), std::string::npos) << query.GetString();
    // Takes the installed function out again, as it would otherwise stay in force for later
    // reports in the same process.
    SetScreenSizeFunction(nullptr);
    QxResetSystemTables();
}
