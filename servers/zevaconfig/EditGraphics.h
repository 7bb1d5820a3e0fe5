// CEditGraphics: the global page "Graphics" (page 2). It edits the look of the skinned controls
// every deliverable shares (the scheme colour and the button, edge, slider and check styles) and
// the two gradient colours of the main program's graph backgrounds, with examples of each choice.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SimpleGraphWnd.h"
#include "uilib/StaticExt.h"

// A panel that shows one colour and tells its parent of clicks (STN_CLICKED, STN_DBLCLK).
class CColorSwatch : public CStaticExt {
public:
    CColorSwatch();

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Notify(WORD code);
};

class CEditGraphics : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 2;
    static constexpr COLORREF kDefaultBaseColor = 0x339ADF; // RGB(223, 154, 51)
    static constexpr int kLabelCount = 10;

    explicit CEditGraphics(CWnd* parent = nullptr);
    ~CEditGraphics() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();

    // The colour dialog for the scheme colour, and for the top or bottom graph colour.
    void ChooseSchemeColor();
    void ChooseGraphColor(BOOL top);

    COLORREF m_crTop = 0;
    COLORREF m_crBottom = 0;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_ExampleButton;
    CQXGroupCtrl m_Group;
    CQXGroupCtrl m_ExamplesGroup;
    CQXStaticCtrl m_Labels[kLabelCount];
    CQXCheckCtrl m_CheckOn;
    CQXCheckCtrl m_CheckOff;
    CQXRadioCtrl m_RadioOn;
    CQXRadioCtrl m_RadioOff;
    CQXSliderCtrl m_Slider;
    CComboBox m_ButtonType;
    CComboBox m_ButtonEdge;
    CComboBox m_SliderButton;
    CComboBox m_CheckScheme;
    CColorSwatch m_SchemeSwatch;
    CColorSwatch m_TopSwatch;
    CColorSwatch m_BottomSwatch;
    CSimpleGraphWnd m_Graph;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnButtonTypeChanged();
    void OnButtonEdgeChanged();
    void OnSliderButtonChanged();
    void OnCheckSchemeChanged();
    void OnSchemeSwatch();
    void OnTopSwatch();
    void OnBottomSwatch();
    void OnDefaultClicked();
    void OnExampleClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // Paints the three swatches and the graph example from the page's colours.
    void PaintColors();
    // Puts the examples back into their fixed states.
    void ResetExamples();
    // A new scheme from the base colour, given to every control.
    void RebuildScheme(COLORREF base);
    void StyleExampleChecks();
};
