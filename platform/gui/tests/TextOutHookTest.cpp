#include "platform/gui/TextOutHook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/tests/OffscreenApplication.h"

using Recorder = qxtest::TextRecorder;

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

HFONT SansFont(int height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    return CreateFontIndirect(&lf);
}

} // namespace

TEST(TextOutHookTest, CalcRectEqualsTheRecordedBox)
{
    struct Case {
        const char* text;
        UINT format;
        size_t lines; // at least
    };
    const Case cases[] = {
        {"Price", DT_SINGLELINE | DT_LEFT | DT_TOP, 1},   {"&Open chart", DT_SINGLELINE, 1},
        {"one two three four five six", DT_WORDBREAK, 2}, {"first\nsecond line", DT_LEFT, 2},
        {"a\tb", DT_SINGLELINE | DT_EXPANDTABS, 1},
    };
    qxtest::MemoryCanvas c(200, 100);
    HFONT font = SansFont(-11);
    HGDIOBJ old = SelectObject(c.dc(), font);
    for (const Case& k : cases) {
        RECT calc{10, 5, 80, 90};
        const int height = DrawText(c.dc(), k.text, -1, &calc, k.format | DT_CALCRECT);
        EXPECT_EQ(height, calc.bottom - calc.top) << k.text;
        Recorder recorder;
        RECT draw{10, 5, 80, 90};
        DrawText(c.dc(), k.text, -1, &draw, k.format);
        ASSERT_GE(recorder.records.size(), k.lines) << k.text;
        RECT bounds = recorder.records.front().bounds;
        for (const auto& r : recorder.records) {
            bounds.right = std::max(bounds.right, r.bounds.right);
            bounds.bottom = std::max(bounds.bottom, r.bounds.bottom);
        }
        EXPECT_TRUE(Same(bounds, calc)) << k.text << ": " << bounds.right << "," << bounds.bottom << " vs "
                                        << calc.right << "," << calc.bottom;
        EXPECT_TRUE(Same(recorder.records.front().rect, draw));
    }
    // The prefix is drawn without its ampersand; a doubled one stays as one.
    Recorder recorder;
    RECT r{0, 0, 200, 20};
    DrawText(c.dc(), "&Save && close", -1, &r, DT_SINGLELINE);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].text, "Save & close");
    SelectObject(c.dc(), old);
    DeleteObject(font);
}

TEST(TextOutHookTest, AlignmentPlacesTheBox)
{
    qxtest::MemoryCanvas c(200, 60);
    Recorder recorder;
    RECT r{0, 0, 200, 60};
    DrawText(c.dc(), "Mid", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    DrawText(c.dc(), "End", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    ASSERT_EQ(recorder.records.size(), 2u);
    const RECT mid = recorder.records[0].bounds;
    EXPECT_LE(std::abs((mid.left + mid.right) - 200), 1);
    EXPECT_LE(std::abs((mid.top + mid.bottom) - 60), 1);
    EXPECT_EQ(recorder.records[1].bounds.right, 200);
    EXPECT_EQ(recorder.records[1].bounds.bottom, 60);
    // ExtTextOut with right and baseline alignment: the box ends at x and its ascent sits above y.
    SetTextAlign(c.dc(), TA_RIGHT | TA_BASELINE);
    TEXTMETRIC tm{};
    GetTextMetrics(c.dc(), &tm);
    ExtTextOut(c.dc(), 150, 40, 0, nullptr, "42.5", 4, nullptr);
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(recorder.records[2].bounds.right, 150);
    EXPECT_EQ(recorder.records[2].bounds.top, 40 - tm.tmAscent);
    EXPECT_FALSE(recorder.records[2].drawText);
}

TEST(TextOutHookTest, EllipsisFitsTheWidth)
{
    qxtest::MemoryCanvas c(200, 20);
    Recorder recorder;
    RECT r{0, 0, 60, 20};
    DrawText(c.dc(), "A rather long label for a narrow cell", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    ASSERT_EQ(recorder.records.size(), 1u);
    const CString& shown = recorder.records[0].text;
    EXPECT_EQ(shown.Right(3), "...");
    EXPECT_LE(recorder.records[0].bounds.right, 60);
    RECT path{0, 0, 90, 20};
    DrawText(c.dc(), "/home/user/Quotes/daily/IBM.csv", -1, &path, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_EQ(recorder.records[1].text.Right(8), "/IBM.csv");
    EXPECT_NE(recorder.records[1].text.Find("..."), -1);
}

TEST(TextOutHookTest, TextPixelsKeepToTheirBoxAndColour)
{
    qxtest::MemoryCanvas c(80, 30);
    SetTextColor(c.dc(), RGB(255, 0, 0));
    SetBkMode(c.dc(), TRANSPARENT);
    RECT r{5, 5, 75, 25};
    DrawText(c.dc(), "WWW", -1, &r, DT_SINGLELINE);
    SIZE extent{};
    GetTextExtentPoint32(c.dc(), "WWW", 3, &extent);
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const COLORREF p = c.at(x, y);
            EXPECT_TRUE(p == RGB(255, 0, 0) || p == RGB(255, 255, 255)) << x << "," << y; // no antialiasing
            if (p == RGB(255, 0, 0)) {
                ++red;
                EXPECT_TRUE(x >= 5 && x < 5 + extent.cx + 1 && y >= 5 && y < 5 + extent.cy) << x << "," << y;
            }
        }
    EXPECT_GT(red, 20);
}

TEST(TextOutHookTest, ARotatedFontTurnsDrawnLinesAboutTheirTopLeft)
{
    qxtest::MemoryCanvas c(60, 120);
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfEscapement = lf.lfOrientation = 900;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    HFONT font = CreateFontIndirect(&lf);
    const HGDIOBJ old = SelectObject(c.dc(), font);
    SetTextColor(c.dc(), RGB(0, 0, 0));
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(255, 0, 0));
    RECT r{10, 0, 60, 110};
    Recorder recorder;
    DrawText(c.dc(), "Navigation", -1, &r, DT_SINGLELINE | DT_BOTTOM);
    ASSERT_EQ(recorder.records.size(), 1u);
    const RECT box = recorder.records[0].bounds; // before rotation
    const int width = box.right - box.left, height = box.bottom - box.top;
    ASSERT_GT(width, 2 * height);
    // Reading upwards from the line's top-left: ink right of it and above it only.
    int ink = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF p = c.at(x, y);
            EXPECT_NE(p, RGB(255, 0, 0)) << "no unrotated background box";
            if (p != RGB(0, 0, 0)) continue;
            ++ink;
            EXPECT_TRUE(x >= box.left && x <= box.left + height && y <= box.top && y >= box.top - width - 1)
                << x << "," << y;
        }
    EXPECT_GT(ink, 20);
    SelectObject(c.dc(), old);
    DeleteObject(font);
}

TEST(TextOutHookTest, WordBreakKeepsLeadingTabs)
{
    qxtest::MemoryCanvas c(300, 60);
    HFONT font = SansFont(-11);
    HGDIOBJ old = SelectObject(c.dc(), font);
    Recorder recorder;
    RECT r{0, 0, 300, 60};
    const UINT format = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    DrawText(c.dc(), "Name:\n\t\tValue", -1, &r, format);
    DrawText(c.dc(), "\t\tValue", -1, &r, DT_SINGLELINE | DT_EXPANDTABS);
    ASSERT_EQ(recorder.records.size(), 3u);
    // The value stands at the second tab stop, as on a single line.
    EXPECT_EQ(recorder.records[1].text, recorder.records[2].text);
    EXPECT_EQ(recorder.records[1].text.Left(1), " ");
    EXPECT_EQ(recorder.records[1].bounds.right, recorder.records[2].bounds.right);
    SelectObject(c.dc(), old);
    DeleteObject(font);
}

// A worker may draw text while the hook is replaced: the replacement waits for the call under way,
// so the old hook's captures can go as soon as it returns.
TEST(TextOutHookTest, ReplacingTheHookWaitsForTheCallUnderWay)
{
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
    std::vector<std::string> order;
    const auto note = [&](const char* what) {
        std::lock_guard lock(m);
        order.push_back(what);
        cv.notify_all();
    };
    QxSetTextOutHook([&](const QxTextOutRecord&) {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        order.push_back("hook returned");
    });
    qxtest::MemoryCanvas canvas(60, 20);
    std::thread drawer([&] { TextOut(canvas.dc(), 0, 0, "x", 1); });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
    }
    std::thread replacer([&] {
        QxSetTextOutHook({});
        note("replaced");
    });
    {
        // The replacement must still be waiting; a second is plenty for one that does not wait.
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(1), [&] { return !order.empty(); });
        released = true;
        cv.notify_all();
    }
    drawer.join();
    replacer.join();
    EXPECT_EQ(order, (std::vector<std::string>{"hook returned", "replaced"}));
}

TEST(TextOutHookTest, TabStopsAreEightAverageCharacterWidthsOfTheFontThatDraws)
{
    // The average width as the desktop's fonts give it (weighted lower-case letters), not the font
    // file's average over every glyph it holds, which is about a third wider.
    const struct {
        LONG height;
        LONG weight;
        int average;
    } cases[] = {{-11, FW_NORMAL, 5}, {-13, FW_BOLD, 6}, {-16, FW_NORMAL, 7}};
    qxtest::MemoryCanvas c(400, 60);
    for (const auto& k : cases) {
        LOGFONT lf{};
        lf.lfHeight = k.height;
        lf.lfWeight = k.weight;
        std::strcpy(lf.lfFaceName, "MS Shell Dlg");
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(c.dc(), font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
        EXPECT_EQ(tm.tmAveCharWidth, k.average) << k.height;
        SIZE space{}, value{};
        GetTextExtentPoint32(c.dc(), " ", 1, &space);
        GetTextExtentPoint32(c.dc(), "Value", 5, &value);
        for (const int stops : {1, 2}) {
            Recorder recorder;
            RECT r{0, 0, 400, 60};
            DrawText(c.dc(), stops == 1 ? "\tValue" : "Name:\t\tValue", -1, &r,
                     DT_SINGLELINE | DT_EXPANDTABS);
            ASSERT_EQ(recorder.records.size(), 1u);
            // The value starts at the tab stop, to within a blank.
            const int start = recorder.records[0].bounds.right - value.cx;
            const int stop = stops * 8 * k.average;
            EXPECT_GE(start, stop) << k.height << " " << stops;
            EXPECT_LT(start, stop + space.cx) << k.height << " " << stops;
        }
        SelectObject(c.dc(), old);
        DeleteObject(font);
    }
}

TEST(TextOutHookTest, TabStopsCountFromTheShownTextNotItsPrefixMarks)
{
    // A menu item with its accelerator after a tab: the mark that underlines a letter takes no
    // room, so the accelerator stands where it stands without the mark, even for a name just short
    // of the tab stop, which the mark's width would push past it.
    qxtest::MemoryCanvas c(600, 60);
    LOGFONT lf{};
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(c.dc(), font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    const int stop = 8 * tm.tmAveCharWidth;
    const auto width = [&](const std::string& t) {
        SIZE sz{};
        GetTextExtentPoint32(c.dc(), t.c_str(), static_cast<int>(t.size()), &sz);
        return static_cast<int>(sz.cx);
    };
    std::string name = "N";
    while (width(name + "e") < stop)
        name += "e";
    ASSERT_GE(width("&" + name), stop); // the mark alone would push the name past the stop
    const auto acceleratorStart = [&](const std::string& text) {
        Recorder recorder;
        RECT r{0, 0, 600, 60};
        DrawText(c.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_EXPANDTABS);
        return recorder.records.empty() ? -1 : static_cast<int>(recorder.records.back().bounds.right) - width("Ctrl+N");
    };
    const int plain = acceleratorStart(name + "\tCtrl+N");
    EXPECT_GE(plain, stop);
    EXPECT_LT(plain, stop + width(" "));
    for (const std::string& marked : {"&" + name + "\tCtrl+N", name.substr(0, 1) + "&" + name.substr(1) + "\tCtrl+N"})
        EXPECT_EQ(acceleratorStart(marked), plain) << marked;
    // A doubled mark is a shown "&": it takes its room.
    EXPECT_GE(acceleratorStart("&&" + name + "\tCtrl+N"), 2 * stop);
    SelectObject(c.dc(), old);
    DeleteObject(font);
}
