// CLoggingParametersDlg: a portfolio group's log settings — append or overwrite, the file type
// and which events are logged — edited on a copy of the log that the caller takes back after IDOK.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "portfolio/LogFile.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CLoggingParametersDlg : public CQXDialog {
public:
    explicit CLoggingParametersDlg(const CLogFile& log, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The edited copy; OK writes the controls into it.
    CLogFile m_Log;

    CQXGroupCtrl m_FileGroup;
    CQXGroupCtrl m_EventsGroup;
    CQXStaticCtrl m_AccessTitle;
    CQXStaticCtrl m_TypeTitle;
    CQXRadioCtrl m_Append;
    CQXRadioCtrl m_Overwrite;
    CQXRadioCtrl m_Html;
    CQXRadioCtrl m_Csv;
    CQXRadioCtrl m_Text;
    CQXCheckCtrl m_Prediction;
    CQXCheckCtrl m_Trade;
    CQXCheckCtrl m_Tomorrow;
    CQXCheckCtrl m_FiveDay;
    CQXCheckCtrl m_Messages;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;

protected:
    // The seven settings of a log into the controls, and back.
    void ShowSettings(const CLogFile& log);
    void ReadSettings(CLogFile& log);
    void OnClickDefault();
    void OnClickOK();
    void OnClickCancel();
    DECLARE_EVENTSINK_MAP()
};
