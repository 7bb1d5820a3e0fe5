/*
 * Sets the per-axis defaults of a chart frame and brings its ranges and label counts into order
 * before drawing.
 */
#include "uilib/GraphFrame.h"

#include <utility>

// The two copies are read from LabelFormat and TimeFormat, which must therefore stay declared
// before them.
stGraphAxis::stGraphAxis(int index)
    : Index(index), LabelSide(index == 0 ? 3 : 1), Option12(index == 0 ? 3 : 1),
      LabelFormat(index == 0 ? "%0.0f" : "%0.2f"), LabelFormatCopy(LabelFormat), TimeFormatCopy(TimeFormat)
{}

stGraphFrame::stGraphFrame() : Axes{stGraphAxis(0), stGraphAxis(1), stGraphAxis(2)} {}

void stGraphFrame::Normalize()
{
    for (stGraphAxis& axis : Axes) {
        if (axis.RangeFirst < axis.RangeSecond) std::swap(axis.RangeFirst, axis.RangeSecond);
        if (axis.TimesShown < 0 || axis.TimeCount < 0)
            axis.TimesShown = 0;
        else if (axis.TimesShown > axis.TimeCount)
            axis.TimesShown = axis.TimeCount;
    }
}
