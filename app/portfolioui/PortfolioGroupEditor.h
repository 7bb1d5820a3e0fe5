// CPortfolioGroupEditor: sets up a portfolio group — its name, the training time allowed per
// prediction file and its log. Creating a group, the caller takes the copy after IDOK; editing,
// "<< Back" and "Next >>" walk the portfolio's groups and every change is written into the group
// and shown by the portfolio view at once.
#pragma once

#include <functional>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/PortfolioGroup.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CPortfolio;
class CPortfoliosView;

// Hours and minutes of a time text ("1:05", or "45" for minutes alone) in seconds.
LONGLONG ParseGroupTrainingTime(const CString& text);

class CPortfolioGroupEditor : public CQXDialog {
public:
    static constexpr LPCSTR kCreateCaption = "    Portfolio Group Setup";
    static constexpr LPCSTR kEditCaption = "    Portfolio Group Editor";
    static constexpr LPCSTR kSaveChangesText = "Save Changes?";
    static constexpr LPCSTR kBrowseTitle =
        "Browse for the folder that all log files for this Portfolio Group will be deposited into.";
    static constexpr LONGLONG kNewGroupSeconds = 15 * 60;

    // A new group.
    CPortfolioGroupEditor(CPortfoliosView* view, CPortfolio* portfolio, CWnd* parent = nullptr);
    // The portfolio's groups, starting at this one.
    CPortfolioGroupEditor(CPortfoliosView* view, CPortfolio* portfolio, CPortfolioGroup* group,
                          CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The form into the group copy, with the checks of a name and a log folder; FALSE keeps the
    // dialog open with the focus on what is wrong.
    BOOL ApplyForm();
    void FillForm();

    // What the log's folder dialog answers (the chosen folder, empty when cancelled); tests
    // answer for the user.
    std::function<CString(const CString& start)> ChooseFolder;
    // A written group is shown again; the portfolio view's group-row refresh unless replaced.
    std::function<void(CPortfolioGroup* group)> GroupChanged;

    CPortfolioGroup m_GroupCopy;
    CPortfolioGroup* m_pGroup = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CPortfoliosView* m_pView = nullptr;
    BOOL m_bEditMode = FALSE;
    CString m_strName;
    CString m_strTime;
    BOOL m_bLogEnabled = FALSE;
    CString m_strLogFolder;
    int m_nPosition = -1;
    int m_nGroupCount = -1;

    CQXGroupCtrl m_Frame;
    CQXStaticCtrl m_NameLabel;
    CQXStaticCtrl m_TimeLabel;
    CQXStaticCtrl m_FolderLabel;
    CQXStaticCtrl m_FileTypeLabel;
    CQXCheckCtrl m_LogEnabled;
    CQXButtonCtrl m_Browse;
    CQXButtonCtrl m_Details;
    CQXButtonCtrl m_Back;
    CQXButtonCtrl m_Next;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;
    CComboBox m_FileType;
    CSpinButtonCtrl m_TimeSpin;

    void OnOK() override;
    void OnBrowse();
    void OnDetails();
    void OnBack();
    void OnNext();

protected:
    // The form's values into a group, unchecked.
    void ReadForm(CPortfolioGroup& group);
    void ShowLogFolder();
    void UpdateStepButtons();
    // Asks to keep the changes of the shown group; FALSE when they were to be kept and the form
    // was refused.
    BOOL OfferToSave();
    void Step(int direction);
    void WriteGroup();
    void OnClickOK();
    void OnClickCancel();
    void OnFileTypeChanged();
    void OnTimeSpin(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
