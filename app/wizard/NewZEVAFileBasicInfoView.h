// CNewZEVAFileBasicInfoView: the wizard's first page, where the user names the security: symbol,
// type, name, exchange and notes. Its results go straight into the new file's security-data object.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "foundation/market/MarketIndexList.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/ExchangeList.h"
#include "uilib/QXControlWrappers.h"

class CNewZEVAFileBasicInfoView : public CNewZEVAFilePageBase {
public:
    // The type combo's last item, after the six security types.
    static constexpr int kTemplateItem = 6;

    CNewZEVAFileBasicInfoView();
    ~CNewZEVAFileBasicInfoView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    void OnSymbolChange();
    void OnSymbolKillFocus();
    void OnIndexEditChange();
    void OnIndexSelChange();
    void OnExchangeChanged();
    void OnSecurityTypeChanged();
    void OnShowWindow(BOOL show, UINT status);
    void OnAutoFillDetails();

    CQXStaticCtrl m_SymbolLink, m_TypeLabel, m_NameLabel, m_ExchangeLabel, m_DataFromLink, m_NotesLabel;
    CQXButtonCtrl m_AutoFill;
    CEdit m_SymbolEdit, m_NameEdit, m_NotesEdit;
    CComboBox m_IndexCombo, m_TypeCombo, m_ExchangeCombo;

    CString m_strSymbol, m_strName, m_strNotes;
    int m_nSecurityType = 0;
    int m_nExchange = -1;
    BOOL m_bSymbolPresent = FALSE;
    BOOL m_bSymbolGuard = FALSE;
    int m_nPreviousType = -1;
    CMarketIndexList m_MarketIndexes;
    CExchangeList m_Exchanges;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    ITickerbook* Book() const;
    void ToggleTemplate(BOOL on);
    void UpdateAutoFillButton();
    void ApplyGuessedType();
    void SyncSymbolAndExchange(BOOL fromSymbolEdit);
    void SetSymbolEditText(const CString& text);
    void PutSymbol(const CString& symbol);
};
