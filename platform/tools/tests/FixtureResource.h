// Symbols of the compiler's test resources.
#define IDD_SETTINGS 120
#define IDD_PLACED 121
#define IDD_COMBOS 122
#define IDC_NAME_LABEL 1001
#define IDC_NAME 1002
#define IDC_LIMIT 1003
#define IDC_CHART 1004
#define IDC_SHOW 1005
#define IDC_SIMPLE 1006
#define IDC_DROPDOWN 1007
#define IDC_DROPLIST 1008
#define IDR_MAIN 200
#define IDR_TOOLS 201
#define IDB_FACE 300
#define IDS_TITLE 9000
#define IDS_QUOTED 9001
#define IDS_LATIN 9002
#define ID_FILE_OPEN 0xE101
// The brackets keep the sum whole inside a larger expression. It comes to 0xE12B, the id the menu
// and accelerator tests expect for the exit command.
#define ID_FILE_EXIT (ID_FILE_OPEN + 0x2A)
#define ID_VIEW_GRID 32801
