// The main frame's status panes: the data source and its state, the default market's clock and
// whether it is open, and the local time.
#include "app/core/MainFrame.h"

#include "app/core/MainFrameHost.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"

namespace {

// Pane 0, the message line, has no constant; OnClockTimer reads it directly.
constexpr int kDataStatusPane = 1;
constexpr int kMarketClockPane = 2;
constexpr int kMarketStatePane = 3;
constexpr int kClockPane = 4;
constexpr int kIQFeed = 1;
// The streaming state of a provider that is not in use.
constexpr int kNotStreaming = 6;
// Length of the message line beyond which the growing dots are cut back.
constexpr int kAnimationLength = 24;

} // namespace

// Prepares two texts: the format for the running clock and a sample of the same shape for
// measuring the pane. For a name "A%B" the format becomes " A%%B Market %I:%M:%S %p", which prints
// "A%B" again. The sample keeps the plain name because it never passes through a time format.
void CMainFrame::SetMarket(const CString& name)
{
    m_strMarketName = name;
    // The name becomes part of a strftime format: its own '%' must stay literal.
    CString literal = name;
    literal.Replace("%", "%%");
    m_strMarketClockFormat.Format(" %s Market %%I:%%M:%%S %%p", literal.GetString());
    m_strMarketClockTemplate.Format(" %s Market 00:00:00 AM", name.GetString());
}

void CMainFrame::UpdateTradingHours()
{
    m_TradingHours.SetRange(GetTradingDayOpen(nullptr), GetTradingDayClose(nullptr));
}

// Does its work once, but is called on every clock tick. A failed measurement (-1) leaves
// m_bPaneWidthsSet unset, so the next tick tries again. Measuring a fixed sample keeps the clock
// panes from changing width every second.
void CMainFrame::InitStatusPaneWidths()
{
    if (m_bPaneWidthsSet || !m_wndStatusBar.m_hWnd) return;
    const int clockWidth = m_wndStatusBar.CalcPaneWidth(kMarketClockPane, m_strMarketClockTemplate);
    if (clockWidth == -1) return;
    SetStatusPaneInfo(kMarketClockPane, clockWidth, static_cast<UINT>(-1));
    SetStatusPaneInfo(kClockPane, m_wndStatusBar.CalcPaneWidth(kClockPane, " 00:00:00 AM - Wed"),
                      static_cast<UINT>(-1));
    UpdateDataStatusPane();
    m_bPaneWidthsSet = TRUE;
}

// Runs once a second while the status bar exists, and keeps the clocks, the market state and the
// animated message line current.
void CMainFrame::OnClockTimer()
{
    InitStatusPaneWidths();

    const CTime now = CTime::GetCurrentTime();
    UINT id = 0, style = 0;
    int width = 0;
    m_wndStatusBar.GetPaneInfo(kClockPane, id, style, width);
    m_wndStatusBar.SetPaneInfo(kClockPane, id, SBPS_OWNERDRAW, width);
    m_wndStatusBar.SetPaneText(kClockPane, now.Format(" %I:%M:%S %p - %a"), TRUE);

    const CString state = m_TradingHours.Contains(now) ? " Market Open" : " Market Closed";
    // The pane is rewritten and measured only when the state changes. The new state is remembered
    // only after a successful measurement, so a failed one is repeated on the next tick.
    if (state != m_strMarketState) {
        m_wndStatusBar.SetPaneText(kMarketStatePane, state, TRUE);
        const int measured = m_wndStatusBar.CalcPaneWidth(kMarketStatePane, state);
        if (measured != -1) {
            m_strMarketState = state;
            SetStatusPaneInfo(kMarketStatePane, measured, static_cast<UINT>(-1));
        }
    }

    // Fetches new hours once the time is past a boundary derived from the end of the current
    // range, so a program left running moves on to later trading days. The state shown above uses
    // them from the next tick.
    if (now > GetPeriodBoundary(m_TradingHours.m_Max, 0, 2)) UpdateTradingHours();

    m_wndStatusBar.SetPaneText(kMarketClockPane, ApplyMarketTimeOffset(now).Format(m_strMarketClockFormat),
                               TRUE);

    CString message = m_wndStatusBar.GetPaneText(0);
    // Adds a dot per tick to a progress message. "Training" (8 characters) grows to 25, which
    // exceeds 24, and the next tick trims it back to "Training". Texts containing "System" are
    // left alone, such as the one OnClose shows while stopping training.
    if ((message.Find("Training") >= 0 || message.Find("...") >= 0) && message.Find("System") < 0) {
        if (message.GetLength() > kAnimationLength)
            message.TrimRight('.');
        else
            message += ".";
        SetIdleMessage(message);
    }
}

// Chooses the provider from the connection and the streaming state, then tells the program manager
// and the security data as well as the pane. It is therefore more than a display update. It runs
// on the data status timer and once when the pane widths are first set.
void CMainFrame::UpdateDataStatusPane()
{
    if (!m_pHost || !m_pHost->HasDocument() || !m_wndStatusBar.m_hWnd) return;
    CZEVAProgMngr* pm = m_pHost->GetProgramManager();
    CCOMContainer* container = m_pHost->GetDocumentContainer();
    ITickerbook* security = container ? container->m_pTickerbook : nullptr;

    TOnlineCheck check;
    // Asks for a query only.
    check.m_bQueryOnly = 1;
    m_WebLinks.CheckOnlineStatus(&check);

    CString text;
    int defaultWidth = 0;
    int image = 2;
    // A missing security data object counts as a provider not in use.
    int streaming = kNotStreaming;
    if (check.m_bOffline == 0 && security) security->get_StreamingStatus(kIQFeed, &streaming);
    // The state can differ from kNotStreaming only if the call above was made, which needs a
    // security object. That is why this branch uses the pointer without testing it again.
    if (check.m_bOffline == 0 && streaming != kNotStreaming) {
        LONG realTime = 0;
        security->get_IsRealTimeData(&realTime);
        if (streaming == 4) {
            text.Format(" IQFeed %s Connection Status", realTime ? "Real Time" : "Delayed");
            defaultWidth = 200;
        } else {
            text.Format(" IQFeed Streaming %s Data Status", realTime ? "Real Time" : "Delayed Quote");
            defaultWidth = 234;
        }
        if (pm) pm->SetDataProvider(kIQFeed, FALSE);
        security->put_DataProvider(kIQFeed);
        // The streaming state doubles as the index of the pane's image.
        image = streaming;
    } else if (check.m_bOffline == 1) {
        text = " Working Offline";
        if (pm) pm->SetDataProvider(-2, FALSE);
        defaultWidth = 105;
        image = 0;
    } else {
        text = " Yahoo Delayed Quote Data Status";
        if (pm) pm->SetDataProvider(0, FALSE);
        if (security) security->put_DataProvider(0);
        defaultWidth = 217;
        image = 2;
    }

    m_wndStatusBar.SetPaneText(kDataStatusPane, text, TRUE);
    // The image first, so that the measured width makes room for it.
    m_wndStatusBar.SetPaneImage(kDataStatusPane, image);
    const int measured = m_wndStatusBar.CalcPaneWidth(kDataStatusPane, text);
    // A failed measurement falls back to the width fixed for the chosen text, for example 105 for
    // working offline.
    SetStatusPaneInfo(kDataStatusPane, measured == -1 ? defaultWidth : measured, SBPS_OWNERDRAW);
}
