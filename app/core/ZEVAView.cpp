#include "app/core/ZEVAView.h"

IMPLEMENT_DYNCREATE(CZEVAView, CView)
