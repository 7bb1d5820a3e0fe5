// The portfolio list written out: "Export View" to a web page or a delimited file, and the page
// published at intervals to the web portfolio service through its upload object.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "uilib/ListCtrlExt.h"

class CDC;
class CPortfoliosView;

// What a page upload needs from the object that talks to the web portfolio service.
class IPortfolioPageUpload {
public:
    virtual ~IPortfolioPageUpload() = default;
    // The buffer file the page is written to before it is sent.
    virtual CString GetExportPath() = 0;
    // Sends the written page; the installation number is limited by the uploader.
    virtual void UploadPage(int installation, const CString& dateLine, CDC* dc) = 0;
};

// "<name>'s Portfolio Details on <date>", or without a portfolio file "Portfolio Details on <date>";
// the name is the file's without folder and extension.
CString MakePortfolioDetailsText(const CString& portfolioPath, const CString& dateText);
// The upload's date line: "<name>'s [DATE]", or "[DATE]".
CString MakeWebPortfolioDateLine(const CString& portfolioPath);
// Minutes between uploads from the stored setting, kept within 5..60.
int GetWebPortfolioExportMinutes(int stored);

class CPortfolioViewExport {
public:
    static constexpr UINT kExportViewCommand = 32807;
    static constexpr UINT_PTR kWebExportTimer = 59;
    static constexpr int kLastTSPositionKind = 61;
    static constexpr LPCSTR kExportFilter = "Web Page (*.htm;*.html)|*.htm|CSV (Comma "
                                            "Delimited)(*.csv)|*.csv|Text (Tab Delimited)(*.txt)|*.txt||";

    // Asked for the target of "Export View" with the default name; FALSE is Cancel.
    using PathChooser = std::function<BOOL(const CString& defaultName, CString& path)>;

    explicit CPortfolioViewExport(CPortfoliosView& view);

    // The program's save dialog, today's date, the open portfolio file and the online check
    // unless a caller puts its own in.
    void SetPathChooser(PathChooser chooser) { m_ChoosePath = std::move(chooser); }
    void SetClock(std::function<CTime()> clock) { m_Now = std::move(clock); }
    void SetPortfolioPath(std::function<CString()> path) { m_PortfolioPath = std::move(path); }
    void SetOnlineCheck(std::function<BOOL()> online) { m_IsOnline = std::move(online); }

    // Command 32807. TRUE when the file was written.
    BOOL ExportView();
    // Arms timer 59 on the view when publishing is on; the period in ms, 0 when not armed.
    UINT ScheduleWebPortfolioExport();
    // One upload; FALSE when skipped (empty portfolio, offline) or the page was not written.
    BOOL ExportToWebPortfolio(IPortfolioPageUpload& uploader, CDC* dc);

    // The file export's record, kept between exports.
    const stListExportOptions& GetFileRecord() const { return m_FileRecord; }
    const std::vector<int>& GetFileRecordExclusions() const { return m_FileExcluded; }

private:
    CString PortfolioPath() const;
    BOOL IsOnline() const;

    CPortfoliosView& m_View;
    stListExportOptions m_FileRecord;
    std::vector<int> m_FileExcluded;
    PathChooser m_ChoosePath;
    std::function<CTime()> m_Now;
    std::function<CString()> m_PortfolioPath;
    std::function<BOOL()> m_IsOnline;
};
