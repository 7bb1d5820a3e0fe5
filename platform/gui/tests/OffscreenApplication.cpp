#include "platform/gui/tests/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/GuiApplication.h"

namespace {

class OffscreenApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The test registration passes only its first variable through CTest's discovery, so the
        // program sets the window tests' platform itself unless the caller chose one.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QT_FONT_DPI", "96", 0);
        m_app = std::make_unique<CQtApplication>();
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<CQtApplication> m_app;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

} // namespace

namespace qxtest {

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
{
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    m_previous = SelectObject(m_dc, m_bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    const RECT all{0, 0, width, height};
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
}

MemoryCanvas::~MemoryCanvas()
{
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

std::string MemoryCanvas::Row(int y, COLORREF ink) const
{
    std::string s;
    for (int x = 0; x < m_width; ++x)
        s += at(x, y) == ink ? '#' : '.';
    return s;
}

std::string MemoryCanvas::Column(int x, COLORREF ink) const
{
    std::string s;
    for (int y = 0; y < m_height; ++y)
        s += at(x, y) == ink ? '#' : '.';
    return s;
}

void MemoryCanvas::Save(const char* name) const
{
    const char* folder = std::getenv("QX_TEST_PNG_DIR");
    if (!folder || !*folder) return;
    QxWriteDCToPng(m_dc, (std::string(folder) + "/" + name + ".png").c_str());
}

} // namespace qxtest
