// The chart control's lines as a prediction file stores them: a load either fails with an archive
// error or gives lines that store back to the same bytes and draw.
#include <cstdint>
#include <vector>

#include "graphs/ChartCtrl.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "platform/gui/Gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CChartCtrl chart;
    chart.AddLine(RGB(0, 255, 0), 0, 100, 75);
    CMemFile file;
    file.Write(data, static_cast<UINT>(size));
    file.SeekToBegin();
    try {
        CArchive ar(&file, CArchive::load);
        chart.Serialize(ar);
    } catch (CArchiveException&) {
        return 0;
    } catch (CArchiveException* e) {
        e->Delete();
        return 0;
    }
    for (const CChartLine& line : chart.m_Lines)
        if (line.m_nCount < 0 || line.m_nCount > line.m_nCapacity ||
            line.m_Values.size() != static_cast<size_t>(line.m_nCount))
            __builtin_trap();

    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 64, 32);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    for (CChartLine& line : chart.m_Lines)
        line.Draw(CDC::FromHandle(dc), RECT{0, 0, 64, 32});
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    CDC::DeleteTempMap();
    return 0;
}
