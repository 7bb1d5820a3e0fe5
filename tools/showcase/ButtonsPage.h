// The showcase's page of the button, check-box and radio-button modules, hosted by CLSID in a
// plain dialog: the five button styles with both sides, a default, a disabled and a picture
// button, check boxes of the three types checked and unchecked, and a radio group, pictured as
// OUT-buttons.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes a button face, a check indicator and a radio dot.
// Answers whether both worked (a page without the built modules is written and not verified).
bool WriteButtonsPage(const std::string& path, bool fromScreen, bool verify);
