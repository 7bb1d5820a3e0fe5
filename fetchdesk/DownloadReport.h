// IDownloadReport: what a download shows while it runs, implemented by the list view. Every call
// comes from the download's worker, or from the view's own thread while an entry's result is
// handed over; the view carries each out on its own thread before it returns (QxRunOnWindowThread
// does both), so the calls arrive in order and the worker never touches a window.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class IDownloadReport {
public:
    // The list's columns the download writes.
    static constexpr int kColumnLastUpdated = 2;
    static constexpr int kColumnDataFileLoc = 3;
    // The row images: not current, current, failed and not current.
    static constexpr int kImageNotCurrent = 0;
    static constexpr int kImageCurrent = 1;
    static constexpr int kImageFailed = 2;

    virtual ~IDownloadReport() = default;

    virtual void SetRowText(int row, int column, const CString& text) = 0;
    virtual void SetRowImage(int row, int image) = 0;
    // Scrolls the row into view, twelfth from the top.
    virtual void ScrollToRow(int row) = 0;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressPos(int pos) = 0;
    // The label that names the symbol being brought up to date, repainted at once.
    virtual void SetStatusCaption(const CString& text) = 0;
    // A message box of the program; the worker waits for its answer.
    virtual int ShowMessage(const CString& text, UINT type) = 0;
};
