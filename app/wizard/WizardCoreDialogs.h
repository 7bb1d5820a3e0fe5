// The main program's windowed dialogs behind the core's dialog seam: the new-file wizard and the
// small dialogs of this folder; the file dialogs stay the library's.
#pragma once

#include "app/core/CoreDialogs.h"

class CWizardCoreDialogs : public CStandInCoreDialogs {
public:
    // Makes the record's engines first; when they cannot be made the answer is IDCANCEL and no
    // window opens.
    INT_PTR RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest* request, CWnd* parent,
                             CNewZEVAFileData& data) override;
};
