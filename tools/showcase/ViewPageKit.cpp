#include "tools/showcase/ViewPageKit.h"

#include "app/core/tests/ViewServerFakes.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Frame.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/TreeCtrlExt.h"

BEGIN_MESSAGE_MAP(CFacedPageWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CFacedPageWnd::OnPaint()
{
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    const HBRUSH brush = face == CLR_INVALID ? GetSysColorBrush(COLOR_BTNFACE) : ::CreateSolidBrush(face);
    ::FillRect(dc, &client, brush);
    if (face != CLR_INVALID) ::DeleteObject(brush);
    ::EndPaint(m_hWnd, &ps);
}

void FillSquareImages(CImageList& list, COLORREF colour)
{
    list.Create(16, 16, ILC_COLOR32, 60, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap image;
    image.CreateBitmap(16, 16, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&image);
    dc.FillSolidRect(0, 0, 16, 16, 0);
    dc.FillSolidRect(2, 2, 12, 12, colour);
    dc.SelectObject(old);
    for (int i = 0; i < 60; ++i)
        list.Add(&image, nullptr);
}

CServerRegistration::CServerRegistration(REFCLSID clsid, IUnknown* object)
    : m_clsid(clsid), m_factory(new viewfakes::FakeFactory(object))
{
    m_factory->AddRef();
    RegisterInprocFactory(clsid, m_factory);
}

CServerRegistration::~CServerRegistration()
{
    RevokeInprocFactory(m_clsid);
    m_factory->Release();
}

COLORREF TreeLabelColour(const std::vector<QxTextOutRecord>& drawn, CTreeCtrlExt& tree, HTREEITEM item)
{
    CRect row;
    if (!item || !tree.GetItemRect(item, &row, TRUE)) return CLR_INVALID;
    const CString text = tree.GetItemText(item) + " ";
    COLORREF colour = CLR_INVALID;
    for (const QxTextOutRecord& r : drawn)
        if (r.text == text && r.bounds.top >= row.top - 1 && r.bounds.top <= row.bottom) colour = r.color;
    return colour;
}

void MakeViewPageTree(CTreeCtrlExt& tree, CWnd& page, CImageList& images, UINT id)
{
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                CRect(10, 10, 210, 474), &page, id);
    tree.SetImageLists(&images, nullptr);
    tree.InsertItemByData(0, 1, "Portfolio", 0, nullptr);
    tree.SetItemBold(tree.InsertItemByData(1, 0, "ZEVA", 51, nullptr), TRUE);
    tree.SetItemBold(tree.InsertItemByData(2, 0, "Prediction System", 13, nullptr), TRUE);
    tree.SetItemBold(tree.InsertItemByData(5, 0, "Trade System", 2, nullptr), TRUE);
}
