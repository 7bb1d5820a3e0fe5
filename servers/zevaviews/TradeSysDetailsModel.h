// What the trade system details view works out without a window: the order of its trades.
#pragma once

#include "platform/core/Time.h"

struct TTrade;

// The trades report's order: each trade's key is its exit time, or now while it is open, then its
// entry time; keys compare in that order. now is taken once per sort so the order stays strict.
bool CompareTradeExits(const TTrade& a, const TTrade& b, CTime now);
void SortTradesByExit(TTrade* trades, int count, CTime now);
