// The showcase's page of the group-box and slider controls, hosted by CLSID from their built
// modules: group boxes in the classic, clean and fancy looks (one with a drop shadow, one nested
// and transparent) and horizontal, selection and vertical sliders with tic marks, strips and a
// buddy, pictured as OUT-groupslider.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a border ring, a header end, a thumb and the strips.
// Answers whether both worked.
bool WriteGroupSliderPage(const std::string& path, bool fromScreen, bool verify);
