// What the real-time dialogs of an investment share, graphs and lists alike: the contract with the
// investment that made the dialog (identity, close notice, parent), the placement remembered per
// symbol and portfolio, the minimum size, "Always On Top", the context menu's shared steps and the
// table of shared commands that become messages to the parent window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/net/OnlineChecks.h"
#include "platform/core/Thread.h"
#include "platform/gui/CommonControlObjects.h"
#include "uilib/MenuExt.h"
#include "uilib/QXDialog.h"

class CCircularQueue;
class CListCtrlExt;
class CZEVAProgMngr;
class CZEVAPortfolioInvestment;

// What a shared command does.
enum class ERealTimeAction {
    kTopmost, // toggles "Always On Top"
    kPost,    // posts the message with the parameters
    kTool,    // opens the analysis tool `number`
    kLink,    // opens web link `number`
    kNews,    // web link `number`, then UM_ADVGRAPHOPTION 25
    kChart,   // web link `number` through a reset query
    kWebsite, // the company's web site
    kEmail,   // a mail to the company
    kPrint,   // prints the hosted graph
    kSave,    // saves the hosted graph as a bitmap
};

// Where a posted parameter comes from.
enum class ERealTimeParam {
    kValue,      // the table's value
    kInvestment, // the investment's handle
    kKind,       // the dialog's kind
};

struct TRealTimeCommand {
    UINT id;
    ERealTimeAction action;
    UINT message;
    ERealTimeParam wFrom;
    WPARAM wValue;
    ERealTimeParam lFrom;
    LPARAM lValue;
    int number;      // tool or link number
    bool graphsOnly; // only the graph dialogs serve it
};

// The shared command of an id; null for any other id.
const TRealTimeCommand* FindRealTimeCommand(UINT id);

// The placement key "<format with symbol and checksum>" of a symbol in the open portfolio; empty
// without a portfolio name. The checksum weighs the name's bytes 1, 10, 100, 1, ...
CString MakeRealTimePositionKey(LPCSTR format, const CString& symbol, const CString& portfolioName);

class CRealTimeDlgBase : public CQXDialog {
public:
    static constexpr UINT kMenuTimer = 16;
    static constexpr UINT kMenuTimerMs = 250;
    static constexpr int kKeyboardMenuOffset = 5;
    static constexpr LPCSTR kPlacementSection = "AdvGraphPos";

    CRealTimeDlgBase(int kind, const CString& name, const CString& title, UINT templateId, UINT closeMessage,
                     CZEVAProgMngr* programManager, CZEVAPortfolioInvestment* investment, CWnd* parent,
                     int minWidth, int minHeight);
    ~CRealTimeDlgBase() override;

    // A process-unique number; the close message carries it in wParam.
    std::uint64_t GetIdentity() const { return m_nIdentity; }
    int GetKind() const { return m_nKind; }
    const CString& GetSymbol() const { return m_strSymbol; }
    const CString& GetPositionKey() const { return m_strPositionKey; }
    BOOL IsClosing() const { return m_bClosing.load(); }
    BOOL IsCloseNotified() const { return m_bCloseNotified.load(); }
    BOOL IsCreated() const { return m_bCreated.load(); }
    BOOL IsAlwaysOnTop() const { return m_bAlwaysOnTop; }
    CZEVAPortfolioInvestment* GetInvestment() const { return m_pInvestment; }
    CZEVAProgMngr* GetProgramManager() const { return m_pProgMngr; }

    BOOL DestroyWindow() override;
    void OnCancel() override;

    // Runs a shared command; FALSE for an id the dialog does not serve.
    BOOL RunSharedCommand(UINT id);
    // Asks the parent to open analysis tool n for the symbol, then to come to the top.
    void OpenTool(int n);
    // Opens web link n for the symbol through the links table.
    void OpenWebLink(int n);

    // The process-wide flag that a real-time dialog's context menu was just shown.
    static BOOL IsMenuShown() { return s_bMenuShown; }
    static void SetMenuShown(BOOL shown) { s_bMenuShown = shown; }

    // The menu being tracked (for the context menu's test hook); null otherwise.
    CMenuExt* m_pTrackedMenu = nullptr;

protected:
    // Stops the workers (closing set, queues inactive); with wait, until each has ended, serving
    // the messages they send meanwhile.
    virtual void StopWorkers(BOOL wait) = 0;
    // After the menu timer; nothing here.
    virtual void OnMenuTimer() {}
    virtual void OnPrintGraph() {}
    virtual void OnSaveGraph() {}

    // Where web pages and addresses go; tests record them instead.
    virtual void OpenLinkQuery(TWebLinkQuery& query);
    virtual void LaunchAddress(const CString& address, BOOL mail);

    // Activates the queue and starts its worker on this dialog, kept for joining; null (and the
    // queue inactive) when it could not start.
    CWinThread* StartWorker(CCircularQueue& queue, AFX_THREADPROC proc);
    // Waits until the worker has ended, serving the messages sent to this thread meanwhile (the
    // worker updates its windows through sent messages), then frees it.
    static void JoinWorker(CWinThread*& worker);

    // An image list of width × height images from a bitmap, magenta transparent; null when it
    // cannot be made.
    static std::unique_ptr<CImageList> MakeMaskedImageList(UINT bitmapId, int width, int height);
    // Binds a list object to the template's list control (once).
    void BindListControl(CListCtrlExt& list, int id);
    // The caption metrics every real-time dialog's frame uses.
    void ApplyRealTimeCaption();

    // The end of a base destructor: workers joined, window gone, owner told.
    void CloseOnDestruction();

    BOOL PostToParent(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Posts the close message (identity, 0) unless it was posted before.
    void NotifyClosed();
    // The window could not be made: the owner is told at once.
    void CreationFailed();
    // Builds the position key with the format and the open portfolio's name.
    void BuildPositionKey(LPCSTR format);
    void SavePlacement();
    // Placement flag 1: restore the stored placement (hidden without a key); otherwise show.
    void RestoreOrShow(int placementFlag);
    // Records the client size, which is also the one the hosted child fills (FollowClientSize).
    void RecordInitialClientSize();
    // Grows the child by the client area's change since the size it last followed and takes the
    // new size; FALSE, moving nothing, before the size is recorded, for a minimised dialog (0 x 0),
    // without the child's window or when the size did not change.
    BOOL FollowClientSize(CWnd& child, int cx, int cy);
    // The investment's handle (0 without one).
    std::uint64_t InvestmentHandle() const;

    // The context menu's shared steps: TRUE when a menu was tracked. prepare adjusts the popup
    // before it opens.
    BOOL TrackContextMenu(CPoint point, const std::function<void(CMenuExt& popup)>& prepare);
    // Removes "Level II Graph" and checks "Always On Top" when topmost.
    void PrepareSharedMenu(CMenuExt& popup) const;
    // The program setting OnlineBrokerage (0 without a program manager).
    int OnlineBrokerage() const;
    // The price format mode handed to the graph windows: the program setting
    // UseDataFeedPriceFormat (1 without a program manager).
    int DataFeedPriceFormat() const;

    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnDestroy();
    afx_msg void OnSharedCommand(UINT id);
    afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    const std::uint64_t m_nIdentity;
    const int m_nKind;
    CString m_strTitle;
    CWnd* m_pParent;
    CZEVAProgMngr* m_pProgMngr;
    CZEVAPortfolioInvestment* m_pInvestment;
    CString m_strSymbol;
    const UINT m_nCloseMessage;
    int m_nMinWidth;
    int m_nMinHeight;
    CString m_strPositionKey;
    std::atomic<BOOL> m_bClosing{FALSE};
    std::atomic<BOOL> m_bCreated{FALSE};
    std::atomic<BOOL> m_bCloseNotified{FALSE};
    BOOL m_bContextMenu = TRUE;
    int m_nContextMenuId = -1;
    BOOL m_bAlwaysOnTop = FALSE;
    BOOL m_bGraphCommands = FALSE;
    int m_nInitialClientWidth = 0;
    int m_nInitialClientHeight = 0;
    BOOL m_bSizeRecorded = FALSE;
    // The client size the hosted child last followed.
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    CWebLinks m_WebLinks;

private:
    static BOOL s_bMenuShown;
};
