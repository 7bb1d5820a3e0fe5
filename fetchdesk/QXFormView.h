// CQXFormView: the data retrieval program's skinned form view. It reads the control appearance
// settings, builds a colour scheme from them, and colours the child controls, lists and bitmaps a
// derived view registers by kind (after its template's controls exist) through the suite's shared
// colouring routines. A system colour change that alters the scheme or a re-read style colours
// them again; one that alters nothing leaves them and the background brush as they are.
#pragma once

#include <vector>

#include "platform/gui/Frame.h"
#include "uilib/ColorScheme.h"
#include "uilib/ControlStyles.h"

class CBrush;
struct stMenuExtStyle;

class CQXFormView : public CFormView {
    DECLARE_DYNAMIC(CQXFormView)
public:
    static constexpr double kPaleTintFactor = 0.8;
    static constexpr double kTintFactor = 0.6;
    // The form's group boxes draw a narrower border than the dialogs'.
    static constexpr short kGroupBorderWidth = 2;

    // The template comes from the given resources.
    CQXFormView(const CString& viewName, HINSTANCE resources, UINT templateId);
    ~CQXFormView() override;

    // Builds the scheme afresh and reads every appearance setting.
    void LoadControlSettings();
    // Colours every registered control, in the order of the kinds below.
    void ApplyColorScheme();
    // Alternating row backgrounds; 0 for a null or empty list.
    int ColorListRows(CListCtrlExt* list);
    // White for even rows, the scheme's PaleTint for odd ones.
    COLORREF GetRowColor(int row) const { return GetSchemeRowColor(m_Scheme, row); }
    // A popup-menu style of the scheme without a font, owned by this view.
    void FillMenuStyle(stMenuExtStyle* style);
    const CColorScheme& GetScheme() const { return m_Scheme; }

    CString m_strViewName;
    int m_nGroupStyle = 0;
    int m_nButtonStyle = 0;
    int m_nButtonSides = 0;
    int m_nCheckScheme = 0;
    int m_nSliderButton = 0;
    int m_nFontWeight = 0;
    int m_nFontHeight = 0;
    int m_nFontItalic = 0;
    int m_nFontUnderline = 0;
    int m_nFontStrikeOut = 0;
    CString m_strFaceName;
    int m_nBitmapTolerance = 0;
    CBrush* m_pBackgroundBrush = nullptr;
    // Background brushes made so far.
    int m_nBrushBuilds = 0;
    BOOL m_bPaintBackground = TRUE;
    BOOL m_bSchemeChanged = FALSE;
    CColorScheme m_Scheme{kPaleTintFactor, kTintFactor};

    // The registered children by kind; the view never owns them. `Lists` get their row colours
    // again after a system colour change, `ListsAlt` do not.
    std::vector<CListCtrlExt*> m_Lists;
    std::vector<CListCtrlExt*> m_ListsAlt;
    std::vector<CQXBitmap*> m_Bitmaps;
    std::vector<CQXBitmap*> m_BitmapsAlt;
    std::vector<CQXButtonCtrl*> m_Buttons;
    std::vector<CQXButtonCtrl*> m_ButtonsAlt;
    std::vector<CQXCheckCtrl*> m_ChecksOnBase;
    std::vector<CQXCheckCtrl*> m_Checks;
    std::vector<CQXRadioCtrl*> m_Radios;
    std::vector<CQXRadioCtrl*> m_RadiosOnBase;
    std::vector<CQXSliderCtrl*> m_Sliders;
    std::vector<CQXSliderCtrl*> m_SlidersOnBase;
    std::vector<CQXStaticCtrl*> m_Statics;
    std::vector<CQXStaticCtrl*> m_StaticsOnBase;
    std::vector<CQXGroupCtrl*> m_Groups;

protected:
    afx_msg LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    stControlLook Look() const;
    // ButtonStyle, ButtonSides, SliderButton, CheckScheme as the settings hold them now.
    static void ReadStyleSettings(int values[4]);
    void RebuildBackgroundBrush();
};
