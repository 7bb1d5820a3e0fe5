/*
 * Gives windows and dialogs thin wrappers over system calls for sound, fonts, trees, images, the
 * clipboard, folders and screen size. The sound functions share one gate, SoundWanted, which reads
 * the version index through a replaceable function pointer, the one piece of state kept here. The
 * other helpers keep nothing between calls. Failure is reported by the return value, or by leaving
 * the target untouched as the font copy does. The usage report gets its screen size through a
 * callback that must be installed once before it has an effect.
 */
#include "uilib/InterfaceHelpers.h"

#include <cstring>

#include <atomic>
#include <climits>
#include <unistd.h>

#include "foundation/net/UsageReport.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FontHolder.h"
#include "platform/gui/Sound.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"

namespace {

int ThisMachinesVersionIndex()
{
    return GetWindowsVersion(nullptr, nullptr);
}

// Atomic, so a source can be swapped while another thread asks for a sound. It is never null, as
// SetSoundVersionIndexSource puts the default in place of a null source, and SoundWanted calls it
// without a test.
std::atomic<VersionIndexSource> g_versionIndex{&ThisMachinesVersionIndex};

bool SoundWanted(int highestIndex)
{
    // The cheap tests come first, so the source is not called when the answer is already no.
    if (!AfxGetResourceHandle() || highestIndex < 0) return false;
    const int index = g_versionIndex.load()();
    // The unknown index -1 needs its own test because it would pass the comparison. With
    // highestIndex 5, an index of 5 sounds and 6 does not.
    return index != -1 && index <= highestIndex;
}

} // namespace

VersionIndexSource SetSoundVersionIndexSource(VersionIndexSource source)
{
    // Answers the source that was in force, so a test can put it back afterwards. A null source
    // restores the machine's own index.
    return g_versionIndex.exchange(source ? source : &ThisMachinesVersionIndex);
}

BOOL PlaySoundIfOS(LPCSTR sound, DWORD flags, int highestIndex)
{
    if (!SoundWanted(highestIndex)) return FALSE;
    return PlaySound(sound, AfxGetResourceHandle(), flags);
}

BOOL MessageBeepIfOS(UINT type, int highestIndex)
{
    if (!SoundWanted(highestIndex)) return FALSE;
    return MessageBeep(type);
}

void StopSoundIfOS(int highestIndex)
{
    // A null sound name stops the sound that is playing.
    if (SoundWanted(highestIndex)) PlaySound(nullptr, nullptr, 0);
}

void CopyFontToOleFont(COleDispatchDriver* oleFont, CFont* font)
{
    // A driver with no dispatch interface attached, or a font with no GDI handle, counts as
    // missing too.
    if (!oleFont || !oleFont->m_lpDispatch || !font || !font->GetSafeHandle()) return;
    LOGFONT lf{};
    // GetLogFont answers the number of bytes it filled in. Anything else is a failure, and
    // returning here leaves the OLE font as it was rather than half changed.
    if (font->GetLogFont(&lf) != sizeof lf) return;
    oleFont->SetProperty(DISPID_FONT_WEIGHT, VT_I2, static_cast<int>(lf.lfWeight));
    oleFont->SetProperty(DISPID_FONT_BOLD, VT_BOOL, lf.lfWeight >= FW_BOLD ? TRUE : FALSE);
    oleFont->SetProperty(DISPID_FONT_CHARSET, VT_I2, static_cast<int>(lf.lfCharSet));
    oleFont->SetProperty(DISPID_FONT_ITALIC, VT_BOOL, lf.lfItalic ? TRUE : FALSE);
    oleFont->SetProperty(DISPID_FONT_NAME, VT_BSTR, lf.lfFaceName);
    // The height is taken as points; a character height (negative) is its size in pixels, which
    // at 96 DPI is three quarters of that in points.
    CY size{};
    // CY is a fixed-point number scaled by 10000. A height of -16 gives 16 * 7500 = 120000, which
    // is 12 points, and a height of 12 gives the same 120000.
    size.int64 = lf.lfHeight >= 0 ? static_cast<LONGLONG>(lf.lfHeight) * 10000
                                  : static_cast<LONGLONG>(-lf.lfHeight) * 7500;
    oleFont->SetProperty(DISPID_FONT_SIZE, VT_CY, size);
    oleFont->SetProperty(DISPID_FONT_UNDER, VT_BOOL, lf.lfUnderline ? TRUE : FALSE);
    oleFont->SetProperty(DISPID_FONT_STRIKE, VT_BOOL, lf.lfStrikeOut ? TRUE : FALSE);
}

BOOL CreateImageListFromBitmaps(CImageList& list, int size, UINT bitmapId, UINT maskId)
{
    if (!list.Create(size, size, ILC_COLOR32 | ILC_MASK, 0, 1)) return FALSE;
    const HINSTANCE resources = AfxFindResourceHandle();
    CBitmap bitmap, mask;
    bitmap.Attach(::LoadBitmap(resources, MAKEINTRESOURCE(bitmapId)));
    mask.Attach(::LoadBitmap(resources, MAKEINTRESOURCE(maskId)));
    // The image list copies the bits, so both bitmaps can be deleted straight after. A missing
    // picture skips the call and counts as not added.
    const int added = bitmap.GetSafeHandle() ? list.Add(&bitmap, &mask) : -1;
    bitmap.DeleteObject();
    mask.DeleteObject();
    return added != -1;
}

CString BrowseForFolder(int* status, HWND owner, LPCSTR title, LPCSTR startFolder, UINT)
{
    // The dialog opens in the start folder, else the current one (a path of at most 260 characters).
    CString start = startFolder ? startFolder : "";
    if (start.IsEmpty()) {
        // If the current folder cannot be read, start stays empty and the dialog is opened with
        // that.
        char cwd[PATH_MAX] = {};
        if (getcwd(cwd, sizeof cwd)) start = cwd;
    }
    if (start.GetLength() > MAX_PATH) start = start.Left(MAX_PATH);
    CString chosen;
    if (QxBrowseForFolder(owner, title, start, chosen)) {
        if (status) *status = BROWSE_FOLDER_CHOSEN;
        return chosen;
    }
    // On cancel the caller's own startFolder is answered, not the current folder put in its place:
    // with none given the result is an empty string.
    if (status) *status = BROWSE_FOLDER_CANCELLED;
    return CString(startFolder ? startFolder : "");
}

CString BrowseForFolder(int* status, CWnd* owner, LPCSTR title, LPCSTR startFolder, UINT flags)
{
    return BrowseForFolder(status, owner ? owner->GetSafeHwnd() : nullptr, title, startFolder, flags);
}

HTREEITEM GetNextTreeItem(const CTreeCtrl& tree, HTREEITEM item)
{
    if (const HTREEITEM child = tree.GetChildItem(item)) return child;
    if (const HTREEITEM next = tree.GetNextSiblingItem(item)) return next;
    HTREEITEM parent = tree.GetParentItem(item);
    if (!parent) return nullptr;
    if (const HTREEITEM next = tree.GetNextSiblingItem(parent)) return next;
    // Climbs to the top-level ancestor. If C is the last child of B, and B the last child of A,
    // the loop ends at A and the item after A follows.
    while (const HTREEITEM up = tree.GetParentItem(parent))
        parent = up;
    return tree.GetNextSiblingItem(parent);
}

BOOL CopyTextToClipboard(HWND owner, LPCSTR text)
{
    if (!OpenClipboard(owner)) return FALSE;
    // Emptying is what makes `owner` the clipboard's owner, so it has to come between opening and
    // setting the data.
    EmptyClipboard();
    const size_t length = text ? std::strlen(text) : 0;
    // The clipboard takes movable memory. A null text gives a block of one byte, the terminating
    // zero, so an empty string is put there.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    BOOL ok = FALSE;
    if (block) {
        auto* bytes = static_cast<char*>(GlobalLock(block));
        if (length) std::memcpy(bytes, text, length);
        bytes[length] = '\0';
        GlobalUnlock(block);
        ok = SetClipboardData(CF_TEXT, block) != nullptr;
        // Once SetClipboardData succeeds the block belongs to the system and must not be freed
        // here. After a failure it is still ours.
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
    // A failed query falls through to the whole screen, so the caller gets a usable size either
    // way.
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
    // The lambda runs when the report asks for the size, so a resolution changed after the
    // installation is still measured correctly.
    SetScreenSizeFunction([](int& width, int& height) {
        const CSize size = GetScreenSize(FALSE, nullptr);
        width = size.cx;
        height = size.cy;
    });
}
