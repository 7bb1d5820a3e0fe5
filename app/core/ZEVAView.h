// Stand-in main view until the form lands.
#pragma once

#include "platform/gui/Frame.h"

class QX_MODULE_LOCAL CZEVAView : public CView {
    DECLARE_DYNCREATE(CZEVAView)
public:
    void OnDraw(CDC*) override {}
};
