// An owner-drawn tab control that paints its background, page and tab faces in two colours and
// leaves the labels, and any further decoration, to its parent (UM_TABDRAWITEM, UM_TABERASEBKGND,
// both with the control's identifier as lParam). The owner-drawn style comes from the template.
#pragma once

#include <cstdint>

#include "platform/gui/CommonControlObjects.h"

class CTabCtrlExt : public CTabCtrl {
public:
    CTabCtrlExt();
    ~CTabCtrlExt() override;

    // Repaint at once when the colour changes; answer the previous one.
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetFaceColor(COLORREF color);
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetFaceColor() const { return m_crFace; }
    // Sent whole as the lParam of the parent messages; receivers compare it with this.
    std::uint64_t GetIdentifier() const { return m_nIdentifier; }

    // A tab's face: filled, then the parent draws the label.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // The tab's face rectangle: unselected tabs reach 5 pixels into the page to join it.
    void FillItemFace(CDC* dc, const DRAWITEMSTRUCT& item);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnReflectedDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF Change(COLORREF& member, COLORREF color);

    std::uint64_t m_nIdentifier;
    COLORREF m_crBk;
    COLORREF m_crFace;
};
