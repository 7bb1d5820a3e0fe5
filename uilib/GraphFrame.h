// The frame of a drawn chart: rectangle, margins, border and three axis records. Charts fill it
// before every redraw; the frame drawing normalises it and writes back each axis's label extent.
#pragma once

#include "platform/core/String.h"
#include "platform/gui/DC.h"

struct stGraphAxis {
    explicit stGraphAxis(int index = 0);

    int Index;
    int ShowLabels = 1;
    int Option2 = 0;
    int ShowGrid = 1;
    int Option3 = 0;
    int ShowTicks = 1;
    int Options5[2] = {1, 1};
    double RangeFirst = 0.0;  // the maximum after Normalize
    double RangeSecond = 0.0; // the minimum after Normalize
    int Option7 = 0;
    int Divisions = 0; // number of numeric labels
    int Option8 = 0;
    double FurtherValues[2] = {0.0, 0.0};
    const __int64* Times = nullptr; // the caller's enumerated labels (64-bit times), not owned
    int TimeCount = 0;
    int TimesShown = 0;
    int Option9 = 2;
    int Option10 = 0;
    int LabelSide; // as the vertical axis: 1 left of the plot, any other value right of it
    int Option12;
    int Logarithmic = 0;
    int Options14[2] = {0, 0};
    CString LabelFormat;
    CString TimeFormat = "%x";
    CString LabelFormatCopy;
    CString TimeFormatCopy;
    int FractionMode = 5; // negative: LabelFormat; else price fractions of this mode
    int Option16 = 5;
    int FractionDecimals = 2;
    int Option17 = 2;
    CFont* Font = nullptr;
    int Options18[2] = {0, 0};
    int GridPenStyle = 1;
    int Option20 = 1;
    int Option21 = 0;
    int GridWidth = 1;
    int Option22 = 1;
    int Option23 = 2;
    int LabelOffset[2] = {0, 0};
    RECT LabelExtent{0, 0, 0, 0}; // top: the lowest tick height drawn, bottom: the highest
    RECT Margins{0, 0, 0, 0};     // narrows the span the labels are spread over
    int LabelShift = 0;
    int Option25 = 0;
    COLORREF GridColor = 0x7F7F7F;
    COLORREF OptionColor1 = 0x7F7F7F;
    COLORREF LabelColor = 0;
    COLORREF OptionColor2 = 0;
    COLORREF OptionColors[2] = {0xC8C8C8, 0xC8C8C8};
};

struct stGraphFrame {
    stGraphFrame();

    // Puts every axis's range as (maximum, minimum) and its shown label count within 0..count.
    void Normalize();

    RECT Rect{0, 0, 0, 0};
    RECT Margins{0, 0, 0, 0};
    COLORREF BorderColor = 0;
    int BorderStyle = 0;
    int BorderWidth = 1;
    stGraphAxis Axes[3];
};
