/*
 * Builds a tree of pop-up menus from the shortcut files below a Favorites folder and turns a
 * chosen command back into its address. Build puts the caller's menu at index 0 of m_Folders and
 * starts LoadItems, which gathers the items, creates the sub-menus, sorts and then appends the
 * entries. A command id is kFirstCommand plus the item's index in m_Items, so that list must not
 * be reordered once the menus are filled. The sort mode is shared by all instances and is read
 * while loading.
 */
#include "app/core/FavoritesMenu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "app/core/FavoriteFiles.h"
#include "foundation/base/SafeArray.h"
#include "foundation/files/FileSearch.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/SystemInfo.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/ImageList.h"
#include "platform/module/ModuleState.h"
#include "uilib/MenuExt.h"

namespace {

// 0 sorts by Explorer's stored positions, 1 by name. With another value neither sort in LoadItems
// runs and the items stay as the search found them.
int g_nFavoritesSortMode = 0;

constexpr DWORD kFlatToolBar = 0x0800; // TBSTYLE_FLAT

// The tool bar image strip's background, shown through in menus.
constexpr COLORREF kImageMask = RGB(192, 192, 192);

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A single '&' in a menu text marks the access key, so "R&D" has to be passed as "R&&D" to show as
// written.
CString Doubled(CString text)
{
    text.Replace("&", "&&");
    return text;
}

CString WithoutSeparators(CString text)
{
    text.Trim("\\/");
    return text;
}

// The image tool bar: its buttons and image strip come from a tool bar resource, and it hands
// menus a copy of its images as its image list.
class CFavoritesToolBar : public CToolBar {
public:
    BOOL LoadToolBar(UINT id)
    {
        const HINSTANCE resources = AfxGetResourceHandle();
        const QxRcToolbar* bar = QxFindToolbarResource(resources, id);
        // Version, button width and height, count, then the command ids.
        if (!bar || bar->wordCount < 4 || bar->words[0] != 1) return FALSE;
        const int width = bar->words[1];
        const int height = bar->words[2];
        // The count is cut to the ids really present: a resource of 7 words that states 5 buttons
        // yields 3.
        const UINT count = std::min<UINT>(bar->words[3], bar->wordCount - 4);
        std::vector<UINT> ids(bar->words + 4, bar->words + 4 + count);
        const HBITMAP strip = ::LoadBitmap(resources, MAKEINTRESOURCE(id));
        if (!strip) return FALSE;
        if (!m_Images.Create(width, height, ILC_COLOR24 | ILC_MASK, static_cast<int>(count), 1) ||
            ImageList_AddMasked(m_Images.GetSafeHandle(), strip, kImageMask) < 0) {
            ::DeleteObject(strip);
            return FALSE;
        }
        // Buttons are 7 larger than their image each way: a 16 by 15 image gets a 23 by 22 button.
        SetSizes(SIZE{width + 7, height + 7}, SIZE{width, height});
        SetButtons(ids.data(), static_cast<int>(ids.size()));
        SetBitmap(strip);
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The list stays the property of m_Images, so a receiver must not destroy the handle or
        // use it after the bar is gone.
        if (message == TB_GETIMAGELIST) return reinterpret_cast<LRESULT>(m_Images.GetSafeHandle());
        return CToolBar::WindowProc(message, wParam, lParam);
    }

private:
    CImageList m_Images;
};

bool PathExists(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(path, &st) == 0;
}

} // namespace

void SetFavoritesSortMode(int mode)
{
    g_nFavoritesSortMode = mode;
}

int GetFavoritesSortMode()
{
    return g_nFavoritesSortMode;
}

// Folders are compared first, which keeps a folder's items together and puts those of the root,
// whose folder is empty, in front. The comparison goes by bytes: "Zoo" comes before "apple".
bool CompareFavoriteItems(const TFavoriteItem& a, const TFavoriteItem& b)
{
    const int folders = std::strcmp(a.strFolder, b.strFolder);
    if (folders != 0) return folders < 0;
    if (g_nFavoritesSortMode == 1) return std::strcmp(a.strName, b.strName) < 0;
    return a.nOrder < b.nOrder;
}

CFavoritesMenu::CFavoritesMenu(UINT imageToolBarId) : m_nImageToolBarId(imageToolBarId) {}

CFavoritesMenu::~CFavoritesMenu()
{
    if (m_pToolBar && m_pToolBar->GetSafeHwnd()) m_pToolBar->DestroyWindow();
    SafeDelete(m_pToolBar);
}

BOOL CFavoritesMenu::Build(CWnd* owner, CMenuExt* menu, CString subFolder)
{
    m_pOwner = owner;
    SetRootFolder(subFolder);
    m_Folders.clear();
    m_Folders.reserve(kFolderGrowth);
    m_Folders.push_back(TFavoriteEntry{menu, m_strRoot, 0});
    return LoadItems();
}

CString CFavoritesMenu::GetAddress(UINT commandId) const
{
    // Worked out in a signed 64-bit type, so an id below kFirstCommand becomes negative and is
    // refused instead of wrapping to a large index.
    const long long index = static_cast<long long>(commandId) - kFirstCommand;
    if (index < 0 || index >= static_cast<long long>(m_Items.size())) return CString();
    return m_Items[static_cast<size_t>(index)].strAddress;
}

// Joins the Favorites folder and the sub-folder with forward slashes: "/f/Favorites/" and
// "News\World" give "/f/Favorites/News/World". An empty root makes LoadItems answer FALSE.
void CFavoritesMenu::SetRootFolder(CString subFolder)
{
    if (!subFolder.IsEmpty() && subFolder[0] != '\\') subFolder = "\\" + subFolder;
    const CString favorites = GetFavoritesFolder();
    // Without a Favorites folder there is no root: the sub-folder alone would name another folder.
    if (favorites.IsEmpty()) {
        m_strRoot.Empty();
        return;
    }
    CString root = favorites;
    root.TrimRight("\\/");
    subFolder.Replace('\\', '/');
    root += subFolder;
    root.TrimRight('/');
    m_strRoot = root;
}

void CFavoritesMenu::CreateImageToolBar()
{
    // An id of -1 asks for no images. An existing bar is kept, so a second Build does not create
    // another.
    if (m_nImageToolBarId == static_cast<UINT>(-1) || m_pToolBar || m_Folders.empty()) return;
    auto* bar = new (std::nothrow) CFavoritesToolBar;
    if (!bar) return;
    m_pToolBar = bar;
    if (!m_pOwner ||
        !bar->CreateEx(m_pOwner, kFlatToolBar, kToolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !bar->LoadToolBar(m_nImageToolBarId)) {
        if (bar->GetSafeHwnd()) bar->DestroyWindow();
        SafeDelete(m_pToolBar);
    }
}

BOOL CFavoritesMenu::LoadItems()
{
    if (m_Folders.empty()) return FALSE;
    m_Items.clear();
    CreateImageToolBar();
    if (!PathExists(m_strRoot)) return FALSE;

    std::vector<CString> paths;
    CFileSearch search(&paths, TRUE, nullptr);
    search.Search(nullptr, m_strRoot, "url", FALSE);

    for (const CString& path : paths) {
        TFavoriteItem item;
        // A file that cannot be read or has no address line gets no menu entry.
        if (!ReadShortcutAddress(path, item.strAddress)) continue;
        int slash = path.GetLength() - 1;
        while (slash >= 0 && !IsSeparator(path[slash]))
            --slash;
        // With the root "/f/Favorites", the path "/f/Favorites/News/Daily.url" becomes the folder
        // "News" and the name "Daily". Folders are kept with backslashes because
        // ApplyExplorerOrder appends them to a registry key.
        CString folder = path.Left(std::max(slash, 0));
        if (folder.Left(m_strRoot.GetLength()) == m_strRoot) folder = folder.Mid(m_strRoot.GetLength());
        folder.Replace('/', '\\');
        item.strFolder = WithoutSeparators(folder);
        const CString file = path.Mid(slash + 1);
        item.strName = Doubled(file.Left(std::max(file.GetLength() - 4, 0)));
        m_Items.push_back(item);
    }

    if (g_nFavoritesSortMode == 1) std::sort(m_Items.begin(), m_Items.end(), CompareFavoriteItems);
    // Creating the folders' menus ahead of the links places sub-menus above links. It also fills
    // m_Folders, which ApplyExplorerOrder walks, so it has to come before that call; the sort by
    // position can only follow it.
    for (const TFavoriteItem& item : m_Items)
        GetFolderMenu(item.strFolder, nullptr);
    if (g_nFavoritesSortMode == 0) {
        ApplyExplorerOrder();
        std::sort(m_Items.begin(), m_Items.end(), CompareFavoriteItems);
    }

    for (size_t k = 0; k < m_Items.size(); ++k) {
        CMenuExt* menu = GetFolderMenu(m_Items[k].strFolder, nullptr);
        // A skipped item still uses up its id, so the ids of the later ones keep matching their
        // index in m_Items.
        if (!menu) continue;
        const UINT id = kFirstCommand + static_cast<UINT>(k);
        // A favourite past the range would carry the id of the forum or another command.
        if (id > kLastCommand) break;
        menu->AppendMenu(FALSE, MF_OWNERDRAW, id, m_Items[k].strName);
        if (TMenuItemData* record = menu->FindItem(id, nullptr)) {
            record->nImage2 = 0;
            record->nImage = 0;
            record->nImageList2 = -1;
            record->nImageList = 0;
        }
    }

    const BOOL found = m_Items.empty() ? FALSE : TRUE;
    if (found && m_pToolBar)
        for (const TFavoriteEntry& entry : m_Folders)
            if (entry.pMenu) entry.pMenu->AddToolBar(m_pToolBar);
    return found;
}

// Finds the menu of a folder relative to the root, or creates it together with its missing
// parents. For "News\World" with neither known, the call for "News" adds index 1 and then "World"
// becomes index 2. The index is written only when a folder is found or added; a failed insert
// records nothing, so the next item of that folder tries again.
CMenuExt* CFavoritesMenu::GetFolderMenu(const CString& folder, int* index)
{
    if (m_Folders.empty()) return nullptr;
    if (folder.IsEmpty()) {
        if (index) *index = 0;
        return m_Folders[0].pMenu;
    }
    // Starts at 1 because entry 0 holds the full root path, not a relative folder.
    for (size_t i = 1; i < m_Folders.size(); ++i)
        if (m_Folders[i].strFolder == folder) {
            if (index) *index = static_cast<int>(i);
            return m_Folders[i].pMenu;
        }

    int last = folder.GetLength() - 1;
    while (last >= 0 && !IsSeparator(folder[last]))
        --last;
    const CString name = folder.Mid(last + 1);
    CString parent = last >= 0 ? folder.Left(last) : CString();
    parent.TrimRight('\\');

    int parentIndex = 0;
    CMenuExt* parentMenu = parent.IsEmpty() ? m_Folders[0].pMenu : GetFolderMenu(parent, &parentIndex);
    if (!parentMenu) return nullptr;
    // nItemCount counts the sub-menus inserted here, not the links. The first goes to position 0,
    // the next to 1, ahead of whatever the menu already holds. The parent is reached by index
    // since the recursive call may have moved the vector's storage.
    const int position = m_Folders[static_cast<size_t>(parentIndex)].nItemCount;
    const HMENU popup = ::CreatePopupMenu();
    if (!popup) return nullptr;
    // A pop-up that was not inserted belongs to no menu and has to be destroyed here.
    if (!parentMenu->InsertMenu(TRUE, position, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW,
                                reinterpret_cast<UINT_PTR>(popup), Doubled(name))) {
        ::DestroyMenu(popup);
        return nullptr;
    }
    if (m_Folders.size() == m_Folders.capacity()) m_Folders.reserve(m_Folders.size() + kFolderGrowth);
    const int newIndex = static_cast<int>(m_Folders.size());
    ++m_Folders[static_cast<size_t>(parentIndex)].nItemCount;
    CMenuExt* menu = parentMenu->GetSubMenu(std::min(position, parentMenu->GetMenuItemCount() - 1));
    m_Folders.push_back(TFavoriteEntry{menu, folder, 0});
    if (index) *index = newIndex;
    return menu;
}

// Copies Explorer's stored positions into nOrder. The key is kMenuOrderKey, the root's last path
// part and the relative folder: for the root "/f/Favorites" and the folder "News" it ends in
// "Favorites\News". A folder without an "Order" value leaves its items' nOrder as it was.
void CFavoritesMenu::ApplyExplorerOrder()
{
    int last = m_strRoot.GetLength() - 1;
    while (last >= 0 && !IsSeparator(m_strRoot[last]))
        --last;
    const CString base = CString(kMenuOrderKey) + m_strRoot.Mid(last + 1) + "\\";
    const BOOL laterLayout = IsVistaOrLater() == 1;

    for (size_t i = 0; i < m_Folders.size(); ++i) {
        const CString relative = i == 0 ? CString() : m_Folders[i].strFolder;
        BYTE* data = nullptr;
        DWORD size = 0;
        if (!CRegKeyExt(HKEY_CURRENT_USER).ReadBinary(base + relative, "Order", &data, &size)) continue;
        WalkExplorerOrder(data, size, laterLayout, [&](int order, const CString& name) {
            // Both names had four characters cut off and '&' doubled, so they can be compared
            // directly; case must match too.
            for (TFavoriteItem& item : m_Items)
                if (item.strFolder == relative && item.strName == name) item.nOrder = order;
        });
        // The buffer from ReadBinary is freed here, after the walk, which may stop early on a
        // malformed entry.
        delete[] data;
    }
}
