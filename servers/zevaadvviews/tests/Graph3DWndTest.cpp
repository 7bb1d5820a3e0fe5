/*
 * Exercises the 3D plot window C3DContourPlotWnd and the two free functions that scale its values,
 * SurfaceHeight and SurfaceRange. The fixture creates a visible popup parent with the plot as its
 * child; tests feed it through SetData and read back pixels, buffer sizes, a printed page or a
 * saved file. A message box hook records the text of a box and answers OK, so failure paths run
 * without a user. The fixture puts that hook back, but a test that sets the modal hook has to
 * clear it itself.
 */
#include "servers/zevaadvviews/Graph3DWnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/core/tests/FileTestSupport.h"
#include "servers/zevaadvviews/ZEVAAdvViewsResource.h"

namespace {

TEST(SurfaceHeightTest, MapsTheRangeOntoOneTo256)
{
    struct Case {
        double value, minimum, maximum, height;
    };
    // The heights follow 1 + 255 * (value - minimum) / (maximum - minimum): 0 in -2 to 2 gives 1 +
    // 255 * 0.5 = 128.5. Values outside the range are clamped, so 9 gives 256 and -9 gives 1.
    const Case cases[] = {
        {0, -2, 2, 128.5},                                      // the symmetric range of -2 and 1
        {-2, -2, 2, 1},    {2, -2, 2, 256}, {0.5, 0.5, 0.5, 1}, // no spread: flat at 1
        {9, -2, 2, 256},   {-9, -2, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SurfaceHeight(c.value, c.minimum, c.maximum), c.height) << c.value;
}

TEST(SurfaceRangeTest, SymmetricRangeTakesTheLargerMagnitude)
{
    const double values[] = {-2, 1, 0.5};
    double minimum = 0, maximum = 0;
    SurfaceRange(values, 3, TRUE, &minimum, &maximum);
    EXPECT_EQ(minimum, -2);
    EXPECT_EQ(maximum, 2);
    SurfaceRange(values, 3, FALSE, &minimum, &maximum);
    EXPECT_EQ(minimum, -2);
    EXPECT_EQ(maximum, 1);
}

class Graph3DWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "graph", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
        // For a child window the menu argument carries the control ID, here 2000. The size 451 by
        // 370 returns in the pixel loops, the print proportions and the saved file's width.
        ASSERT_TRUE(plot.CreateEx(0, k3DContourPlotWndClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 451, 370,
                                  parent.m_hWnd, reinterpret_cast<HMENU>(2000)));
        // The lambda captures this, so TearDown has to put the previous hook back before the
        // fixture is gone.
        previousHook = SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(previousHook);
        // The child goes first, because destroying the parent would take the plot's window down
        // with it.
        plot.DestroyWindow();
        parent.DestroyWindow();
        CDC::DeleteTempMap();
        PumpUntilIdle();
    }
    // Gives the same values for the same size on each call. The factor i % 7 makes every seventh
    // value 0 and keeps the magnitudes below 6.
    static std::vector<float> Wave(int columns, int rows)
    {
        std::vector<float> v(static_cast<size_t>(columns * rows));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<float>(std::sin(i * 0.37) * (i % 7));
        return v;
    }
    // Reads from the plot's own drawing context, not from the screen.
    COLORREF At(int x, int y) { return plot.GetDC3D().GetPixel(x, y); }

    CWnd parent;
    C3DContourPlotWnd plot;
    MessageBoxHook previousHook;
    std::vector<CString> boxes;
};

TEST_F(Graph3DWnd, SetDataGrowsTheValuesWithHeadroom)
{
    struct Step {
        int count, capacity;
    };
    // The capacity changes when the count exceeds it, and then becomes count + 1000: 100 gives
    // 1100, 1100 still fits, 40 does not shrink it, and 1101 gives 2101.
    const Step steps[] = {{100, 1100}, {1100, 1100}, {40, 1100}, {1101, 2101}};
    for (const Step& s : steps) {
        const std::vector<float> values = Wave(s.count, 1);
        ASSERT_TRUE(plot.SetData(values.data(), s.count, s.count, 1)) << s.count;
        EXPECT_EQ(plot.GetCapacity(), s.capacity) << s.count;
        // The last value is the one that a copy stopping short would miss.
        EXPECT_EQ(plot.GetValues()[static_cast<size_t>(s.count - 1)], values.back());
    }
}

TEST_F(Graph3DWnd, RefusedDataKeepsThePicture)
{
    const std::vector<float> values = Wave(30, 8);
    ASSERT_TRUE(plot.SetData(values.data(), 240, 30, 8));
    // Every third pixel in both directions stands for the picture: 124 rows of 151 samples.
    std::vector<COLORREF> before;
    for (int y = 0; y < 370; y += 3)
        for (int x = 0; x < 451; x += 3)
            before.push_back(At(x, y));
    // One argument is wrong at a time; the grid of 30 by 8 needs 240 values. A refusal must leave
    // the stored grid size and the drawn pixels as they were.
    EXPECT_FALSE(plot.SetData(values.data(), 0, 30, 8));
    EXPECT_FALSE(plot.SetData(values.data(), 239, 30, 8)); // fewer values than the grid
    EXPECT_FALSE(plot.SetData(values.data(), 240, 0, 8));
    EXPECT_FALSE(plot.SetData(values.data(), 240, 30, 0));
    EXPECT_EQ(plot.GetColumns(), 30);
    EXPECT_EQ(plot.GetRows(), 8);
    std::vector<COLORREF> after;
    for (int y = 0; y < 370; y += 3)
        for (int x = 0; x < 451; x += 3)
            after.push_back(At(x, y));
    EXPECT_EQ(before, after);
}

TEST_F(Graph3DWnd, FlatGridLiesAtHeightOne)
{
    struct Case {
        float value;
        BOOL symmetric;
    };
    // Equal values have no spread: 0 about zero, any value without the symmetric range.
    for (const Case& c : {Case{0.0f, TRUE}, Case{0.25f, FALSE}}) {
        // Both flags are set before SetData because the pixels are read straight after it, with no
        // other call that draws.
        plot.GetDC3D().m_bGradientMode = TRUE;
        plot.m_bSymmetricRange = c.symmetric;
        const std::vector<float> values(600, c.value);
        ASSERT_TRUE(plot.SetData(values.data(), 600, 200, 3));
        CDC3D& dc = plot.GetDC3D();
        for (double z : {1.0, 3.0}) {
            // The row's line lies at Y 1, in the gradient's bottom colour.
            const POINT p = dc.Project({100, 1, z});
            const COLORREF on = At(p.x, p.y);
            EXPECT_GT(GetRValue(on), 200) << c.value << " z " << z << std::hex << " " << on;
            EXPECT_LT(GetGValue(on), 30) << c.value << " z " << z << std::hex << " " << on;
            // A point well over the line must not show the same strong red, or the flat data would
            // have been drawn higher than 1.
            const POINT above = dc.Project({100, 60, z});
            EXPECT_LT(GetRValue(At(above.x, above.y)), 200) << c.value << " z " << z;
        }
    }
}

TEST_F(Graph3DWnd, ResizeAtZoomOneKeepsTheBarsHiddenAndRebuildsThePlane)
{
    plot.GetDC3D().m_bGradientMode = TRUE;
    const std::vector<float> values = Wave(20, 4);
    ASSERT_TRUE(plot.SetData(values.data(), 80, 20, 4));
    // SetData leaves a plane depth behind. After the resize CreateBuffer sets it back to kNoPlane,
    // so that a depth worked out for the old size is not used with the new one.
    EXPECT_NE(plot.GetDC3D().m_dPlaneDepth, CDC3D::kNoPlane);
    plot.MoveWindow(0, 0, 500, 400, TRUE);
    plot.CreateBuffer();
    EXPECT_EQ(plot.GetDC3D().m_dPlaneDepth, CDC3D::kNoPlane);
    EXPECT_EQ(plot.GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
    BITMAP bm{};
    ASSERT_TRUE(plot.GetBufferBitmap()->GetBitmap(&bm));
    CRect client;
    plot.GetClientRect(&client);
    // The buffer has to match the client area, which would shrink if scroll bars appeared.
    EXPECT_EQ(bm.bmWidth, client.Width());
    EXPECT_EQ(bm.bmHeight, client.Height());
}

TEST_F(Graph3DWnd, PrintsOnePageWithTheTitleAtTheMarginAndThePictureBelow)
{
    const std::vector<float> values = Wave(20, 4);
    ASSERT_TRUE(plot.SetData(values.data(), 80, 20, 4));
    // One solid colour over the whole picture makes it recognisable on the printed page.
    plot.GetDC3D().FillSolidRect(0, 0, 451, 370, RGB(0, 0, 200));
    // On a page 1000 wide, margins of 50 leave 900 for the picture, and 900 * 370 / 451 gives the
    // height of 738.
    const HDC handle = QxCreatePrinterDC("", 1000, 1300);
    ASSERT_NE(handle, nullptr);
    CDC printer;
    printer.Attach(handle);
    DOCINFO info{sizeof(DOCINFO), "PrintingDlg", nullptr, nullptr, 0};
    ASSERT_GT(printer.StartDoc(&info), 0);
    ASSERT_GT(printer.StartPage(), 0);
    // Created just before PrintPage, so the title is the single text expected in it.
    qxtest::TextRecorder recorder;
    plot.PrintPage(printer, "Net's Weights 3D Graph", TRUE, nullptr);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].rect.left, 50);
    EXPECT_EQ(recorder.records[0].rect.top, 50);
    EXPECT_EQ(recorder.records[0].rect.right, 950);
    // Fitted to the band: 900 wide, 738 high, below the title's line step.
    const int top = recorder.records[0].rect.bottom;
    // The first probe lies inside the picture, the second left of the margin at 50, and the third
    // near the page's bottom, below the picture's end.
    EXPECT_EQ(printer.GetPixel(500, top + 400), RGB(0, 0, 200));
    EXPECT_EQ(printer.GetPixel(40, top + 400), RGB(255, 255, 255));
    EXPECT_EQ(printer.GetPixel(500, 1290), RGB(255, 255, 255));
    printer.EndPage();
    printer.EndDoc();
    EXPECT_EQ(QxPrinterPageCount(handle), 1);
    printer.DeleteDC();

    // An unknown device must fail with exactly one box, and that box has to name the printer.
    EXPECT_FALSE(plot.PrintToDevice("No Such Printer 4711", "t", TRUE, nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Find("No Such Printer 4711"), -1);
}

TEST_F(Graph3DWnd, AKeyboardContextMenuOpensFivePixelsInsideTheCorner)
{
    plot.SetContextMenu(TRUE, IDR_NETS_WEIGHTS_3D_MENU);
    // Starts at a point the menu cannot match, so a menu that never opens fails the comparison.
    POINT opened{-1, -1};
    QxSetModalHook([&](HWND popup) {
        RECT r{};
        GetWindowRect(popup, &r);
        opened = POINT{r.left, r.top};
    });
    // Coordinates of -1, -1 are how Windows marks a context menu opened from the keyboard, where
    // there is no mouse position to use.
    plot.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(plot.m_hWnd), MAKELPARAM(-1, -1));
    // The hook refers to local variables, so it has to be cleared before they go out of scope.
    QxSetModalHook({});
    POINT corner{0, 0};
    ClientToScreen(plot.m_hWnd, &corner);
    EXPECT_EQ(opened.x, corner.x + 5);
    EXPECT_EQ(opened.y, corner.y + 5);

    // Without the menu enabled nothing opens.
    plot.SetContextMenu(FALSE, IDR_NETS_WEIGHTS_3D_MENU);
    bool shown = false;
    QxSetModalHook([&](HWND) { shown = true; });
    plot.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(plot.m_hWnd), MAKELPARAM(-1, -1));
    QxSetModalHook({});
    EXPECT_FALSE(shown);
}

TEST_F(Graph3DWnd, SavesAReadable24BitFile)
{
    const std::vector<float> values = Wave(20, 4);
    ASSERT_TRUE(plot.SetData(values.data(), 80, 20, 4));
    const qxtest::TempFolder folder;
    const std::filesystem::path path = folder / "surface3d.bmp";
    ASSERT_TRUE(plot.SaveBitmapFile(path.string().c_str(), 24));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two bitmap headers take 14 + 40 = 54 bytes, so a longer file also holds pixel data.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Header fields are little-endian. The width 451 is 0x1C3, stored as the bytes 0xC3 and 0x01.
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), 24);
    EXPECT_EQ(bytes[18] | (bytes[19] << 8), 451);

    EXPECT_FALSE(plot.SaveBitmapFile("/nonexistent-folder/x.bmp", 24));
    ASSERT_EQ(boxes.size(), 1u);
    // A Find result of 0 means the text begins with this message; what follows it is left open.
    EXPECT_EQ(boxes[0].Find("Failed to Create File\nContact "), 0);
}

} // namespace
