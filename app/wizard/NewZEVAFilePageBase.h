// CNewZEVAFilePageBase: the contract between the new prediction-file wizard and its pages. A page
// is a modeless child dialog made once, laid over the wizard's frame control, applied into the
// wizard's data record and described in one paragraph.
#pragma once

#include "app/core/CoreDialogs.h"
#include "uilib/QXDialog.h"

class CZEVAProgMngr;

// What the pages share: the security types they test, the data provider they sign in and the
// message box style that offers to remember a Yes or No.
namespace wizardpage {
inline constexpr int kStock = 0;
inline constexpr int kFund = 1;
inline constexpr int kIndex = 2;
inline constexpr int kFuture = 3;
inline constexpr int kForex = 4;
inline constexpr int kOption = 5;
inline constexpr int kIQFeedProvider = 1;
inline constexpr UINT kRememberYesNoStyle = 0x02000000;
inline constexpr const char* kSetupDefaults = "SetupDefaults";
// Enables a hosted control through its Enabled property; a control without a site is left alone.
void EnableHosted(CWnd& control, BOOL enable);
// A QX radio's check mark.
BOOL IsChecked(CQXRadioCtrl& radio);
void SetChecked(CQXRadioCtrl& radio, BOOL on);
// A QX slider's position and range; a slider without a window reads 0 and ignores the put.
int SliderPos(CQXSliderCtrl& slider);
void SetSliderPos(CQXSliderCtrl& slider, int position);
void SetSliderRange(CQXSliderCtrl& slider, int low, int high);
// The input count of the new file's own (not yet saved) input set: Close brings its companion
// flag into the set first. 0 without a set.
int CountNewFileInputs(CNewZEVAFileData* data);
} // namespace wizardpage

class CNewZEVAFilePageBase : public CQXDialog {
public:
    // The page lies this many pixels right of and below its frame's corner.
    static constexpr int kPageInset = 11;

    CNewZEVAFilePageBase(const CString& name, UINT templateId);

    // The base step of every page's own CreatePage: TRUE at once when the window exists; else
    // keeps the wizard, its frame control, the program manager's broker (none without one) and the
    // record, makes the dialog as the wizard's child and places it.
    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // Over the frame control's rectangle, kPageInset pixels right and down.
    void PlacePage();
    // TRUE when the page's values are in the record; FALSE when a check failed, the user was told
    // why and focus (when given) names the control to mend. The base writes nothing.
    virtual BOOL ApplyPage(CWnd** focus);
    // The paragraph the wizard shows above the page.
    virtual CString GetDescription() const { return CString(); }
    // Enter never closes a page.
    void OnOK() override {}

    CWnd* m_pOwner = nullptr;
    CWnd* m_pHostFrame = nullptr;
    CZEVAProgMngr* m_pProgramManager = nullptr;
    CNewZEVAFileData* m_pData = nullptr;
    BOOL m_bCreated = FALSE;
    UINT m_nHelpId = 0;
};
