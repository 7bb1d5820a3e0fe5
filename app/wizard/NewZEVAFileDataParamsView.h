// CNewZEVAFileDataParamsView: the wizard's second page, choosing the price history the new file
// trains on (end of day, intraday at a bar interval, or a data file of the user's), with the IQFeed
// sign-in, its subscription or account link and the start of the Fetch Desk program.
#pragma once

#include <functional>

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

class CNewZEVAFileDataParamsView : public CNewZEVAFilePageBase {
public:
    static constexpr int kIntervalItems = 12;
    static constexpr int kLongestCustomInterval = 1440;

    CNewZEVAFileDataParamsView();
    ~CNewZEVAFileDataParamsView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // Never refuses: every question answered No moves the page to a setting that asks no more.
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnShowWindow(BOOL show, UINT status);
    void OnDataKindClicked();
    void OnLogin();
    void OnMoreInfo();
    void OnStartFetchdesk();
    // F8: the interval combo or the custom spin in minutes.
    void ToggleIntervalMode();

    // The installed program the Fetch Desk button starts; read once, at creation.
    CString m_strProgramName = "Fetchdesk";
    // How many times the sign-in is polled after a login, and what waits between polls.
    int m_nLoginPolls = 10;
    std::function<void()> m_LoginPause;

    CQXStaticCtrl m_Title, m_ProviderTitle, m_Link;
    CQXRadioCtrl m_EndOfDay, m_Intraday, m_Custom;
    CQXButtonCtrl m_FetchDesk, m_Login, m_MoreInfo;
    CComboBox m_IntervalCombo;
    CStatic m_CustomText;
    CSpinCtrlExt m_CustomSpin;

    BOOL m_bCustomInterval = FALSE;
    BOOL m_bFutureForced = FALSE;
    CString m_strLinkCaption, m_strLinkAddress;
    CString m_strProgramPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    ITickerbook* Book() const;
    ITickerbook* ApplicationBook() const;
    // The application's answer for IQFeed; FALSE when it could not be asked.
    BOOL AskSignedIn(LONG& signedIn) const;
    void ShowLink(const CString& caption, const CString& address);
    void EnableIntervals(BOOL enable);
    int SelectedMinutes() const;
    void SelectMinutes(int minutes);
};
