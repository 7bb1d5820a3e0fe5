// The frame every control of the suite derives from, over COleControl: its names answered from
// its interface table, its properties persisted with a version and reset as one when they cannot
// be read, the one rule every property setter follows, and the messages all the controls answer.
//
//   class CQXProgressCtrl : public CQXControlFrame {
//       BOOL ExchangeCustom(CPropExchange* pPX) override { return PX_Long(pPX, "Min", m_min, 0); }
//       void SetMin(LONG v) { ChangeProperty(m_min, v); }
//   };
#pragma once

#include <functional>

#include "controls/common/ColorInfo.h"
#include "controls/common/ControlModule.h"
#include "controls/common/ControlSettings.h"
#include "controls/common/PropertySheet.h"
#include "platform/gui/OleControl.h"

// A colour set's properties: "Show Colors", "Color Default", "Colors", "Color Positions" and
// "Color Direction". A set that cannot be loaded is reset to its default and answers FALSE.
BOOL PX_ColorInfo(CPropExchange* pPX, CColorInfo& info);

class CQXControlFrame : public COleControl {
public:
    // The appearance settings are read once, here (readFontWeight: see ReadQXControlSettings).
    explicit CQXControlFrame(const QXControlModuleInfo& info, bool readFontWeight = true);

    const QXControlModuleInfo& ModuleInfo() const { return m_info; }
    const QXControlIdentity& Identity() const { return *m_info.identity; }
    const stQXControlSettings& Settings() const { return m_settings; }

    // Names of the interface table first (its own and its type library's spelling), then the
    // dispatch map's.
    STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    HRESULT GetClassID(LPCLSID pclsid) override;
    // What the module registers, with the frame's own bits.
    DWORD GetMiscStatus() override;
    // The default flags without a clipped paint DC, with flicker-free activation and optimized
    // drawing.
    DWORD GetControlFlags() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // With a caption tooltip (CaptionTip), every message is handed to the tooltip first, and the
    // hit test answers one tool over the whole client area.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    // "_Version", the stock properties, then ExchangeCustom guarded as one. Loading a version
    // older than the control's, or custom properties that fail or raise, resets every property.
    // Every load (a reset too) then gives the stock font what the settings force on it.
    // Saving converts to the current version outside run mode (always with m_bAlwaysConvert).
    void DoPropExchange(CPropExchange* pPX) override;
    virtual BOOL ExchangeCustom(CPropExchange* pPX);
    // The version the control saves (the type library's major.minor by default).
    virtual DWORD CurrentVersion() const;
    // The oldest version whose data loads as it is (older data resets every property): the
    // current version unless the control reads older forms itself.
    virtual DWORD OldestLoadableVersion() const { return CurrentVersion(); }
    DWORD LoadedVersion() const { return m_dwVersionLoaded; }
    // How the last load ended: FALSE when it fell back to the defaults.
    BOOL LastLoadSucceeded() const { return m_bLastLoadOk; }
    // "Transparent" (into m_bTransparent), stored from version since on: a value that is missing
    // or cannot be read, and older data loaded, make the control transparent.
    void ExchangeTransparent(CPropExchange* pPX, DWORD since);

    // The setter rule: a value equal to the stored one changes nothing; a new one is stored and
    // the control marked modified and redrawn. Answers whether it changed.
    template <class T, class U> bool ChangeProperty(T& member, const U& value)
    {
        if (member == static_cast<T>(value)) return false;
        member = static_cast<T>(value);
        OnPropertyChanged();
        return true;
    }
    // Modified, and redrawn; a transparent control has its parent's rectangle under it repainted
    // first.
    void OnPropertyChanged();

    // The setter rule of controls that repaint through RefreshArea: a value equal to the stored
    // one changes nothing; a new one is stored, the control marked modified and its area
    // refreshed.
    template <class T, class U> void Redraw(T& member, const U& value)
    {
        if (member == static_cast<T>(value)) return;
        member = static_cast<T>(value);
        SetModifiedFlag();
        RefreshArea();
    }
    // Invalidated; a transparent control then has its parent's rectangle under it repainted.
    virtual void RefreshArea();
    // The parent's rectangle under the control invalidated and repainted at once (nothing
    // without a window or a parent).
    void RepaintParentUnder();

    // A transparent control lets its parent show through (WS_EX_TRANSPARENT).
    BOOL m_bTransparent = FALSE;
    BOOL m_bAlwaysConvert = FALSE;

    // The About box: the module's name and version over the control's window.
    void AboutBox();
    // The Properties verb: the control's pages in a modal sheet over owner.
    INT_PTR ShowProperties(HWND owner, std::span<const CLSID> pageIds, const QXOwnPage& own);

protected:
    // A system "BUTTON" window, transparent to its parent's paint: owner-drawn with the custom
    // look, else of systemStyle (BS_).
    BOOL PreCreateButtonWindow(CREATESTRUCT& cs, DWORD systemStyle);
    // The owner-draw request of a whole paint of rcBounds into pdc.
    static DRAWITEMSTRUCT WholeDrawItem(CDC* pdc, const CRect& rcBounds);
    // A check or radio state: with the system controls and a window, check is first read from
    // the window's check state.
    BOOL CheckFromWindow(BOOL& check);
    // What an opaque control fills its area with: its own back colour with the custom look, the
    // container's otherwise.
    COLORREF OpaqueBackColor();
    // The caption's place beside an indicator side pixels wide at the left of rect, or at its
    // right (the caption then right-aligned: format becomes DT_RIGHT).
    static CRect CaptionBesideIndicator(const CRect& rect, bool right, int side, UINT& format);
    // The stock font into dc; a font whose height lies outside 5 to 50 pixels is drawn 14 pixels
    // high instead, from fallback (made on first use).
    void SelectCaptionFont(CDC* dc, CFont& fallback);

    // A drawing into a caller's device context (the Draw methods): paint runs over rect with
    // scale set to the printer's rectangle against the client area (1 on screen or without a
    // window) and set back to 1 afterwards, when paint raises too. Raises E_POINTER without a dc
    // or a rect.
    void DrawForCaller(CDC* dc, RECT* rect, double& scale,
                       const std::function<void(CDC*, const CRect&)>& paint);

    // The caption's tooltip part, or null for a control without one (the default); while it is
    // empty the control has no tool.
    virtual const CString* CaptionTip() const { return nullptr; }
    // Tooltips switched on, at the first paint.
    void EnableToolTipsOnce();

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnQueryValue(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ApplyFontOnLoad();

    QXControlModuleInfo m_info;
    stQXControlSettings m_settings;
    BOOL m_bLastLoadOk = TRUE;
    bool m_bResetting = false;
    bool m_bToolTipsOn = false;
};
