// CEditTradeSysGeneral: the page "General" of the open file's trade system. It edits the kind of
// trade system, its starting money and cost per trade, whether a network trade system optimises
// its signals' inputs, the weight between preserved capital and profit, and the number of bars it
// trains on, shown with the dates that window covers. A change of kind goes to the main program,
// which replaces the trade system.
#pragma once

#include "foundation/data/PriceDataFile.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"

// The bars a trade system of the kind cannot use at the start of its data.
int TradeDataOffset(int kind);
// The training bars slider's range for the data's entries; with no entries both ends are the
// kind's minimum, and the minimum never exceeds the maximum.
struct TBarsRange {
    int min = 0, max = 0;
};
TBarsRange TradeBarsRange(int entries, int kind);
// The fewest training bars a reload lets stand: the kind's minimum, at most the usable bars.
int MinimumTotalBars(int entries, int kind);
// The index into the data's dates of the first training bar; -1 when no bar is usable.
int TrainingStartIndex(int entries, int kind, int totalBars);

class CEditTradeSysGeneral : public CEditConfigBase {
public:
    static constexpr double kMinStartingValue = 250.0;

    explicit CEditTradeSysGeneral(CWnd* parent = nullptr);
    ~CEditTradeSysGeneral() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnTradeSystemLinked() override { OnCancel(); }
    void OnDefault();
    void ReadParams();
    BOOL Validate();
    void UpdateDateLabels();
    // Gives the training bars slider its range for the data in hand.
    void SetBarsRange();
    // The data's dates (its times for intraday data), as the page shows them.
    void UseDates(const LONGLONG* dates, int entries, BOOL intraday);

    void OnKindChanged();
    void OnBarsMoved(long position);
    void OnBarsStopSliding();

    TTradeSysParams m_Params;
    int m_nCurrentKind = 0;
    CPriceDataFile m_PriceData;
    int m_nDataOffset = 0;
    const LONGLONG* m_pDates = nullptr;
    int m_nEntries = 0;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CComboBox m_Kind;
    CWnd m_StartingValue;
    CWnd m_CostPerTrade;
    CQXCheckCtrl m_OptimizeInputs;
    CQXSliderCtrl m_OptimizeTowards;
    CQXSliderCtrl m_TotalBars;
    CQXStaticCtrl m_Caption;
    CQXStaticCtrl m_DaysTitle;
    CQXStaticCtrl m_FirstDate;
    CQXStaticCtrl m_StartDate;
    CQXStaticCtrl m_EndDate;
    CQXStaticCtrl m_BarCount;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnStartingValueChanged();
    void OnCostChanged();
    void OnOptimizeInputsClicked();
    void OnTowardsStopSliding();
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void WriteParams();
    void ShowDate(CQXStaticCtrl& label, int index);
    void LoadPriceData();
};
