// What the updater's core tells its window and asks its user. The core calls it from the thread it
// runs on (the check thread, the size workers or the caller's); an implementation that draws hands
// the calls to its user-interface thread. Questions wait for their answers.
#pragma once

#include <vector>

#include "patchpilot/TUpdateFileInfo.h"
#include "platform/core/String.h"

class IUpdaterListener {
public:
    virtual ~IUpdaterListener() = default;

    // The scan is starting: the wait cursor, and the window shown unless the check is silent.
    virtual void ScanStarted(BOOL silent) = 0;
    // The scan's list, already sorted, replaces every row.
    virtual void FillFileList(const std::vector<TUpdateFileInfo>& files) = 0;
    virtual void ScanEnded() = 0;
    // The product code changed: colours, maker name and title follow it.
    virtual void ProductChanged(int productCode) = 0;

    // A cell of a file row (column 3 available version, 4 download size) and its status image
    // (1 current, 2 newer version available).
    virtual void SetCellText(int row, int column, const CString& text) = 0;
    virtual void SetRowImage(int row, int image) = 0;
    // The row below the files: "Total" and the sum of the known sizes.
    virtual void AddTotalRow(const CString& label, const CString& size) = 0;

    // The check's progress: the bar is shown (and the Update button hidden) while it runs.
    virtual void ShowProgress(int range) = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual void ShowNotice(const CString& notice) = 0;
    // The online check and its size queries are over, or the check failed.
    virtual void VersionsChecked() = 0;

    // A message box with the updater's caption; MB_... flags; answers IDOK, IDYES, IDNO ...
    virtual int ShowMessage(const CString& text, UINT type) = 0;
    // The open-file dialog for a missing registered file: the initial name, default extension and
    // filter. Answers the picked path, empty when cancelled.
    virtual CString BrowseForFile(const CString& fileName, const CString& defaultExtension,
                                  const CString& filter) = 0;
    // Opens the product's web page (an http or https address).
    virtual void OpenWebsite(const CString& url) = 0;

    // ---- download and installation (nothing by default) ----------------------------------------
    // The download begins: the Update button and the notice hidden, Cancel disabled, the bar at 0
    // of range.
    virtual void DownloadStarted(int range) { (void)range; }
    // A row's size cell shows a progress bar while its file downloads (percent 0 … 100).
    virtual void ShowCellProgress(int row, BOOL show) { (void)row, (void)show; }
    virtual void SetCellProgress(int row, int percent) { (void)row, (void)percent; }
    // The last download worker ended: the window posts UM_UPDATEDOWNLOADED (wParam all) to the
    // client and to itself. Called once per download, from that worker's thread.
    virtual void UpdateDownloaded(BOOL all) { (void)all; }
    // The completion was handled: the bar hidden, Cancel enabled.
    virtual void DownloadEnded() {}
    // Programs were started again after an installation: the window comes back to the front.
    virtual void BringToFront() {}
    // A check reached the server and its versions were read: the time of the last check changed.
    virtual void LastUpdateChecked() {}
};
