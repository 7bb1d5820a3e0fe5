// COleControl: the control side of hosting. A control class derives from it, declares its
// dispatch map (properties and methods by dispatch id), persists its properties in
// DoPropExchange, draws in OnDraw, and fires its events through its connection point. The
// container creates it by CLSID (a module's factory, CreateComObject<CMyCtrl>), hands it a site,
// loads or resets its properties, and lets it create its child window under the container's
// window.
//
// The control's window belongs to the control: its procedure calls the control object directly,
// so the container's wrapper can be the window's permanent CWnd. A control whose
// PreCreateWindow names a system class ("BUTTON") subclasses a window of that class; what the
// system window tells its parent comes back to the control reflected as OCM_ messages.
#pragma once

#include <atomic>
#include <cstdarg>
#include <memory>

#include "platform/core/ComConnectionPoint.h"
#include "platform/core/ComModule.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/DC.h"
#include "platform/gui/DispatchMap.h"
#include "platform/gui/FontHolder.h"
#include "platform/gui/PictureHolder.h"
#include "platform/gui/PropExchange.h"

// GetControlFlags
#define clipPaintDC 0x0001u
#define pointerInactive 0x0004u
#define noFlickerActivate 0x0020u
#define windowlessActivate 0x0040u
#define canOptimizeDraw 0x0080u

// The stock properties a control's dispatch map declares (the "_StockProps" mask).
#define STOCKPROP_BACKCOLOR 0x00000001u
#define STOCKPROP_CAPTION 0x00000002u
#define STOCKPROP_FONT 0x00000004u
#define STOCKPROP_FORECOLOR 0x00000008u
#define STOCKPROP_TEXT 0x00000010u
#define STOCKPROP_BORDERSTYLE 0x00000020u
#define STOCKPROP_ENABLED 0x00000040u
#define STOCKPROP_APPEARANCE 0x00000080u

class QXGUI_API COleControl : public CWnd,
                              public IDispatch,
                              public IQxOleControl,
                              public IConnectionPointContainer {
public:
    COleControl();
    ~COleControl() override;

    // ---- COM: one reference count for every interface; the last Release destroys the window
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // Counts as a live object of the module until destroyed (CreateComObject calls it).
    void AttachModule(CComServerModule* module);
    ULONG RefCount() const { return m_refs.load(); }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
    // Names of the dispatch map, without regard to case.
    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    // Through the dispatch map: a property get also answers DISPATCH_METHOD | DISPATCH_PROPERTYGET.
    STDMETHODIMP Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    STDMETHODIMP CtlSetClientSite(IQxControlSite* site) override;
    STDMETHODIMP CtlGetMiscStatus(DWORD* status) override;
    STDMETHODIMP CtlGetClassID(CLSID* clsid) override;
    STDMETHODIMP CtlGetEventInterface(IID* iid) override;
    STDMETHODIMP CtlInitNew() override;
    STDMETHODIMP CtlLoad(const BYTE* data, ULONG size) override;
    STDMETHODIMP CtlSave(HGLOBAL* out, BOOL clearDirty) override;
    STDMETHODIMP CtlLoadKeyed(IPropertyBag* bag) override;
    STDMETHODIMP CtlSaveKeyed(IPropertyBag* bag, BOOL clearDirty) override;
    STDMETHODIMP CtlIsDirty() override;
    STDMETHODIMP CtlSetExtent(SIZEL* himetric) override;
    STDMETHODIMP CtlGetExtent(SIZEL* himetric) override;
    STDMETHODIMP CtlCreateWindow(HWND parent, const RECT* rect, UINT id, DWORD style, HWND* out) override;
    STDMETHODIMP CtlGetWindow(HWND* out) override;
    STDMETHODIMP CtlDraw(HDC dc, const RECT* bounds) override;
    STDMETHODIMP CtlAmbientChanged(DISPID id) override;
    STDMETHODIMP CtlFreezeEvents(BOOL freeze) override;
    STDMETHODIMP CtlClose() override;

    // The control whose window this is, else null.
    static COleControl* FromControlWindow(HWND hWnd);

    // ---- set up by the derived constructor
    // The dispatch interface the control answers besides IDispatch, and its event interface.
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    // The size a fresh control (InitNew) starts with, in pixels.
    void SetInitialSize(int cx, int cy);
    // A control that frames others (its misc status says so).
    void EnableSimpleFrame() { m_bSimpleFrame = TRUE; }

    // ---- overridables
    virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid);
    virtual void DoPropExchange(CPropExchange* pPX);
    // Every property to its default: DoPropExchange through a reset exchange.
    virtual void OnResetState();
    virtual DWORD GetMiscStatus();
    virtual DWORD GetControlFlags();
    virtual HRESULT GetClassID(LPCLSID pclsid);
    // The size the container proposes, in HIMETRIC; the control may change it. FALSE refuses.
    virtual BOOL OnSetExtent(LPSIZEL lpSizeL);
    virtual void OnAmbientPropertyChange(DISPID dispid);
    virtual void OnSetClientSite();
    virtual void OnFreezeEvents(BOOL bFreeze);
    virtual void OnEnabledChanged();
    virtual void OnFontChanged();
    virtual void OnTextChanged();
    virtual void OnForeColorChanged();
    virtual void OnBackColorChanged();
    virtual void OnBorderStyleChanged();
    virtual void OnAppearanceChanged();
    // A tool under the point: its id (and *pTI filled, lpszText from malloc, which the framework
    // frees), or -1. The default finds none.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;

    // ---- the window
    // Creates the control's window (PreCreateWindow may name a system class to subclass).
    BOOL CreateControlWindow(HWND hWndParent, const CRect& rcPos, UINT nID = 0,
                             DWORD dwStyle = WS_CHILD | WS_VISIBLE);
    void RecreateControlWindow();
    // TRUE when the window is a system class's (PreCreateWindow named one).
    BOOL IsSubclassedControl() const { return m_bSubclassed; }
    void GetControlSize(int* pcx, int* pcy) const;
    BOOL SetControlSize(int cx, int cy);
    // The control's rectangle in its parent's client coordinates.
    BOOL GetRectInContainer(LPRECT lpRect) const;
    void InvalidateControl(LPCRECT lpRect = nullptr, BOOL bErase = TRUE);
    void Refresh();
    // A printing DC or a host's own DC gets the same drawing as the window.
    void DrawContent(CDC* pDC, const CRect& rc);

    // ---- stock properties
    OLE_COLOR GetBackColor() const { return m_clrBackColor; }
    void SetBackColor(OLE_COLOR color);
    OLE_COLOR GetForeColor() const { return m_clrForeColor; }
    void SetForeColor(OLE_COLOR color);
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled);
    BSTR GetText() const;
    void SetText(LPCSTR pszText);
    const CString& InternalGetText() const { return m_strText; }
    IDispatch* GetFont() const;
    void SetFont(IDispatch* pFontDisp);
    CFontHolder& InternalGetFont() { return m_font; }
    CFont* SelectStockFont(CDC* pDC);
    CFont* SelectFontObject(CDC* pDC, CFontHolder& fontHolder);
    short GetBorderStyle() const { return m_sBorderStyle; }
    void SetBorderStyle(short sBorderStyle);
    short GetAppearance() const { return m_sAppearance; }
    void SetAppearance(short sAppearance);
    OLE_HANDLE GetHwnd() const { return reinterpret_cast<OLE_HANDLE>(m_hWnd); }
    // The stock properties the dispatch map declares.
    DWORD GetStockPropMask() const;
    // For one-way properties of the dispatch map.
    [[noreturn]] void GetNotSupported();
    [[noreturn]] void SetNotSupported();
    // Raises the error the container's caller sees.
    [[noreturn]] void ThrowError(SCODE sc, LPCSTR pszDescription = nullptr, UINT nHelpID = 0);

    // ---- ambient properties of the container
    BOOL GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp);
    OLE_COLOR AmbientBackColor();
    OLE_COLOR AmbientForeColor();
    CString AmbientDisplayName();
    // With a reference for the caller (null without a container font).
    IDispatch* AmbientFont();
    LCID AmbientLocaleID();
    short AmbientAppearance();
    short AmbientTextAlign();
    // Run mode: TRUE unless the container says it is designing (also without a site).
    BOOL AmbientUserMode();
    BOOL AmbientUIDead();
    BOOL AmbientShowGrabHandles();
    BOOL AmbientShowHatching();

    // ---- colours and events
    COLORREF TranslateColor(OLE_COLOR clrColor, HPALETTE hpal = nullptr);
    // Fires to every sink unless events are frozen: pbParams lists the arguments' VTS_ types,
    // followed by the values (VTS_I2 as int, VTS_BSTR as LPCSTR, VTS_BOOL as BOOL, VTS_R4 as
    // double, pointers VTS_P… as addresses).
    void FireEvent(DISPID dispid, const BYTE* pbParams, ...);
    void FireEvent(DISPID dispid, const char* pszParams, ...);
    void FireClick();
    void FireDblClick();
    void FireKeyDown(USHORT* pnChar, short nShiftState);
    void FireKeyUp(USHORT* pnChar, short nShiftState);
    void FireKeyPress(USHORT* pnChar);
    void FireMouseDown(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
    void FireMouseUp(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
    void FireMouseMove(short nButton, short nShiftState, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
    BOOL AreEventsFrozen() const { return m_nFreezeEvents > 0; }

    // ---- persistence
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }
    // "_Version": see CPropExchange::ExchangeVersion.
    BOOL ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    // "_ExtentX", "_ExtentY" (HIMETRIC).
    BOOL ExchangeExtent(CPropExchange* pPX);
    // "_StockProps" (the mask), then those of "Caption" or "Text", "ForeColor", "BackColor",
    // "Font", "BorderStyle", "Enabled" and "Appearance" the mask names.
    void ExchangeStockProps(CPropExchange* pPX);
    BOOL IsConvertingVBX() const { return FALSE; }

    // ---- tooltips
    void EnableToolTips(BOOL bEnable = TRUE);
    // Hands a mouse message (and others, for the tooltip's timing) to the tooltip, after finding
    // the tool under the cursor with OnToolHitTest.
    void FilterToolTipMessage(MSG* pMsg);
    CToolTipCtrl* GetToolTip() const { return m_pToolTip.get(); }

    IQxControlSite* GetClientSite() const { return m_pClientSite; }

protected:
    static const AFX_DISPMAP* GetThisDispatchMap();
    virtual const AFX_DISPMAP* GetDispatchMap() const;

    // The framework's handlers; a derived map's entries come first.
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    OLE_COLOR m_clrBackColor;
    OLE_COLOR m_clrForeColor;
    BOOL m_bEnabled = TRUE;
    CString m_strText;
    CFontHolder m_font;
    short m_sBorderStyle = 0;
    short m_sAppearance = 0;
    SIZE m_cxExtent{}; // HIMETRIC
    BOOL m_bModified = FALSE;
    BOOL m_bInitialized = FALSE;
    DWORD m_dwVersionLoaded = 0; // written by the version exchange

private:
    friend LRESULT CALLBACK QxControlWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void ControlCreateHook(HWND hWnd, void* context);
    void DestroyControlWindow();
    void FireEventV(DISPID dispid, const BYTE* pbParams, va_list args);
    BOOL LoadWith(CPropExchange& px);
    void PrepareToolTip(MSG* pMsg);

    std::atomic<ULONG> m_refs{0};
    CComServerModule* m_module = nullptr;
    IID m_iidPrimary{};
    IID m_iidEvents{};
    std::unique_ptr<CConnectionPoint> m_eventPoint;
    IQxControlSite* m_pClientSite = nullptr;
    int m_nFreezeEvents = 0;
    BOOL m_bSimpleFrame = FALSE;
    BOOL m_bSubclassed = FALSE;
    BOOL m_bToolTips = FALSE;
    INT_PTR m_nLastHit = -1;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    CRect m_rcLastPos;
    UINT m_nLastId = 0;
    DWORD m_dwLastStyle = 0;
};

#define EVENT_PARAM(vtsParams) reinterpret_cast<const BYTE*>(vtsParams)

// Stock entries of a control's dispatch map.
#define DISP_STOCKPROP_BACKCOLOR()                                                                           \
    {"BackColor",                                                                                            \
     DISPID_BACKCOLOR,                                                                                       \
     VT_COLOR,                                                                                               \
     &qxdisp::GetThunk<&COleControl::GetBackColor>,                                                          \
     &qxdisp::PutThunk<&COleControl::SetBackColor>,                                                          \
     nullptr,                                                                                                \
     STOCKPROP_BACKCOLOR},
#define DISP_STOCKPROP_FORECOLOR()                                                                           \
    {"ForeColor",                                                                                            \
     DISPID_FORECOLOR,                                                                                       \
     VT_COLOR,                                                                                               \
     &qxdisp::GetThunk<&COleControl::GetForeColor>,                                                          \
     &qxdisp::PutThunk<&COleControl::SetForeColor>,                                                          \
     nullptr,                                                                                                \
     STOCKPROP_FORECOLOR},
#define DISP_STOCKPROP_ENABLED()                                                                             \
    {"Enabled",                                                                                              \
     DISPID_ENABLED,                                                                                         \
     VT_BOOL,                                                                                                \
     &qxdisp::GetThunk<&COleControl::GetEnabled>,                                                            \
     &qxdisp::PutThunk<&COleControl::SetEnabled>,                                                            \
     nullptr,                                                                                                \
     STOCKPROP_ENABLED},
#define DISP_STOCKPROP_CAPTION()                                                                             \
    {"Caption",                                                                                              \
     DISPID_CAPTION,                                                                                         \
     VT_BSTR,                                                                                                \
     &qxdisp::GetThunk<&COleControl::GetText>,                                                               \
     &qxdisp::PutThunk<&COleControl::SetText>,                                                               \
     nullptr,                                                                                                \
     STOCKPROP_CAPTION},
#define DISP_STOCKPROP_TEXT()                                                                                \
    {"Text",                                                                                                 \
     DISPID_TEXT,                                                                                            \
     VT_BSTR,                                                                                                \
     &qxdisp::GetThunk<&COleControl::GetText>,                                                               \
     &qxdisp::PutThunk<&COleControl::SetText>,                                                               \
     nullptr,                                                                                                \
     STOCKPROP_TEXT},
#define DISP_STOCKPROP_FONT()                                                                                \
    {"Font",                                                                                                 \
     DISPID_FONT,                                                                                            \
     VT_FONT,                                                                                                \
     &qxdisp::GetThunk<&COleControl::GetFont>,                                                               \
     &qxdisp::PutThunk<&COleControl::SetFont>,                                                               \
     nullptr,                                                                                                \
     STOCKPROP_FONT},
#define DISP_STOCKPROP_BORDERSTYLE()                                                                         \
    {"BorderStyle",                                                                                          \
     DISPID_BORDERSTYLE,                                                                                     \
     VT_I2,                                                                                                  \
     &qxdisp::GetThunk<&COleControl::GetBorderStyle>,                                                        \
     &qxdisp::PutThunk<&COleControl::SetBorderStyle>,                                                        \
     nullptr,                                                                                                \
     STOCKPROP_BORDERSTYLE},
#define DISP_STOCKPROP_APPEARANCE()                                                                          \
    {"Appearance",                                                                                           \
     DISPID_APPEARANCE,                                                                                      \
     VT_I2,                                                                                                  \
     &qxdisp::GetThunk<&COleControl::GetAppearance>,                                                         \
     &qxdisp::PutThunk<&COleControl::SetAppearance>,                                                         \
     nullptr,                                                                                                \
     STOCKPROP_APPEARANCE},
#define DISP_STOCKPROP_HWND()                                                                                \
    {"hWnd", DISPID_HWND, VT_EMPTY, &qxdisp::GetThunk<&COleControl::GetHwnd>, nullptr, nullptr, 0},
#define DISP_STOCKFUNC_REFRESH()                                                                             \
    {"Refresh", DISPID_REFRESH, VT_EMPTY, nullptr, nullptr, &qxdisp::CallThunk<&COleControl::Refresh>, 0},

// A control's events, for readers of the class and for GetIDsOfNames on the sink side.
struct AFX_EVENTMAP_ENTRY {
    LPCSTR pszName;
    DISPID dispid;
    LPCSTR pszParams;
};
#define DECLARE_EVENT_MAP()                                                                                  \
public:                                                                                                      \
    static const AFX_EVENTMAP_ENTRY* GetEventMap();                                                          \
                                                                                                             \
protected:
#define BEGIN_EVENT_MAP(theClass, baseClass)                                                                 \
    const AFX_EVENTMAP_ENTRY* theClass::GetEventMap()                                                        \
    {                                                                                                        \
        static const AFX_EVENTMAP_ENTRY _eventEntries[] = {
#define EVENT_CUSTOM_ID(pszName, dispid, pfnFire, vtsParams) {pszName, dispid, vtsParams},
#define EVENT_STOCK_CLICK() {"Click", DISPID_CLICK, VTS_NONE},
#define EVENT_STOCK_DBLCLICK() {"DblClick", DISPID_DBLCLICK, VTS_NONE},
#define END_EVENT_MAP()                                                                                      \
    {                                                                                                        \
        nullptr, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    return _eventEntries;                                                                                    \
    }

// Runs a control's custom exchanges as one: any exception is dropped and counts as a failure.
template <class F> BOOL AfxExchangeGuarded(F&& exchanges) noexcept
{
    try {
        return exchanges() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}
