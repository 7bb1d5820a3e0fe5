#include "app/portfolioui/PortfolioExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

// Keeps what each upload was handed.
class RecordingPageUpload : public IPortfolioPageUpload {
public:
    explicit RecordingPageUpload(std::string path) : m_path(std::move(path)) {}
    CString GetExportPath() override { return m_path.c_str(); }
    void UploadPage(int installation, const CString& dateLine, CDC*) override
    {
        uploads.push_back(std::to_string(installation) + " " + dateLine.str());
    }
    std::vector<std::string> uploads;

private:
    std::string m_path;
};

class PortfolioExportFixture : public pvtest::ViewFixture {
protected:
    void SetUp() override
    {
        pvtest::ViewFixture::SetUp();
        MakeView();
        // A picture column (0), the symbol, the name and the last trade-system position.
        CString shown, order;
        const int kinds[] = {0, 3, 4, CPortfolioViewExport::kLastTSPositionKind};
        for (int kind = 0; kind < kPortfolioColumnKinds; ++kind) {
            int position = -1;
            for (int i = 0; i < 4; ++i)
                if (kinds[i] == kind) position = i;
            shown += kind ? "," : "";
            shown += position >= 0 ? "1" : "0";
            order += kind ? "," : "";
            order += std::to_string(position).c_str();
        }
        ASSERT_TRUE(m_view->InstallColumnSet(shown, order, "Export"));
        m_view->RebuildColumns();
        m_export = std::make_unique<CPortfolioViewExport>(*m_view);
        m_export->SetClock([] { return CTime(2026, 12, 18, 10, 0, 0); });
        m_export->SetPortfolioPath([this] { return CString(m_portfolioPath.c_str()); });
        m_export->SetOnlineCheck([this] { return m_online; });
        m_export->SetPathChooser([this](const CString& name, CString& path) {
            m_offeredNames.push_back(name.str());
            if (m_chosen.empty()) return FALSE;
            path = m_chosen.c_str();
            return TRUE;
        });
    }
    void TearDown() override
    {
        m_export.reset();
        pvtest::ViewFixture::TearDown();
    }

    qxtest::TempFolder m_folder;
    std::unique_ptr<CPortfolioViewExport> m_export;
    std::string m_portfolioPath;
    std::string m_chosen;
    std::vector<std::string> m_offeredNames;
    BOOL m_online = TRUE;
};

} // namespace

TEST(PortfolioExportSchedule, ElapseIsKeptWithinFiveToSixtyMinutes)
{
    const int cases[][2] = {{0, 5}, {-3, 5}, {4, 5}, {5, 5}, {15, 15}, {60, 60}, {61, 60}, {120, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(GetWebPortfolioExportMinutes(c[0]), c[1]) << c[0];
}

TEST(PortfolioExportNames, DetailsAndDateLineFollowThePortfolioFile)
{
    EXPECT_EQ(MakePortfolioDetailsText("", "12-18-26").str(), "Portfolio Details on 12-18-26");
    EXPECT_EQ(MakePortfolioDetailsText("/home/u/My Stocks.zpf", "Dec 18, 2026").str(),
              "My Stocks's Portfolio Details on Dec 18, 2026");
    EXPECT_EQ(MakeWebPortfolioDateLine("").str(), "[DATE]");
    EXPECT_EQ(MakeWebPortfolioDateLine("/a.b/Tech.v2.zpf").str(), "Tech.v2's [DATE]");
}

TEST_F(PortfolioExportFixture, TimerFollowsTheSettings)
{
    EXPECT_EQ(m_export->ScheduleWebPortfolioExport(), 0u) << "publishing off";
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWK", 1);
    EXPECT_EQ(m_export->ScheduleWebPortfolioExport(), 15u * 60000u) << "the default";
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", 0);
    EXPECT_EQ(m_export->ScheduleWebPortfolioExport(), 5u * 60000u);
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKElapse", 120);
    EXPECT_EQ(m_export->ScheduleWebPortfolioExport(), 60u * 60000u);
}

TEST_F(PortfolioExportFixture, ExportViewWritesTheChosenFileAndCancelKeepsTheRecord)
{
    pvtest::AddInvestment(m_portfolio, 0, "IBM");
    m_view->RefreshList();
    m_chosen = m_folder / "out.htm";
    ASSERT_TRUE(m_export->ExportView());
    ASSERT_EQ(m_offeredNames.size(), 1u);
    EXPECT_EQ(m_offeredNames[0], "Portfolio Details on 12-18-26");
    const stListExportOptions& record = m_export->GetFileRecord();
    EXPECT_EQ(record.strTitle.str(), m_chosen);
    EXPECT_EQ(record.strHeading.str(), "Portfolio Details on Dec 18, 2026");
    EXPECT_EQ(record.nFormat, 1);
    EXPECT_TRUE(record.bOpen);
    EXPECT_EQ(record.nHeadingFontSize, 4);
    EXPECT_EQ(record.nHeaderFontSize, 3);
    EXPECT_EQ(record.nBodyFontSize, 2);
    EXPECT_EQ(m_export->GetFileRecordExclusions(), std::vector<int>{m_view->GetListColumnOfKind(0)});
    EXPECT_TRUE(qxtest::Exists(m_chosen));
    EXPECT_NE(qxtest::ReadBytes(m_chosen).find("IBM"), std::string::npos);

    m_portfolioPath = "/home/u/Growth.zpf";
    m_chosen.clear();
    EXPECT_FALSE(m_export->ExportView());
    ASSERT_EQ(m_offeredNames.size(), 2u);
    EXPECT_EQ(m_offeredNames[1], "Growth's Portfolio Details on 12-18-26");
    EXPECT_EQ(record.strTitle.str(), m_folder / "out.htm") << "Cancel leaves the record as it was";
    EXPECT_EQ(record.strHeading.str(), "Portfolio Details on Dec 18, 2026");
}

TEST_F(PortfolioExportFixture, CommaDelimitedExportLeavesTheTextFlagOff)
{
    pvtest::AddInvestment(m_portfolio, 0, "IBM");
    m_view->RefreshList();
    m_chosen = m_folder / "out.csv";
    ASSERT_TRUE(m_export->ExportView());
    EXPECT_EQ(m_export->GetFileRecord().nFormat, 0);
    EXPECT_FALSE(m_view->IsExporting());
    const std::string csv = qxtest::ReadBytes(m_chosen);
    EXPECT_NE(csv.find("IBM"), std::string::npos) << csv;
}

TEST_F(PortfolioExportFixture, UploadNeedsInvestmentsAndAConnection)
{
    const std::string page = m_folder / "PVBuf.dat";
    RecordingPageUpload upload(page);
    EXPECT_FALSE(m_export->ExportToWebPortfolio(upload, nullptr)) << "an empty portfolio";
    pvtest::AddInvestment(m_portfolio, 0, "IBM");
    m_view->RefreshList();
    m_online = FALSE;
    EXPECT_FALSE(m_export->ExportToWebPortfolio(upload, nullptr)) << "offline";
    EXPECT_TRUE(upload.uploads.empty());
    EXPECT_FALSE(qxtest::Exists(page));

    m_online = TRUE;
    WriteProfileInt(CPortfoliosView::kViewKey, "ExportToLWKInstallation", 4);
    ASSERT_TRUE(m_export->ExportToWebPortfolio(upload, nullptr));
    EXPECT_EQ(upload.uploads, std::vector<std::string>{"4 [DATE]"});
    // The markers stay as they are, the picture column is left out, the heading is size 3 and
    // the column headings size 2 (the cells share it, so they name none); lines end in CR LF.
    const std::string golden =
        "<head>\r\n<title>[TITLE]</title>\r\n</head>\r\n\r\n<body>\r\n"
        "<p align=\"center\"><font size=\"3\"><b>[DATE]</b></font></p>\r\n"
        "<table border=\"1\" width=\"100%\" id=\"ExportTable1\" cellspacing=\"0\" cellpadding=\"2\" "
        "style=\"font-size: 8pt; font-family:Arial\">\r\n"
        "\t<tr>\r\n"
        "\t\t<td align=\"center\" bgcolor=\"#F0F0F0\"><font color=\"#0000FF\" "
        "size=\"2\"><b>Symbol</b></font></td>\r\n"
        "\t\t<td align=\"center\" bgcolor=\"#F0F0F0\"><font color=\"#0000FF\" "
        "size=\"2\"><b>Name</b></font></td>\r\n"
        "\t\t<td align=\"center\" bgcolor=\"#F0F0F0\"><font color=\"#0000FF\" size=\"2\"><b>Last TS "
        "Position</b></font></td>\r\n"
        "\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td>&nbsp;</td>\r\n\t\t<td>&nbsp;</td>\r\n\t\t<td>&nbsp;</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td bgcolor=\"#FBF0DB\">IBM</td>\r\n";
    const std::string written = qxtest::ReadBytes(page);
    EXPECT_NE(written.find(golden), std::string::npos) << written;
    EXPECT_EQ(written.find("size=\"4\""), std::string::npos);
}

TEST_F(PortfolioExportFixture, ExportViewCommandReachesTheViewsRecord)
{
    pvtest::AddInvestment(m_portfolio, 0, "IBM");
    m_view->RefreshList();
    CPortfolioViewExport& own = m_view->GetViewExport();
    own.SetClock([] { return CTime(2026, 12, 18, 10, 0, 0); });
    own.SetPortfolioPath([] { return CString(); });
    const std::string target = m_folder / "view.txt";
    own.SetPathChooser([&](const CString&, CString& path) {
        path = target.c_str();
        return TRUE;
    });
    m_view->SendMessage(WM_COMMAND, CPortfolioViewExport::kExportViewCommand, 0);
    EXPECT_EQ(own.GetFileRecord().nFormat, 2) << "tab delimited";
    const std::string text = qxtest::ReadBytes(target);
    EXPECT_EQ(text.rfind("Symbol\tName\tLast TS Position\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nIBM"), std::string::npos) << text;
}
