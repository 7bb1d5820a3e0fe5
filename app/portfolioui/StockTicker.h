// The stock ticker: a small floating strip that scrolls the portfolio's investments from right to
// left with their prices and net changes. CStockTickerWnd holds the list and draws; the frame
// CStockTickerDlg places, drags and sizes it, sets the speed and carries the right-click menu.
// Everything runs on the user-interface thread; AddPortfolio from another thread is posted there.
#pragma once

#include <functional>
#include <vector>

#include "uilib/GraphicsWnd.h"
#include "uilib/QXDialog.h"
#include "uilib/SpinCtrlExt.h"

class CInvestment;
class CPortfolio;

class CStockTickerWnd : public CGraphicsWnd {
public:
    static constexpr UINT_PTR kScrollTimer = 37;
    static constexpr LPCSTR kSection = "StockTicker";
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kGold = RGB(255, 214, 0);
    static constexpr COLORREF kGreen = RGB(0, 200, 0);
    static constexpr COLORREF kRed = RGB(245, 0, 0);
    static constexpr COLORREF kLightBlue = RGB(0, 212, 255);

    CStockTickerWnd();
    ~CStockTickerWnd() override;

    // The portfolio's investments whose symbols are not listed yet, group by group.
    void AddPortfolio(CPortfolio* portfolio);
    BOOL AddInvestment(CInvestment* investment);
    BOOL RemoveInvestment(CInvestment* investment);
    // Draws nothing and leaves the timer as it is.
    void RemoveAllInvestments() { m_Investments.clear(); }
    const std::vector<CInvestment*>& GetInvestments() const { return m_Investments; }

    void SetShowName(BOOL on);
    void SetShowSymbol(BOOL on);
    void SetAlwaysOnTop(BOOL on);
    void SetUpdateRate(int milliseconds);
    BOOL Redraw();
    void DrawTicker();

    BOOL IsShowingName() const { return m_bShowName; }
    BOOL IsShowingSymbol() const { return m_bShowSymbol; }
    BOOL IsAlwaysOnTop() const { return m_bAlwaysOnTop; }
    BOOL IsScrolling() const { return m_bScrolling; }
    BOOL IsTimerRunning() const { return m_bTimerRunning; }
    int GetOffset() const { return m_nOffset; }
    int GetUpdateRate() const { return m_nUpdateRate; }
    // The pixels one timer tick moves the strip at the update rate.
    static int StepOf(int updateRate) { return updateRate == 1 ? 3 : updateRate == 2 ? 2 : 1; }

    // The texts and colours of one investment as the strip draws them.
    static CString FormatNamePart(const CInvestment& investment, BOOL showName, BOOL showSymbol);
    static CString FormatPricePart(const CInvestment& investment);
    static COLORREF PriceColor(const CInvestment& investment);
    COLORREF NameColor(const CInvestment& investment) const;

    // Sees every text drawn (text, left x, colour); tests record them.
    std::function<void(const CString&, int, COLORREF)> TextDrawn;

protected:
    void DrawSegment(const CString& text, int& x, COLORREF color, const RECT& area);
    // One pass over the list from x while x < right; answers the index it stopped at.
    size_t DrawCopy(int& x, const RECT& area);
    void StartTimer();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg LRESULT OnDeferredAdd(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bAlwaysOnTop = TRUE;
    BOOL m_bShowName = TRUE;
    BOOL m_bShowSymbol = TRUE;
    BOOL m_bTimerRunning = FALSE;
    BOOL m_bScrolling = FALSE;
    int m_nOffset = 0;
    int m_nSpacing = 20;
    int m_nUpdateRate = 15;
    int m_nEndMargin = 0;
    std::vector<CInvestment*> m_Investments;
    DWORD m_nThread = 0;
    CFont m_Font;
};

class CStockTickerDlg : public CQXDialog {
public:
    enum { IDD = 447 };
    static constexpr UINT_PTR kMenuTimer = 16;
    static constexpr UINT kMenuTimerMs = 250;
    static constexpr int kMinWidth = 85;
    static constexpr int kHeight = 29;
    static constexpr LPCSTR kFailedText = "Failed to create\nStock Ticker window.";

    explicit CStockTickerDlg(CWnd* parent = nullptr);
    ~CStockTickerDlg() override;

    BOOL Create(CWnd* parent);
    BOOL IsCreated() const { return m_bCreated; }
    CStockTickerWnd& GetTicker() { return m_Ticker; }
    CSpinCtrlExt& GetSpin() { return m_Spin; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Set from the context menu's opening until timer 16 after it closed: a click then starts no drag.
    static BOOL IsMenuJustClosed();
    static void SetMenuJustClosed(BOOL on);

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnMenuClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSpinChanged(WPARAM wParam, LPARAM lParam);

protected:
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    CStockTickerWnd m_Ticker;
    CSpinCtrlExt m_Spin;
    CWnd* m_pOwner = nullptr;
    BOOL m_bCreated = FALSE;
    BOOL m_bSizeKnown = FALSE;
    CSize m_LastClient;
    CPoint m_LastMouse{-1, -1};
};
