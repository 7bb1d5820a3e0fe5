#include "uilib/InterfaceHelpers.h"

#include <cstring>

#include "foundation/UsageReport.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/SystemMetrics.h"

HTREEITEM GetNextTreeItem(const CTreeCtrl& tree, HTREEITEM item)
{
    if (const HTREEITEM child = tree.GetChildItem(item)) return child;
    if (const HTREEITEM next = tree.GetNextSiblingItem(item)) return next;
    HTREEITEM parent = tree.GetParentItem(item);
    if (!parent) return nullptr;
    if (const HTREEITEM next = tree.GetNextSiblingItem(parent)) return next;
    while (const HTREEITEM up = tree.GetParentItem(parent))
        parent = up;
    return tree.GetNextSiblingItem(parent);
}

BOOL CopyTextToClipboard(HWND owner, LPCSTR text)
{
    if (!OpenClipboard(owner)) return FALSE;
    EmptyClipboard();
    const size_t length = text ? std::strlen(text) : 0;
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    BOOL ok = FALSE;
    if (block) {
        auto* bytes = static_cast<char*>(GlobalLock(block));
        if (length) std::memcpy(bytes, text, length);
        bytes[length] = '\0';
        GlobalUnlock(block);
        ok = SetClipboardData(CF_TEXT, block) != nullptr;
        if (!ok) GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

int GetScreenWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int GetScreenHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

int GetScrollBarWidth(BOOL vertical)
{
    return GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CXHSCROLL);
}

CSize GetScreenSize(BOOL workArea, RECT* rect)
{
    RECT area{};
    if (workArea && SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0)) {
        if (rect) *rect = area;
        return CSize(area.right - area.left, area.bottom - area.top);
    }
    const int width = GetScreenWidth(), height = GetScreenHeight();
    if (rect) *rect = RECT{0, 0, width, height};
    return CSize(width, height);
}

void InstallScreenSizeForUsageReport()
{
    SetScreenSizeFunction([](int& width, int& height) {
        const CSize size = GetScreenSize(FALSE, nullptr);
        width = size.cx;
        height = size.cy;
    });
}
