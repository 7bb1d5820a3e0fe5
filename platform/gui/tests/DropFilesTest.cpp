/*
 * Sends file drops to a window by a direct QxDropFiles call and by Qt drag events on a child's
 * widget, and checks who receives them. DropTarget is the receiving end of both: its window
 * procedure unpacks the WM_DROPFILES handle into files, point and inClient, which the tests
 * compare. A drop is refused until DragAcceptFiles has been called for the top-level window.
 * Messages are pumped between an accepted drop and the reading of those members.
 */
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
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char path[8] = {};
                // Without a buffer the call returns the length without the terminator, hence
                // length + 1 below: "/tmp/a.csv" gives 10 and needs 11.
                const UINT length = DragQueryFile(drop, i, nullptr, 0);
                std::string full(length, '\0');
                DragQueryFile(drop, i, full.data(), length + 1);
                // Eight bytes hold seven characters and the terminator, so "/tmp/prices/first.csv"
                // comes back as "/tmp/pr".
                DragQueryFile(drop, i, path, sizeof path); // cut to fit
                EXPECT_EQ(std::string(path), full.substr(0, 7));
                files.push_back(full);
            }
            inClient = DragQueryPoint(drop, &point);
            // Frees the drop's memory, so every query must come before it.
            DragFinish(drop);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(DropFiles, OnlyAWindowThatAcceptsFilesGetsThem)
{
    DropTarget window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                nullptr, nullptr));
    // The point also lies in the child made below, which covers 80 to 139 both ways, so the later
    // drop lands on the child.
    POINT at{100, 100};
    window.ClientToScreen(&at);
    EXPECT_FALSE(QxDropFiles(at, {"/tmp/a.csv"})) << "not accepting files yet";

    DragAcceptFiles(window.m_hWnd, TRUE);
    // A child without the style hands the drop to its parent.
    CWnd child;
    ASSERT_TRUE(
        child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 80, 80, 60, 60, window.m_hWnd, nullptr));
    ASSERT_TRUE(QxDropFiles(at, {"/tmp/prices/first.csv", "/tmp/second file.txt"}));
    PumpUntilIdle();
    EXPECT_EQ(window.files, (std::vector<std::string>{"/tmp/prices/first.csv", "/tmp/second file.txt"}));
    EXPECT_TRUE(window.inClient);
    // The point is in the accepting window's client coordinates; in the child's it would be (20,
    // 20).
    EXPECT_EQ(window.point.x, 100);
    EXPECT_EQ(window.point.y, 100);

    DragAcceptFiles(window.m_hWnd, FALSE);
    EXPECT_FALSE(QxDropFiles(at, {"/tmp/a.csv"}));
    child.DestroyWindow();
    window.DestroyWindow();
    PumpUntilIdle();
}

} // namespace

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/gui/WindowLayer_p.h"

namespace {

// The desktop's drag and drop, through Qt's own delivery: a drop of local files on a child goes to
// the window that accepts files; addresses that are not local files are left out.
TEST(DropFiles, ADesktopDropReachesTheAcceptingWindow)
{
    DropTarget window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(
        child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 80, 80, 60, 60, window.m_hWnd, nullptr));
    PumpUntilIdle();
    QWidget* childWidget = qxwin::Layer().Entry(child.m_hWnd)->widget;
    ASSERT_NE(childWidget, nullptr);

    QMimeData data;
    // The web address stands between the two files, so the result must skip it and still keep
    // their order.
    data.setUrls({QUrl::fromLocalFile("/tmp/prices/first.csv"), QUrl("https://example.org/quotes.csv"),
                  QUrl::fromLocalFile("/tmp/second file.txt")});
    const QPointF inChild(10, 20);
    // Sends the drop even when the enter event was refused, so a refusal must also hold at the
    // drop itself. The result tells only whether the enter was accepted.
    const auto drop = [&] {
        QDragEnterEvent enter(inChild.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(childWidget, &enter);
        QDropEvent dropped(inChild, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(childWidget, &dropped);
        PumpUntilIdle();
        return enter.isAccepted();
    };
    EXPECT_FALSE(drop()) << "no window there accepts files yet";
    EXPECT_TRUE(window.files.empty());

    DragAcceptFiles(window.m_hWnd, TRUE);
    EXPECT_TRUE(drop());
    EXPECT_EQ(window.files, (std::vector<std::string>{"/tmp/prices/first.csv", "/tmp/second file.txt"}));
    // The point is the child's (10, 20) in the window's client coordinates.
    POINT expected{10, 20};
    ::MapWindowPoints(child.m_hWnd, window.m_hWnd, &expected, 1);
    EXPECT_TRUE(window.inClient);
    EXPECT_EQ(window.point.x, expected.x);
    EXPECT_EQ(window.point.y, expected.y);

    // Only addresses, no files: refused.
    window.files.clear();
    // The lambda holds data by reference, so the next drop carries this new list.
    data.setUrls({QUrl("https://example.org/quotes.csv")});
    EXPECT_FALSE(drop());
    EXPECT_TRUE(window.files.empty());
    child.DestroyWindow();
    window.DestroyWindow();
    PumpUntilIdle();
}

} // namespace
