// CMassSymbolImportDlg: the small progress dialog that finishes a bulk addition of investments to
// one group. Its workers turn the reserved investments into configured ones; it shows the counts,
// an estimate of the end and a stop button, and reports the processed symbols at the end.
#pragma once

#include <functional>
#include <memory>

#include "app/portfolioui/MassSymbolImport.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/Sync.h"
#include "platform/core/Time.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXDialog.h"

class CMassSymbolImportDlg : public CQXDialog {
public:
    enum { IDD = 421 };
    static constexpr int kEstimateId = 1053;
    static constexpr int kCaptionId = 1068;
    static constexpr int kProgressId = 1069;
    static constexpr int kTitleId = 6180;
    // The stop button's command.
    static constexpr UINT kStopCommand = 1070;
    static constexpr int kStopWidth = 46;
    static constexpr int kStopHeight = 18;
    static constexpr int kProgressRange = 100;
    static constexpr LPCSTR kStopQuestion =
        "Stop Import Process losing any\nremaining symbols not processed?";

    CMassSymbolImportDlg(const TMassImportParams& params, CWnd* parent);
    ~CMassSymbolImportDlg() override;

    // The step run for each item; the import step of the parameters unless a caller puts its own in.
    void SetStep(CMassImportRun::Step step) { m_Step = std::move(step); }
    // Receives each usage batch; the usage-information service unless a caller puts its own in.
    void SetUsageReporter(std::function<void(const CString&)> reporter) { m_Report = std::move(reporter); }
    // Items processed: the reserved investments the caller keeps.
    int GetProcessedCount() const { return m_nProcessed; }
    int GetStartedWorkers() const { return m_nStartedWorkers; }
    // The run was told to stop (any thread may ask while it runs).
    BOOL IsStopRequested() const { return m_pRun && m_pRun->IsStopRequested(); }
    CProgressCtrlExt& GetProgress() { return m_Progress; }
    CButton& GetStopButton() { return m_StopButton; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnStop();
    afx_msg LRESULT OnItemDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWorkersDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StartWorkers();
    void RunItem(int item);
    void FinishImport(int result);
    void SendUsageBatch(const CString& batch);

    TMassImportParams m_Params;
    CProgressCtrlExt m_Progress;
    CButton m_StopButton;
    CFont m_ButtonFont;
    CMassImportRun::Step m_Step;
    std::function<void(const CString&)> m_Report;
    std::unique_ptr<CMassImportRun> m_pRun;
    CCriticalSection m_Lock;
    int m_nProcessed = 0;
    int m_nStartedWorkers = 0;
    BOOL m_bStarted = FALSE;
    BOOL m_bStopRequested = FALSE;
    BOOL m_bFinished = FALSE;
    CTime m_Start;
    CTime m_EstimatedEnd;
    // The connection of a report when the caller gave none.
    TProxySettings m_DirectProxy;
};
