// Owner-drawn menus: every item carries a record with its text, accelerator, images and cached bar
// background, and the menu measures and paints its items itself from one style record. The same
// class lays out the menu bar a frame paints in its own non-client area.
#pragma once

#include <vector>

#include "platform/gui/DC.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Menus.h"
#include "uilib/MenuExtStyle.h"

class CMenuExt;
class CToolBar;
class CImageList;

// One item's record; its address is the owner-drawn item's data.
struct TMenuItemData {
    int nID = -1; // 0 for a separator; the item id of a submenu entry
    BOOL bPopup = FALSE;
    BOOL bBarItem = FALSE;
    BOOL bHot = FALSE;
    BOOL bHasAccel = FALSE;
    BOOL bAccelParsed = FALSE;
    CString strText;
    CString strAccel;
    int nPosition = 0;
    int nImage2 = -1;     // index in the second list
    int nImage = -1;      // index in the normal list
    int nImageList2 = -1; // which of the menu's lists is the second one
    int nImageList = -1;  // which is the normal one
    RECT rcBarItem{};     // empty until the bar is laid out
    CDC* pBackDC = nullptr;
    CDC* pBarBackDC = nullptr; // handed in by the bar's painter, not owned
    CBitmap* pBackBitmap = nullptr;
    CGdiObject* pOldObject = nullptr;
    CMenuExt* pSubMenu = nullptr;
    stMenuExtStyle* pStyle = nullptr;
};

class CMenuExt {
public:
    CMenuExt(stMenuExtStyle* style, BOOL topLevel);
    virtual ~CMenuExt();
    CMenuExt(const CMenuExt&) = delete;
    CMenuExt& operator=(const CMenuExt&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The wrapper bound to a menu handle, or null.
    static CMenuExt* FromHandlePermanent(HMENU menu);

    BOOL Attach(HMENU menu);
    HMENU Detach();
    // instance: the resource table to load from; null for the module's search.
    BOOL LoadMenu(UINT resource, HINSTANCE instance = nullptr);
    void MakeOwnerDraw(BOOL barItem);
    // The wrapper of the submenu at the position (owned by this menu), or null.
    CMenuExt* GetSubMenu(int position, int expectedCount = -1);
    BOOL AppendMenu(BOOL popup, UINT flags, UINT_PTR id, LPCSTR text);
    BOOL InsertMenu(BOOL popup, int position, UINT flags, UINT_PTR id, LPCSTR text);
    BOOL RemoveMenu(UINT item, UINT flags);
    TMenuItemData* FindItem(UINT id, CMenuExt** owner);
    CMenuExt* FindSubMenu(const CString& text, BOOL ignoreAmpersands, BOOL searchOneLevelDown);
    void SetItemText(UINT id, const CString& text);
    // Mode 0 the second list's index, 1 the normal one, 2 both.
    void SetItemImage(UINT id, int image, int mode);
    void AddToolBar(CToolBar* toolBar);
    void AddToolBarImages(CToolBar* toolBar);
    // Lays out and draws a bar's items at the bar rectangle's left; (x, y) is the cursor, in the
    // target's coordinates. The rectangle comes back fitted to the items.
    void DrawMenuBar(CDC* target, CDC* background, RECT* bar, BOOL active, int x, int y);
    void ResetBarCache();

    // Every window that shows these menus answers WM_MEASUREITEM with this, naming itself.
    static void MeasureMenuItem(MEASUREITEMSTRUCT* mis, CWnd* owner);
    // WM_DRAWITEM for a menu item: the wrapper of the item's menu paints it. FALSE for others.
    static BOOL DrawMenuItem(DRAWITEMSTRUCT* dis);

    virtual void MeasureItem(MEASUREITEMSTRUCT* mis);
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }
    DWORD CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    BOOL DestroyMenu();
    // Lets go of this menu's and its submenus' handles without destroying them.
    void DetachTree();

    stMenuExtStyle* m_pStyle;
    BOOL m_bTopLevel;
    BOOL m_bOwnerDraw = TRUE;
    BOOL m_bImagesAdded = FALSE;
    BOOL m_bActive = TRUE;
    std::vector<CMenuExt*> m_SubMenus; // one slot per position, filled on first use
    std::vector<TMenuItemData*> m_Items;
    // Records of items a caller removed from the menu's handle directly, which may still be the
    // data of a shifted item: kept until the menu goes.
    std::vector<TMenuItemData*> m_Retired;
    std::vector<CToolBar*> m_ToolBars;
    std::vector<CImageList*> m_ImageLists; // two per tool bar: normal, disabled

private:
    TMenuItemData* NewRecord(int position, UINT_PTR id, const CString& text, BOOL popup, BOOL barItem);
    // Makes the item at the position owner-drawn with the record; FALSE leaves it a plain item.
    BOOL Reattach(int position, TMenuItemData* record);
    void FreeRecord(TMenuItemData* record);
    int PositionOfId(UINT id) const;
    void CheckIndex(size_t index, size_t size) const;
    void DrawPopupItem(CDC* dc, const DRAWITEMSTRUCT& dis, TMenuItemData& item, const RECT& rc);
    void DrawBarItem(CDC* dc, const DRAWITEMSTRUCT& dis, TMenuItemData& item, const RECT& rc);
    void DrawItemImage(CDC* dc, const TMenuItemData& item, RECT icon, BOOL disabled);
    void KeepBarBackground(TMenuItemData& item);
    CImageList* ListAt(int index) const;
};
