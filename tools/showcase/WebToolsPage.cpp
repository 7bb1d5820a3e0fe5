#include "tools/showcase/WebToolsPage.h"
#include "tools/showcase/PageProbes.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Wnd.h"
#include "servers/zevatools/web/Explorer.h"
#include "servers/zevatools/web/ToolWebBrowser.h"
#include "uilib/ToolBarExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the web tools page: %s\n", what);
    return holds;
}

// The pages the browser hands over go to a program that opens nothing.
class QuietOpener {
public:
    QuietOpener()
    {
        if (const char* old = std::getenv("QX_OPENER")) m_old = old;
        setenv("QX_OPENER", "/bin/true", 1);
    }
    ~QuietOpener()
    {
        if (m_old)
            setenv("QX_OPENER", m_old->c_str(), 1);
        else
            unsetenv("QX_OPENER");
    }
    QuietOpener(const QuietOpener&) = delete;
    QuietOpener& operator=(const QuietOpener&) = delete;

private:
    std::optional<std::string> m_old;
};

constexpr COLORREF kPanel = RGB(255, 255, 255);
constexpr COLORREF kLink = RGB(0, 0, 204);

} // namespace

bool WriteWebToolsPage(const std::string& path, bool fromScreen, bool verify)
{
    QxRegisterMissingQXControls();
    QuietOpener opener;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    programManager.SetAutoRefreshWebBrowser(0);
    programManager.SetWebBrowserHomePage("https://www.example.com/");
    CCOMContainer engines;
    CWnd host, area;
    if (!Confirm("no page window", host.CreateEx(0, nullptr, "Web Browser", WS_POPUP | WS_VISIBLE, 40, 40,
                                                 640, 400, nullptr, nullptr)) ||
        !Confirm("no view area", area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, 0, 0, 640, 400,
                                               host.GetSafeHwnd(), nullptr)))
        return false;
    bool good = false;
    {
        CToolWebBrowser tool;
        good = Confirm("the tool could not be made",
                       tool.Create(&host, &area, nullptr, &programManager, &engines) == 1) &&
               Confirm("no browser control", tool.m_pBrowser != nullptr) &&
               Confirm("no tool bar", tool.m_pToolBar != nullptr);
        if (good) {
            tool.ShowTool(SW_SHOW);
            tool.Navigate("https://www.example.com/markets/today");
            PumpUntilIdle();
            tool.Invalidate();
            tool.UpdateWindow();
            PumpUntilIdle();
            const QImage page = WindowPicture(host.GetSafeHwnd(), path, fromScreen);
            good =
                Confirm("cannot write the page", !page.isNull() && page.save(QString::fromStdString(path)));
            if (good && verify) {
                CRect back;
                tool.m_pToolBar->GetItemRect(0, &back); // a flat button shows the bar's background
                good &= ProbeMatches("web tool bar background",
                                     At(page, InPage(host.GetSafeHwnd(), tool.m_pToolBar->GetSafeHwnd(),
                                                     POINT{back.left + 1, back.top + 1})),
                                     tool.GetScheme().Lightest, 12);
                CRect browser;
                tool.m_pBrowser->GetClientRect(&browser);
                good &= ProbeMatches("web browser panel",
                                     At(page, InPage(host.GetSafeHwnd(), tool.m_pBrowser->GetSafeHwnd(),
                                                     POINT{browser.right - 8, browser.bottom - 8})),
                                     kPanel, 0);
                bool link = false;
                for (int y = 0; y < browser.Height() / 2 && !link; ++y)
                    for (int x = 0; x < browser.Width() / 2 && !link; ++x)
                        link = At(page, InPage(host.GetSafeHwnd(), tool.m_pBrowser->GetSafeHwnd(),
                                               POINT{x, y})) == kLink;
                good &= Confirm("the panel shows no link", link);
                good &= Confirm("the address box lacks the visited pages", tool.m_AddressBox.GetCount() == 2);
            }
        }
        tool.DestroyWindow();
    }
    area.DestroyWindow();
    host.DestroyWindow();
    PumpUntilIdle();
    return good;
}
