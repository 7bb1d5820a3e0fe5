// The clipboard through Qt's.
#include <QClipboard>
#include <QGuiApplication>
#include <cstring>

#include "platform/core/GlobalMemory.h"
#include "platform/gui/Clipboard.h"

namespace qxclip {

// There is one State per process. Both blocks belong to the clipboard code and are freed through
// Release.
struct State {
    bool open = false;
    HWND owner = nullptr;
    HGLOBAL given = nullptr; // the block last handed to SetClipboardData
    HGLOBAL lent = nullptr;  // the block last answered by GetClipboardData
};

State& TheState()
{
    static State state;
    return state;
}

void Release(HGLOBAL& block)
{
    if (block) ::GlobalFree(block);
    block = nullptr;
}

// Null unless a QGuiApplication exists, as Qt's clipboard needs one. OpenClipboard checks this, so
// calls made while open use the result directly.
QClipboard* Board()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace qxclip

BOOL OpenClipboard(HWND hWndNewOwner)
{
    auto& state = qxclip::TheState();
    if (state.open || !qxclip::Board()) return FALSE;
    state.open = true;
    state.owner = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    auto& state = qxclip::TheState();
    if (!state.open) return FALSE;
    state.open = false;
    // Ends the life of the block from GetClipboardData; a caller must copy the text before
    // closing.
    qxclip::Release(state.lent);
    return TRUE;
}

BOOL EmptyClipboard()
{
    auto& state = qxclip::TheState();
    if (!state.open) return FALSE;
    qxclip::Release(state.given);
    qxclip::Board()->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    auto& state = qxclip::TheState();
    if (!state.open || uFormat != CF_TEXT || !hMem) return nullptr;
    const auto block = static_cast<HGLOBAL>(hMem);
    const auto* text = static_cast<const char*>(::GlobalLock(block));
    if (!text) return nullptr;
    const SIZE_T size = ::GlobalSize(block);
    // strnlen stops at the block's end, so a text without a zero byte is not read past it.
    qxclip::Board()->setText(QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, size))));
    ::GlobalUnlock(block);
    // Handing in the same block again must not free it, since it is about to be kept.
    if (state.given != block) qxclip::Release(state.given);
    state.given = block;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    auto& state = qxclip::TheState();
    if (!state.open || uFormat != CF_TEXT) return nullptr;
    const QByteArray text = qxclip::Board()->text().toUtf8();
    if (text.isEmpty()) return nullptr;
    qxclip::Release(state.lent);
    // The extra byte holds the terminating zero that QByteArray keeps behind its data.
    state.lent = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(text.size()) + 1);
    if (!state.lent) return nullptr;
    auto* out = static_cast<char*>(::GlobalLock(state.lent));
    memcpy(out, text.constData(), static_cast<size_t>(text.size()) + 1);
    ::GlobalUnlock(state.lent);
    return state.lent;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* board = qxclip::Board();
    return board && (format == CF_TEXT || format == CF_UNICODETEXT) && !board->text().isEmpty();
}
