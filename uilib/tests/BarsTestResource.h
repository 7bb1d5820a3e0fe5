// The ids of the bars', frame's and tray icon's test resources.
#pragma once

#define IDR_TEST_BAR 7110
#define ID_BAR_ONE 7111
#define ID_BAR_TWO 7112
#define ID_BAR_THREE 7113
#define IDR_TEST_BAR_NO_BITMAP 7114
#define IDB_PANE_STRIP 7120
#define IDR_TRAY_MENU 7130
#define ID_TRAY_OPEN 7131
#define IDR_FRAME_POPUP 7140
#define ID_POPUP_RESTORE 7141
#define IDI_TRAY_FIRST 603
#define IDI_TRAY_LAST 607
#define IDI_TRAY_OWN 608
#define IDS_TEST_PROMPT 7150
#define IDR_FRAME_MENU 7160
#define ID_FRAME_FILE_NEW 7161
#define ID_FRAME_VIEW_BARS 7162
