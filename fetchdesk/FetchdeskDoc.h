// CFetchdeskDoc: the data retrieval program's document, an ordered list of securities with the
// locations of their price files, and the date range a download covers. It reads and writes the
// list file (".fdk"), takes the securities of a portfolio file (".nnp") into the list, and imports
// and exports plain text lists.
//
// The list file, little-endian: the 17 tag bytes "FetchdeskListFile", the version (double, 1.19
// written, 1.0 to 1.19 read), the entry count (int), the range start and end (64-bit seconds),
// the current-day flag and the range code (ints), then per entry the symbol and the location
// (archive strings) and the last-updated time (64-bit seconds).
#pragma once

#include <vector>

#include "fetchdesk/DownloadController.h"
#include "fetchdesk/SymbolEntry.h"
#include "platform/gui/Frame.h"

class CPortfolio;

class CFetchdeskDoc : public CDocument {
    DECLARE_DYNCREATE(CFetchdeskDoc)
public:
    static constexpr char kListFileTag[] = "FetchdeskListFile";
    static constexpr int kListFileTagLength = 17;
    static constexpr double kListFileVersion = 1.19;
    static constexpr double kListFileVersionMin = 1.0;
    // The owner the list file's errors name.
    static constexpr const char* kOwnerName = "Fetch Desk";
    static constexpr const char* kListFileFilter = "Fetch Desk Files (*.fdk)|*.fdk|All Files (*.*)|*.*||";
    static constexpr const char* kTextFileFilter =
        "Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv|Log Files (*.log)|*.log|All Files (*.*)|*.*||";

    // The dynamic date ranges: how far the range start lies before its end.
    enum eDateRange { kRangeCustom = 0, kRange1Year = 1, kRange3Years = 2, kRange5Years = 3 };
    static constexpr int kRangeCount = 4;
    // Whole days of each range code; the custom range keeps the start as it was set.
    static constexpr int kRangeDays[kRangeCount] = {0, 365, 1096, 1826};

    CFetchdeskDoc();
    ~CFetchdeskDoc() override;

    // The program's one document, through which the main frame reaches it; null while there is none.
    static CFetchdeskDoc* GetProgramDocument();

    // ---- the list (zero-based indexes) ----
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    // Null outside the list.
    stSymbolEntry* GetEntry(int index);
    const stSymbolEntry* GetEntry(int index) const;
    // Appends a copy: no duplicate check, the modified flag is the caller's.
    void AddEntry(const stSymbolEntry& entry);
    // Removes the entry inside the list and marks the document modified; any other index does nothing.
    void DeleteEntry(int index);
    // Marks the document modified only when there were entries.
    void DeleteAllEntries();
    // Whether an entry has exactly (case-sensitively) the same data-file location.
    BOOL ContainsDataFile(const stSymbolEntry& entry) const;
    // Column 1 by symbol, 2 by last-updated time, 3 by location, strings by character code. One
    // toggle for all columns and the whole process flips first: the first sort is ascending, the
    // next descending, and so on; any other column only flips it. Equal keys keep their order, and
    // the modified flag is left as it is.
    void SortByColumn(int column);

    // ---- the date range; each setter marks the document modified when the value changes ----
    CTime GetRangeStart() const { return m_RangeStart; }
    void SetRangeStart(CTime time);
    CTime GetRangeEnd() const { return m_RangeEnd; }
    void SetRangeEnd(CTime time);
    int GetUseCurrentDay() const { return m_UseCurrentDay; }
    void SetUseCurrentDay(int flag);
    int GetDateRange() const { return m_DateRange; }
    // A changed code other than custom also moves the start to its span before the end.
    void SetDateRange(int code);

    // ---- the download of the list's entries, by the document's controller ----
    // Starts bringing every entry's file up to date over the range, shown through `report`, and
    // marks the document modified. FALSE when a download runs already or none could start.
    BOOL StartDownload(IDownloadReport* report, CTime rangeStart, CTime rangeEnd);
    BOOL IsDownloading() const { return m_Controller.IsDownloading(); }
    // The download ends after the entry it is working on.
    void StopDownload() { m_Controller.RequestStop(); }
    BOOL HasIQFeedClient() const { return m_Controller.HasIQFeedClient(); }
    CDownloadController& GetController() { return m_Controller; }

    // ---- file commands ----
    // Asks whether to add to the current list, then for a text file; one entry per line with a
    // symbol: "symbol[,location]", a missing location the symbol's file in the text file's folder.
    void ImportTextFileCommand();
    // Asks for a text file and whether the locations go with the symbols, then writes the list.
    void ExportTextFileCommand();
    // Takes the securities of the portfolio file being read into the list (a storing archive does
    // nothing). A file the portfolio refuses raises its archive error and adds nothing.
    void ImportPortfolio(CArchive& ar);
    // Appends an entry for every investment of every group whose location is not in the list yet;
    // the number added. Posts the loaded-file message when any was added.
    int AddPortfolioEntries(const CPortfolio& portfolio);

    // The list view's window, the target of the document's notices (null: none).
    void SetViewWindow(HWND view) { m_hViewWnd = view; }
    HWND GetViewWindow() const { return m_hViewWnd; }

    BOOL OnNewDocument() override;
    void Serialize(CArchive& ar) override;
    // A list taken from a portfolio never writes that file: its save asks for a list file name.
    BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;

    // Whether a path names a portfolio file (".nnp", any case).
    static BOOL IsPortfolioFile(const CString& path);

protected:
    CDownloadController m_Controller;
    std::vector<stSymbolEntry> m_Entries;
    CTime m_RangeStart;
    CTime m_RangeEnd;
    int m_UseCurrentDay = 1;
    int m_DateRange = kRange5Years;

private:
    void StoreListFile(CArchive& ar);
    void LoadListFile(CArchive& ar);
    // The start that a range code keeps before the end; the custom code keeps the start.
    void ApplyDateRange(int code);
    // The save dialog for a list file, starting at fileName; FALSE when cancelled.
    BOOL PromptListFileName(CString& fileName);
    void ImportTextFile(const CString& path);
    void PostToView(UINT message) const;

    HWND m_hViewWnd = nullptr;
};
