// The showcase's page of the controls' shape painter: gradient fills in every direction, frames,
// an ellipse and a triangle, pictured as OUT-shapes.png. Also the controls' registration in the
// showcase's own settings store, so that its pages can host the built control modules.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether both worked.
bool WriteShapesPage(const std::string& path, bool fromScreen, bool verify);

// Points the settings store at a fresh temporary database for the program's run and registers every
// control module built beside the program in it. Answers how many were registered.
int UseTemporaryStoreWithBuiltControls();
