// A flicker-free drawing aid: a DC over an off-screen bitmap covering the target's clip box,
// copied to the target in one transfer when it goes. A printing target is drawn on directly.
#pragma once

#include "platform/gui/DC.h"

class CMemoryDC : public CDC {
public:
    explicit CMemoryDC(CDC* target);
    ~CMemoryDC() override;

    BOOL PtVisible(int x, int y) const override;
    BOOL RectVisible(LPCRECT rect) const override;
    BOOL TextOut(int x, int y, LPCSTR text, int length) override;
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, LPINT dx) override;
    CSize TabbedTextOut(int x, int y, LPCSTR text, int length, int tabCount, LPINT tabPositions,
                        int tabOrigin) override;
    int DrawText(LPCSTR text, int length, LPRECT rect, UINT format) override;
    int DrawTextEx(LPSTR text, int length, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) override;
    BOOL GrayString(CBrush* brush, GRAYSTRINGPROC output, LPARAM data, int length, int x, int y, int width,
                    int height) override;
    int Escape(int escape, int inCount, LPCSTR inData, LPVOID outData) override;

    using CDC::DrawText;
    using CDC::ExtTextOut;
    using CDC::TextOut;

    const RECT& GetRect() const { return m_rect; }
    BOOL IsMemoryMode() const { return m_bMemDC; }

private:
    CBitmap m_bitmap;
    // What the DC held before, as a handle: the wrapper SelectObject answers is temporary.
    HGDIOBJ m_hOldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    RECT m_rect{};
    BOOL m_bMemDC = FALSE;
};
