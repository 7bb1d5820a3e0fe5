// CPushPinButton: the owner-drawn pin above the view area while an advanced view is shown. It
// draws one of two bitmaps, is transparent around the pin (a layered child keyed on the image's
// transparent colour), shows the pinned image while a press on it is held over it, and after a
// click that changed its state posts UM_PUSHPINCLICKED to its parent.
#pragma once

#include "platform/core/WinMessages.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"

class CQXBitmap;

// Bitmap resources of the two states.
enum : UINT {
    IDB_PUSHPIN_PINNED = 528,
    IDB_PUSHPIN_UNPINNED = 530,
};

class CPushPinButton : public CButton {
public:
    CPushPinButton();
    ~CPushPinButton() override;
    CPushPinButton(const CPushPinButton&) = delete;
    CPushPinButton& operator=(const CPushPinButton&) = delete;

    // Creates the button owner-drawn and prepares it as a subclassed one.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Takes over an existing button of a dialog or form.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    void SetPinned(BOOL pinned);
    BOOL IsPinned() const { return m_bPinned; }
    // Custom 0: the system button face.
    void SetBkColor(BOOL custom, COLORREF color);
    // Sent whole in wParam; unique in the process.
    ULONGLONG GetIdentifier() const { return m_nIdentifier; }
    BOOL IsTracking() const { return m_bTracking; }
    BOOL IsHot() const { return m_bHot; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    virtual void PreSubclassWindow();
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    void LoadImages();
    void ColorizeImages();
    void FitToImage();
    void ReloadImages();
    void DeleteImages();

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

    ULONGLONG m_nIdentifier;
    BOOL m_bLayered = TRUE;
    BOOL m_bPinned = FALSE;
    BOOL m_bHot = FALSE;
    BOOL m_bCustomColor = FALSE;
    COLORREF m_crCustom = RGB(0x80, 0x80, 0x80);
    CQXBitmap* m_pPinnedImage = nullptr;
    CQXBitmap* m_pUnpinnedImage = nullptr;
    CRect m_rcButton;
    BOOL m_bTracking = FALSE;
    BOOL m_bImagesLoaded = FALSE;
};
