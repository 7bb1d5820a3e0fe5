// CIQFeedDataInfoDlg: what the IQFeed data service adds to the program, with a button that opens
// the service's sign-up page (or, for a subscriber, the account page it was given) in the web
// browser.
#pragma once

#include <memory>

#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CQXBitmap;

#define IDD_IQFEED_DATA_INFO 916
#define IDB_IQFEED_BUTTON 6308
#define IDC_IQFEED_ACTION_TEXT 6075
#define IDC_IQFEED_BUTTON 6076
#define IDC_IQFEED_INFO_TEXT 6077
#define IDC_IQFEED_GROUP 6125
#define IDC_IQFEED_OK 6127

inline constexpr const char* kIQFeedUpdateText =
    "Click the IQFeed button to the right to update your IQFeed Subscription.";
inline constexpr const char* kIQFeedTrialText =
    "IQFeed offers a free trial subscription so there is no risk involved. To make full use of "
    "ZEVA's tools and extended features, click the IQFeed button to the right.";

class CIQFeedDataInfoDlg : public CQXDialog {
public:
    // An empty address stands for the sign-up page of the web-links table.
    explicit CIQFeedDataInfoDlg(const CString& address, CWnd* parent = nullptr);
    ~CIQFeedDataInfoDlg() override;

    BOOL OnInitDialog() override;

    CString m_strWebAddress;
    // 1 when the dialog was given another page than the sign-up page (a subscriber's).
    int m_bSubscribed = 0;
    std::unique_ptr<CQXBitmap> m_pButtonPicture;

    CQXButtonCtrl m_OK;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_InfoText;
    CQXStaticCtrl m_ActionText;
    CButton m_IQFeedButton;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnIQFeedClicked();
    void OnOKClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// The address of web link 39, IQFeed's information and sign-up page; empty without a maker host.
CString GetIQFeedSignUpURL();
