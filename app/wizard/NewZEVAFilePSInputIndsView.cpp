/*
 * Runs the wizard page where input indicators are chosen, hosting the m_Indicators window inside a
 * tab control. CreatePage fetches the tickerbook's input set and loads it. ShowPage refreshes
 * symbol, security type, data columns and optimised mode on each show, because settings such as
 * the last can be changed by CNewZEVAFilePSAdvTrainOptionsView. ApplyPage stores the choices and
 * derives the output series from them. Tab notifications are passed on to m_Indicators.
 */
#include "app/wizard/NewZEVAFilePSInputIndsView.h"

#include "app/wizard/WizardResource.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/WinMessages.h"

using namespace wizardpage;

namespace {

// Bits of the data-availability mask: close, open, high and low, volume, open interest.
constexpr WORD kCloseOnly = 1;
// The sum of the first four bits, 1 + 2 + 4 + 8; the fifth, 16, is open interest and brings
// kAllColumns to 31.
constexpr WORD kNoOpenInterest = 15;
constexpr WORD kAllColumns = 31;

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFilePSInputIndsView, CNewZEVAFilePageBase)
ON_NOTIFY(TCN_SELCHANGE, IDC_INPUTS_TAB, &CNewZEVAFilePSInputIndsView::OnTabChanged)
ON_MESSAGE(UM_TABDRAWITEM, &CNewZEVAFilePSInputIndsView::OnTabDrawItem)
END_MESSAGE_MAP()

CNewZEVAFilePSInputIndsView::CNewZEVAFilePSInputIndsView()
    : CNewZEVAFilePageBase("CNewZEVAFilePSInputIndsView", IDD_NEW_FILE_INPUT_INDS)
{}

CNewZEVAFilePSInputIndsView::~CNewZEVAFilePSInputIndsView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFilePSInputIndsView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INPUTS_TAB, m_Tab);
}

// Intraday matters for futures only, which lose the open interest bit: 15 in place of 31. An
// unknown type gives 0, no columns at all.
WORD CNewZEVAFilePSInputIndsView::DataMaskFor(int securityType, BOOL intraday)
{
    switch (securityType) {
    case kStock:
    case kIndex:
    case kForex: return kAllColumns;
    case kFund: return kCloseOnly;
    case kFuture: return intraday ? kNoOpenInterest : kAllColumns;
    default: return 0;
    }
}

SHORT CNewZEVAFilePSInputIndsView::SecurityType() const
{
    // Zero stands when there is no tickerbook to ask.
    SHORT type = 0;
    if (m_pData && m_pData->Engines.m_pTickerbook) m_pData->Engines.m_pTickerbook->get_SecurityType(&type);
    return type;
}

BOOL CNewZEVAFilePSInputIndsView::OptimizeIndicators() const
{
    BOOL on = FALSE;
    if (m_pData && m_pData->Engines.m_pGeneticNN) m_pData->Engines.m_pGeneticNN->get_OptimizeIndicators(&on);
    return on ? TRUE : FALSE;
}

CString CNewZEVAFilePSInputIndsView::GetDescription() const
{
    // Asked anew on each call, so the text follows the switch that the training options page
    // stores in the engine.
    if (OptimizeIndicators())
        return "Optimized Indicators Active, no selections are necessary since this will be automatically "
               "optimized during training, Adjust Indicator Periods only";
    return "Select which indicators to use for the Prediction System's inputs or click the \"Analysis\" "
           "tab to have the indicators automatically selected";
}

BOOL CNewZEVAFilePSInputIndsView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                             CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_INPUT_INDS;
    TNNSet<float>* inputs = nullptr;
    if (m_pData && m_pData->Engines.m_pTickerbook &&
        FAILED(m_pData->Engines.m_pTickerbook->GetIndicatorSet(TRUE, &inputs)))
        inputs = nullptr;
    // Null when there is no tickerbook or the call fails; the indicator window is then not created
    // and ApplyPage skips the input settings.
    m_pInputs = inputs;
    // Set before the window is made: a show while it is being made finds the page complete.
    m_bCreated = TRUE;
    if (!m_pData) return TRUE;
    // The tabs fill the page as the wizard sized it, so that their strip shows below the pages.
    if (m_Tab.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_Tab.MoveWindow(&client, FALSE);
    }

    CString symbol;
    if (m_pData->Engines.ReadSymbol(symbol)) m_Indicators.SetSymbol(symbol);
    m_Indicators.SetSecurityType(static_cast<WORD>(SecurityType()));
    m_Indicators.SetIndicatorSet(m_pInputs);
    // Symbol, security type and set are given to m_Indicators before its window is created, and
    // the settings are transferred only if Create succeeds.
    if (m_pInputs && m_Tab.GetSafeHwnd() &&
        m_Indicators.Create(this, &m_pData->Engines, &m_Tab, m_pProgramManager, 1, 1))
        m_Indicators.TransferFileSettings(m_pInputs, 1);
    m_Indicators.SetOptimizedMode(OptimizeIndicators() ? 1 : 0);
    if (m_Tab.GetSafeHwnd()) {
        m_Tab.SetBkColor(GetScheme().Lightest);
        m_Tab.SetFaceColor(m_Indicators.m_Scheme.Lightest);
    }
    return TRUE;
}

void CNewZEVAFilePSInputIndsView::ShowPage(int command)
{
    // Only a show refreshes the indicators; any other command goes straight to ShowWindow.
    if (command == SW_SHOW && m_pData && m_bCreated) {
        m_Indicators.SetSymbol(m_pData->Engines.GetSymbol());
        LONG intraday = 0;
        if (m_pData->Engines.m_pTickerbook) m_pData->Engines.m_pTickerbook->get_IsIntradayData(&intraday);
        const SHORT type = SecurityType();
        // The mask goes in before RefreshAvailability so that the refresh works from the current
        // columns.
        m_Indicators.SetDataMask(DataMaskFor(type, intraday != 0));
        if (m_Indicators.GetSafeHwnd()) m_Indicators.RefreshAvailability();
        m_Indicators.SetSecurityType(static_cast<WORD>(type));
        m_Indicators.SetOptimizedMode(OptimizeIndicators() ? 1 : 0);
    }
    ShowWindow(command);
}

void CNewZEVAFilePSInputIndsView::OnTabChanged(NMHDR* /*header*/, LRESULT* result)
{
    if (m_Tab.GetSafeHwnd()) m_Indicators.ShowPage(m_Tab.GetCurSel());
    if (result) *result = 0;
}

LRESULT CNewZEVAFilePSInputIndsView::OnTabDrawItem(WPARAM wParam, LPARAM /*lParam*/)
{
    // The draw structure arrives as a pointer in wParam.
    m_Indicators.DrawTabItem(reinterpret_cast<const DRAWITEMSTRUCT*>(wParam));
    return 0;
}

BOOL CNewZEVAFilePSInputIndsView::ApplyPage(CWnd** /*focus*/)
{
    if (!m_pData) return TRUE;
    TIndicatorSettings* outputs = m_pData->OutputIndicators;
    // Reset first so that series chosen by an earlier apply do not linger.
    if (outputs) outputs->ResetToDefaults();
    if (m_pInputs) {
        // Called with 0 here and 1 in CreatePage: the window's choices go into m_pInputs, and the
        // steps below read them.
        if (m_Indicators.GetSafeHwnd()) m_Indicators.TransferFileSettings(m_pInputs, 0);
        m_pInputs->UpdateDerivedFlags();
        // The close is forced on as an input whatever the user chose.
        m_pInputs->Select(IND_CLOSE, TRUE);
    }
    if (outputs) {
        // The close is also a fixed output, while the other series follow the inputs. Inputs using
        // high and low give the outputs close, high and low; with no input set only the close is
        // selected here.
        outputs->Select(IND_CLOSE, TRUE);
        // The output series are the raw series the inputs need.
        for (int series : {IND_OPEN, IND_HIGH, IND_LOW, IND_VOLUME})
            outputs->Select(series, m_pInputs && m_pInputs->IsSelected(series));
    }
    if (m_Indicators.GetSafeHwnd()) m_pData->IndicatorWindowsText = m_Indicators.GetSummaryText();
    if (m_pData->Engines.m_pTickerbook)
        m_pData->Engines.m_pTickerbook->put_SecurityType(
            static_cast<SHORT>(m_Indicators.GetCoefs().SecurityType));
    return TRUE;
}
