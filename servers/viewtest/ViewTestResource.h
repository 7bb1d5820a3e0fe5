// Resource ids of the view servers' test harness.
#pragma once

#define IDD_VIEWTEST_VIEW 4990
#define IDC_VIEWTEST_LABEL 4991
