// CEditConfigBase: the base of every configuration page. A page is a modeless skinned child
// dialog that the host places exactly over the main program's view area. The base gives every
// page the same life: creation from its template, registration with the program manager's
// broker, the modified flag behind the Apply and Cancel buttons, Apply / Cancel / Default,
// Escape swallowed, and resizing with the view area.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CCOMContainer;
class CZEVAProgMngr;
struct IGeneticNN;
struct ITickerbook;

class CEditConfigBase : public CQXDialog {
public:
    // The height change with which the host asks a page to fit the view area again.
    static constexpr int kRefitHeight = 10000;

    // A global page: its dialog and broker name is the host's name for the page number.
    CEditConfigBase(int pageNumber, UINT templateId, CWnd* parent);
    // A page of the open prediction file (page number -1).
    CEditConfigBase(const CString& name, UINT templateId, CWnd* parent);
    ~CEditConfigBase() override;

    // The host's names of the global pages: 0 the host, 1 to 10 the pages, else
    // "Unknown ZEVAConfigView".
    static CString GetPageName(int pageNumber);

    // Creates the page window over the view area and registers it; 1 on success, 0 for a missing
    // parent, program manager or container or a template that cannot be made.
    int Create(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr,
               CQXButtonCtrl* applyButton, CQXButtonCtrl* cancelButton, RECT* pageRect = nullptr);
    // The page's initialisation, called by the host right after construction; 1 on success.
    virtual int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr);

    void UpdateButtons();
    void SetModified();
    // For controls that also change while the page initialises: only once it is initialised.
    void SetModifiedAfterInit();
    // Tells the main program that the open file changed.
    void SetFileModified();
    void ShowPage(int showCmd);
    // The view area changed by (dx, dy); dy 10000 fits the page to the view area again and sets
    // dy to 0. 0 without a parent.
    virtual int Resize(int& dx, int& dy);
    // How much a page of the rectangle's size must grow to fill the view area.
    CSize GetSizeToView(const RECT& rect) const;
    // Moves the page over the view area (in the parent's client coordinates).
    void PlaceOverView();

    virtual int IsModified() { return m_bModified; }
    // Stores the page's values; every page overrides it.
    virtual void SaveSettings() {}
    // The host replaced the open file's trade system (the pages that follow it override this).
    virtual void OnTradeSystemLinked() {}

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Reloads the stored values; the base only clears the modified flag.
    void OnCancel() override;

    CZEVAProgMngr* GetProgMngr() const;

    // A boolean property of one of the suite's controls (a check box's or radio button's check);
    // FALSE for a control without a window.
    static BOOL IsControlOn(CWnd& control, DISPID id);
    static void SetControlOn(CWnd& control, DISPID id, BOOL on);
    // The position of one of the suite's sliders; 0 for a slider without a window.
    static int SliderPos(CWnd& slider);
    static void SetSliderPos(CWnd& slider, int position);

    // m_pParentWnd (the main program's view window) is the dialog's own.
    int m_nPageNumber = -1;
    CWnd* m_pViewCtrl = nullptr;
    CQXButtonCtrl* m_pApplyButton = nullptr;
    CQXButtonCtrl* m_pCancelButton = nullptr;
    RECT m_rcPage{};
    int m_bInitialised = 0;
    int m_bModified = 0;
    int m_nShowCmd = SW_HIDE;
    int m_bClientEdge = 1;
    CCOMContainer* m_pCOMContainer = nullptr;

protected:
    // Set while a Ctrl key is offered to the main window, which may offer it back.
    BOOL m_bForwardingKey = FALSE;
    // The open file's optimiser and security data in the page's container; null when it has none.
    IGeneticNN* Optimiser() const;
    ITickerbook* SecurityData() const;
    // The controls of every settings page: Apply, Cancel, Default and the group frame.
    static void ExchangePageControls(CDataExchange* pDX, CQXButtonCtrl& apply, CQXButtonCtrl& cancel,
                                     CQXButtonCtrl& byDefault, CQXGroupCtrl& group);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnApplyClicked();
    void OnCancelClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void ClearFields();
};
