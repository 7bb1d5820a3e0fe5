/*
 * Pictures one portfolio view under each default column set and stacks the shots into a single
 * page. WritePortfolioColumnsPage stores two settings, builds a small portfolio, then installs a
 * set, rebuilds the columns and lets messages run before each capture, which passes through a
 * temporary file. With verify, VerifyHeader compares the header pixels of the market-watch shot
 * with the widths the list reports. The view works on objects local to that function and is gone
 * before they are.
 */
#include "tools/showcase/PortfolioColumnsPage.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/portfolioui/PortfoliosView.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Messages.h"
#include "platform/gui/WindowPictures.h"
#include "platform/module/Profile.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "tools/showcase/PageProbes.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 90;
constexpr int kGap = 8;

// Answers false every time, so a caller can report and record a miss in one statement.
bool Fail(const char* what, int x)
{
    std::fprintf(stderr, "qxshowcase: portfolio columns page: %s at x %d\n", what, x);
    return false;
}

// The header strip of a list in its view's picture: separators where the widths put them, and in
// every cell with a heading some ink that differs from the cell's background. Taken from a screen
// narrower than the view, only the cells on the screen are looked at.
bool VerifyHeader(const QImage& image, CPortfoliosView& view, bool fromScreen)
{
    CListCtrlExt& list = view.GetList();
    CWnd* header = list.GetHeaderCtrl();
    if (!header) return Fail("no header", 0);
    CRect hr;
    // This rectangle is in screen coordinates and serves for the size and the screen-edge test;
    // pixels are addressed from origin, which is in picture coordinates.
    header->GetWindowRect(&hr);
    const POINT origin = InPage(view.GetSafeHwnd(), header->GetSafeHwnd(), POINT{0, 0});
    bool ok = true;
    int left = 0;
    // Goes by display position, not column index, because left adds up the widths in the order the
    // cells appear.
    for (int position = 0; position < list.GetColumnCount(); ++position) {
        const int column = list.GetColumnAtPosition(position);
        const int width = list.GetColumnWidth(column);
        const int kind = view.GetColumnLayout().ConvertColumnIndex(column, CColumnSetup::kListToData, 0);
        const int right = left + width;
        // A cell that reaches or passes the header's right end is not checked, nor is any after
        // it.
        if (right >= hr.Width()) break;
        if (fromScreen && hr.left + right >= QGuiApplication::primaryScreen()->geometry().right()) break;
        const COLORREF back = At(image, POINT{origin.x + left + 2, origin.y + 2});
        const POINT separator{origin.x + right - 1, origin.y + hr.Height() / 2};
        // The line may sit on the cell's last pixel or the one after it: for a cell from 0 to 80,
        // x 79 and 80 are tried, and only two background pixels count as a miss.
        if (At(image, separator) == back && At(image, POINT{separator.x + 1, separator.y}) == back)
            ok = Fail("no separator", right);
        bool ink = false;
        // The two-pixel margin keeps separators and edges from passing as ink.
        for (int x = left + 2; x < right - 2 && !ink; ++x)
            for (int y = 2; y < hr.Height() - 2 && !ink; ++y)
                ink = At(image, POINT{origin.x + x, origin.y + y}) != back;
        // Kinds without a heading stay empty.
        if (!ink && *GetPortfolioColumn(kind).Heading) ok = Fail("an empty cell", left);
        left = right;
    }
    return ok;
}

} // namespace

bool WritePortfolioColumnsPage(const std::string& path, bool fromScreen, bool verify)
{
    WriteProfileInt("PortfolioView", "ShowItemsInBold", 1);
    WriteProfileInt("Settings", "DVsCreated", 0);
    CWnd area;
    if (!area.CreateEx(0, nullptr, "Portfolio", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                       nullptr))
        return false;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    CCOMContainer engines;
    CPortfolio portfolio;
    auto* group = new CPortfolioGroup();
    group->Name = "Portfolio Group 1";
    group->SetExpanded(1);
    portfolio.AddGroup(group);
    for (const char* symbol : {"SPX", "MSFT"}) {
        auto* investment = new CZEVAPortfolioInvestment();
        investment->SetSymbol(symbol);
        group->AddInvestment(investment);
    }

    std::vector<QImage> shots;
    // A false ok ends the captures and prevents the page; a false checked still lets the page be
    // saved and only changes the answer.
    bool ok = true, checked = true;
    {
        // The inner block destroys the view before its parent window and before the portfolio,
        // engines and program manager it was given.
        auto view = std::make_unique<CPortfoliosView>(&programManager);
        view->SetPortfolio(&portfolio);
        ok = view->Create(nullptr, &area, &engines, &programManager) == 1;
        if (ok) view->SetShowState(CPortfoliosView::kShowNormal);
        for (int i = 0; ok && i < kDefaultColumnSetCount; ++i) {
            const TPortfolioColumnSet& set = kDefaultColumnSets[i];
            ok = view->InstallColumnSet(set.Shown, set.Order, set.Name);
            view->RebuildColumns();
            PumpUntilIdle();
            // The index is appended to the whole path, so out.png gives out.png.0.png for the
            // first set.
            const std::string shot = path + "." + std::to_string(i) + ".png";
            ok = ok && QxWriteWindowPng(view->GetSafeHwnd(), shot.c_str(), fromScreen);
            QImage image(QString::fromStdString(shot));
            // The image is already in memory here, and a file that was never written is no error
            // for remove.
            std::filesystem::remove(shot);
            ok = ok && !image.isNull();
            if (ok && verify && CString(set.Name) == kMarketWatchSetName)
                checked = VerifyHeader(image, *view, fromScreen);
            shots.push_back(image);
        }
        // Runs after a failed set too, since the loop ends without returning.
        view->StopWorkerThreads(0);
    }
    area.DestroyWindow();
    PumpUntilIdle();
    if (ok) {
        // One gap on top and one below each shot: three shots of 90 pixels would need 8 + 3 * 98 =
        // 302. The drawing loop advances y by the same steps.
        int height = kGap;
        for (const QImage& shot : shots)
            height += shot.height() + kGap;
        QImage page(kWidth + 2 * kGap, height, QImage::Format_RGB32);
        page.fill(QColor(235, 238, 242));
        QPainter painter(&page);
        int y = kGap;
        for (const QImage& shot : shots) {
            painter.drawImage(kGap, y, shot);
            y += shot.height() + kGap;
        }
        painter.end();
        ok = page.save(QString::fromStdString(path));
    }
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
