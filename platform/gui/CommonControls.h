// The common controls: list view, header, tree view, tab, up-down, progress bar and tooltip (self-drawn
// window classes), and edit, combo box and date-time picker (window classes that host a Qt input
// widget). Their styles, records and notification codes; the class-library objects over them are in
// CommonControlObjects.h. Every notification uses the one-byte character set.
#pragma once

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ImageList.h"

// ---- class names ---------------------------------------------------------------------------------
#define WC_LISTVIEW "SysListView32"
#define WC_HEADER "SysHeader32"
#define WC_TREEVIEW "SysTreeView32"
#define WC_TABCONTROL "SysTabControl32"
#define UPDOWN_CLASS "msctls_updown32"
#define PROGRESS_CLASS "msctls_progress32"
#define TOOLTIPS_CLASS "tooltips_class32"
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#define WC_EDIT "Edit"
#define WC_COMBOBOX "ComboBox"

// ---- shared ----------------------------------------------------------------------------------------
#define NM_FIRST 0u
// Notification codes count down from zero in unsigned arithmetic, so this one is 0xFFFFFFFF and
// NM_CLICK is 0xFFFFFFFE. Each control family starts at its own lower base, which lets one
// WM_NOTIFY handler tell the codes apart. Compare them as UINT, the type Notify stores in the
// header.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

// The low part of a draw stage is a number, not a set of flags: CDDS_PREERASE (3) has the bits of
// both CDDS_PREPAINT (1) and CDDS_POSTPAINT (2). Compare whole stages with ==.
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_PREERASE 0x00000003u
#define CDDS_POSTERASE 0x00000004u
#define CDDS_ITEM 0x00010000u
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
// Combined with an item stage rather than used alone: CDDS_SUBITEM | CDDS_ITEMPREPAINT is
// 0x00030001, the stage before one cell of a row is drawn.
#define CDDS_SUBITEM 0x00020000u
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_DOERASE 0x00000008
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Shares its value with CDRF_NOTIFYITEMDRAW. The stage being answered decides the meaning: at
// CDDS_PREPAINT it asks for the item stages, at CDDS_ITEMPREPAINT for the subitem stages.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDRF_SKIPPOSTPAINT 0x00000100
#define CDIS_SELECTED 0x0001u
#define CDIS_GRAYED 0x0002u
#define CDIS_DISABLED 0x0004u
#define CDIS_CHECKED 0x0008u
#define CDIS_FOCUS 0x0010u
#define CDIS_DEFAULT 0x0020u
#define CDIS_HOT 0x0040u

#define ODT_HEADER 100
#define ODT_TAB 101
#define ODT_LISTVIEW 102

// A marker, not an address: all bits set, at either pointer width because of the intptr_t step.
// Text that may hold it has to be compared before it is read, as TextIn does, which turns it into
// an empty string.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
// Real image indexes start at 0, so the negative values are free for markers. Test for them before
// handing an index to an image list.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
// Both colour markers have a non-zero top byte, which a plain RGB value leaves at 0, so no real
// colour collides with them. SysOr replaces either one with the system colour its caller names.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// The header has to stay the first member here and in the other notification records. Notify sends
// the address of the NMHDR as the LPARAM, and the handler reads the code there before casting the
// same address to the full record.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// ---- list views ------------------------------------------------------------------------------------
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view type is a two-bit number, so mask first and then compare: a style of 0x0005 gives 1,
// LVS_REPORT, with LVS_SINGLESEL set beside it. A bare test for the LVS_REPORT bit would also
// accept LVS_LIST, which is 3.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNLEFT 0x0800
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_SUBITEMIMAGES 0x00000002u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_TRACKSELECT 0x00000008u
#define LVS_EX_HEADERDRAGDROP 0x00000010u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_ONECLICKACTIVATE 0x00000040u
#define LVS_EX_INFOTIP 0x00000400u
#define LVS_EX_LABELTIP 0x00004000u
#define LVS_EX_DOUBLEBUFFER 0x00010000u

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIF_INDENT 0x0010u
#define LVIF_NORECOMPUTE 0x0800u
#define LVIF_DI_SETITEM 0x1000u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
#define LVIS_OVERLAYMASK 0x0F00u
// Four bits that hold a state image number from 0 to 15, not four separate flags; 0 means no state
// image.
#define LVIS_STATEIMAGEMASK 0xF000u
// Moves a state image number into those bits: 2 becomes 0x2000. Numbers above 15 fall outside the
// mask, as 16 becomes 0x10000. TVIS_STATEIMAGEMASK covers the same bits, so the macro serves tree
// items too.
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)

#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_ABOVE 0x0100u
#define LVNI_BELOW 0x0200u

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Has the same value as LVHT_ONITEMSTATEICON, so flags & LVHT_ONITEM is also non-zero for a point
// above the items. Check iItem as well before treating a hit as one on an item.
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u
#define LVHT_TORIGHT 0x0020u
#define LVHT_TOLEFT 0x0040u

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCF_IMAGE 0x0010u
#define LVCF_ORDER 0x0020u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Alignment is a number in the two low bits, so compare after masking. LVCFMT_LEFT is 0 and can't
// be found with a bit test.
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800

// Passed in place of a width. The markers are negative so that they can't be mistaken for a width
// in pixels.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
// These combine: KeyFlagsNow gives 0x0006 while Ctrl and Shift are both down.
#define LVKF_ALT 0x0001u
#define LVKF_CONTROL 0x0002u
#define LVKF_SHIFT 0x0004u
#define LVFI_PARAM 0x0001u
#define LVFI_STRING 0x0002u
#define LVFI_PARTIAL 0x0008u
#define LVFI_WRAP 0x0020u
#define LVGIT_UNFOLDED 0x0001u

#define LVN_FIRST (0u - 100u)
// The first list view code equals its base, 0xFFFFFF9C, and later ones lie below it. A range test
// over the family therefore runs downwards from LVN_FIRST.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_SETDISPINFOA (LVN_FIRST - 51)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETINFOTIPA (LVN_FIRST - 57)
// The plain names are the same numbers as the suffixed ones, so a switch that has a case for both
// spellings won't compile.
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
#define LVN_GETDISPINFO LVN_GETDISPINFOA
#define LVN_SETDISPINFO LVN_SETDISPINFOA
#define LVN_GETINFOTIP LVN_GETINFOTIPA

struct LVITEM {
    // LVIF_ bits that say which of the fields below count. A field whose bit is clear is to be
    // ignored, so a caller may leave it unset but must not forget the bit for one it fills in.
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Names the bits of state that take part. With state 0x0002 and stateMask 0x0003 an item is
    // selected and loses the focus mark; with stateMask 0x0002 its focus mark is left alone.
    UINT stateMask;
    LPSTR pszText;
    // Size of the caller's buffer when text is being fetched, with the terminator counted: 16
    // leaves room for 15 characters. It has no role when text is being set.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LPLVITEM = LVITEM*;
using LVITEMA = LVITEM;

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    // Position from left to right on screen, which differs from the column's index once columns
    // have been rearranged.
    int iOrder;
};
using LPLVCOLUMN = LVCOLUMN*;

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};

struct LVFINDINFO {
    UINT flags;
    LPCSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    // LVIF_ bits for what changed. A handler that follows the selection checks LVIF_STATE here,
    // then compares LVIS_SELECTED in uOldState and uNewState, since a mere focus move is a state
    // change too.
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// Begins with the same fields in the same order as NMLISTVIEW and adds the key flags (LVKF_) at
// the end. Keep the two in step, so that code reading the common part works with either.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

struct NMLVDISPINFO {
    NMHDR hdr;
    // The mask in this item says what the control is asking for; the handler of LVN_GETDISPINFO
    // fills in those fields and leaves the rest.
    LVITEM item;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMLVGETINFOTIP {
    NMHDR hdr;
    DWORD dwFlags;
    LPSTR pszText;
    int cchTextMax;
    int iItem;
    int iSubItem;
    LPARAM lParam;
};

// Both ends belong to the range: iFrom 10 and iTo 19 announce ten rows.
struct NMLVCACHEHINT {
    NMHDR hdr;
    int iFrom;
    int iTo;
};

// Starts with the general record, which itself starts with NMHDR, so one address can be read as
// any of the three. The handler changes the two colours in place to affect the drawing that
// follows.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

// ---- headers ----------------------------------------------------------------------------------------
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080

#define HDI_WIDTH 0x0001u
// The same bit as HDI_WIDTH, because HDITEM has a single cxy field for either extent.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDI_BITMAP 0x0010u
#define HDI_IMAGE 0x0020u
#define HDI_ORDER 0x0080u

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_CHECKBOX 0x0040
#define HDF_CHECKED 0x0080
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

#define HHT_NOWHERE 0x0001u
#define HHT_ONHEADER 0x0002u
#define HHT_ONDIVIDER 0x0004u
// The divider of a column that has been shrunk to zero width, where a drag opens that column again
// instead of resizing its neighbour.
#define HHT_ONDIVOPEN 0x0008u
#define HHT_ABOVE 0x0100u
#define HHT_BELOW 0x0200u
#define HHT_TORIGHT 0x0400u
#define HHT_TOLEFT 0x0800u

// Only the one-byte codes are sent; the names without a suffix are those.
#define HDN_FIRST (0u - 300u)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICKA (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_ITEMDBLCLICK HDN_ITEMDBLCLICKA
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA

struct HDITEM {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
using LPHDITEM = HDITEM*;
using HDITEMA = HDITEM;

// Both pointers belong to the caller. The header reads the space available from prc and answers in
// pwpos with the place it wants.
struct HDLAYOUT {
    RECT* prc;
    WINDOWPOS* pwpos;
};

struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};

struct NMHEADER {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEM* pitem;
};
using LPNMHEADER = NMHEADER*;

// ---- tree views --------------------------------------------------------------------------------------
QX_DECLARE_HANDLE(HTREEITEM);
// The TVI_ values are markers near the top of the address range, sign-extended to pointer width,
// and must never be followed as item pointers. TVI_ROOT stands for a parent; the other three are
// meant for hInsertAfter.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000

#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u

#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u
#define TVIS_STATEIMAGEMASK 0xF000u

// Relations are consecutive numbers, not flags: TVGN_PARENT (3) is not TVGN_NEXT and TVGN_PREVIOUS
// together. Pass one at a time.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE | TVE_EXPAND, so testing for the TVE_EXPAND bit would also match a toggle.
// Compare the whole action.
#define TVE_TOGGLE 0x0003
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEMSTATEICON 0x0040u
// Comes to 0x0046 and leaves out the indent, the expand button and the space to the right, so a
// click on the button doesn't count as one on the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100u
#define TVHT_BELOW 0x0200u
#define TVHT_TORIGHT 0x0400u
#define TVHT_TOLEFT 0x0800u

#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_SETDISPINFO TVN_SETDISPINFOA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINDRAG TVN_BEGINDRAGA
#define TVN_BEGINRDRAG TVN_BEGINRDRAGA
#define TVN_DELETEITEM TVN_DELETEITEMA

struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    // With TVIF_CHILDREN set, a non-zero value marks the item as having children even before any
    // are inserted, which allows a branch to be filled only when it is expanded.
    int cChildren;
    LPARAM lParam;
};
using LPTVITEM = TVITEM*;

struct TVINSERTSTRUCT {
    HTREEITEM hParent;
    // An existing sibling, or TVI_FIRST, TVI_LAST or TVI_SORT.
    HTREEITEM hInsertAfter;
    TVITEM item;
};
using LPTVINSERTSTRUCT = TVINSERTSTRUCT*;

struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

struct NMTREEVIEW {
    NMHDR hdr;
    // Its meaning follows the code in the header: a TVC_ cause for selection changes, a TVE_
    // action for expanding and collapsing.
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};

struct NMTVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
};

// ---- tabs --------------------------------------------------------------------------------------------
#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// Shares its bit with TCS_BOTTOM; TCS_VERTICAL decides which is meant. 0x0002 alone puts the tabs
// at the bottom, 0x0082 puts them on the right.
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// Zero, like TCS_SINGLELINE: these name the default. Test for the absence of TCS_BUTTONS or
// TCS_MULTILINE instead.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
// Not the 0x0004 of LVIF_PARAM and TVIF_PARAM, so mask bits can't be carried over from one
// control's record to another's.
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u
#define TCIS_BUTTONPRESSED 0x0001u
#define TCIS_HIGHLIGHTED 0x0002u
#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using LPTCITEM = TCITEM*;

// Has no field for the item, unlike the list and tree records; the index is the result of the
// hit-test message.
struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};

// ---- up-down controls ----------------------------------------------------------------------------------
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100
#define UD_MAXVAL 0x7fff
// The range is symmetric, -32767 to 32767, so the lowest 16-bit value, -32768, is outside it.
#define UD_MINVAL (-UD_MAXVAL)

#define UDN_FIRST (0u - 721u)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// One step of acceleration: after the arrow has been held for nSec seconds, each move is nInc. The
// pairs {0, 1} and {2, 5} move by 1 at first and by 5 after two seconds.
struct UDACCEL {
    UINT nSec;
    UINT nInc;
};

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    // The proposed change, not the new position: iPos 10 with iDelta -1 is heading for 9. The
    // handler may alter it, or return non-zero to refuse the move.
    int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;

// ---- progress bars ---------------------------------------------------------------------------------------
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

struct PBRANGE {
    int iLow;
    int iHigh;
};

// ---- tooltips ----------------------------------------------------------------------------------------------
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_SUBCLASS 0x0010u
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u
#define TTF_DI_SETITEM 0x8000u

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTN_FIRST (0u - 520u)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_GETDISPINFO TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_GETDISPINFOA
#define TTN_NEEDTEXTA TTN_GETDISPINFOA

struct TOOLINFO {
    // Set to sizeof(TOOLINFO) by the caller before the record is passed.
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    // A number chosen by the owner, or a window handle when uFlags has TTF_IDISHWND; in that case
    // the tool is that whole window and rect isn't used.
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
using LPTOOLINFO = TOOLINFO*;
using TTTOOLINFO = TOOLINFO;
using TTTOOLINFOA = TOOLINFO;

struct TTHITTESTINFO {
    HWND hwnd;
    POINT pt;
    TOOLINFO ti;
};

struct NMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText;
    // Room for 79 characters and the terminator. For longer text the handler points lpszText at
    // its own storage, which has to outlive the handler's return.
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;
using TOOLTIPTEXT = NMTTDISPINFO;
using TOOLTIPTEXTA = NMTTDISPINFO;

// ---- edits and combo boxes ------------------------------------------------------------------------------
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

#define CB_OKAY 0
// Failures are negative, so an index of 0 is a valid answer: compare with CB_ERR rather than
// testing for zero.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
// NotifyCommand narrows the code to a WORD, so this one arrives as 0xFFFF in the high word of
// wParam. Cast the constant to WORD before comparing, as 65535 isn't equal to -1.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- date-time pickers ------------------------------------------------------------------------------------
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_LONGDATEFORMAT 0x0004
// Includes the TDS_UPDOWN bit's value, 0x0001, so a time picker also passes a test for DTS_UPDOWN.
// To recognise the time format, check that both bits of 0x0009 are set.
#define DTS_TIMEFORMAT 0x0009
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTN_FIRST (0u - 760u)
// Counted from zero, not from DTN_FIRST, and lies one above it, so a range test that starts at
// DTN_FIRST and runs down doesn't include it.
#define DTN_DATETIMECHANGE (0u - 759u)

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    // Holds a date only when dwFlags is GDT_VALID; with GDT_NONE the picker is empty and this must
    // not be read.
    SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

// ---- image-list drag images ----------------------------------------------------------------------------------
// The image follows the pointer in a frameless topmost window; positions are relative to the
// window rectangle of the window the drag is locked to (the screen without one).
QXGUI_API BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot);
// Follows ImageList_BeginDrag, which supplies the image and hot spot. Client coordinates have to
// be shifted by the window's border and caption first. With the window at (100, 50) on screen,
// (10, 20) puts the hot spot at (110, 70).
QXGUI_API BOOL ImageList_DragEnter(HWND lock, int x, int y);
QXGUI_API BOOL ImageList_DragMove(int x, int y);
// Hide the image before repainting what lies under it during a drag and show it again afterwards;
// the drag itself goes on.
QXGUI_API BOOL ImageList_DragShowNolock(BOOL show);
// Pairs with ImageList_DragEnter and takes the same window. ImageList_EndDrag comes after it and
// finishes the drag.
QXGUI_API BOOL ImageList_DragLeave(HWND lock);
QXGUI_API void ImageList_EndDrag();
// The list being dragged (owned by the drag), with where the image is now (screen) and its hot spot.
QXGUI_API HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot);
// The window that shows the drag image, or NULL.
QXGUI_API HWND QxDragImageWindow();
