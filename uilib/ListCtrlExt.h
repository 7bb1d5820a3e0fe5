// The list control of every dialog and view: a report list whose every cell carries its own
// record (text, colours, font, alignment, image, check box, percent bar, small graph, combo box)
// and is drawn by the list itself through custom draw. It adds selection colours with and without
// focus, an empty-list text, heading check boxes and sort arrows, locked and minimum column widths,
// in-place editing, cell tips, a virtual mode fed by a data window, and export as text or HTML.
// The list sorts nothing: a heading click goes to the parent, which reorders the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/ListCtrlItemEdit.h"
#include "uilib/TGraphLine.h"
#include "uilib/ToolTipCtrlExt.h"

class CListCtrlExt;

struct stListCtrlExtCell {
    stListCtrlExtCell();
    ~stListCtrlExtCell();
    stListCtrlExtCell(const stListCtrlExtCell&) = delete;
    stListCtrlExtCell& operator=(const stListCtrlExtCell&) = delete;

    // Sets both background colours; 1 when that changed them.
    BOOL SetBkColor(COLORREF colour);
    BOOL SetImage(int index, CImageList* list, int width, int height, int placement, int gap, int offset);
    void ShowEditor(int left, int top, int right, int bottom, CListCtrlItemEdit* editor, BOOL show);
    void FillBackground(CDC* dc, const RECT& rect, COLORREF colour1, COLORREF colour2) const;
    // Paints background and text; see the drawing source for the overflow rules.
    void DrawText(int subItem, BOOL hotRow, BOOL hotCell, CDC* dc, CRect& cellRect, CRect& textRect,
                  int indent, int columnSpan, CRect& overflowRect, const CString& cellText, int columnFormat,
                  COLORREF textColour, COLORREF colour1, COLORREF colour2, BOOL& overflow);
    void ShiftTextForImage(CRect& textRect) const;
    // The image: placed from the cell's edges or beside the text as laid out in the text rectangle.
    void DrawImage(CDC* dc, const CRect& cellRect, const CRect& textRect, const CString& cellText);
    // Selects the cell's font, or a bold copy of the DC's font into bold; restore the DC after.
    void SelectTextFont(CDC* dc, CFont& bold) const;
    void DrawCheck(int subItem, BOOL hotRow, BOOL hotCell, CDC* dc, CRect rect, int columnSpan,
                   CRect& overflowRect, const CString& cellText, COLORREF textColour, COLORREF colour1,
                   COLORREF colour2, BOOL& overflow);
    void DrawPercentCell(CDC* dc, CRect rect, const CString& cellText, COLORREF textColour, COLORREF colour1,
                         COLORREF colour2);
    // The x where the filled part ends.
    int DrawPercentBar(CDC* dc, int left, int top, int right, int bottom) const;
    void DrawGraph(CDC* dc, const CRect& rect, COLORREF colour1, COLORREF colour2);
    void DrawEdge(CDC* dc, CRect& rect) const;
    void PositionChildWindow(const CRect& rect);
    // The percentage as drawn: the text as format when it takes exactly one number, else "%0.0f%%".
    CString PercentText(const CString& cellText) const;

    int nReserved = 0;
    CString strText;
    CFont* pFont = nullptr;
    BOOL bBlank = FALSE;
    BOOL bEnabled = TRUE;
    BOOL bTransparent = FALSE;
    BOOL bBold = FALSE;
    BOOL bOutline = FALSE;
    BOOL bShadow = FALSE;
    BOOL bTextSpan = FALSE;
    BOOL bEditable = FALSE;
    int nAlignment = -1; // 0 left, 1 centre, 2 right; -1 = the column's format
    int nTextIndent = 0;
    int nOutlineWidth = 1;
    int nShadowOffset = 1;
    int nRowSpan = 1;
    int nHoverOffsetX = 0;
    int nHoverOffsetY = 0;
    int nShadowStrength = 64;
    BOOL bHyperlink = FALSE;
    CString strLinkTarget;
    COLORREF crText;
    COLORREF crOutline = 0;
    COLORREF crShadow = 0x7F7F7F;
    COLORREF crPercentLow = RGB(255, 60, 0);
    COLORREF crPercentMiddle = RGB(255, 214, 0);
    COLORREF crPercentHigh = RGB(100, 255, 0);
    COLORREF crBk;
    COLORREF crBk2;
    int nImage = -1; // -1 and -2: none
    CImageList* pImageList = nullptr;
    int nImageWidth = 0;
    int nImageHeight = 0;
    int nImagePlacement = 0;
    int nImageGap = 0;
    int nImageOffsetY = 0;
    BOOL bEdge = FALSE;
    int nEdgeStyle = 0;
    int nEdgeFlags = BF_RECT;
    COLORREF crFrame = 0;
    int nFrameWidth = 1;
    BOOL bPercent = FALSE;
    BOOL bPercentText = TRUE;
    BOOL bThreeColors = TRUE;
    double dPercent = 0.0;
    int nLowBound = 0;
    int nMiddleBound = 50;
    int nHighBound = 100;
    CString strPercentFormat;
    BOOL bHasChild = FALSE;
    std::unique_ptr<CComboBoxExt> pChild;
    BOOL bGraph = FALSE;
    std::unique_ptr<TGraphLine<float>> pGraphLine;
    int nGraphStart = 0;
    std::unique_ptr<CDC> pGraphDC;
    std::unique_ptr<CBitmap> pGraphBitmap;
    CRect rcGraph{0, 0, 0, 0};
    int nCheck = -1; // -1 none, 0 unchecked, 1 checked
    BOOL bCheckReadOnly = FALSE;
    std::int64_t nUserValue = 0;
    int nColumnFormat = 0;

private:
    void RenderGraph(CDC* dc, const CRect& rect, COLORREF colour);
    void PrepareGraphBitmap(CDC* dc, const CRect& rect);
};

// One cell the data window fills in virtual mode, with where it is drawn.
struct stListCellRequest : stListCtrlExtCell {
    int nItem = -1;
    int nSubItem = -1;
    CRect rcCell{0, 0, 0, 0};
    CListCtrlExt* pList = nullptr;
    CDC* pDC = nullptr;
    BOOL bSelected = FALSE;
};

struct stListEditResult {
    std::uint64_t nListId = 0;
    int nItem = -1;
    int nSubItem = -1;
    CString strText;
};

// The posted hot cell and edit result travel as owned copies: lParam/wParam point at them.
struct stListHotCell {
    int nItem = -1;
    int nSubItem = -1;
};

// Sent with LVN_GETINFOTIP: the parent fills the text and may ask for an image area.
struct stListInfoTip {
    NMLVGETINFOTIP info{};
    BOOL bImage = FALSE;
    int nImageWidth = 0;
    int nImageHeight = 0;
    CDC* pTipDC = nullptr;
    RECT rcMargins{};
    RECT rcTipClient{};
    int nAlpha = 0;
    COLORREF crKey = 0;
};

struct stListExportOptions {
    const int* pExcluded = nullptr;
    int nExcluded = 0;
    CString strTitle;
    CString strHeading;
    CString* pColumnList = nullptr;
    int nHeadingFontSize = 0;
    int nHeaderFontSize = 0;
    int nBodyFontSize = 0;
    int nFormat = 0; // 0 comma-separated, 1 HTML, 2 tab-separated; others as 0
    BOOL bOpen = FALSE;
};

// Every blank at the start and at the end of the text becomes one "&nbsp;".
void PadSpacesForHtml(CString& text);

class CListCtrlExt : public CListCtrl {
public:
    using CellArray = std::vector<stListCtrlExtCell>;

    CListCtrlExt();
    ~CListCtrlExt() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SubclassWindow(HWND hwnd);
    // Wires the header, the cell tip and its tool; Create and SubclassWindow call it.
    void PreSubclassWindow();
    BOOL PreTranslateMessage(MSG* msg) override;

    std::uint64_t GetListId() const { return m_nListId; }

    // ---- items and cells ----
    int InsertItem(int index, LPCSTR text);
    int InsertItemWithColors(int index, LPCSTR text, COLORREF textColour, COLORREF bkColour);
    int InsertItemWithImage(int index, LPCSTR text, int image);
    BOOL InitItemCells(int item, COLORREF textColour, COLORREF bkColour);
    CellArray* GetOrCreateItemCells(int item);
    CellArray* GetItemCells(int item);
    stListCtrlExtCell* GetCell(int item, int subItem);
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    BOOL SetItemTextWithColors(int item, int subItem, LPCSTR text, COLORREF textColour, COLORREF bkColour);
    BOOL SetCellBkColor(int item, int subItem, COLORREF colour);
    BOOL SetCellBkColors(int item, int subItem, COLORREF colour1, COLORREF colour2);
    BOOL SetCellBold(int item, int subItem, BOOL bold);
    BOOL SetCellTextSpan(int item, int subItem, BOOL span);
    void SetColumnTextSpan(int column, BOOL span);
    BOOL GetColumnTextSpan(int column) const;
    int SetCellImage(int item, int subItem, int image, int placement = 0, int gap = 0, int offset = 0);
    BOOL SetCellCheck(int item, int subItem, int state);
    int GetCellCheck(int item, int subItem);
    int CountCheckedCells(int column);
    BOOL SetCellCombo(int item, int subItem, BOOL show, DWORD style, int dropHeight, CWnd* parent = nullptr);
    CComboBoxExt* GetCellCombo(int item, int subItem);
    std::int64_t GetItemUserData(int item);
    BOOL SetItemUserData(int item, DWORD low, DWORD high = 0);
    // The item's user value: the item data holds the cells.
    DWORD_PTR GetItemData(int item) { return static_cast<DWORD_PTR>(GetItemUserData(item)); }
    BOOL SetItemData(int item, DWORD_PTR data);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SelectItem(int item, BOOL scroll);
    BOOL DeselectItem(int item);
    BOOL IsItemSelected(int item) const;
    void InvalidateItem(int item, int subItem);
    void RedrawCell(int item, int subItem);
    void SuspendItemRedraw(int item, BOOL suspend);

    // Thin setters over the cell fields, each redrawing only on change.
    BOOL SetCellProgress(int item, int subItem, double percent, BOOL show = TRUE);
    BOOL SetCellProgress(int item, int subItem, double percent, int low, int middle, int high);
    BOOL SetCellProgressColors(int item, int subItem, COLORREF low, COLORREF middle, COLORREF high);
    BOOL SetCellProgressColors(int item, int subItem, COLORREF low, COLORREF high);
    BOOL SetCellProgressPos(int item, int subItem, double percent); // clamped to 0..100
    BOOL ShowCellProgress(int item, int subItem);
    BOOL HideCellProgress(int item, int subItem);
    BOOL SetCellAlignment(int item, int subItem, int alignment);
    BOOL SetRowBkColor(int item, COLORREF colour);
    BOOL SetRowBkColor(int item, COLORREF colour1, COLORREF colour2);
    BOOL SetCellTextColor(int item, int subItem, COLORREF colour);
    BOOL SetCellFont(int item, int subItem, CFont* font);
    BOOL SetCellHyperlink(int item, int subItem, BOOL link, LPCSTR target = nullptr);
    BOOL SetCellTextIndent(int item, int subItem, int indent);
    // The spacing every cell's text keeps from its edge, for the whole list.
    void SetTextIndent(int indent) { m_nTextIndent = indent; }
    BOOL SetCellEnabled(int item, int subItem, BOOL enabled);
    BOOL SetCellEditable(int item, int subItem, BOOL editable);
    BOOL SetCellCheckReadOnly(int item, int subItem, BOOL readOnly);
    BOOL SetCellGraph(int item, int subItem, const float* values, int count, COLORREF colour);

    // ---- columns ----
    int InsertColumn(int position, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    void DeleteAllColumns();
    void ResetContent();
    int GetColumnCount() const;
    int GetColumnFormat(int column) const;
    int GetColumnAtPosition(int position) const;
    BOOL SetColumnOrderArray(int count, LPINT order);
    void LockColumnWidth(int column, BOOL unlock);
    BOOL IsColumnLocked(int column) const;
    void SetColumnMinWidth(int column, int width);
    BOOL GetCellRect(int item, int subItem, int code, RECT* out);
    int SubItemFromPoint(int item, int x, int y);
    CHeaderCtrlExt* GetHeaderCtrlExt();
    int GetHeaderCheck(int column);
    void SetHeaderCheck(int column, int state);
    void SetHeaderImageList(CImageList* list);
    int GetMinimumWidthCount() const { return static_cast<int>(m_MinWidths.size()); }
    int GetFormatCount() const { return static_cast<int>(m_Formats.size()); }
    int GetSpanCount() const { return static_cast<int>(m_Spans.size()); }

    // ---- appearance ----
    BOOL SetBkColor(COLORREF colour);
    COLORREF SetSelectedTextColor(COLORREF colour);
    COLORREF SetInactiveSelectedTextColor(COLORREF colour);
    COLORREF SetSelectedBkColor(COLORREF colour);
    COLORREF SetInactiveSelectedBkColor(COLORREF colour);
    void SetDisabledTextColor(COLORREF colour) { m_crDisabledText = colour; }
    void SetDisabledSelectedTextColors(COLORREF focus, COLORREF noFocus);
    CImageList* SetImageList(CImageList* list, int kind);
    void SetEmptyText(LPCSTR text);
    const CString& GetEmptyText() const { return m_strEmptyText; }
    void SetEmptyTextFont(CFont* font);
    void SetEmptyTextMargins(int left, int top, int right, int bottom);
    void EnableCellToolTips(BOOL enable);
    void HideCellToolTip();
    void HideCellToolTipNow(BOOL force);
    void SetVirtualMode(BOOL on, CWnd* dataWindow);
    CToolTipCtrlExt& GetCellTip() { return m_Tip; }
    CListCtrlItemEdit* GetEditor() const { return m_pEditor.get(); }
    BOOL IsEditing() const { return m_bEditing; }
    int GetHotItem() const { return m_nHotItem; }
    int GetHotSubItem() const { return m_nHotSubItem; }

    // ---- export ----
    BOOL ExportText(const CString& path, const stListExportOptions* options);
    BOOL ExportHtml(const CString& path, const stListExportOptions* options);

    // ---- drawing, mouse and editing (public for the drawing and mouse sources) ----
    void DrawCell(NMLVCUSTOMDRAW* draw);
    // The row below whose cell spans over this cell of the row (its nRowSpan), else 0.
    int SpanningCellBelow(int item, int subItem);
    void FillTopBand(int item, int subItem, CDC* dc, CRect rect, COLORREF colour);
    void FillVirtualCellBackground(stListCtrlExtCell* cell, int item, int subItem, CDC* dc,
                                   const CRect& rect);
    BOOL BeginEdit(int item, int subItem, const CRect& rect);
    void EndEdit();
    void ShowCellToolTip();

    // Owner settings: the list never writes these itself.
    int m_nTextIndent = 0;
    BOOL m_bForwardMouseMoves = TRUE;
    BOOL m_bTopBand = FALSE;
    BOOL m_bEmptyTextCentredV = FALSE;
    BOOL m_bEmptyTextCentredH = FALSE;
    BOOL m_bPaintPastLastColumn = TRUE;
    BOOL m_bFirstColumnSpansRow = FALSE;
    BOOL m_bNoBackground = FALSE;
    BOOL m_bNoTopBand = FALSE;
    BOOL m_bForwardLButtonDown = FALSE;
    BOOL m_bForwardLButtonUp = FALSE;
    CString m_strTempFile; // removed on timer 10 and at WM_DESTROY

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnNcMouseMove(UINT hitTest, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg LRESULT OnColumnOrder(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEndEditMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetItemText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend struct stListCtrlExtCell;
    BOOL IsReport() const;
    BOOL IsOwnerData() const;
    // The report view's header as the list's own header object (taken over on first use, as a list
    // of a dialog template gets its header only with its columns); null without one.
    CHeaderCtrl* ReportHeader();
    BOOL IsVirtual() const { return m_bVirtual && m_pDataWindow; }
    CellArray* CellsOf(int item) const;
    void FreeCells(int item);
    void RefreshOrderCache();
    void UpdateHeaderCheckFromCells(int column);
    void PostHotCell();
    CString ExportCellText(int item, int column, stListCtrlExtCell* cell, const stListCellRequest* request);
    CString CellShownText(const stListCtrlExtCell* cell);
    // 0 abandons the export; otherwise the cell to read (or null for the platform's text).
    int ExportCell(int item, int column, stListCtrlExtCell*& cell);
    std::vector<int> ExportColumns(const stListExportOptions* options);
    CString HeadingText(int column, int* format);
    template <class F> BOOL ChangeCell(int item, int subItem, F&& change);
    void DrawTextAndImage(NMLVCUSTOMDRAW* draw, stListCtrlExtCell* cell, int item, int subItem, CDC* dc,
                          CRect rect, COLORREF text, COLORREF colour1, COLORREF colour2);

    CHeaderCtrlExt m_Header;
    BOOL m_bKeyGuard = FALSE;
    std::vector<int> m_LockedColumns;
    std::vector<int> m_Formats;
    std::vector<int> m_MinWidths;
    std::vector<int> m_Spans;
    std::uint64_t m_nListId;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    CImageList* m_pCellImages = nullptr;
    int m_nImageKind = 0;
    int m_nLastHScroll = 0;
    int m_nLastVScroll = 0;
    int m_nHotItem = -1;
    int m_nHotSubItem = -1;
    int m_nPrevHotItem = -1;
    int m_nPrevHotSubItem = -1;
    HCURSOR m_hHandCursor = nullptr;
    std::unique_ptr<CListCtrlItemEdit> m_pEditor;
    stListEditResult m_EditResult;
    int m_nEditItem = -1;
    int m_nEditSubItem = -1;
    BOOL m_bEditing = FALSE;
    BOOL m_bIgnoreNextEndEdit = FALSE;
    int m_nControlId = 0;
    CToolTipCtrlExt m_Tip;
    TOOLINFO m_Tool{};
    DWORD m_dwTipStyle = TTS_NOPREFIX;
    char m_szTipText[1025] = {};
    RECT m_rcTipMargins{4, 4, 4, 4};
    CRect m_rcTipCell{0, 0, 0, 0};
    BOOL m_bTipPending = FALSE;
    BOOL m_bTipShown = FALSE;
    BOOL m_bCellTips = FALSE;
    BOOL m_bTipSuppressed = FALSE;
    BOOL m_bDeleting = FALSE;
    int m_nAutopop = 0;
    int m_nInitial = 0;
    int m_nReshow = 0;
    BOOL m_bVirtual = FALSE;
    stListCellRequest m_Request;
    CWnd* m_pDataWindow = nullptr;
    std::vector<int> m_OrderCache;
    int m_nSuspendedItem = -1;
    BOOL m_bRepaintOnResize = FALSE;
    BOOL m_bRedrawSuspended = FALSE;
    BOOL m_bHeaderDrag = FALSE;
    BOOL m_bDestroyed = FALSE;
    BOOL m_bSpill = FALSE;
    BOOL m_bHeaderImageList = FALSE;
    CRect m_rcEmptyMargins{0, 0, 0, 0};
    CRect m_rcSpill{0, 0, 0, 0};
    CRect m_rcDragClient{0, 0, 0, 0};
    CRect m_rcDragHeader{0, 0, 0, 0};
    COLORREF m_crGrid = 0;
    std::unique_ptr<CBrush> m_pGridBrush;
    CPoint m_ptLastMouse{0, 0};
    CFont* m_pEmptyFont = nullptr;
    std::unique_ptr<CFont> m_pDefaultEmptyFont;
    COLORREF m_crLast1;
    COLORREF m_crLast2;
    COLORREF m_crBk;
    COLORREF m_crDisabledText;
    COLORREF m_crDisabledSelText = static_cast<COLORREF>(-1);
    COLORREF m_crDisabledSelTextNoFocus = static_cast<COLORREF>(-1);
    COLORREF m_crSelText;
    COLORREF m_crSelTextNoFocus;
    COLORREF m_crSelBk;
    COLORREF m_crSelBkNoFocus;
    COLORREF m_crEmptyText = static_cast<COLORREF>(-1);
    CString m_strEmptyText = "There are no items to show in this view";
};

class CDataExchange;
// A dialog's data exchange binds its template's list through the list's own subclassing, so that
// the header and the cell tip are wired as for a list the program made (the form for any window
// knows nothing of them).
void DDX_Control(CDataExchange* pDX, int nIDC, CListCtrlExt& list);
