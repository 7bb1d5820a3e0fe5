// The "Favorites" submenu of the main view's "Online" menu: the Internet shortcuts of one folder of
// the user's Favorites, a submenu for each subfolder, in Explorer's stored order or by name, each
// with the link image. A chosen command maps back to the shortcut's address.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CMenuExt;
class CToolBar;
class CWnd;

// One shortcut, in build order.
struct TFavoriteItem {
    CString strFolder;  // relative to the root, no '\' at either end; empty for the root itself
    CString strName;    // the file name without its extension, '&' doubled
    CString strAddress; // the text after "URL="
    int nOrder = -5;    // Explorer's position in its folder; -5 until one is found
};

// One menu folder.
struct TFavoriteEntry {
    CMenuExt* pMenu = nullptr; // not owned
    CString strFolder;         // entry 0: the root path; the others relative to the root
    int nItemCount = 0;        // items added to the menu: where the next submenu goes
};

// 1 sorts by name, 0 uses Explorer's order, any other value keeps the search order.
void SetFavoritesSortMode(int mode);
int GetFavoritesSortMode();

class CFavoritesMenu {
public:
    static constexpr UINT kFirstCommand = 36000;
    // The last id of the favourites' range; the ids after it belong to other online and help commands.
    static constexpr UINT kLastCommand = 37999;
    static constexpr UINT kImageToolBar = 202;
    static constexpr int kFolderGrowth = 10;
    static constexpr DWORD kToolBarStyle = 0x40402834;
    static constexpr const char* kMenuOrderKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Favorites\\";

    explicit CFavoritesMenu(UINT imageToolBarId);
    ~CFavoritesMenu();
    CFavoritesMenu(const CFavoritesMenu&) = delete;
    CFavoritesMenu& operator=(const CFavoritesMenu&) = delete;

    // Lists the shortcuts below the Favorites folder's subFolder in the menu; TRUE when there is one.
    BOOL Build(CWnd* owner, CMenuExt* menu, CString subFolder);
    // "" for a command outside the items.
    CString GetAddress(UINT commandId) const;

    const std::vector<TFavoriteItem>& GetItems() const { return m_Items; }
    const std::vector<TFavoriteEntry>& GetFolders() const { return m_Folders; }
    const CString& GetRoot() const { return m_strRoot; }
    CToolBar* GetImageToolBar() const { return m_pToolBar; }

    void SetRootFolder(CString subFolder);
    BOOL LoadItems();
    CMenuExt* GetFolderMenu(const CString& folder, int* index);
    void ApplyExplorerOrder();

private:
    void CreateImageToolBar();

    CWnd* m_pOwner = nullptr;
    std::vector<TFavoriteItem> m_Items;
    CString m_strRoot;
    std::vector<TFavoriteEntry> m_Folders;
    UINT m_nImageToolBarId;
    CToolBar* m_pToolBar = nullptr;
};

// The "less than" of the favourites' sort under the program-wide sort mode.
bool CompareFavoriteItems(const TFavoriteItem& a, const TFavoriteItem& b);
