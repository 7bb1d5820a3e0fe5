// What the loader asks its user besides message boxes: what to do about a missing data file,
// which file to use instead, and which MetaStock record to load. The windowed form arrives with
// the user-interface library; until then the prompts answer as a user who cancels.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CMetaStockReader;

class ILoaderPrompts {
public:
    enum MissingFileChoice : int { kDownload = 1, kLocate = 2, kCancel = 3 };

    virtual ~ILoaderPrompts() = default;
    // "Data File not Found.  Please Choose One." with Download, Locate and Cancel.
    virtual int ChooseMissingFileAction() = 0;
    // A file-open dialog over filter, starting at initialPath; FALSE when cancelled.
    virtual BOOL ChooseDataFile(const CString& initialPath, const CString& filter, CString& chosen) = 0;
    // The index of the picked record of the reader's table, -1 when none was picked.
    virtual int SelectMetaStockRecord(CMetaStockReader& reader) = 0;
    // Shows a data file to the user so that it can be inspected.
    virtual void OpenDataFile(const CString& path) = 0;
};

// The prompts of a user who cancels; data files are opened with the desktop's opener, and only
// when they are existing regular files.
class CCancellingLoaderPrompts : public ILoaderPrompts {
public:
    int ChooseMissingFileAction() override { return kCancel; }
    BOOL ChooseDataFile(const CString&, const CString&, CString&) override { return FALSE; }
    int SelectMetaStockRecord(CMetaStockReader&) override { return -1; }
    void OpenDataFile(const CString& path) override;
};

// The prompts every loader of the process uses; null brings back the cancelling ones. Answers
// the previous prompts (null for the built-in ones).
ILoaderPrompts* SetLoaderPrompts(ILoaderPrompts* prompts);
ILoaderPrompts& GetLoaderPrompts();
