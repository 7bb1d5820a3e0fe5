/*
 * Supplies the windows, image lists, tree roots and class registrations that the view pages are
 * built from. CServerViewPage puts the parts into one host window, using the one-colour window for
 * both the host and the view area. TreeLabelColour works on text output recorded while the tree
 * was painting, so its caller must collect those records before asking.
 */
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
    // BeginPaint validates the update region; without it WM_PAINT would keep coming.
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    // The system brush belongs to the system and must not be deleted, while the solid one is made
    // for this paint. The test on face below tells them apart.
    const HBRUSH brush = face == CLR_INVALID ? GetSysColorBrush(COLOR_BTNFACE) : ::CreateSolidBrush(face);
    ::FillRect(dc, &client, brush);
    if (face != CLR_INVALID) ::DeleteObject(brush);
    ::EndPaint(m_hWnd, &ps);
}

void FillSquareImages(CImageList& list, COLORREF colour)
{
    // Sixty images make indices 0 to 59 valid, which covers the 51 that MakeViewPageTree uses.
    list.Create(16, 16, ILC_COLOR32, 60, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap image;
    image.CreateBitmap(16, 16, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&image);
    // Clears the bitmap to zero first, leaving a two-pixel border around the coloured columns and
    // rows 2 to 13.
    dc.FillSolidRect(0, 0, 16, 16, 0);
    dc.FillSolidRect(2, 2, 12, 12, colour);
    // The bitmap must be out of the device context before it is added to the list.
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
    // Revoked before the release, so the class no longer leads to the factory when this reference
    // goes.
    RevokeInprocFactory(m_clsid);
    m_factory->Release();
}

BOOL CServerViewPage::Create(LPCSTR title, COLORREF imageColour, COLORREF areaFace)
{
    if (!host.CreateEx(0, nullptr, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60, 60, 800, 520, nullptr,
                       nullptr))
        return FALSE;
    host.ShowWindow(SW_SHOW);
    FillSquareImages(images, imageColour);
    tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                CRect(10, 10, 210, 474), &host, 301);
    tree.SetImageLists(&images, nullptr);
    header.Create(WS_CHILD | WS_VISIBLE, CRect(220, 10, 780, 34), &host, 302);
    header.SetDisplayType(1, FALSE);
    header.SetBarColors(RGB(30, 90, 200), RGB(120, 210, 255));
    header.SetTextColor(RGB(255, 255, 255));
    header.SetPos(100);
    area.face = areaFace;
    area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, kArea.left, kArea.top, kArea.Width(),
                  kArea.Height(), host.m_hWnd, nullptr);
    // Covers the same rectangle as area but lacks WS_VISIBLE, so it starts hidden.
    message.CreateEx(0, nullptr, "", WS_CHILD, kArea.left, kArea.top, kArea.Width(), kArea.Height(),
                     host.m_hWnd, nullptr);
    message.PrepareMemoryDC();
    message.SetCentered(TRUE);
    pin.Create(CRect(764, 14, 780, 30), &host, 303);
    return TRUE;
}

void CServerViewPage::Destroy()
{
    pin.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
}

COLORREF TreeLabelColour(const std::vector<QxTextOutRecord>& drawn, CTreeCtrlExt& tree, HTREEITEM item)
{
    CRect row;
    if (!item || !tree.GetItemRect(item, &row, TRUE)) return CLR_INVALID;
    // The recorded text is matched with one trailing space after the label.
    const CString text = tree.GetItemText(item) + " ";
    COLORREF colour = CLR_INVALID;
    // The row check separates items with equal labels: for a row from 40 to 56, text starting at
    // 39 to 56 counts. If several records match, the last one drawn wins.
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
