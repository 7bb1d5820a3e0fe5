/*
 * Checks keyboard accelerators in two steps: first the table calls on their own (create, copy,
 * destroy), then a frame, document and form whose key messages go through AfxPreTranslateMessage.
 * In the second test a key turns into a command routed to KeyFrame, whose OnCmdMsg answers the
 * update and notes the run in commands. HeldKeys sets the keyboard state a case needs and must
 * still be alive while the message is translated.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Accelerators.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Frame.h"
#include "platform/gui/tests/DialogsResource.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

constexpr UINT kTemplate = 0x7F01; // the library's accelerator table, no menu
// The ids are consecutive because OnCmdMsg tells them from other commands by the range kFullScreen
// to kAltX.
constexpr WORD kFullScreen = 0x8301, kPrevious = 0x8302, kSave = 0x8303, kSaveAll = 0x8304, kAltX = 0x8305;

class KeyDoc : public CDocument {
    DECLARE_DYNCREATE(KeyDoc)
};
IMPLEMENT_DYNCREATE(KeyDoc, CDocument)

// Records the commands it runs; kSaveAll's update disables it.
class KeyFrame : public CFrameWnd {
    DECLARE_DYNCREATE(KeyFrame)
public:
    std::vector<WORD> commands;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (nID < kFullScreen || nID > kAltX) return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode == CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(pExtra)->Enable(nID != kSaveAll);
            return TRUE;
        }
        // With a pHandlerInfo the framework only asks who would handle the command, so that call
        // is answered but not counted as a run.
        if (nCode == CN_COMMAND && !pHandlerInfo) commands.push_back(static_cast<WORD>(nID));
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(KeyFrame, CFrameWnd)

class KeyForm : public CFormView {
    DECLARE_DYNCREATE(KeyForm)
public:
    KeyForm() : CFormView(IDD_FORM) {}
};
IMPLEMENT_DYNCREATE(KeyForm, CFormView)

struct HeldKeys {
    // The key state outlives the object that set it, so the destructor releases the same keys;
    // otherwise Ctrl held for one case would still be down in the next.
    explicit HeldKeys(std::vector<int> keys) : m_keys(std::move(keys))
    {
        for (int vk : m_keys)
            QxSetKeyDown(vk, true);
    }
    ~HeldKeys()
    {
        for (int vk : m_keys)
            QxSetKeyDown(vk, false);
    }
    std::vector<int> m_keys;
};

} // namespace

TEST(Accelerators, TableCopiesItsEntriesAndDiesWithItsHandle)
{
    const ACCEL entries[] = {{FVIRTKEY, VK_F12, 7}, {FVIRTKEY | FCONTROL, 'N', 8}};
    const HACCEL table = CreateAcceleratorTable(entries, 2);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    ACCEL copy[3] = {};
    EXPECT_EQ(CopyAcceleratorTable(table, copy, 1), 1);
    EXPECT_EQ(copy[0].key, VK_F12);
    EXPECT_EQ(copy[1].cmd, 0) << "only as many as asked for";
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // The handle died in the call above, so a second destroy fails and a copy through it counts no
    // entries.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 0);
    EXPECT_EQ(CreateAcceleratorTable(entries, 0), nullptr);
}

TEST(Accelerators, KeysOfTheFramesTableRunEnabledCommandsFromTheFormsControls)
{
    CSingleDocTemplate tmpl(kTemplate, RUNTIME_CLASS(KeyDoc), RUNTIME_CLASS(KeyFrame),
                            RUNTIME_CLASS(KeyForm));
    CDocument* doc = tmpl.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<KeyFrame*>(doc->Views().front()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->m_hAccelTable, nullptr) << "the frame loads the table of its resource id";
    const HWND check = GetDlgItem(doc->Views().front()->m_hWnd, IDC_CHECK);
    ASSERT_NE(check, nullptr);

    struct Case {
        std::vector<int> held;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        int swallowed; // 1 taken, -1 the form's dialog keys may take it or not
        std::vector<WORD> ran;
    };
    // WM_SYSCHAR carries Alt as bit 29 of lParam, so its case sets that bit and holds no key; the
    // same 'x' as WM_CHAR runs nothing.
    const Case cases[] = {
        {{}, WM_KEYDOWN, VK_F11, 0, 1, {kFullScreen}},
        // Ctrl+Tab is the frame's before the form's Tab navigation takes it.
        {{VK_CONTROL}, WM_KEYDOWN, VK_TAB, 0, 1, {kPrevious}},
        {{}, WM_KEYDOWN, VK_TAB, 0, -1, {}},
        {{VK_CONTROL}, WM_KEYDOWN, 'S', 0, 1, {kSave}},
        {{}, WM_KEYDOWN, 'S', 0, -1, {}},
        // A disabled command's key is taken, and nothing runs.
        {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'S', 0, 1, {}},
        {{VK_CONTROL}, WM_KEYDOWN, VK_F11, 0, -1, {}},
        {{}, WM_SYSCHAR, 'x', LPARAM(1) << 29, 1, {kAltX}},
        {{}, WM_CHAR, 'x', 0, -1, {}},
        {{}, WM_KEYUP, VK_F11, 0, -1, {}},
    };
    for (const Case& c : cases) {
        frame->commands.clear();
        HeldKeys keys(c.held);
        MSG msg{check, c.message, c.key, c.lParam, 0, {0, 0}};
        const bool taken = AfxPreTranslateMessage(&msg) != FALSE;
        if (c.swallowed == 1) {
            EXPECT_TRUE(taken) << c.message << " " << c.key;
        }
        // Compared even where swallowed is -1: whoever took the key, the commands that ran must
        // match.
        EXPECT_EQ(frame->commands, c.ran) << c.message << " " << c.key;
    }
    frame->DestroyWindow();
    PumpUntilIdle();
}
