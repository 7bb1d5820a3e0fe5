// What the view handler's pages of the showcase share: a window filled with one colour, the host
// the handler asks for the portfolio, a tree image list of plain squares, and a server object
// registered for its class while the page lives.
#pragma once

#include <vector>

#include "app/core/PushPinButton.h"
#include "app/core/ViewHandlerHost.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/TextOutHook.h"
#include "portfolio/Portfolio.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"

class CImageList;
class CTreeCtrlExt;
namespace viewfakes {
class FakeFactory;
}

// A window that fills its client area with face (the button face for CLR_INVALID).
class CFacedPageWnd : public CWnd {
public:
    void OnPaint();
    COLORREF face = CLR_INVALID;
    DECLARE_MESSAGE_MAP()
};

class CShowcaseViewHost : public IViewHandlerHost {
public:
    CPortfolio* GetPortfolio() override { return &portfolio; }
    void RecordViewHistory(const CString&) override {}
    CPortfolio portfolio;
};

// Sixty squares of one colour: whatever image an item names.
void FillSquareImages(CImageList& list, COLORREF colour);

// The navigation tree of the view pages at the page's left, with the roots the servers' items go
// under: (0,1) "Portfolio", (1,0) "ZEVA", (2,0) "Prediction System" and (5,0) "Trade System".
void MakeViewPageTree(CTreeCtrlExt& tree, CWnd& page, CImageList& images, UINT id);

// The colour a tree item's label was drawn in (among the recorded text output), by the item's
// row; CLR_INVALID when it was not drawn.
COLORREF TreeLabelColour(const std::vector<QxTextOutRecord>& drawn, CTreeCtrlExt& tree, HTREEITEM item);

// Registers a server object's factory for its class while it lives.
class CServerRegistration {
public:
    CServerRegistration(REFCLSID clsid, IUnknown* object);
    ~CServerRegistration();
    CServerRegistration(const CServerRegistration&) = delete;
    CServerRegistration& operator=(const CServerRegistration&) = delete;

private:
    CLSID m_clsid;
    viewfakes::FakeFactory* m_factory;
};

// The main view's parts as a server's page shows them: the tree on the left, the header, the view
// area beside the tree and the message panel over it, and the pin.
class CServerViewPage {
public:
    static constexpr CRect kArea{220, 44, 780, 474};

    // FALSE when the page's window cannot be made.
    BOOL Create(LPCSTR title, COLORREF imageColour, COLORREF areaFace);
    void Destroy();

    CFacedPageWnd host;
    CImageList images;
    CTreeCtrlExt tree;
    CProgressCtrlExt header{-1, 0};
    CFacedPageWnd area;
    CStaticExt message;
    CPushPinButton pin;
};
