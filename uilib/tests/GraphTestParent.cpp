/*
 * Routes the two registered messages to the handlers that record them.
 */
#include "uilib/tests/GraphTestParent.h"

BEGIN_MESSAGE_MAP(CGraphTestParent, CWnd)
ON_MESSAGE(UM_CONTROLMOUSEMOVE, &CGraphTestParent::OnMouseReport)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CGraphTestParent::OnPrepare)
END_MESSAGE_MAP()
