// The ids of the main view's resources: its form, the form's controls, the navigation images and
// the file tool bar. The commands are ZEVACommands.h's.
#pragma once

// ---- the form and its controls
#define IDD_ZEVA_FORM 403
#define IDC_NAVIGATION_CAPTION 1101
#define IDC_VERTICAL_CAPTION 1142
#define IDC_SPLITTER_BORDER 1145
#define IDC_MESSAGE_TEXT 1173
#define IDC_NAVIGATION_TREE 1197
#define IDC_VIEW_PIN 1117
#define IDC_NAVIGATION_PIN 1118
#define IDC_HEADER_BAR 6060
#define IDC_VIEW_CAPTION 6123

// ---- the navigation tree's images (16 x 16), their greyed copies and their common mask
#define IDB_NAVIGATION_IMAGES 517
#define IDB_NAVIGATION_IMAGES_DISABLED 518
#define IDB_NAVIGATION_IMAGES_MASK 519

// ---- tool bars whose buttons only lend their images to menus
#define IDR_FILE_TOOLBAR 204
#define ID_NAVIGATION_VIEW 35100
#define ID_NAVIGATION_GROUP 35101
