/*
 * Turns the portfolio view's list into a file the user picks, or into a web page handed to an
 * upload object. Both ways fill an stListExportOptions record, leave out the view's image columns
 * and let the list control do the writing. The user's export keeps its record and exclusion array
 * as members between runs, while the web page uses local ones. The dialog, clock, portfolio path
 * and online check can each be replaced by a function set beforehand.
 */
#include "app/portfolioui/PortfolioExport.h"

#include "app/core/ZEVAApp.h"
#include "app/portfolioui/PortfoliosView.h"
#include "foundation/files/FileTypes.h"
#include "foundation/net/OnlineChecks.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "uilib/FileDialogExt.h"

namespace {

constexpr int kFileHeadingSize = 4;
constexpr int kFileHeaderSize = 3;
constexpr int kFileBodySize = 2;
constexpr int kPageHeadingSize = 3;
constexpr int kPageHeaderSize = 2;
constexpr int kPageBodySize = 2;
constexpr int kWebPageType = 1;
constexpr int kCommaDelimitedType = 0;
constexpr int kTabDelimitedType = 2;
constexpr int kMinExportMinutes = 5;
constexpr int kMaxExportMinutes = 60;
constexpr int kDefaultExportMinutes = 15;
constexpr UINT kMsPerMinute = 60000;
constexpr LPCSTR kPageTitleMarker = "[TITLE]";
constexpr LPCSTR kPageDateMarker = "[DATE]";

// The portfolio file's name without folder and extension.
CString PortfolioFileTitle(const CString& path)
{
    const std::string& s = path.str();
    const size_t slash = s.find_last_of("/\\");
    std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot is kept, so ".nnp" stays whole while "Tech.old.nnp" becomes "Tech.old".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return CString(name);
}

// The record points into the vector's storage, so the vector must outlive the record's use and
// must not be resized in between.
void FillExclusions(const CPortfoliosView& view, std::vector<int>& excluded, stListExportOptions& record)
{
    excluded = view.GetImageColumns();
    record.pExcluded = excluded.empty() ? nullptr : excluded.data();
    record.nExcluded = static_cast<int>(excluded.size());
}

BOOL WriteList(CListCtrlExt& list, const CString& path, const stListExportOptions& record)
{
    return record.nFormat == kWebPageType ? list.ExportHtml(path, &record) : list.ExportText(path, &record);
}

} // namespace

CString MakePortfolioDetailsText(const CString& portfolioPath, const CString& dateText)
{
    CString text;
    const CString title = PortfolioFileTitle(portfolioPath);
    if (title.IsEmpty())
        text.Format("Portfolio Details on %s", dateText.GetString());
    else
        text.Format("%s's Portfolio Details on %s", title.GetString(), dateText.GetString());
    return text;
}

CString MakeWebPortfolioDateLine(const CString& portfolioPath)
{
    const CString title = PortfolioFileTitle(portfolioPath);
    if (title.IsEmpty()) return kPageDateMarker;
    CString text;
    text.Format("%s's %s", title.GetString(), kPageDateMarker);
    return text;
}

int GetWebPortfolioExportMinutes(int stored)
{
    // A stored 0 or a negative value becomes 5, 15 stays 15 and 90 becomes 60.
    if (stored < kMinExportMinutes) return kMinExportMinutes;
    if (stored > kMaxExportMinutes) return kMaxExportMinutes;
    return stored;
}

CPortfolioViewExport::CPortfolioViewExport(CPortfoliosView& view) : m_View(view)
{
    // Set once here, since ExportView leaves the font sizes alone and rewrites the other fields it
    // uses.
    m_FileRecord.nHeadingFontSize = kFileHeadingSize;
    m_FileRecord.nHeaderFontSize = kFileHeaderSize;
    m_FileRecord.nBodyFontSize = kFileBodySize;
}

CString CPortfolioViewExport::PortfolioPath() const
{
    if (m_PortfolioPath) return m_PortfolioPath();
    CZEVAApp* app = GetZEVAApp();
    return app ? app->GetPortfolioFilePath() : CString();
}

BOOL CPortfolioViewExport::IsOnline() const
{
    if (m_IsOnline) return m_IsOnline();
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    // A check that fails counts as offline.
    return CheckOnlineStatus(&check) && !check.m_bOffline;
}

BOOL CPortfolioViewExport::ExportView()
{
    // Read once, so the suggested name and the heading show the same day even if the dialog stays
    // open past midnight.
    const CTime now = m_Now ? m_Now() : CTime::GetCurrentTime();
    const CString portfolioPath = PortfolioPath();
    // The date is hyphenated because a Windows file name cannot hold slashes.
    const CString defaultName = MakePortfolioDetailsText(portfolioPath, now.Format("%m-%d-%y"));

    CString path;
    if (m_ChoosePath) {
        if (!m_ChoosePath(defaultName, path)) return FALSE;
    } else {
        CFileDialogExt dialog(FALSE, "htm", defaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                              kExportFilter, &m_View);
        if (dialog.DoModal() != IDOK) return FALSE;
        path = dialog.GetPathName();
    }
    // A replaced chooser may accept and still leave the path empty.
    if (path.IsEmpty()) return FALSE;

    const int type = GetFileTypeFromExtension(path, TRUE);
    m_FileRecord.strTitle = path;
    // The list knows web pages (1) and tab-delimited text (2); everything else is comma-delimited.
    m_FileRecord.nFormat = type == kWebPageType || type == kTabDelimitedType ? type : kCommaDelimitedType;
    m_FileRecord.bOpen = TRUE;
    m_FileRecord.strHeading = MakePortfolioDetailsText(portfolioPath, now.Format("%b %d, %Y"));
    FillExclusions(m_View, m_FileExcluded, m_FileRecord);

    // The position column is drawn as a picture; a comma-delimited file gets its text instead.
    const BOOL positionAsText =
        m_FileRecord.nFormat == kCommaDelimitedType && m_View.GetListColumnOfKind(kLastTSPositionKind) >= 0;
    // The switch has to be on while the list is written; afterwards it is taken back and the
    // column refreshed, whether or not the writing succeeded.
    if (positionAsText) m_View.SetExporting(TRUE);
    const BOOL written = WriteList(m_View.GetList(), path, m_FileRecord);
    if (positionAsText) {
        m_View.SetExporting(FALSE);
        m_View.RefreshColumn(kLastTSPositionKind);
    }
    return written;
}

UINT CPortfolioViewExport::ScheduleWebPortfolioExport()
{
    if (!GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", 0)) return 0;
    const int stored = static_cast<int>(
        GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", kDefaultExportMinutes));
    // The default of 15 minutes gives 900000 ms, and the upper limit of 60 gives 3600000, well
    // inside a UINT.
    const UINT elapse = static_cast<UINT>(GetWebPortfolioExportMinutes(stored)) * kMsPerMinute;
    // Setting a timer with the same id on the same window replaces the earlier one, so calling
    // this again restarts the period.
    if (m_View.GetSafeHwnd()) m_View.SetTimer(kWebExportTimer, elapse, nullptr);
    return elapse;
}

BOOL CPortfolioViewExport::ExportToWebPortfolio(IPortfolioPageUpload& uploader, CDC* dc)
{
    CPortfolio* portfolio = m_View.GetPortfolio();
    // The online check comes last, so it is not made for a missing or empty portfolio.
    if (!portfolio || portfolio->GetInvestmentCount() < 1 || !IsOnline()) return FALSE;

    const CString dateLine = MakeWebPortfolioDateLine(PortfolioPath());
    stListExportOptions record;
    std::vector<int> excluded;
    // The markers go into the page as literal text; nothing here replaces them.
    record.strTitle = kPageTitleMarker;
    record.strHeading = dateLine;
    record.nHeadingFontSize = kPageHeadingSize;
    record.nHeaderFontSize = kPageHeaderSize;
    record.nBodyFontSize = kPageBodySize;
    record.nFormat = kWebPageType;
    FillExclusions(m_View, excluded, record);
    if (!m_View.GetList().ExportHtml(uploader.GetExportPath(), &record)) return FALSE;

    const int installation =
        static_cast<int>(GetProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 1));
    // UploadPage reports nothing back, so TRUE means that the page was written and handed over,
    // not that it arrived.
    uploader.UploadPage(installation, dateLine, dc);
    return TRUE;
}

// ---- the view's side -----------------------------------------------------------------------------

CPortfolioViewExport& CPortfoliosView::GetViewExport()
{
    // Made on first use and kept, so replaced functions and the file record last as long as the
    // view holds the object.
    if (!m_pViewExport) m_pViewExport = std::make_unique<CPortfolioViewExport>(*this);
    return *m_pViewExport;
}

void CPortfoliosView::OnExportView()
{
    GetViewExport().ExportView();
}
