/*
 * Gives the wizard's pages their common base and helpers. CreatePage stores the borrowed owner,
 * frame, program manager and record, creates the modeless dialog once and lays it over the frame,
 * while the helpers wrap property calls on hosted controls so that pages need not test for a
 * window each time.
 */
#include "app/wizard/NewZEVAFilePageBase.h"

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/_DQXRadio.h"
#include "interfaces/_DQXSlider.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/Guarded.h"
#include "uilib/QXControlWrappers.h"

void wizardpage::EnableHosted(CWnd& control, BOOL enable)
{
    if (control.GetSafeHwnd() && control.m_pCtrlSite)
        RunGuarded([&] { control.SetProperty(DISPID_ENABLED, VT_BOOL, enable ? TRUE : FALSE); });
}

BOOL wizardpage::IsChecked(CQXRadioCtrl& radio)
{
    return GetQXControlBool(&radio, DISPID_QXRADIO_Check);
}

void wizardpage::SetChecked(CQXRadioCtrl& radio, BOOL on)
{
    SetQXControlBool(&radio, DISPID_QXRADIO_Check, on);
}

int wizardpage::SliderPos(CQXSliderCtrl& slider)
{
    LONG position = 0;
    if (slider.GetSafeHwnd()) slider.GetProperty(DISPID_QXSLIDER_Pos, VT_I4, &position);
    return static_cast<int>(position);
}

void wizardpage::SetSliderPos(CQXSliderCtrl& slider, int position)
{
    if (slider.GetSafeHwnd()) slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, position);
}

void wizardpage::SetSliderRange(CQXSliderCtrl& slider, int low, int high)
{
    // InvokeHelper reads its variable arguments by these type codes, so they must match the two
    // integers passed after them.
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    if (slider.GetSafeHwnd())
        slider.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs, low,
                            high);
}

int wizardpage::CountNewFileInputs(CNewZEVAFileData* data)
{
    TIndicatorSettings* inputs = data ? data->InputIndicators : nullptr;
    if (!inputs) return 0;
    if (inputs->IsSelected(IND_CLOSE) && !inputs->IsSelected(IND_CLOSE_SECOND))
        inputs->Select(IND_CLOSE_SECOND, TRUE);
    // Has to follow the selection change above, so that the count read next includes the
    // companion.
    inputs->CountInputs();
    return inputs->InputCount;
}

CNewZEVAFilePageBase::CNewZEVAFilePageBase(const CString& name, UINT templateId)
    : CQXDialog(name, templateId, nullptr, nullptr, 0)
{}

BOOL CNewZEVAFilePageBase::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                      CNewZEVAFileData* data)
{
    // A second call also leaves the stored pointers alone, so the first owner, frame and record
    // stay in force.
    if (GetSafeHwnd()) return TRUE;
    m_pOwner = owner;
    m_pHostFrame = hostFrame;
    m_pProgramManager = programManager;
    m_pBroker = programManager;
    m_pData = data;
    if (!CDialog::Create(m_nTemplateId, owner)) return FALSE;
    m_nHelpId = m_nTemplateId;
    PlacePage();
    return TRUE;
}

void CNewZEVAFilePageBase::PlacePage()
{
    if (!GetSafeHwnd() || !m_pHostFrame || !m_pHostFrame->GetSafeHwnd() || !m_pOwner) return;
    CRect frame;
    m_pHostFrame->GetWindowRect(&frame);
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect returns
    // screen ones. A frame at 20, 30 in the owner puts the page at 31, 41 with the frame's size
    // unchanged.
    m_pOwner->ScreenToClient(&frame);
    frame.OffsetRect(kPageInset, kPageInset);
    MoveWindow(&frame, TRUE);
}

BOOL CNewZEVAFilePageBase::ApplyPage(CWnd** focus)
{
    (void)focus;
    return TRUE;
}
