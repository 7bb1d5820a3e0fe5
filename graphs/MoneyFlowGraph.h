// CMoneyFlowGraph: an investment's real-time "Money Flow Graph", a resizable modeless dialog that
// hosts a money-flow window over the trades of its base (only priced trades are kept, at most
// 5000 until the option code of the buffer size grows it).
#pragma once

#include "graphs/AdvGraphsBase.h"
#include "graphs/MoneyFlowWnd.h"

class CMoneyFlowGraph : public CAdvGraphsBase {
public:
    static constexpr int kKind = 2;
    static constexpr int kMinWidth = 150;
    static constexpr int kMinHeight = 250;
    static constexpr int kCapacity = 5000;
    static constexpr LPCSTR kCursorSection = "MoneyFlowGraph";
    static constexpr LPCSTR kCursorEntry = "HideCursor";
    static constexpr LPCSTR kClearQuestion =
        "This will clear all current\nquotes.  Do you want to continue?    ";
    // Positions in the context menu's popup.
    static constexpr int kDisplayPopup = 1;
    static constexpr int kOnlinePopup = 2;
    static constexpr int kTradePopup = 3;

    CMoneyFlowGraph(CZEVAProgMngr* programManager, CZEVAPortfolioInvestment* investment,
                    const TFinancialQuote* quotes, int count, int placementFlag, CWnd* parent);
    ~CMoneyFlowGraph() override;

    CMoneyFlowWnd& GetGraph() { return m_Graph; }
    // Stores the show state in the window, redraws it and shows or hides the dialog.
    void ShowWithState(int showCommand);
    // Empties the history and redraws.
    void ClearQuotes();
    void ApplyOption(int code, int value) override;
    void SetViewOption(int option) { m_Graph.SetViewOption(option); }

    BOOL OpenMenu(CPoint point)
    {
        return TrackContextMenu(point, [this](CMenuExt& m) { PrepareMenu(m); });
    }
    // Adjusts the context menu to the investment and the settings.
    void PrepareMenu(CMenuExt& popup);
    void OnGraphCommand(UINT id);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ResizeQuoteBuffer() override;
    void OnQuotesUpdated() override;

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMenuCommand(UINT id) { OnGraphCommand(id); }
    DECLARE_MESSAGE_MAP()

private:
    CMoneyFlowWnd m_Graph;
};
