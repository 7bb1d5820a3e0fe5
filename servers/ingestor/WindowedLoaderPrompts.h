// The loader's prompts as dialogs, for processes that show windows. Each dialog runs on the GUI
// thread: a loader working on another thread waits for the answer there.
#pragma once

#include "servers/ingestor/LoaderPrompts.h"

class CWindowedLoaderPrompts : public CCancellingLoaderPrompts {
public:
    int ChooseMissingFileAction() override;
    BOOL ChooseDataFile(const CString& initialPath, const CString& filter, CString& chosen) override;
    int SelectMetaStockRecord(CMetaStockReader& reader) override;
};

// Sets the windowed prompts when the process has a window layer; without one the loader keeps the
// prompts of a user who cancels.
void InstallWindowedLoaderPrompts();
