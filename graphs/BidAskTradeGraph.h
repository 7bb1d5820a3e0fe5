// CBidAskTradeGraph: an investment's real-time "Advanced Graph", a resizable modeless dialog that
// hosts a bid/ask/trade window over the quote history of its base. Its context menu switches what
// the window shows, its defaults are customised in CCustomizeAdvGraphDlg, and option codes for all
// graphs arrive through ApplyOption.
#pragma once

#include "graphs/AdvGraphsBase.h"
#include "graphs/BidAskTradeWnd.h"

class CBidAskTradeGraph : public CAdvGraphsBase {
public:
    static constexpr int kKind = 1;
    static constexpr int kMinWidth = 284;
    static constexpr int kMinHeight = 120;
    static constexpr int kDefaultCapacity = 1000;
    static constexpr LPCSTR kCursorSection = "AdvGraph";
    static constexpr LPCSTR kCursorEntry = "HideCursor";
    static constexpr LPCSTR kClearQuestion =
        "This will clear all current\nquotes.  Do you want to continue?    ";
    // Positions in the context menu's popup.
    static constexpr int kShowPopup = 0;
    static constexpr int kShowAllPopup = 1;
    static constexpr int kHideAllPopup = 2;
    static constexpr int kOnlinePopup = 4;
    static constexpr int kTradePopup = 5;

    CBidAskTradeGraph(const CString& title, CZEVAProgMngr* programManager,
                      CZEVAPortfolioInvestment* investment, const TFinancialQuote* quotes, int count,
                      int capacity, int placementFlag, CWnd* parent);
    ~CBidAskTradeGraph() override;

    CBidAskTradeWnd& GetGraph() { return m_Graph; }
    // Stores the show state in the window, redraws it and shows or hides the dialog.
    void ShowWithState(int showCommand);
    // Empties the history (the investment calls it under its own lock) and redraws.
    void ClearQuotes();
    void ApplyOption(int code, int value) override;
    void SetUseMarketTime(int on) { m_Graph.SetUseMarketTime(on); }

    // One UM_ADVGRAPHOPTION per field that differs, in the order of the option codes.
    void PostSettingChanges(const stAdvGraphSettings& before, const stAdvGraphSettings& after);
    void OnCustomize();
    BOOL OpenMenu(CPoint point)
    {
        return TrackContextMenu(point, [this](CMenuExt& m) { PrepareMenu(m); });
    }
    // Adjusts the context menu to the data and the settings.
    void PrepareMenu(CMenuExt& popup);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ResizeQuoteBuffer() override;
    void OnQuotesUpdated() override;

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGraphCommand(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void Toggle(UINT id);

    CBidAskTradeWnd m_Graph;
};
