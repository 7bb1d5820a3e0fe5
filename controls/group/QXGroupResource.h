// The group-box module's resources: the fancy look's pieces, the toolbox picture and the page.
#pragma once

#define IDB_GROUP_TOOLBOX 1

#define IDB_GROUP_BOTTOM 202
#define IDB_GROUP_BOTTOMLEFT 203
#define IDB_GROUP_BOTTOMRIGHT 205
#define IDB_GROUP_LEFT 206
#define IDB_GROUP_RIGHT 207
#define IDB_GROUP_TOP 208
#define IDB_GROUP_TOPLEFT 209
#define IDB_GROUP_TOPRIGHT 210
#define IDB_GROUP_BARLEFT 211
#define IDB_GROUP_BARRIGHT 212

#define IDC_GROUP_HAND 153

#define IDD_PROPPAGE_QXGROUP 100
#define IDS_QXGROUP_PPG_CAPTION 100

#define IDC_GROUP_CAPTION 201
