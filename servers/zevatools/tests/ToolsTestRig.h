// What the tools server's tests share: a fresh settings store, the real program manager with a
// recording main view, the main program's view window with its tree, view area and message
// panel, and stand-in tools that record what the host asks of them.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/programs/TViewRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/QXMessageBox.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace toolsrig {

// A tool that records what the host asks of it; its life is counted beyond itself.
class StandInTool : public CToolsBase {
public:
    // The `deaths` list is borrowed and may be null. When given, it must outlive the tool, because
    // the destructor writes to it.
    StandInTool(int kind, std::vector<int>* deaths)
        : CToolsBase(IDD_TOOL_FRAME, kind, nullptr), m_deaths(deaths)
    {}
    ~StandInTool() override
    {
        if (m_deaths) m_deaths->push_back(m_nKind);
    }
    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* rect = nullptr) override
    {
        // Attempts are counted before the forced failure, so refused creations show up as well.
        // With failCreate set, 0 is returned and no window is made.
        ++created;
        if (failCreate) return 0;
        return CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, rect);
    }
    void ResizeTool(int dx, int dy, BOOL repaint) override
    {
        resizes.push_back({dx, dy});
        CToolsBase::ResizeTool(dx, dy, repaint);
    }
    // Only the text is copied and the request is not kept; the base version is not called.
    void OnViewRequest(const TViewRequest* request) override
    {
        requests.push_back(request->Text.GetString());
    }
    void Navigate(const CString& url) override { urls.push_back(url.GetString()); }

    bool failCreate = false;
    int created = 0;
    std::vector<CSize> resizes;
    std::vector<std::string> requests;
    std::vector<std::string> urls;

private:
    std::vector<int>* m_deaths;
};

// Packs the group into the low word and the item into the high word: View(7, 12) gives 0x000C0007.
// The item is widened before the shift so that large values don't run into the sign bit of an int.
constexpr DWORD View(WORD group, WORD item)
{
    return static_cast<DWORD>(group) | static_cast<DWORD>(item) << 16;
}

class ToolsTest : public ::testing::Test {
protected:
    static constexpr CRect kViewArea{200, 30, 760, 460};

    void SetUp() override
    {
        QxRegisterMissingQXControls();
        m_progMngr.SetMainView(&m_mainView);
        // Closes each message box with OK after noting its text and style; otherwise its modal
        // loop would wait for a user. Other modal windows fail the cast and are left to the test.
        QxSetModalHook([this](HWND w) {
            auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w));
            if (!box) return;
            m_boxes.push_back(box->m_strMessage.GetString());
            m_boxStyles.push_back(box->m_nStyle);
            box->EndWithResult(IDOK);
        });
        // The view comes first because the tree, the area and the message panel are its children.
        // The last two share one rectangle, and the panel starts hidden.
        ASSERT_TRUE(
            m_view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 780, 480, nullptr, nullptr));
        ASSERT_TRUE(
            m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 195, 480), &m_view, 100));
        ASSERT_TRUE(m_area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, kViewArea.left, kViewArea.top,
                                    kViewArea.Width(), kViewArea.Height(), m_view.GetSafeHwnd(), nullptr));
        ASSERT_TRUE(m_message.CreateEx(0, nullptr, "message", WS_CHILD, kViewArea.left, kViewArea.top,
                                       kViewArea.Width(), kViewArea.Height(), m_view.GetSafeHwnd(), nullptr));
    }

    void TearDown() override
    {
        QxSetModalHook({});
        // The engines are released while COM is still up, then the child windows go before the
        // view. The last pump clears messages that are still queued.
        m_engines.ReleaseAll();
        m_message.DestroyWindow();
        m_area.DestroyWindow();
        m_tree.DestroyWindow();
        m_view.DestroyWindow();
        m_progMngr.ClearMainView();
        PumpUntilIdle();
    }

    // The texts of the tree's items in visible order, a bold item marked with '*'.
    std::vector<std::string> TreeTexts()
    {
        std::vector<std::string> texts;
        // Stepping by visible item skips the children of collapsed branches, so the list shows
        // what a user would see.
        for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextItem(item, TVGN_NEXTVISIBLE)) {
            std::string text = m_tree.GetItemText(item).GetString();
            if (m_tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) text = "*" + text;
            texts.push_back(text);
        }
        return texts;
    }

    // Members are destroyed in reverse order, so the temporary registry and COM outlast everything
    // declared below them. The main view goes before the program manager, which is why TearDown()
    // detaches it first.
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
    CZEVAProgMngr m_progMngr{5, 5, 5, 30, 3};
    CRecordingWnd m_mainView;
    CWnd m_view;
    CTreeCtrlExt m_tree;
    CWnd m_area;
    CStaticExt m_message;
    CCOMContainer m_engines;
    std::vector<std::string> m_boxes;
    std::vector<UINT> m_boxStyles;
};

} // namespace toolsrig
