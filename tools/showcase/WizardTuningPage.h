// The new-file wizard's tuning page: the genetic parameters page with its processor hint in red and
// its memory hint in green, the net's parameters page with the complexity row not optimised, and
// the trade system's size constraints page, pictured side by side as OUT-wizard-tuning.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes the hints' colours and the sliders' value texts. Answers
// whether both worked.
bool WriteWizardTuningPage(const std::string& path, bool fromScreen, bool verify);
