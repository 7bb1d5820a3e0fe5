// What the snapshot pop-up and mini-chart tests share: a canvas to draw on and a recorder of
// the texts drawn.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ComModule.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "portfolio/ZPIDrawing.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"

namespace snapkit {

// The mini chart's series and loader made in the process.
inline HRESULT InProcessObjects(REFCLSID clsid, REFIID iid, void** out)
{
    if (clsid == CLSID_Data) return CreateComObject<CData>(nullptr, nullptr, iid, out);
    return CreateComObject<CIngestor>(nullptr, nullptr, iid, out);
}

// A 32-bit bitmap in a memory DC, filled white.
class CCanvas {
public:
    CCanvas(int width, int height) : w(width), h(height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, 0xFFFFFF);
    }
    ~CCanvas() { dc.SelectObject(old); }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
    int Count(COLORREF colour, const CRect& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
    // Pixels in the rectangle that are neither of the two colours.
    int CountOther(const CRect& r, COLORREF a, COLORREF b)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) != a && At(x, y) != b;
        return n;
    }
    int w, h;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

// Records the texts drawn while it lives.
class CTextRecorder {
public:
    CTextRecorder()
    {
        QxSetTextOutHook([this](const QxTextOutRecord& r) { records.push_back(r); });
    }
    ~CTextRecorder() { QxSetTextOutHook({}); }
    const QxTextOutRecord* Find(const std::string& part) const
    {
        for (const QxTextOutRecord& r : records)
            if (std::string(r.text).find(part) != std::string::npos) return &r;
        return nullptr;
    }
    std::vector<QxTextOutRecord> records;
};

} // namespace snapkit
