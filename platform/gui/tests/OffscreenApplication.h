// The offscreen application every window-test program shares: one Qt application, made before the
// first test, and small helpers for pixel checks.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"

namespace qxtest {

// A memory DC holding a fresh 32-bit bitmap, filled with one colour; freed with its object.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    // The pixels of one row as a string, one character per pixel: '#' where the colour is ink, '.' elsewhere.
    std::string Row(int y, COLORREF ink) const;
    std::string Column(int x, COLORREF ink) const;
    // Writes the canvas to $QX_TEST_PNG_DIR/<name>.png when that folder is set.
    void Save(const char* name) const;

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// Collects the records of the text drawn during its lifetime.
class TextRecorder {
public:
    TextRecorder()
    {
        QxSetTextOutHook([this](const QxTextOutRecord& r) {
            std::lock_guard lock(m_lock);
            records.push_back(r);
        });
    }
    ~TextRecorder() { QxSetTextOutHook({}); }
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;
    // Read directly only while nothing else draws; a view's worker may draw text into its buffer
    // at any time, and the copy is taken under the lock the recording takes.
    std::vector<QxTextOutRecord> records;
    std::vector<QxTextOutRecord> Records() const
    {
        std::lock_guard lock(m_lock);
        return records;
    }

private:
    mutable std::mutex m_lock;
};

} // namespace qxtest
