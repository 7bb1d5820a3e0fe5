// CStockAlertWnd: the pop-up window of a hit price alert. It shows and drives the alert-message
// model (CStockAlertMessage): it hands the model its timers, the type change and the five buttons,
// shows the state the model gives back and paints the bell frame the model names. The alert
// windows' host carries each notice to the user-interface thread and opens it in its own
// modeless window; the alarm sound plays through the foundation's sound routine.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/AlertNotices.h"
#include "portfolio/StockAlertMessage.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CQXBitmap;

// The highest machine version index the alarm sound is played or stopped on.
constexpr int kAlarmSoundVersionLimit = 14;

class CStockAlertWnd : public CQXDialog {
public:
    explicit CStockAlertWnd(const TAlertNotice& notice, CWnd* parent = nullptr);
    ~CStockAlertWnd() override;

    // Creates the window; it shows itself topmost once set up and destroys itself when closed.
    BOOL Open();
    // Destroyed, or closed by one of its buttons.
    BOOL IsClosed() const { return !GetSafeHwnd() || m_Model.Closed; }
    const CStockAlertMessage& Model() const { return m_Model; }
    const CRect& GetBellRect() const { return m_rcBell; }

    void OnUpdateClicked();
    void OnDeleteClicked();
    void OnEditAllClicked();
    void OnNoSoundClicked();
    void OnOkClicked();

    CComboBox m_ActionList, m_ConditionList, m_TypeList;
    CEdit m_ValueEdit;
    CQXButtonCtrl m_DeleteButton, m_EditAllButton, m_OkButton, m_UpdateButton;
    CQXCheckCtrl m_NoSoundCheck;
    CQXGroupCtrl m_BellFrame;
    CQXStaticCtrl m_AlertTextStatic, m_IfStatic, m_IsStatic, m_ThenStatic;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnTypeSelChange();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void ShowSentence();
    void ReadSentence();
    void Finish();

    CStockAlertMessage m_Model;
    std::unique_ptr<CQXBitmap> m_BellFrames[3];
    CRect m_rcBell;
};

// The alert windows of the main program. Notices may come from any thread (with the investment
// locked): each is posted to the host's window on the thread that made the host, which opens it.
class CAlertMessageWindows : public IAlertMessageHost {
public:
    CAlertMessageWindows();
    ~CAlertMessageWindows() override;
    // Makes the host's window on the calling thread, the user-interface thread.
    BOOL Create();

    void ShowAlertMessage(TAlertNotice* notice) override;
    void InvestmentDestroyed(InvestmentHandle investment) override;

    // The windows still open, after dropping the closed ones.
    std::vector<CStockAlertWnd*> OpenWindows();

private:
    class CHostWnd;
    void Open(const TAlertNotice& notice);
    void CloseFor(InvestmentHandle investment);
    void DropClosed();

    std::unique_ptr<CHostWnd> m_pHost;
    std::vector<std::unique_ptr<CStockAlertWnd>> m_Windows;
};

// The alarm sound through the foundation's sound routine, for the machines it is meant for.
class CAlarmSoundOS : public IAlarmSound {
public:
    void Play(const CString& path) override;
    void Stop() override;
};

// Installs the alert windows' host and the alarm sound (once per process, on the user-interface
// thread); answers the host.
CAlertMessageWindows* InstallAlertWindows();
