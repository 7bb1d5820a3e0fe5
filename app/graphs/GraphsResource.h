// Resource identifiers of the graphs library: the indicator selection window's page templates,
// their controls and the summation page's state images.
#pragma once

// ---- the tab window and its pages
#define IDC_INDICATOR_WNDS 906
#define IDD_INDICATOR_ANALYSIS 907
#define IDD_INDICATOR_SUMMATION 908
#define IDD_INDICATOR_WNDS1 909
#define IDD_INDICATOR_WNDS2 910
#define IDD_INDICATOR_WNDS3 911
#define IDD_INDICATOR_WNDS4 912
#define IDD_INDICATOR_WNDS5 913
#define IDD_INDICATOR_WNDS6 914
// Fifteen 16-pixel state images on magenta.
#define IDB_INDICATOR_STATES 6304

// ---- shared by the selection pages
#define IDC_IND_GROUP 6126
#define IDC_IND_COEF_CAPTION 6178
#define IDC_IND_COEF_CAPTION2 6179

// ---- page 1: moving averages
#define IDC_IND_MAOSC 6089
#define IDC_IND_MAOSC_COEF 6090
#define IDC_IND_MA2 6091
#define IDC_IND_MA2_COEF 6092
#define IDC_IND_MA2_PERIOD 6093
#define IDC_IND_MA2_TYPE 6094
#define IDC_IND_MA2_SPIN 6095
#define IDC_IND_MA3 6097
#define IDC_IND_MA3_COEF 6098
#define IDC_IND_MA3_PERIOD 6099
#define IDC_IND_MA3_TYPE 6100
#define IDC_IND_MA3_SPIN 6101
#define IDC_IND_MA_DAYS 6195
#define IDC_IND_MA_TYPE_CAPTION 6222

// ---- page 2: momentum
#define IDC_IND_ACCDIST 6000
#define IDC_IND_ACCDIST_COEF 6001
#define IDC_IND_MFI 6119
#define IDC_IND_MFI_COEF 6120
#define IDC_IND_PVT 6138
#define IDC_IND_PVT_COEF 6140

// ---- page 3: trend
#define IDC_IND_DMI 6041
#define IDC_IND_DMI_COEF 6042
#define IDC_IND_MACDH 6106
#define IDC_IND_MACDH_COEF 6105
#define IDC_IND_MASS 6112
#define IDC_IND_MASS_COEF 6113

// ---- page 4: volatility
#define IDC_IND_ATR 6007
#define IDC_IND_ATR_COEF 6008
#define IDC_IND_STDDEV 6226
#define IDC_IND_STDDEV_COEF 6225
#define IDC_IND_CHAIKIN 6025
#define IDC_IND_CHAIKIN_COEF 6026
#define IDC_IND_SD_PERIOD 6227
#define IDC_IND_SD_SPIN 6228
#define IDC_IND_PERIOD_DAYS 6200

// ---- page 5: support and resistance
#define IDC_IND_BB 6013
#define IDC_IND_BB_COEF 6014
#define IDC_IND_BB_PERIOD 6015
#define IDC_IND_BB_SPIN 6016
#define IDC_IND_RSI 6146
#define IDC_IND_RSI_COEF 6147
#define IDC_IND_STOCH 6231
#define IDC_IND_STOCH_COEF 6232

// ---- page 6: raw data
#define IDC_IND_OPEN 6128
#define IDC_IND_OPEN_COEF 6129
#define IDC_IND_VOLUME 6245
#define IDC_IND_VOLUME_COEF 6246
#define IDC_IND_HIGH 6061
#define IDC_IND_HIGH_COEF 6062
#define IDC_IND_LOW 6087
#define IDC_IND_LOW_COEF 6088

// ---- the summation page
#define IDC_IND_SUMMATION_LIST 6064
#define IDC_IND_OPTIMIZED_NOTICE 6132

// ---- the analysis page
#define IDC_IND_AUTOSELECT 6004
#define IDC_IND_DOWNLOAD 6044
#define IDC_IND_LOCATE 6081
#define IDC_IND_ANALYSIS_GROUP 6125
#define IDC_IND_FILE_LINE 6037
#define IDC_IND_PROGRESS_CAPTION 6174
#define IDC_IND_PATH_CAPTION 6201
#define IDC_IND_PROGRESS 6002
