// The data retrieval program's resource numbers (Fetchdesk.rc writes them as numbers).
#pragma once

#include "platform/core/wintypes.h"

// The New Symbol dialog.
constexpr UINT IDD_NEWSTOCKSYMBOL = 402;
constexpr UINT IDC_NEWSYMBOL_LABEL = 6180;
constexpr UINT IDC_NEWSYMBOL_EDIT = 6233;
constexpr UINT IDC_NEWSYMBOL_LOCATION_LABEL = 6187;
constexpr UINT IDC_NEWSYMBOL_FOLDER = 1007;
constexpr UINT IDC_NEWSYMBOL_BROWSE = 1001;
constexpr UINT IDC_NEWSYMBOL_ADD = 1000;
constexpr UINT IDC_NEWSYMBOL_CANCEL = 6022;
