// Resource ids of the configuration server: the page templates and their controls.
#pragma once

// ---- page templates
#define IDD_EDIT_PROGRAM_SETTINGS 2713

// ---- controls every page has
#define IDC_CONFIG_APPLY 3003
#define IDC_CONFIG_CANCEL 6022
#define IDC_CONFIG_DEFAULT 6039
#define IDC_CONFIG_GROUP 6125

// ---- the program settings page
#define IDC_ALLOW_FEEDBACK 3001
#define IDC_AUTO_BACKUP_FILES 3005
#define IDC_AUTO_COLLAPSE_TREE 3006
#define IDC_AUTO_SAVE 3013
#define IDC_AUTO_SWITCH_VIEWS 3014
#define IDC_CHECK_NEWS 3027
#define IDC_NEWS_INTERVAL 3028
#define IDC_NEWS_INTERVAL_SPIN 3029
#define IDC_KEEP_TIME 3060
#define IDC_LINK_TRAINING 3073
#define IDC_REMEMBER_GRAPHICS_WNDS 3100
#define IDC_AUTO_UPDATE 3149
#define IDC_UPDATE_INTERVAL 3150
#define IDC_UPDATE_INTERVAL_SPIN 3151
#define IDC_HIDE_WHEN_MINIMIZED 3158
#define IDC_USE_ADJ_CLOSE 3161
#define IDC_UPDATE_INTERVAL_UNITS 6180
#define IDC_NEWS_INTERVAL_UNITS 6187

// The up-down control's styles the templates use.
#define QX_UDS_ARROWKEYS 0x0020
