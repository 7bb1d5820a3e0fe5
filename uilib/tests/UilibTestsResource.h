// The ids of the user-interface library's test resources.
#pragma once

#define IDR_GRAPH_MENU 7101
#define IDR_BAR_MENU 7102
#define ID_GRAPH_COPY 7201
#define ID_GRAPH_PRINT 7202
#define ID_GRAPH_SAVE 7203
#define ID_TEST_FILE_OPEN 7211
#define ID_EDIT_FIND 7212
#define ID_VIEW_ZOOM 7213
#define ID_VIEW_GRID 7214

