// The texts of the system's enumerations: every list, report, log and export shows a value
// through these, so the same value always reads the same way.
#pragma once

#include "platform/core/String.h"

CString GetDataSourceName(int source);
CString GetSecurityTypeName(int type);
CString GetSecurityTypeDescription(int type);
CString GetSectorName(int sector);
// The sector of a name, compared in lower case without trimming; −1 for an unknown name.
int GetSectorFromName(const CString& name);
CString GetTradePointName(int point);
CString GetTransactionTypeName(int type);
CString GetTradeSystemTypeName(int kind, const CString& defaultText);
CString GetBarPeriodName(int period);
CString GetIntradayPeriodName(int period);

// Trade signals: −2 wait, −1 hold, 0 buy, 1 sell, 2 short, 3 cover. Colours are 0x00BBGGRR.
// In position mode 1 the signal is a held position. Any output may be null.
CString FormatTradeSignalText(int signal, int positionMode, BOOL firstExit, BOOL secondExit,
                              COLORREF* textColour, COLORREF* backColour, int* shownSignal);
