// Window message numbers. Every message number of the system is written here once, the
// standard ones and the application's own, so that no two places can disagree on a value.
#pragma once

// ---- window management -----------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_SETHOTKEY 0x0032
#define WM_GETHOTKEY 0x0033
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_GETOBJECT 0x003D
#define WM_COMPACTING 0x0041
#define WM_COMMNOTIFY 0x0044
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_COPYDATA 0x004A
#define WM_CANCELJOURNAL 0x004B
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_TCARD 0x0052
#define WM_HELP 0x0053
#define WM_USERCHANGED 0x0054
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080

// ---- non-client area -------------------------------------------------------------------------
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_SYNCPAINT 0x0088
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_NCXBUTTONDOWN 0x00AB
#define WM_NCXBUTTONUP 0x00AC
#define WM_NCXBUTTONDBLCLK 0x00AD
// Scroll-bar controls.
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
#define WM_INPUT 0x00FF

// ---- keyboard ----------------------------------------------------------------------------------
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define WM_KEYLAST 0x0109
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F

// ---- dialogs, commands, menus, scrolling -------------------------------------------------------
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MENURBUTTONUP 0x0122
#define WM_MENUDRAG 0x0123
#define WM_MENUGETOBJECT 0x0124
#define WM_UNINITMENUPOPUP 0x0125
#define WM_MENUCOMMAND 0x0126
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define MN_GETHMENU 0x01E1

// ---- mouse -------------------------------------------------------------------------------------
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_XBUTTONDOWN 0x020B
#define WM_XBUTTONUP 0x020C
#define WM_XBUTTONDBLCLK 0x020D
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219

// ---- multiple-document interface, sizing loop, drag and drop -----------------------------------
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MDIREFRESHMENU 0x0234
#define WM_NCMOUSEHOVER 0x02A0
#define WM_MOUSEHOVER 0x02A1
#define WM_NCMOUSELEAVE 0x02A2
#define WM_MOUSELEAVE 0x02A3

// ---- clipboard, palette, printing ----------------------------------------------------------------
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APPCOMMAND 0x0319
#define WM_THEMECHANGED 0x031A
#define WM_CLIPBOARDUPDATE 0x031D

// ---- the class library's private range ---------------------------------------------------------
#define WM_AFXFIRST 0x0360
#define WM_QUERYAFXWNDPROC 0x0360
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E
// The kinds of a hosted control's persisted data in a dialog template.
#define WM_OCC_LOADFROMSTREAM 0x0376
#define WM_OCC_LOADFROMSTORAGE 0x0377
#define WM_OCC_INITNEW 0x0378
#define WM_OCC_LOADFROMSTREAM_EX 0x037A
#define WM_OCC_LOADFROMSTORAGE_EX 0x037B
#define WM_AFXLAST 0x037F
#define WM_PENWINFIRST 0x0380
#define WM_PENWINLAST 0x038F

// A call the window layer runs on a window's own thread (sent only; lParam is the call).
#define WM_QXRUNONTHREAD 0x03FE
// A control's in-place label editor ended (posted to the list or tree; wParam 1 keeps the text).
#define WM_QXLABELEDITDONE 0x03FD

// ---- private ranges ------------------------------------------------------------------------------
#define WM_USER 0x0400
#define WM_APP 0x8000
// Notifications a parent reflects back to the control that sent them arrive at this offset.
#define WM_REFLECT_BASE 0xBC00
// RegisterWindowMessage hands out values from here up to 0xFFFF.
#define WM_REGISTERED_FIRST 0xC000

// ---- the IQFeed client ---------------------------------------------------------------------------
#define UM_IQCONNECTDATA 0x07B6
#define UM_IQLINE 0x07B7
#define UM_IQDATADISCONNECTED 0x07B8
#define UM_IQERROR 0x07B9
#define UM_IQSHUTDOWN 0x07BA
#define UM_IQDISCONNECT 0x07BC
#define UM_IQLOOKUPLINE 0x07BD
#define UM_IQLOOKUPERROR 0x07BE
#define UM_IQSTARTREQUEST 0x07BF
#define UM_IQCONNECTADMIN 0x07C0
#define UM_QUEUEVIEWREQUEST 0x81F5
#define UM_IQSYMBOLNOTFOUND 0x81F6
#define TM_IQSTART 0x83E8
#define TM_IQSTOP 0x83E9

// ---- combo boxes -----------------------------------------------------------------------------------
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160

// ---- edits -------------------------------------------------------------------------------------------
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5

// ---- sockets: notifications to a thread's socket window -------------------------------------------
#define WM_SOCKET_NOTIFY 0x0373
#define WM_SOCKET_DEAD 0x0374

// ---- the system's application messages -----------------------------------------------------------
// A retrieval failed; lParam is the error text (owned by the message when posted from a worker).
#define UM_WEBRETRIEVALERROR 0x800F
// The online tutorials page's worker found its list: lParam the owned result (entries and address).
#define UM_TUTORIALSRETRIEVED 0x8C00
// The instant configurations page's intraday download ended: wParam 1 when the file was updated.
#define UM_INTRADAYDOWNLOADDONE 0x8C01
// A history download ended: UM_FETCHDONE with wParam 0 (after an automatic update wParam is the
// result and lParam the update record); UM_FETCHFAILED with wParam the Data object's error code.
#define UM_FETCHFAILED 0x8025
#define UM_FETCHDONE 0x8026
#define UM_OPENWEBLINK 0x8041
#define UM_DATALOADED 0x8014
#define UM_SETMODIFIED 0x801A
// An investment needs its real-time network object: wParam the investment.
#define UM_CREATEREALTIMENET 0x8011
// The portfolio view opens the investment editor on the investment in lParam.
#define UM_OPENINVESTMENTEDITOR 0x801E
// An investment's e-mail notice of a hit alert: wParam the TMailNotice, owned by the receiver.
#define UM_SENDMAILNOTICE 0x8057
#define UM_DATARELOADQUERY 0x8039
#define UM_SHOWMESSAGEONCE 0x804D
#define UM_APPCLOSING 0x8052
#define UM_PREPARECLOSE UM_APPCLOSING
#define UM_CLOSEENGINES UM_APPCLOSING
#define UM_FILECLOSING UM_APPCLOSING
// Posted by the main frame to the main view: wParam 1 when the frame was minimised, 0 when it was
// restored or maximised.
#define UM_MAINWNDMINIMIZED 0x804B
// The shown solution changed: wParam its index (program manager to every registered window).
#define UM_SOLUTIONSELECTED 0x8012
// The main view's query: wParam 1 asks whether messages may be shown, 5 for the connection settings.
// Sent to a progress or group control, wParam 1 asks for its dialog control id (into the int
// lParam points to).
#define UM_MAINVIEWQUERY 0x8056
#define UM_QUERYSTATE UM_MAINVIEWQUERY
#define UM_QUERYVALUE UM_MAINVIEWQUERY
#define UM_STREAMINGSTATUS 0x8066
// A key pressed in the main view, to every registered window: wParam the key code, lParam the key
// message's lParam.
#define UM_MAINVIEWKEY 0x8033
// A setting or an investment's values changed: wParam the code (12: repaint the row of the
// investment in lParam).
#define UM_SETTINGCHANGED 0x806C
// The clock keeper's worker hands its window a new update interval (wParam, seconds).
#define UM_TIMEKEEPERINTERVAL 0x8300
// The portfolio's "Log Files Info" worker wrote the current investment's logs (no parameters).
#define UM_LOGINFOWRITTEN 0x803A
// An owner-drawn top-level menu was destroyed (posted to its style's owner, no parameters).
#define UM_MENUCLOSED 0x803E
// A graphics window's popup menu is about to open: wParam the loaded menu (CMenuExt*), lParam the
// window's menu cookie.
#define UM_PREPAREPOPUPMENU 0x803F
// A status text for the receiver's status bar: wParam points to the CString, lParam the pane.
#define UM_SETSTATUSTEXT 0x8059
// The portfolio's investments changed (broadcast); a file search also sends it for each file it
// found, wParam pointing to the path's CString and lParam the count so far.
#define UM_PORTFOLIOCHANGED 0x8022
// A file search ended (no parameters).
#define UM_SEARCHDONE 0x802A
#define UM_CHAOSSCOREREADY 0x81F4
// A control's web link was clicked: wParam points to the control's dialog id (an int), lParam to
// its address (a CString), both owned by the message while the parent handles it.
#define UM_WEBLINKCLICKED 0x82D2
// A mass-import worker finished one item (wParam its index).
#define UM_IMPORTITEMDONE 0x838A
// Runs an update later on the window's own thread; the mass import's last worker ended.
#define UM_DEFERREDUPDATE 0x838C
// Sets a control's frame kind: wParam 0, lParam points to a LONG.
#define UM_SETBORDERSTYLE 0x8390
#define UM_LEVEL1QUOTE 0x81F9
#define UM_LEVEL2QUOTE 0x81FB
#define UM_NEWSITEM 0x81FC
// Sent to the main view before another portfolio is opened: nonzero when training still runs.
#define UM_STOPTRAINING 0x804A
// Posted to the main view after a portfolio was opened (wParam 1) or dropped (wParam 0); lParam 0.
#define UM_PORTFOLIOOPENED 0x804E
// Sent to the main view once the document made and initialised the trade-system engine: wParam
// the engine's type (0 moving average, 1 networks), lParam 0.
#define UM_ENGINESLINKED 0x8043
// Posted by the updater to the window given with SetParentWnd when it asks its client to release it
// (no parameters); the client releases the updater on it. The updater's own name for it is
// UM_UPDATERRELEASE.
#define UM_UPDATERCLOSED 0x8045
#define UM_UPDATERRELEASE UM_UPDATERCLOSED
// Posted by the updater to the window given with SetParentWnd while its dialog is destroyed
// (no parameters).
#define UM_UPDATERDESTROYED 0x8044
// Posted by the updater to its client's window and to itself when the last download worker ended:
// wParam 1 when every file was downloaded, else 0.
#define UM_UPDATEDOWNLOADED 0x8029
// Posted by the updater to its client's window and to itself when the online check and the size
// queries are over, or the check failed (no parameters).
#define UM_VERSIONSCHECKED 0x8048
// Posted to the main view once start-up has shown the main window (no parameters).
#define UM_STARTUPCOMPLETE 0x8053
// ---- the main view's own application messages
// A text for the training driver's status pane: wParam the zero-terminated text (empty: the
// driver's own "Training" or "Idle").
#define UM_SETTRAININGSTATUS 0x8013
// Sent by the document before it opens a prediction file: wParam the path (zero-terminated);
// nonzero when training was running and could not be stopped.
#define UM_OPENINGFILE 0x8049
// ---- the prediction system's training (wParam the optimiser's identifier unless told) ----------
// Training started (lParam the solution in training) and ended (lParam 0).
#define UM_TRAININGSTARTED 0x8050
#define UM_PREDSYSTRAINING 0x8051
// A solution finished its training passes (lParam its index); a generation ended (lParam the count).
#define UM_SOLUTIONFINISHED 0x802B
#define UM_GENERATIONDONE 0x802D
// A network reached a new lowest error (lParam the solution).
#define UM_SOLUTIONEVALUATED 0x803B
// Moves the indicator order dialog's row wParam to index lParam of the rows without it.
#define UM_MOVEINDICATOR 0x803C
// The population was built or reset (wParam and lParam 0).
#define UM_SOLUTIONSRESET 0x804F
// A new confidence level (lParam the level).
#define UM_CONFIDENCELEVEL 0x8054
// The solution in training was loaded (lParam its index).
#define UM_SOLUTIONLOADED 0x8067
// wParam a solution: lParam 1 after it was evaluated and reported, 0 after an error update.
#define UM_SHOWSOLUTION 0x806A
#define UM_SOLUTIONPROGRESS 0x806B
// A floating analysis view closed itself (wParam its tree group, lParam its index), to its manager.
#define UM_ADVVIEWCLOSED 0x81C2
// The main program asks every prediction system for its training state.
#define UM_TRAININGSTATECHANGED 0x81C3
// lParam the address of the prediction system's results record, read in place.
#define UM_PREDSYSRESULTS 0x81CC
// The current solution's view repaints its error strip chart after it was resized.
#define UM_REFRESHERRORGRAPH 0x81CB
// wParam the phase: 0 idle, 2 training, 3 evaluating, 4 evaluating a downloaded file.
#define UM_TRAININGPHASE 0x81CE
// Progress: the position (wParam), the range (wParam low, lParam high), the display on or off
// with its label (wParam 0 off or generation progress, 1 updating, 2 evaluating solutions).
#define UM_GENERATIONPROGRESS 0x81CF
#define UM_PROGRESSRANGE 0x81D0
#define UM_PROGRESSDISPLAY 0x81D1
// Sent to the solution views: wParam the channel (0 lowest and 1 highest evaluation error as a
// whole number in lParam; 2 an evaluation and 3 the current solution, lParam a record address).
#define UM_SOLUTIONVALUES 0x81F7
// A rating tool's record retrieval ended (wParam the record's message id, lParam 1 on success).
#define UM_RATINGINFODONE 0x81F8
// The answer of a window that is busy (compared on its low 32 bits).
#define UM_ANSWER_BUSY 0x8004020Bu
// The trade systems: wParam the low 32 bits of the engine's id unless stated.
// Posted to an engine's own window: load the data file again.
#define UM_TRADESYSRELOADDATA 0x8038
// A loading code (wParam) to the engine's window; to the main view with the id in lParam.
#define UM_TRADESYSDATALOADED 0x81FD
#define UM_TRADESYSTRAININGSTARTED 0x81D3
#define UM_TRADESYSTRAINING 0x81D4
// lParam the address of the engine's results record.
#define UM_TRADESYSRESULTS 0x81CD
#define UM_TRADESYSRESET 0x8065
// The user-interface library's controls: wParam (or lParam for the tab control) the sending
// control's identifier unless stated.
// A tab's face is filled: wParam the DRAWITEMSTRUCT, the parent draws the label.
#define UM_TABDRAWITEM 0x82BC
// The tab control erased its background: wParam the CDC.
#define UM_TABERASEBKGND 0x82BD
// The extended list and its child controls. wParam identifiers are the controls' process-unique
// numbers. UM_LISTHOTCELL and the list's UM_LISTENDEDIT travel as owned payload copies.
#define UM_COMBODROPSTATE 0x04CD
#define UM_COMBOSELCHANGE 0x04CE
#define UM_LISTCOLUMNCLICK 0x800C
#define UM_LISTCOLUMNORDER 0x800D
#define UM_LISTCOLUMNWIDTH 0x800E
#define UM_LISTHOTCELL 0x82C7
#define UM_LISTSCROLL 0x82C8
#define UM_LISTCLICK 0x82C9
#define UM_LISTGETCELL 0x82CA
#define UM_LISTENDEDIT 0x82CB
// Posted: a click on a progress bar, lParam its screen point (a POINT owned by the message).
#define UM_PROGRESSCLICK 0x82CC
// Sent just before a progress bar opens its display menu (lParam 0).
#define UM_PROGRESSMENU 0x82CD
// A spin control stepped: lParam the step.
#define UM_SPINDELTA 0x82D1
// A tooltip asks its owner to draw the image area: wParam the stTipImageRequest.
#define UM_DRAWTIPIMAGE 0x82D3
// The tray icon's callback message (wParam the icon's id, lParam the mouse message).
#define UM_TRAYNOTIFY 0x82D4
// Sent by a tray icon before its tip shows: wParam a CString* with the tip, which the receiver may replace.
#define UM_TRAYTOOLTIP 0x82D5
// Sent (release) or posted (double click) by a tray icon: bring the program's window back.
#define UM_TRAYRESTORE 0x82D6
// Sent by the view handler to every registered window: wParam the TViewRequest, valid for the call.
#define UM_SHOWVIEWINFO 0x806E
// The indicator selection window: its analysis page loaded a price file, or asks for the automatic
// choice on every page (posted to the tab window, no parameters).
#define UM_INDICATORDATALOADED 0x8070
#define UM_INDICATORAUTOSELECT 0x8071
// Posted by a push pin to its parent after a click changed its state: wParam the pin's identifier.
#define UM_PUSHPINCLICKED 0x82CE
// A control reports the mouse moving over it: wParam the control's identifier, lParam the address of
// the point in the control's client coordinates (valid while the message is handled).
#define UM_CONTROLMOUSEMOVE 0x802F
// Sent to every registered window: the open file's solutions were made again (their count may differ).
#define UM_SOLUTIONSCHANGED 0x8030
// Posted by the interactive graph dialog to its owner: the dialog was resized and the graph wants
// drawing again.
#define UM_GRAPHDLGRESIZED 0x8031
// Posted by the interactive graph dialog to its owner when it closed; the owner deletes it.
#define UM_GRAPHDLGCLOSED 0x802E
// ---- the main view's data loading and new files
// Posted to the main view by a portfolio window: wParam a TPredictionFileRequest the view takes
// over and frees after it made the file.
#define UM_CREATEPREDICTIONFILE 0x8010
// wParam 1: the main view loads the open file's price data again; any other wParam is passed on.
#define UM_RELOADREQUEST 0x8017
// The document could not open a file: wParam 1 when it already logged the failure, lParam 1 when
// it did not try at all.
#define UM_FILEOPENED 0x81C6
// An opened or new file is ready: to the main view it initialises the file, broadcast wParam
// answers whether training is active.
#define UM_FILEINITIALIZED 0x8028
// Posted by the data retrieval program's document to its list view after a list file was read,
// and after a portfolio import that added entries.
#define UM_FILELOADED UM_FILEINITIALIZED
// Posted by the data retrieval program's document to its list view: the list was emptied for a
// new document.
#define UM_NEWDOCUMENT 0x8042
// Posted by the data retrieval program's download controller to its list view once a download
// ended: wParam 1 when there were entries, lParam 1 when a last-updated text changed.
#define UM_DOWNLOADDONE 0x801C
// Broadcast by the main view: the open file's engines were cleared.
#define UM_FILECLEARED 0x8023
// wParam 1: switch the trade system to the type in lParam; 0: the type in lParam, passed on.
#define UM_TRADESYSTEMTYPE 0x8064
// The end of a fundamental-data request: wParam the success flag.
#define UM_FUNDAMENTALDATARETRIEVED 0x81C8
// Posted to the main view by its reload worker: wParam the last loading code.
#define UM_DATARELOADED 0x81C7
// Broadcast by the main view once it has checked whether the fundamental view stays.
#define UM_FUNDAMENTALVIEWCHECKED 0x81C9
// Asks the main view to bring the open file's price data up to date.
#define UM_DOWNLOADREQUEST 0x801B

// ---- buttons, statics and dialogs --------------------------------------------------------------------
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)

// ---- status bars and tool bars (control messages: their numbers repeat across control classes) -------
#define CCM_SETBKCOLOR 0x2001
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETBKCOLOR CCM_SETBKCOLOR
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_OWNERDRAW 0x1000
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_CUSTOMIZE (WM_USER + 27)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETDISABLEDIMAGELIST (WM_USER + 55)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_SETDISABLEDIMAGELIST (WM_USER + 54)

// ---- common controls (their numbers repeat across control classes) ----------------------------------
#define CCM_FIRST 0x2000
#define CCM_SETUNICODEFORMAT 0x2005
#define CCM_GETUNICODEFORMAT 0x2006

// List views.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_CREATEDRAGIMAGE (LVM_FIRST + 33)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_SETHOTITEM (LVM_FIRST + 60)
#define LVM_GETHOTITEM (LVM_FIRST + 61)
#define LVM_APPROXIMATEVIEWRECT (LVM_FIRST + 64)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_SETTOOLTIPS (LVM_FIRST + 74)
#define LVM_GETTOOLTIPS (LVM_FIRST + 78)
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#define LVM_EDITLABEL LVM_EDITLABELA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHA

// Headers.
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

// Tree views.
#define TVM_FIRST 0x1100
#define TVM_INSERTITEMA (TVM_FIRST + 0)
#define TVM_DELETEITEM (TVM_FIRST + 1)
#define TVM_EXPAND (TVM_FIRST + 2)
#define TVM_GETITEMRECT (TVM_FIRST + 4)
#define TVM_GETCOUNT (TVM_FIRST + 5)
#define TVM_GETINDENT (TVM_FIRST + 6)
#define TVM_SETINDENT (TVM_FIRST + 7)
#define TVM_GETIMAGELIST (TVM_FIRST + 8)
#define TVM_SETIMAGELIST (TVM_FIRST + 9)
#define TVM_GETNEXTITEM (TVM_FIRST + 10)
#define TVM_SELECTITEM (TVM_FIRST + 11)
#define TVM_GETITEMA (TVM_FIRST + 12)
#define TVM_SETITEMA (TVM_FIRST + 13)
#define TVM_GETVISIBLECOUNT (TVM_FIRST + 16)
#define TVM_HITTEST (TVM_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TVM_FIRST + 18)
#define TVM_ENSUREVISIBLE (TVM_FIRST + 20)
#define TVM_SETTOOLTIPS (TVM_FIRST + 24)
#define TVM_GETTOOLTIPS (TVM_FIRST + 25)
#define TVM_SETITEMHEIGHT (TVM_FIRST + 27)
#define TVM_GETITEMHEIGHT (TVM_FIRST + 28)
#define TVM_SETBKCOLOR (TVM_FIRST + 29)
#define TVM_SETTEXTCOLOR (TVM_FIRST + 30)
#define TVM_GETBKCOLOR (TVM_FIRST + 31)
#define TVM_GETTEXTCOLOR (TVM_FIRST + 32)
#define TVM_GETITEMSTATE (TVM_FIRST + 39)
#define TVM_SETLINECOLOR (TVM_FIRST + 40)
#define TVM_GETLINECOLOR (TVM_FIRST + 41)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEM TVM_SETITEMA

// Tabs.
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA

// Up-down controls.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

// Progress bars.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

// Tooltips.
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_SETTOOLINFOA (WM_USER + 9)
#define TTM_HITTESTA (WM_USER + 10)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOLA (WM_USER + 15)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_GETTIPBKCOLOR (WM_USER + 22)
#define TTM_GETTIPTEXTCOLOR (WM_USER + 23)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_SETMARGIN (WM_USER + 26)
#define TTM_GETMARGIN (WM_USER + 27)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_GETTOOLINFO TTM_GETTOOLINFOA
#define TTM_SETTOOLINFO TTM_SETTOOLINFOA
#define TTM_HITTEST TTM_HITTESTA
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
#define TTM_GETCURRENTTOOL TTM_GETCURRENTTOOLA

// Date-time pickers.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETFORMAT DTM_SETFORMATA


// ---- training
// The training driver divides the CPU between the two systems again (posted to itself, no parameters).
#define UM_UPDATECPUTARGETS 0x8060

// ---- the global settings pages, to the main view or every registered window -------------------
// The integrated web browser is turned on (wParam 1) or off (0); lParam 0.
#define UM_ACTIVATEWEBBROWSER 0x8002
// Broadcast by the configuration pages once a page was applied: the display and formatting
// settings changed (no parameters).
#define UM_DISPLAYSETTINGSCHANGED 0x8019
// The autostart settings changed: the program writes its autostart entry again (no parameters).
#define UM_UPDATEAUTORUN 0x806D

// ---- the real-time dialogs of an investment, to their parent (the portfolio view) ----------------
// An option of the real-time graphs: wParam the code (0 opens the bid/ask/trade graph, 12 and 13 the
// time settings of the list dialogs, 29 with lParam 1 shows the advanced graphs: the main view's F5
// and its "Show Adv Graphs" command ...), lParam the value or the investment's handle.
#define UM_ADVGRAPHOPTION 0x805B
// Bring the main window to the top (no parameters; the main view's F6 sends it to the portfolio view).
#define UM_BRINGMAINTOTOP 0x8008
// Clear the quotes of the investment whose handle is in lParam.
#define UM_CLEARQUOTES 0x800A
// Close every real-time dialog: wParam the asking dialog's kind.
#define UM_CLOSEALLADVDLGS 0x800B
// Edit the investment whose handle is in wParam (lParam 0).
#define UM_EDITINVESTMENT 0x801D
// Edit the trades of the investment whose handle is in lParam.
#define UM_EDITTRADES 0x801F
// Open a view or tool: wParam a heap TViewRequest the receiver takes over and frees (the poster
// frees it when the post fails), lParam the handle of the asking dialog's investment or 0.
#define UM_SHOWVIEWREQUEST 0x805A
#define UM_OPENTOOLVIEW UM_SHOWVIEWREQUEST
#define UM_SHOWTOOLVIEW UM_SHOWVIEWREQUEST
// Tile the real-time dialogs (no parameters).
#define UM_TILEADVGRAPHS 0x8061
// An order for the investment whose handle is in wParam: lParam 0 buy, 1 sell, 2 short, 3 cover.
#define UM_PLACEORDER 0x8062
// A real-time dialog went away: wParam its identity, lParam 0.
#define UM_ADVGRAPHCLOSED 0x8063
#define UM_MONEYFLOWCLOSED 0x8040
#define UM_TECHCHARTCLOSED 0x805E
#define UM_LASTSALECLOSED 0x8034
#define UM_LEVELIIDLGCLOSED 0x8035

// ---- the portfolio view ----------------------------------------------------------------------------
// Check the current investment's prediction file and data location (wParam, lParam passed on).
#define UM_CHECKINVESTMENTFILES 0x8005
// Hide the real-time windows and open the Profit/Loss Calculator for the investment whose overall
// index is in wParam.
#define UM_OPENPLCALCULATOR 0x8009
// The data provider's login changed: the portfolio view refreshes the symbols it streams.
#define UM_DATAPROVIDERLOGIN 0x8016
// A page is busy (wParam 1) or free again (0).
#define UM_PAGEBUSY 0x8020
// The portfolio file changed: wParam 1 starts portfolio training at the main view, 0 reloads;
// lParam the sender's identity.
#define UM_TRAINPORTFOLIO 0x8024
// The portfolio view's deferred list actions are due (no parameters).
#define UM_PROCESSLISTACTIONS 0x803D
// Empty the list and show the launch panel in its place (no parameters).
#define UM_SHOWLAUNCHER 0x804C
// After the portfolio changed (no parameters).
#define UM_AFTERPORTFOLIOCHANGE 0x805D
// The data of the investment whose handle is in wParam changed.
#define UM_INSTDATACHANGED 0x81C4
// The stock ticker window closed (no parameters).
#define UM_TICKERCLOSED 0x81D2
// Export the investment's remembered quotes (the General page, posted to itself; no parameters).
#define UM_EXPORTQUOTES 0x8021
// The Alerts page's quote request ended; lParam the page's own copy of the result (a payload).
#define UM_ALERTPAGEQUOTE 0x8130
// Open the pop-up window of a hit price alert; lParam the receiver's own copy of the notice (a payload).
#define UM_SHOWALERTMESSAGE 0x8131
// Close the alert windows of the investment whose handle is in lParam (wParam 0).
#define UM_CLOSEALERTMESSAGES 0x8132

// ---- the tools ----------------------------------------------------------------------------------
// Add symbols to the portfolio: lParam the receiver's own copy of a TAddSymbolsRequest.
#define UM_ADDTOPORTFOLIO 0x8003
// A tool's worker finished its run (no parameters).
#define UM_TOOLRUNDONE 0x812C
// The chart tool's data-file update ended; lParam the receiver's own copy of its outcome (a payload).
#define UM_TECHCHARTFILEUPDATED 0x812D
