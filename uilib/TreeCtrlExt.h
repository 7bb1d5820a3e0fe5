// A tree control that paints its items itself over the platform tree's own painting: per item six
// colours, a font and an enabled flag. Disabled items are grey and embossed, cannot be selected or
// expanded and show the "no" cursor. Items placed by data carry MAKELONG(group, index).
#pragma once

#include <array>
#include <memory>
#include <unordered_map>

#include "platform/gui/CommonControlObjects.h"

class CQXBitmap;

struct stTreeCtrlExtItem {
    stTreeCtrlExtItem();

    COLORREF crText; // -1 throughout: not set
    COLORREF crSelText;
    COLORREF crHotText;
    COLORREF crBk;
    COLORREF crSelBk;
    COLORREF crHotBk;
    LOGFONT lfFont; // used only when its face name is not empty
    BOOL bEnabled;
};

struct stTreeItemDrawContext {
    CDC* pDC = nullptr;
    CRect rcClient;
    HTREEITEM hItem = nullptr;
    stTreeCtrlExtItem item;
    BOOL bBold = FALSE;
    BOOL bHot = FALSE;
    BOOL bSelected = FALSE;
};

class CTreeCtrlExt : public CTreeCtrl {
public:
    CTreeCtrlExt();
    ~CTreeCtrlExt() override;

    // Either list may be null; with a custom list set, images come from it (the disabled list for
    // disabled items when set).
    void SetImageLists(CImageList* custom, CImageList* customDisabled);
    BOOL SetItemBold(HTREEITEM item, BOOL bold);

    HTREEITEM FindItemByData(WORD group, WORD index) const;
    // The first item in depth-first order whose data has this group.
    HTREEITEM FindFirstItemOfGroup(WORD group) const;
    // data receives MAKELONG(group, index); with select 1 a found item becomes the caret and the
    // drop-highlighted item.
    BOOL SelectItemByData(WORD group, WORD index, DWORD& data, BOOL select);
    // Deleting the item the selection word names selects MAKELONG(0, 1) and rewrites the word.
    BOOL DeleteItemByData(WORD group, WORD index, DWORD& selection);
    BOOL DeleteAllItems();

    BOOL IsItemEnabled(HTREEITEM item) const;
    void EnableItem(HTREEITEM item, BOOL enable, BOOL recursive);

    // The setters write every record's colour; the first two also the control's own.
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetSelectedTextColor(COLORREF color);
    COLORREF SetHotTextColor(COLORREF color);
    COLORREF SetSelectedBkColor(COLORREF color);
    COLORREF SetHotBkColor(COLORREF color);

    // Each gives the new item a record with the control's colours of the moment.
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
    // Index 1 becomes the first child of the group's first item whatever the parent; other indexes
    // go after the last item of the group's run whose index is not greater. A null parent is the root.
    HTREEITEM InsertItemByData(WORD group, int index, CString text, int image, HTREEITEM parent);

    // The record of an item inserted through this class, else null.
    const stTreeCtrlExtItem* GetItemRecord(HTREEITEM item) const;
    HTREEITEM GetHotItem() const { return m_hHotItem; }

    void DrawTree(CDC* dc);
    void DrawItem(stTreeItemDrawContext& context);
    COLORREF GetItemTextColor(const stTreeItemDrawContext& context) const;
    COLORREF GetItemBkColor(const stTreeItemDrawContext& context) const;

    BOOL m_bFullRowHighlight = FALSE;

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnItemExpanding(NMHDR* header, LRESULT* result);
    afx_msg void OnSelChanging(NMHDR* header, LRESULT* result);
    afx_msg void OnDeleteItem(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct CachedBitmap {
        std::unique_ptr<CQXBitmap> bitmap;
        CSize size{0, 0};
    };

    stTreeCtrlExtItem* Record(HTREEITEM item);
    const stTreeCtrlExtItem* Record(HTREEITEM item) const;
    HTREEITEM NextInOrder(HTREEITEM item) const;
    void AddRecord(HTREEITEM item);
    template <class F> void ForEachRecord(F&& change);
    COLORREF ControlBkColor() const;
    void SetHotItem(HTREEITEM item);
    void DrawItemText(const stTreeItemDrawContext& context, const CRect& label, COLORREF text, COLORREF bk);
    void DrawItemImage(const stTreeItemDrawContext& context, const CRect& label);
    void DrawCustomImage(const stTreeItemDrawContext& context, int image, int x, int y);
    CQXBitmap* CachedBitmapOf(int side);

    std::unordered_map<HTREEITEM, stTreeCtrlExtItem> m_Items;
    HIMAGELIST m_hTreeImages = nullptr;
    CImageList* m_pCustomImages = nullptr;
    CImageList* m_pCustomDisabledImages = nullptr;
    std::array<CachedBitmap, 3> m_Bitmaps;
    HTREEITEM m_hHotItem = nullptr;
    CPoint m_ptLast{-1, -1};
    UINT m_nHitFlags = 0;
    HCURSOR m_hNoDropCursor;
    COLORREF m_crSelText;
    COLORREF m_crHotText;
    COLORREF m_crSelBk;
    COLORREF m_crHotBk;
};
