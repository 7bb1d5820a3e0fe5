/*
 * Photographs an opened favourites menu and can check where its link image appears. A temporary
 * data folder holding four shortcuts is made first, because the menu is built from whatever the
 * data folder variable points to at that moment. A modal hook then drives the menu from inside the
 * blocking popup call: it posts the keys, pictures each popup and joins the pictures into one
 * file. The hook hands its results back through local variables, which the pixel check reads once
 * the popup call has returned.
 */
#include "tools/showcase/FavoritesPage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/FavoritesMenu.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/MessageMap.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/Wnd.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "uilib/MenuExt.h"

namespace fs = std::filesystem;

namespace {

// The link image's two blues (app/core/res/favorite.bmp).
constexpr COLORREF kLinkDark = RGB(0, 64, 160);
constexpr COLORREF kLinkLight = RGB(0, 128, 224);

// The menus' owner: it measures and paints the owner-drawn items.
class MenuOwner : public CWnd {
public:
    LRESULT OnMeasureItem(WPARAM, LPARAM lParam)
    {
        // A popup with owner-drawn items asks its owner window for their sizes and painting, so
        // without these two handlers the rows would have no content to picture.
        CMenuExt::MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), this);
        return TRUE;
    }
    LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        return CMenuExt::DrawMenuItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
ON_MESSAGE(WM_MEASUREITEM, &MenuOwner::OnMeasureItem)
ON_MESSAGE(WM_DRAWITEM, &MenuOwner::OnDrawItem)
END_MESSAGE_MAP()

// The Favorites folder lives in a temporary data folder for the page's lifetime.
class TemporaryFavorites {
public:
    // Every early return leaves m_root empty, and Ready reports exactly that, so the caller has
    // one test for all failures here.
    TemporaryFavorites()
    {
        // The old value is copied before the variable is changed, since the pointer from getenv
        // may not outlive a later setenv.
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string; on success it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "qxfavorites-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        m_dir = pattern;
        ::setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        // Asked only after XDG_DATA_HOME has been set, so that the lookup can land in the
        // temporary folder and not in the user's own data.
        const CString favorites = GetSpecialFolder(CSIDL_FAVORITES, TRUE);
        if (favorites.IsEmpty()) return;
        // The last part must match the "Finance" name handed to Build below, or the menu would
        // look in another folder.
        m_root = fs::path(std::string(favorites)) / "Finance";
        Shortcut("Research/Daily/Morning Brief.url", "https://research.example.com/daily");
        Shortcut("Research/Sector Outlook.url", "https://research.example.com/sectors");
        Shortcut("Charts & Quotes.url", "https://quotes.example.com/");
        Shortcut("Market News.url", "https://news.example.com/");
    }
    // The environment belongs to the whole process, so a variable that was unset before is removed
    // again and not left as an empty string.
    ~TemporaryFavorites()
    {
        if (m_old)
            ::setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // The overload taking an error code does not report a failed removal by throwing, which
        // matters in a destructor.
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ready() const { return !m_root.empty(); }

private:
    // Creates the missing parent folders first, so "Research/Daily/Morning Brief.url" yields both
    // nested folders. The stream is binary and the line ends are written out as CR LF.
    void Shortcut(const std::string& relative, const std::string& address)
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "[InternetShortcut]\r\nURL=" << address << "\r\n";
    }
    // Empty means the variable did not exist, which differs from existing with an empty value.
    std::optional<std::string> m_old;
    std::string m_dir;
    fs::path m_root;
};

// Pixels of the link image's colours in the row's icon column.
int LinkPixels(const QImage& image, RECT row)
{
    // Counts exact matches of the two blues in the leftmost 28 columns of the row. Right and
    // bottom are exclusive, so an all-zero rectangle gives 0.
    int count = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.left + 28; ++x) {
            const COLORREF c = At(image, POINT{x, y});
            count += c == kLinkDark || c == kLinkLight;
        }
    return count;
}

} // namespace

bool WriteFavoritesPage(const std::string& path, bool fromScreen, bool verify)
{
    // Declared first and therefore destroyed last: the shortcuts and the changed environment
    // outlast the menu objects made below.
    TemporaryFavorites folder;
    MenuOwner owner;
    if (!folder.Ready() || !owner.CreateEx(0, nullptr, "Favorites", WS_OVERLAPPED | WS_CAPTION, 60, 60, 320,
                                           80, nullptr, nullptr)) {
        std::fprintf(stderr, "qxshowcase: the favourites page could not be made\n");
        return false;
    }
    owner.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    // The style keeps plain pointers to the font and the owner, so both are declared before the
    // menu and live longer than it.
    stMenuExtStyle style;
    style.ItemFont = &font;
    style.Owner = &owner;
    CMenuExt menu(&style, FALSE);
    menu.Attach(CreatePopupMenu());
    // The sort mode is not held by any object here, so it is set before the menu is built and put
    // back to 0 at the end for whatever runs next.
    SetFavoritesSortMode(1);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    // A failed build does not return: the popup is still shown and the clean-up at the end still
    // runs, but the result stays false.
    bool ok = favorites.Build(&owner, &menu, "Finance") != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: the favourites menu found no shortcuts\n");

    // The cascade Research > Daily opened with the keys, each popup pictured and put together at
    // its place on the screen. Rows in the picture's coordinates: 0 the "Research" folder, 1
    // "Charts & Quotes".
    RECT rows[2]{};
    // Set only at the end of the hook, so any early return inside it counts as a failure.
    bool written = false;
    // Installed before TrackPopupMenu, which does not return until the menu closes; the work on
    // the open menu has to happen in here.
    QxSetModalHook([&](HWND popup) {
        // Down selects "Research", the first Right opens it, and the second opens "Daily" inside
        // it. The keys are only posted, so the pump that follows is what makes them take effect.
        for (WPARAM key : {VK_DOWN, VK_RIGHT, VK_RIGHT})
            ::PostMessage(popup, WM_KEYDOWN, key, 0);
        PumpUntilIdle();
        std::vector<HWND> popups{popup};
        // Follows the first item of each level. The walk goes from Research to Daily and ends
        // there, because the first item of Daily is a shortcut without a submenu.
        for (CMenuExt* sub = menu.GetSubMenu(0); sub; sub = sub->GetSubMenu(0)) {
            RECT first{};
            // The item's rectangle is in screen coordinates, so the window under its centre is the
            // popup that shows it. Finding no window, or the previous popup again, means that this
            // level is not open.
            if (!::GetMenuItemRect(owner.m_hWnd, sub->m_hMenu, 0, &first)) break;
            const HWND window =
                ::WindowFromPoint(POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2});
            if (!window || window == popups.back()) break;
            popups.push_back(window);
        }
        RECT all{};
        std::vector<std::pair<QImage, RECT>> pictures;
        // Each popup goes through a part file that is removed once loaded. Its window rectangle is
        // kept beside the picture, and the first one starts the union that the others widen.
        for (size_t i = 0; i < popups.size(); ++i) {
            const std::string part = path + ".part" + std::to_string(i) + ".png";
            if (!QxWriteWindowPng(popups[i], part.c_str(), fromScreen)) return;
            RECT window{};
            ::GetWindowRect(popups[i], &window);
            pictures.emplace_back(QImage(QString::fromStdString(part)), window);
            std::error_code ec;
            fs::remove(part, ec);
            if (i == 0)
                all = window;
            else
                all = RECT{std::min(all.left, window.left), std::min(all.top, window.top),
                           std::max(all.right, window.right), std::max(all.bottom, window.bottom)};
        }
        // The picture is as large as the union of all popups, and the white fill shows wherever no
        // popup lies.
        QImage cascade(all.right - all.left, all.bottom - all.top, QImage::Format_RGB32);
        cascade.fill(QColor(255, 255, 255));
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&cascade);
            for (const auto& [picture, window] : pictures)
                painter.drawImage(window.left - all.left, window.top - all.top, picture);
        }
        written = cascade.save(QString::fromStdString(path));
        // The rows can be measured only while the menu is open. Moving them by the union's corner
        // turns screen into picture coordinates: with a union starting at x 80, a row at x 84
        // becomes 4. A row that cannot be measured stays all zero.
        for (UINT i = 0; i < 2; ++i)
            if (::GetMenuItemRect(owner.m_hWnd, menu.m_hMenu, i, &rows[i]))
                ::OffsetRect(&rows[i], -all.left, -all.top);
    });
    RECT at{};
    owner.GetWindowRect(&at);
    ::TrackPopupMenu(menu.m_hMenu, TPM_RETURNCMD, at.left + 20, at.bottom, 0, owner.m_hWnd, nullptr);
    // The hook refers to this function's locals, so it must be gone before they are.
    QxSetModalHook({});
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    ok = ok && written;

    if (ok && verify) {
        const QImage image(QString::fromStdString(path));
        const int folderRow = LinkPixels(image, rows[0]);
        const int shortcutRow = LinkPixels(image, rows[1]);
        std::printf("probe %-22s %d link pixels on the folder row, %d on the shortcut row\n",
                    "favorite image", folderRow, shortcutRow);
        // The folder row must have none of the blues, which shows that the image is not drawn on
        // every row. The shortcut row needs at least 20 such pixels, so a few stray ones do not
        // pass.
        if (folderRow != 0 || shortcutRow < 20) {
            std::fprintf(stderr, "qxshowcase: the favourites' link image is not where it belongs\n");
            ok = false;
        }
    }
    SetFavoritesSortMode(0);
    // The menu goes before its owner window, and the pump then lets the messages of the closing
    // windows run out.
    menu.DestroyMenu();
    owner.DestroyWindow();
    PumpUntilIdle();
    return ok;
}
