// The advanced views server's tests: the views harness with an advanced view manager over it,
// stand-in views of the harness's template in the manager's slots, and readers of the tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/programs/TViewRequest.h"
#include "platform/core/Messages.h"
#include "servers/viewtest/ViewHarness.h"
#include "servers/viewtest/ViewTestResource.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/ZEVAAdvViewsImp.h"
#include "servers/zevaadvviews/ZEVAAdvViewsModule.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"

namespace advviews {

using AdvTreeItem = viewtest::TreeItem;

// The harness's one-label template, 300 x 200 dialog units: 450 x 325 pixels at 6 x 13 base units.
inline constexpr CSize kTemplateClient{450, 325};

// A view of the harness's template that does what every analysis view's creation does: the
// common window, size tracking, and when floating its placement, icon and caption.
class AdvTestView : public CAdvViewsBase {
public:
    AdvTestView(int group, int index, int minWidth = 320, int minHeight = 240)
        : CAdvViewsBase(2, IDD_VIEWTEST_VIEW, group, index, minWidth, minHeight)
    {}
    BOOL CreateView(const TAdvViewArgs& args) override
    {
        if (failCreation) return FALSE;
        CRect client;
        if (!CreateDialogWindow(args.parent, args.viewArea, args.container, args.progMngr, &client))
            return FALSE;
        SetSizeTracking(TRUE);
        if (IsDocked()) {
            CheckViewAreaSize();
        } else {
            CRect window, now;
            GetWindowRect(&window);
            GetClientRect(&now);
            PlaceFloating("TestViewWndPos", client.Width() + window.Width() - now.Width(),
                          client.Height() + window.Height() - now.Height(), IDI_GRAPH, "Test View");
        }
        m_bViewCreated.store(1);
        return TRUE;
    }
    void OnViewAreaResized(int dx, int dy, int fromHost) override
    {
        resizes.push_back({dx, dy, fromHost});
        // A floating view's own size changes come with the created flag: only the host's are applied.
        if (fromHost && IsDocked()) {
            CSize delta(dx, dy);
            ResizeBy(delta);
        }
    }
    BOOL CanDrop() override { return canDrop; }
    // A worker's call into the view: it ends the busy state.
    static constexpr UINT kEndBusyMessage = WM_APP + 71;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kEndBusyMessage) return CAdvViewsBase::WindowProc(message, wParam, lParam);
        SetBusy(FALSE);
        return 0;
    }
    void ShowViewInfo(const TViewRequest& request) override { networks.push_back(request.nValue2); }
    void LinkTradeSystem() override { ++tradeSystemLinks; }

    struct Resize {
        int dx, dy, fromHost;
        bool operator==(const Resize&) const = default;
    };
    std::vector<Resize> resizes;
    std::vector<int> networks;
    int tradeSystemLinks = 0;
    BOOL canDrop = TRUE;
    bool failCreation = false;
};

class AdvViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.ready);
        h.Fill("btg");
        h.book->entries = 60;
        h.book->stockSymbol = "IBM";
        h.trade->canTrain = 1;
        h.genetic->generations = 2;
        h.genetic->batchTraining = TRUE;
    }
    void TearDown() override
    {
        imp.reset();
        PumpUntilIdle();
    }

    // The manager over the harness, its branch added, with stand-in views in the given slots.
    CZEVAAdvViewsImp& MakeManager(std::initializer_list<int> testSlots = {})
    {
        imp = std::make_unique<CZEVAAdvViewsImp>();
        for (int slot : testSlots)
            imp->SetViewFactory(slot, [this, slot]() -> std::unique_ptr<CAdvViewsBase> {
                ++creations;
                const TAdvViewRow& row = GetAdvViewRow(slot);
                auto view = std::make_unique<AdvTestView>(row.group, row.index);
                view->failCreation = failCreations;
                return view;
            });
        EXPECT_TRUE(
            imp->Initialize(&h.parent, &h.tree, &h.viewArea, &h.message, nullptr, &h.progMngr, &h.engines));
        imp->AddViews();
        return *imp;
    }
    AdvTestView* ViewIn(int slot) const { return dynamic_cast<AdvTestView*>(imp->GetView(slot)); }

    std::vector<AdvTreeItem> ItemsUnder(HTREEITEM root) const { return viewtest::ItemsUnder(h.tree, root); }
    std::string MessageText() const { return h.message.m_strText.GetString(); }

    viewtest::ViewHarness h;
    std::unique_ptr<CZEVAAdvViewsImp> imp;
    int creations = 0;
    bool failCreations = false;
};

} // namespace advviews
