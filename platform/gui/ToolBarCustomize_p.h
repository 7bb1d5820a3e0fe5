// The tool bar's customisation dialog (TB_CUSTOMIZE).
#pragma once

class CToolBar;

// Shows which buttons the bar shows, each named by the parent's TBN_GETBUTTONINFO answer; OK hides
// and shows them as ticked. Modal; answers whether anything changed.
bool QxCustomizeToolBar(CToolBar* bar);
