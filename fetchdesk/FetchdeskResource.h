// The data retrieval program's resource numbers (Fetchdesk.rc writes them as numbers).
#pragma once

#include "platform/core/wintypes.h"

class CDialog;

// The program's own resources, searched before those of the libraries linked with it: a program
// that also links another deliverable's windows (the showcase) finds these under the same numbers.
HINSTANCE GetFetchdeskResourceHandle();
// The dialog takes its template from the program's own resources.
void UseFetchdeskTemplate(CDialog& dialog, UINT templateId);

// The New Symbol dialog.
constexpr UINT IDD_NEWSTOCKSYMBOL = 402;
constexpr UINT IDC_NEWSYMBOL_LABEL = 6180;
constexpr UINT IDC_NEWSYMBOL_EDIT = 6233;
constexpr UINT IDC_NEWSYMBOL_LOCATION_LABEL = 6187;
constexpr UINT IDC_NEWSYMBOL_FOLDER = 1007;
constexpr UINT IDC_NEWSYMBOL_BROWSE = 1001;
constexpr UINT IDC_NEWSYMBOL_ADD = 1000;
constexpr UINT IDC_NEWSYMBOL_CANCEL = 6022;

// The list view.
constexpr UINT IDD_FETCHDESK_FORM = 401;
constexpr UINT IDC_FD_LIST = 1011;
constexpr UINT IDC_FD_START_DATE = 1009;
constexpr UINT IDC_FD_END_DATE = 1006;
constexpr UINT IDC_FD_CURRENT_DAY = 1002;
constexpr UINT IDC_FD_DATE_RANGE = 1004;
constexpr UINT IDC_FD_RANGE_GROUP = 6125;
constexpr UINT IDC_FD_START_LABEL = 6180;
constexpr UINT IDC_FD_END_LABEL = 6187;
constexpr UINT IDC_FD_RANGE_LABEL = 6188;
constexpr UINT IDC_FD_CURRENT_LABEL = 6189;
constexpr UINT IDC_FD_CURRENT_SYMBOL = 1003;
constexpr UINT IDC_FD_PROGRESS = 1005;
constexpr UINT IDC_FD_DOWNLOAD = 6044;
// The context menu and the row images.
constexpr UINT IDR_FD_CONTEXT_MENU = 202;
constexpr UINT IDB_FD_STATUS = 500;
// The list's commands.
constexpr UINT ID_FD_EXPORT_FILE = 32768;
constexpr UINT ID_FD_IMPORT_FILE = 32769;
constexpr UINT ID_FD_LOCATE = 32770;
constexpr UINT ID_FD_CLEAN = 32771;
constexpr UINT ID_FD_DELETE = 32772;
constexpr UINT ID_FD_DELETE_ALL = 32773;
constexpr UINT ID_FD_ADD = 32774;
constexpr UINT ID_FD_TRAY_RESTORE = 38043;
constexpr UINT ID_FD_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_FD_VIEW_STATUS_BAR = 0xE801;

// The about box.
constexpr UINT IDD_FD_ABOUTBOX = 400;
constexpr UINT IDC_FD_ABOUT_PICTURE = 1010;
constexpr UINT IDC_FD_ABOUT_TITLE = 6224;
constexpr UINT IDC_FD_ABOUT_CREDIT = 6180;
constexpr UINT IDC_FD_ABOUT_NOTICE = 6187;
constexpr UINT IDC_FD_ABOUT_COMPANY = 6188;
constexpr UINT IDC_FD_ABOUT_MAKER = 6247;
constexpr UINT IDC_FD_ABOUT_COMPANION = 6189;
constexpr UINT IDB_FD_ABOUT = 503;

// The main frame: its menu, tool bar and accelerators (950), caption and tray menus, icon and
// the tool bar's images.
constexpr UINT IDR_FD_FRAME = 950;
constexpr UINT IDR_FD_CAPTION_MENU = 953;
constexpr UINT IDR_FD_TRAY_MENU = 954;
constexpr UINT IDI_FD_MAINFRAME = 600;
constexpr UINT IDB_FD_TOOLBAR = 501;
constexpr UINT IDB_FD_TOOLBAR_MASK = 502;
constexpr UINT IDS_FD_OLE_INIT_FAILED = 100;
constexpr UINT ID_FD_APP_ABOUT = 0xE140;
