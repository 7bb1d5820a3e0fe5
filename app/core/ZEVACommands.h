// The main program's command ids: the commands of its menu bar, tool bars, tray menu and keys, and
// the resource ids of the main window's template, menu, keys and strings. The resource script and
// the code share this header, so it holds only #define lines.
#pragma once

#include "MainFrameResource.h"

// ---- the framework's own commands: spelled as the window layer spells them, so both may be seen
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_FILE_SEND_MAIL 0xE10C
#define ID_FILE_MRU_FILE1 0xE110
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP_FINDER 0xE143
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_VIEW_STATUS_BAR 0xE801

// ---- resources of the main window
// The document template's id (950) names the main window's menu, its keys and the template's string.
#define IDR_MAINFRAME_TEMPLATE IDR_MAINFRAME_MENU
#define IDR_MAINFRAME_ACCEL IDR_MAINFRAME_MENU
#define IDR_MAINTOOLBAR 203         // the main view's hidden bar whose images the menu shows
#define IDR_TRAY_MENU IDC_TRAY_ICON // the tray icon's menu: the icon's id names it
#define IDS_APP_TITLE 57344         // the application's default name
#define IDS_OLE_INIT_FAILED 100
#define IDS_SERVER_INIT_FAILED 7002
#define IDS_SHELL_COMMAND_FAILED 7086
#define IDS_SOCKETS_INIT_FAILED 7093

// ---- prediction files ("File")
#define ID_FILE_NEW_PREDICTION 32873
#define ID_FILE_DELETE 32809
#define ID_FILE_RELOAD_DATA ID_DATA_RELOAD
#define ID_FILE_MRU_PORTFOLIO1 32811
#define ID_FILE_MRU_PORTFOLIO9 32819

// ---- the portfolio's prediction files and its view
#define ID_PORTFOLIO_ADD_ZEVAFILE 32768
#define ID_PORTFOLIO_ADD_GROUP 32769
#define ID_PORTFOLIO_ADD_INVESTMENT 32770
#define ID_PORTFOLIO_DELETE_ITEM 32794
#define ID_PORTFOLIO_EDIT_ITEM 32806
#define ID_PORTFOLIO_MARK_NEWS_READ 32839
#define ID_PORTFOLIO_MOVE_DOWN 32842
#define ID_PORTFOLIO_MOVE_UP 32843
#define ID_PORTFOLIO_OPEN_UNREAD_NEWS 32848
#define ID_PORTFOLIO_REPORTS 32869
#define ID_PORTFOLIO_SELECT_INVESTMENT 32872
#define ID_PORTFOLIO_TICKER_WINDOW 32918
#define ID_PORTFOLIO_FIRST_FILE 32856
#define ID_PORTFOLIO_LAST_FILE 32857
#define ID_PORTFOLIO_NEXT_FILE 32858
#define ID_PORTFOLIO_PREVIOUS_FILE 32859
#define ID_PORTFOLIO_DELETE_ALL_QUOTES 32795
#define ID_PORTFOLIO_AT_HOME 32772
#define ID_PORTFOLIO_AWAY_FROM_HOME 32776
#define ID_PORTFOLIO_UPLOADS_OFF 32845 // the button shown while uploads are off
#define ID_PORTFOLIO_UPLOADS_ON 32861  // the button shown while uploads are on

// ---- data
#define ID_DATA_DOWNLOAD_ALL 32801
#define ID_DATA_DOWNLOAD 32802

// ---- training
#define ID_TRAINING_PREDSYS 32862
#define ID_TRAINING_TRADESYS 32920
#define ID_START_PREDSYS_TRAINING 32909
#define ID_START_TRADESYS_TRAINING 32910
#define ID_START_TRAINING ID_TRAINING_START
#define ID_STOP_PREDSYS_TRAINING 32914
#define ID_STOP_TRADESYS_TRAINING 32915
#define ID_STOP_TRAINING ID_TRAINING_STOP
#define ID_RESET_PREDSYS 32870
#define ID_RESET_TRADESYS 32871

// ---- the view's navigation and bars ("View")
#define ID_VIEW_PREVIOUS_VIEW 32785
#define ID_VIEW_ADVANCED_NAVIGATION 32923
#define ID_VIEW_NAVIGATION_IMAGES 32929
#define ID_VIEW_PORTFOLIO_MANAGEMENT 32930
#define ID_VIEW_ADV_GRAPHS 32875
#define ID_NAVIGATION_FIRST 35100
#define ID_NAVIGATION_LAST 35250

// ---- tools (the "ZEVA Tools" bar)
#define ID_TOOLS_AUTOCORRELATION ID_OPTIONS_AUTOCORRELATION
#define ID_TOOLS_BROKERAGE_RATINGS 32778
#define ID_TOOLS_CHANCE_OF_SUCCESS 32779
#define ID_TOOLS_CROSSCORRELATION 32784
#define ID_TOOLS_EARNINGS 32805
#define ID_TOOLS_MAX_DRAWDOWN 32840
#define ID_TOOLS_PRICE_DIFFERENCE 32863
#define ID_TOOLS_STOPS_EXITS 32913
#define ID_TOOLS_VOLATILITY 32931

// ---- online
#define ID_FAVORITES_FIRST 36000
#define ID_FAVORITES_LAST 37999
#define ID_ONLINE_FORUM 38000
#define ID_ONLINE_LOOKUP_SYMBOL 38005
#define ID_ONLINE_SECTOR_ANALYSIS 38031
#define ID_ONLINE_STOCK_SCREENER 38032

// ---- help
#define ID_HELP_FAQ 38008
#define ID_HELP_CURRENT_ISSUES 38009
#define ID_HELP_SUGGESTION 38010
#define ID_HELP_MAKER_ONLINE 38012
#define ID_HELP_REPORT_BUG 38014
#define ID_HELP_CHECK_UPDATES 38015

// ---- the tray menu
#define ID_TRAY_RESTORE 38043
