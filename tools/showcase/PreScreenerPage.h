// The showcase's pre-screener page: the stock pre-screener of the tools server after a run over a
// generated folder of data files, sorted by chaos, with its danger bars, notations, date colours and
// the header's sort mark.
#pragma once

#include <string>

// With verify, checks the green end of a danger bar, a dark red notation and the sort mark.
bool WritePreScreenerPage(const std::string& path, bool fromScreen, bool verify);
