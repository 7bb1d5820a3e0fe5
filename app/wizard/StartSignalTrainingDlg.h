// The offer to start the trade system's first training.
#pragma once

#include "app/wizard/StartTrainingDlg.h"

class CStartSignalTrainingDlg : public CTrainingOfferDlg {
public:
    explicit CStartSignalTrainingDlg(CWnd* parent = nullptr);
};
