#include <gtest/gtest.h>

#include "platform/core/Wnd.h"
#include "platform/gui/DropFiles.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

class DropTarget : public CWnd {
public:
    std::vector<std::string> files;
    POINT point{};
    BOOL inClient = FALSE;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DROPFILES) {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char path[8] = {};
                const UINT length = DragQueryFile(drop, i, nullptr, 0);
                std::string full(length, '\0');
                DragQueryFile(drop, i, full.data(), length + 1);
                DragQueryFile(drop, i, path, sizeof path); // cut to fit
                EXPECT_EQ(std::string(path), full.substr(0, 7));
                files.push_back(full);
            }
            inClient = DragQueryPoint(drop, &point);
            DragFinish(drop);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(DropFiles, OnlyAWindowThatAcceptsFilesGetsThem)
{
    DropTarget window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                                nullptr));
    POINT at{100, 100};
    window.ClientToScreen(&at);
    EXPECT_FALSE(QxDropFiles(at, {"/tmp/a.csv"})) << "not accepting files yet";

    DragAcceptFiles(window.m_hWnd, TRUE);
    // A child without the style hands the drop to its parent.
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 80, 80, 60, 60, window.m_hWnd, nullptr));
    ASSERT_TRUE(QxDropFiles(at, {"/tmp/prices/first.csv", "/tmp/second file.txt"}));
    PumpUntilIdle();
    EXPECT_EQ(window.files, (std::vector<std::string>{"/tmp/prices/first.csv", "/tmp/second file.txt"}));
    EXPECT_TRUE(window.inClient);
    EXPECT_EQ(window.point.x, 100);
    EXPECT_EQ(window.point.y, 100);

    DragAcceptFiles(window.m_hWnd, FALSE);
    EXPECT_FALSE(QxDropFiles(at, {"/tmp/a.csv"}));
    child.DestroyWindow();
    window.DestroyWindow();
    PumpUntilIdle();
}

} // namespace
