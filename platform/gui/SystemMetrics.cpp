/*
 * Answers queries for system metrics, colours, colour brushes and the work area from in-memory
 * tables instead of the real desktop. The tables start from pinned values and live in one Tables
 * object, whose mutex the public functions take before touching it. Colour brushes are made on
 * first request and then recoloured in place, so a handle already given out follows later colour
 * changes. SetSysColors also notifies the top-level windows, which it gets from a callback that
 * must be installed beforehand with QxSetTopLevelWindowSource; without one, nobody is notified.
 */
#include "platform/gui/SystemMetrics.h"

#include <array>
#include <mutex>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Gdi_p.h"

namespace {

// The classic desktop at 1280 x 1024 with a 40-pixel task bar at the bottom.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kTaskBar = 40;

// The position is the COLOR_ index: entry 13, RGB(51, 153, 255), is COLOR_HIGHLIGHT. Entry 25 has
// no named constant but must stay, or the colours after it would shift.
const std::array<COLORREF, QX_SYSCOLOR_COUNT> kColors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

// Builds the metric table from index and value pairs. Indexes not listed, such as SM_SWAPBUTTON,
// stay 0. The derived entries are worked out here once: SM_CYFULLSCREEN is 1024 - 40 - 23 = 961
// and SM_CYMAXIMIZED is 1024 - 40 + 8 = 992. Setting another metric later does not update them.
std::array<int, QX_SYSMETRIC_COUNT> PinnedMetrics()
{
    std::array<int, QX_SYSMETRIC_COUNT> m{};
    const std::pair<int, int> values[] = {{SM_CXSCREEN, kScreenWidth},
                                          {SM_CYSCREEN, kScreenHeight},
                                          {SM_CXVSCROLL, 17},
                                          {SM_CYHSCROLL, 17},
                                          {SM_CYCAPTION, 23},
                                          {SM_CXBORDER, 1},
                                          {SM_CYBORDER, 1},
                                          {SM_CXDLGFRAME, 3},
                                          {SM_CYDLGFRAME, 3},
                                          {SM_CYVTHUMB, 17},
                                          {SM_CXHTHUMB, 17},
                                          {SM_CXICON, 32},
                                          {SM_CYICON, 32},
                                          {SM_CXCURSOR, 32},
                                          {SM_CYCURSOR, 32},
                                          {SM_CYMENU, 20},
                                          {SM_CXFULLSCREEN, kScreenWidth},
                                          {SM_CYFULLSCREEN, kScreenHeight - kTaskBar - 23},
                                          {SM_MOUSEPRESENT, 1},
                                          {SM_CYVSCROLL, 17},
                                          {SM_CXHSCROLL, 17},
                                          {SM_CXMIN, 136},
                                          {SM_CYMIN, 39},
                                          {SM_CXSIZE, 36},
                                          {SM_CYSIZE, 22},
                                          {SM_CXFRAME, 4},
                                          {SM_CYFRAME, 4},
                                          {SM_CXMINTRACK, 136},
                                          {SM_CYMINTRACK, 39},
                                          {SM_CXDOUBLECLK, 4},
                                          {SM_CYDOUBLECLK, 4},
                                          {SM_CXICONSPACING, 75},
                                          {SM_CYICONSPACING, 75},
                                          {SM_CXEDGE, 2},
                                          {SM_CYEDGE, 2},
                                          {SM_CXSMICON, 16},
                                          {SM_CYSMICON, 16},
                                          {SM_CYSMCAPTION, 17},
                                          {SM_CXSMSIZE, 17},
                                          {SM_CYSMSIZE, 17},
                                          {SM_CXMENUSIZE, 19},
                                          {SM_CYMENUSIZE, 19},
                                          {SM_CXMAXIMIZED, kScreenWidth + 8},
                                          {SM_CYMAXIMIZED, kScreenHeight - kTaskBar + 8},
                                          {SM_CXDRAG, 4},
                                          {SM_CYDRAG, 4},
                                          {SM_CXMENUCHECK, 13},
                                          {SM_CYMENUCHECK, 13},
                                          {SM_CXVIRTUALSCREEN, kScreenWidth},
                                          {SM_CYVIRTUALSCREEN, kScreenHeight},
                                          {SM_CMONITORS, 1},
                                          {SM_CXFOCUSBORDER, 1},
                                          {SM_CYFOCUSBORDER, 1}};
    for (const auto& [index, value] : values)
        m[static_cast<size_t>(index)] = value;
    return m;
}

// The state behind the functions of this file; hold the mutex to read or write the other members.
struct Tables {
    std::mutex mutex;
    std::array<COLORREF, QX_SYSCOLOR_COUNT> colors = kColors;
    std::array<int, QX_SYSMETRIC_COUNT> metrics = PinnedMetrics();
    // The screen above the task bar: 0, 0 to 1280, 984.
    RECT workArea{0, 0, kScreenWidth, kScreenHeight - kTaskBar};
    // Null until GetSysColorBrush is first asked for that colour.
    std::array<HBRUSH, QX_SYSCOLOR_COUNT> brushes{};
    QxTopLevelWindowSource topLevels;
};

Tables& T()
{
    // Made on first use and never deleted, so calls during static destruction still find the
    // tables.
    static auto* tables = new Tables;
    return *tables;
}

// The shared brushes follow the table; they are stock objects, so nobody deletes them.
void RefreshBrushLocked(Tables& t, int index)
{
    // The caller holds the mutex, which is not recursive, so nothing here may lock it again. The
    // reference lets a new handle go straight into the table.
    HBRUSH& brush = t.brushes[static_cast<size_t>(index)];
    if (auto o = qxgdi::FindObject(brush, OBJ_BRUSH)) {
        // Changing the colour inside the existing object keeps the handle valid and shows the new
        // colour to whoever already holds it.
        o->brush.lbColor = t.colors[static_cast<size_t>(index)];
        return;
    }
    auto o = std::make_shared<qxgdi::GdiObject>();
    o->type = OBJ_BRUSH;
    o->stock = true;
    o->brush = LOGBRUSH{BS_SOLID, t.colors[static_cast<size_t>(index)], 0};
    brush = static_cast<HBRUSH>(qxgdi::AddObject(std::move(o)));
}

} // namespace

int GetSystemMetrics(int index)
{
    // An unknown index gives 0, the same answer as a known metric whose value is 0.
    if (index < 0 || index >= QX_SYSMETRIC_COUNT) return 0;
    std::lock_guard<std::mutex> lock(T().mutex);
    return T().metrics[static_cast<size_t>(index)];
}

COLORREF GetSysColor(int index)
{
    // An unknown index gives 0, which is also black, so the result alone does not tell the two
    // apart.
    if (index < 0 || index >= QX_SYSCOLOR_COUNT) return 0;
    std::lock_guard<std::mutex> lock(T().mutex);
    return T().colors[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= QX_SYSCOLOR_COUNT) return nullptr;
    std::lock_guard<std::mutex> lock(T().mutex);
    // Creates the brush on the first call for this index; later calls return the same handle with
    // the table's current colour.
    RefreshBrushLocked(T(), index);
    return T().brushes[static_cast<size_t>(index)];
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors)
{
    // Null arrays are accepted only with a count of 0, which changes no colour but still sends the
    // broadcast.
    if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
    QxTopLevelWindowSource source;
    {
        std::lock_guard<std::mutex> lock(T().mutex);
        for (int i = 0; i < count; ++i) {
            // An unknown index is skipped; the others are still applied and the call returns TRUE.
            if (indexes[i] < 0 || indexes[i] >= QX_SYSCOLOR_COUNT) continue;
            // Keeps the three colour bytes and drops the top one: 0x02AABBCC is stored as
            // 0x00AABBCC.
            T().colors[static_cast<size_t>(indexes[i])] = colors[i] & 0xFFFFFF;
            if (T().brushes[static_cast<size_t>(indexes[i])]) RefreshBrushLocked(T(), indexes[i]);
        }
        // The callback is copied under the lock but called after it is released. Handlers of
        // WM_SYSCOLORCHANGE usually call GetSysColor, which takes the same mutex and would
        // deadlock if it were still held.
        source = T().topLevels;
    }
    if (source)
        for (HWND hwnd : source())
            SendMessage(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID data, UINT)
{
    // Any other action, or a null pointer, returns FALSE and writes nothing.
    if (action != SPI_GETWORKAREA || !data) return FALSE;
    std::lock_guard<std::mutex> lock(T().mutex);
    *static_cast<RECT*>(data) = T().workArea;
    return TRUE;
}

void QxSetSystemMetric(int index, int value)
{
    // An unknown index is ignored without a sign to the caller. No message is sent for a changed
    // metric.
    if (index < 0 || index >= QX_SYSMETRIC_COUNT) return;
    std::lock_guard<std::mutex> lock(T().mutex);
    T().metrics[static_cast<size_t>(index)] = value;
}

void QxSetWorkArea(const RECT& area)
{
    std::lock_guard<std::mutex> lock(T().mutex);
    // Stored as given. The screen and maximized metrics are separate entries and keep their
    // values.
    T().workArea = area;
}

void QxResetSystemTables()
{
    std::lock_guard<std::mutex> lock(T().mutex);
    T().colors = kColors;
    T().metrics = PinnedMetrics();
    T().workArea = RECT{0, 0, kScreenWidth, kScreenHeight - kTaskBar};
    // Brushes already given out are recoloured as well, so they match the restored table. The
    // window source stays installed, and no WM_SYSCOLORCHANGE is sent.
    for (int i = 0; i < QX_SYSCOLOR_COUNT; ++i)
        if (T().brushes[static_cast<size_t>(i)]) RefreshBrushLocked(T(), i);
}

void QxSetTopLevelWindowSource(QxTopLevelWindowSource source)
{
    std::lock_guard<std::mutex> lock(T().mutex);
    // Replaces the previous source; an empty function turns the broadcast off.
    T().topLevels = std::move(source);
}
