/*
 * Provides the stage on which configuration pages are shown, with the readers of their controls,
 * and uses it to picture the e-mail, Fetchlink and tutorials pages. Open has to succeed before
 * Show is called; the destructor takes down the window and the message-box hook. The three pages
 * run over stubs for the logged-in provider and the server list and over a stored tutorials page,
 * so the pictures do not depend on an account. The helpers also serve the data pages and the
 * file's pages.
 */
#include "tools/showcase/ConfigOutsidePage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ViewPageKit.h"

#include <QImage>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IFetchlink.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/WindowPictures.h"
#include "servers/zevaconfig/EditEmailPagerSettings.h"
#include "servers/zevaconfig/EditFetchlink.h"
#include "servers/zevaconfig/OtherOnlineTutorials.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

constexpr COLORREF kAreaFace = RGB(225, 235, 245);
// 560 by 430 pixels, which leaves a margin of 10 at the left and top of the host.
constexpr CRect kArea{10, 10, 570, 440};

// Passes the condition through, so that the checks can be chained with &= and each failure gets
// its own line.
bool Expect(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the configuration pages: %s\n", what);
    return holds;
}

bool WritePicture(HWND window, const std::string& path, bool fromScreen)
{
    const bool ok = QxWriteWindowPng(window, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok;
}

// Reads the caption property, not the window text. The string handed out has to be freed here, so
// it is copied first; a caption that stays null gives an empty text, and SysFreeString accepts
// null.
std::string Caption(CWnd& control)
{
    BSTR caption = nullptr;
    control.GetProperty(DISPID_CAPTION, VT_BSTR, &caption);
    std::string text = caption ? std::string(caption, SysStringLen(caption)) : std::string();
    SysFreeString(caption);
    return text;
}

// The open file's security data with IQFeed installed and logged in.
class LoggedInTickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    // The provider's index is ignored here and below: whichever one the page asks about is
    // available and logged in, which is why VerifyFetchlink expects the button to read Logout.
    STDMETHODIMP get_DataProviderAvailable(int, LONG* v) override { return *v = 1, S_OK; }
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG* v) override { return *v = 1, S_OK; }
};

// Fills the page's combo box with fixed names by message. It adds at most two and fewer if count
// is smaller, so the two entries VerifyFetchlink expects also show that the page asked for at
// least two.
class ListingFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP GetDataProviders(SHORT count, CWnd* list) override
    {
        const char* names[] = {" Yahoo Historical", " IQFeed"};
        for (int i = 0; i < count && i < 2; ++i)
            list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
        return S_OK;
    }
};

bool VerifyEmail(CEditEmailPagerSettings& page)
{
    bool ok =
        Expect("the advanced section is hidden", page.GetDlgItem(IDC_EMAIL_PASSWORD)->IsWindowVisible());
    ok &= Expect("the Advanced button does not offer to close", Caption(page.m_Advanced) == "<< Advanced");
    // Window rectangles are in screen coordinates, so the two can be compared without regard to
    // their parents. Apply may touch the frame but not overlap it.
    CRect group, apply;
    page.m_Group.GetWindowRect(&group);
    page.m_Apply.GetWindowRect(&apply);
    std::printf("probe config e-mail frame bottom %ld Apply top %ld\n", static_cast<long>(group.bottom),
                static_cast<long>(apply.top));
    ok &= Expect("Apply is not below the frame", apply.top >= group.bottom);
    return ok;
}

bool VerifyFetchlink(CEditFetchlink& page)
{
    const std::string login = Caption(page.m_Login);
    std::printf("probe config fetchlink login \"%s\" list %d\n", login.c_str(),
                page.m_HistoryServerList.GetCount());
    bool ok = Expect("the button does not read Logout", login == "Logout");
    ok &= Expect("the button is disabled", page.m_Login.IsWindowEnabled() != FALSE);
    ok &= Expect("the history servers are not listed", page.m_HistoryServerList.GetCount() == 2);
    return ok;
}

bool VerifyTutorials(const std::string& path, HWND host, COtherOnlineTutorials& page)
{
    CListCtrlExt& list = page.m_List;
    const QImage image(QString::fromStdString(path));
    // Samples a point 3 pixels inside the right edge and 1 below the top of the cell, near its
    // corner, to meet the background and not the text.
    const auto at = [&](int item, int subItem) {
        CRect cell;
        list.GetCellRect(item, subItem, LVIR_BOUNDS, &cell);
        return At(image, InPage(host, list.m_hWnd, POINT{cell.right - 3, cell.top + 1}));
    };
    const COLORREF heading = at(0, 3), row = at(1, 3);
    std::printf("probe config tutorials heading %06X row %06X\n", static_cast<unsigned>(heading),
                static_cast<unsigned>(row));
    // Item 0 is the heading and item 1 the first tutorial, whose background is the page's row
    // colour 0. The counts differ by one because the heading takes a row of the list.
    bool ok = Expect("the heading row looks like a tutorial's", heading != row && row == page.GetRowColor(0));
    ok &= Expect("the first row is not a heading", list.GetItemText(0, 1) == "Basics");
    // Item 1 must be the tutorial that WriteConfigOutsidePages puts into m_Visited; image 0 in its
    // first column is the mark.
    const stListCtrlExtCell* mark = list.GetCell(1, 0);
    ok &= Expect("the visited tutorial is not marked", mark && mark->nImage == 0);
    return ok;
}

} // namespace

// Gives an empty text for a missing control too, so a probe that expects a value fails instead of
// crashing.
std::string ConfigControlText(CWnd& page, UINT id)
{
    CString text;
    if (CWnd* control = page.GetDlgItem(static_cast<int>(id))) control->GetWindowText(text);
    return text.GetString();
}

std::string ConfigControlCaption(CWnd& page, UINT id)
{
    CWnd* control = page.GetDlgItem(static_cast<int>(id));
    return control ? Caption(*control) : std::string();
}

// The host goes first and the messages are drained while the hook is still set, so a box raised
// during the teardown is answered as well. The old hook returns only if Open replaced it.
CConfigPageStage::~CConfigPageStage()
{
    if (host.GetSafeHwnd()) host.DestroyWindow();
    PumpUntilIdle();
    if (m_hooked) QxSetModalHook(m_previous);
}

bool CConfigPageStage::Open(const char* what)
{
    QxRegisterMissingQXControls();
    // Answers message boxes with OK, because nobody is there to click them and the run would stop.
    // Other modal windows fail the cast and are left alone.
    m_previous = QxSetModalHook([](HWND w) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w))) box->EndWithResult(IDOK);
    });
    // Set before the host is created, so that the destructor restores the hook even if Open fails
    // below.
    m_hooked = true;
    if (!host.CreateEx(0, nullptr, "Configurations", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60, 60, 580,
                       480, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: %s could not be made\n", what);
        return false;
    }
    host.ShowWindow(SW_SHOW);
    // Chosen before the window exists, so its first paint already has the colour.
    area.face = kAreaFace;
    area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, kArea.left, kArea.top, kArea.Width(),
                  kArea.Height(), host.m_hWnd, nullptr);
    return true;
}

bool CConfigPageStage::Show(CEditConfigBase& page, CCOMContainer& engines, CZEVAProgMngr& programManager)
{
    // Only an answer of 1 counts as made. The first pump handles what creating and showing the
    // page has queued; the page is then repainted in full and pumped again, so that a picture
    // taken next is complete.
    const bool made = page.Init(&host, &area, &engines, &programManager) == 1;
    page.ShowPage(SW_SHOW);
    PumpUntilIdle();
    page.Invalidate();
    page.UpdateWindow();
    PumpUntilIdle();
    return Expect("a page could not be made", made);
}

bool WriteConfigOutsidePages(const std::string& emailPath, const std::string& fetchlinkPath,
                             const std::string& tutorialsPath, bool fromScreen, bool verify)
{
    // The pages' boxes (the tutorials' first-time message) are answered at once.
    CConfigPageStage stage;
    if (!stage.Open("the configuration pages")) return false;
    CFacedPageWnd& host = stage.host;
    CZEVAProgMngr programManager(5, 5, 5, 30, 3);
    TEmailSettings mail;
    mail.EmailName = "Pat Trader";
    mail.EmailAddress = "pat@example.org";
    mail.EmailSMTPServer = "smtp.example.org";
    mail.EmailSMTPPort = 587;
    mail.SMTPRequiresAuth = TRUE;
    mail.SMTPUserName = "pat";
    // Has to be in place before the e-mail page is shown, as the page loads from the program
    // manager.
    programManager.m_EmailSettings = mail;
    auto* book = new LoggedInTickerbook;
    auto* fetchlink = new ListingFetchlink;
    // Keeps the stubs alive until the releases at the end, beyond the registration and the
    // container, which both go with the block below.
    book->AddRef();
    fetchlink->AddRef();
    bool ok = true;
    {
        CServerRegistration registration(CLSID_Fetchlink, fetchlink);
        CCOMContainer engines;
        (engines.m_pTickerbook = book)->AddRef();

        const auto show = [&](CEditConfigBase& page) { return stage.Show(page, engines, programManager); };
        {
            CEditEmailPagerSettings page;
            bool shown = show(page);
            // Opens the advanced section, whose password field and button text VerifyEmail looks
            // for.
            page.OnToggleAdvanced();
            PumpUntilIdle();
            shown = shown && WritePicture(host.m_hWnd, emailPath, fromScreen);
            ok &= shown && (!verify || VerifyEmail(page));
        }
        {
            CEditFetchlink page;
            const bool shown = show(page) && WritePicture(host.m_hWnd, fetchlinkPath, fromScreen);
            ok &= shown && (!verify || VerifyFetchlink(page));
        }
        {
            COtherOnlineTutorials page;
            bool shown = show(page);
            // The page's background workers must be finished before the list is filled, or a late
            // result could replace the stored topics. Sent messages are served during the wait so
            // that a worker sending to a window is not blocked, and the pump afterwards handles
            // what was posted.
            while (COtherOnlineTutorials::RunningWorkers() != 0)
                WaitServingSentMessages([] { return COtherOnlineTutorials::RunningWorkers() == 0; }, 10, 10);
            PumpUntilIdle();
            std::ifstream in(ZEVA_SOURCE_DIR "/testdata/tutorials/ZEVATutorialTopics.aspx", std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // Set before FillList, so the rows are built with the mark of the visited tutorial.
            page.m_Visited = {"Getting Started"};
            page.FillList(
                ParseTutorialsPage(CString(text.str().c_str()), "https://maker.example/Tutorials/"));
            page.m_List.UpdateWindow();
            PumpUntilIdle();
            shown = shown && WritePicture(host.m_hWnd, tutorialsPath, fromScreen);
            ok &= shown && (!verify || VerifyTutorials(tutorialsPath, host.m_hWnd, page));
        }
        // The container's reference to the book goes before the function's own.
        engines.ReleaseAll();
    }
    book->Release();
    fetchlink->Release();
    return ok;
}
