/*
 * Edits a copy of the logging settings. ShowSettings puts a CLogFile on the controls and
 * ReadSettings takes the controls back into one; the two must stay matched, so a new setting needs
 * a line in both. The copy in m_Log is shown on opening and changes only when OK is clicked, so a
 * caller takes the result from it after IDOK.
 */
#include "app/wizard/LoggingParametersDlg.h"

#include "app/wizard/WizardResource.h"

BEGIN_EVENTSINK_MAP(CLoggingParametersDlg, CQXDialog)
ON_EVENT(CLoggingParametersDlg, IDC_LOGGING_DEFAULT, DISPID_CLICK, OnClickDefault, VTS_NONE)
ON_EVENT(CLoggingParametersDlg, IDC_LOGGING_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CLoggingParametersDlg, IDC_LOGGING_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CLoggingParametersDlg::CLoggingParametersDlg(const CLogFile& log, CWnd* parent)
    : CQXDialog("CLoggingParametersDlg", IDD_LOGGING_PARAMETERS, parent, nullptr, 0), m_Log(log)
{}

void CLoggingParametersDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGGING_FILE_GROUP, m_FileGroup);
    DDX_Control(pDX, IDC_LOGGING_EVENTS_GROUP, m_EventsGroup);
    DDX_Control(pDX, IDC_LOGGING_ACCESS_TITLE, m_AccessTitle);
    DDX_Control(pDX, IDC_LOGGING_TYPE_TITLE, m_TypeTitle);
    DDX_Control(pDX, IDC_LOGGING_APPEND, m_Append);
    DDX_Control(pDX, IDC_LOGGING_OVERWRITE, m_Overwrite);
    DDX_Control(pDX, IDC_LOGGING_HTML, m_Html);
    DDX_Control(pDX, IDC_LOGGING_CSV, m_Csv);
    DDX_Control(pDX, IDC_LOGGING_TEXT, m_Text);
    DDX_Control(pDX, IDC_LOGGING_PREDICTION, m_Prediction);
    DDX_Control(pDX, IDC_LOGGING_TRADE, m_Trade);
    DDX_Control(pDX, IDC_LOGGING_TOMORROW, m_Tomorrow);
    DDX_Control(pDX, IDC_LOGGING_FIVE_DAY, m_FiveDay);
    DDX_Control(pDX, IDC_LOGGING_MESSAGES, m_Messages);
    DDX_Control(pDX, IDC_LOGGING_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_LOGGING_OK, m_OK);
    DDX_Control(pDX, IDC_LOGGING_CANCEL, m_Cancel);
}

BOOL CLoggingParametersDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Groups.push_back(&m_FileGroup);
    m_Groups.push_back(&m_EventsGroup);
    m_StaticsOnPanel.push_back(&m_AccessTitle);
    m_StaticsOnPanel.push_back(&m_TypeTitle);
    for (CQXRadioCtrl* radio : {&m_Append, &m_Overwrite, &m_Html, &m_Csv, &m_Text})
        m_RadiosOnPanel.push_back(radio);
    for (CQXCheckCtrl* check : {&m_Prediction, &m_Trade, &m_Tomorrow, &m_FiveDay, &m_Messages})
        m_ChecksOnPanel.push_back(check);
    for (CQXButtonCtrl* button : {&m_Default, &m_OK, &m_Cancel})
        m_Buttons1.push_back(button);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    // The settings go in last, once the controls are attached and have their faces.
    ShowSettings(m_Log);
    return TRUE;
}

// Only the controls change here, never m_Log, which lets the same method serve both the opening
// values and the defaults.
void CLoggingParametersDlg::ShowSettings(const CLogFile& log)
{
    // The two access radios are set from opposite tests of one value, so exactly one is checked;
    // any nonzero value counts as overwrite.
    SetQXControlBool(&m_Append, DISPID_QXRADIO_Check, log.OverwriteEveryTime == 0);
    SetQXControlBool(&m_Overwrite, DISPID_QXRADIO_Check, log.OverwriteEveryTime != 0);
    SetQXControlBool(&m_Csv, DISPID_QXRADIO_Check, log.FileType == kLogCsv);
    SetQXControlBool(&m_Html, DISPID_QXRADIO_Check, log.FileType == kLogHtml);
    // Text takes every type that is neither CSV nor HTML, so an unknown value still shows a
    // choice. Clicking OK then stores kLogText in its place.
    SetQXControlBool(&m_Text, DISPID_QXRADIO_Check, log.FileType != kLogCsv && log.FileType != kLogHtml);
    SetQXControlBool(&m_Prediction, DISPID_QXCHECK_Check, log.LogPredSysPerformance);
    SetQXControlBool(&m_Trade, DISPID_QXCHECK_Check, log.LogTradeSysPerformance);
    SetQXControlBool(&m_Tomorrow, DISPID_QXCHECK_Check, log.LogTomorrowOutput);
    SetQXControlBool(&m_FiveDay, DISPID_QXCHECK_Check, log.LogFiveDayOutput);
    SetQXControlBool(&m_Messages, DISPID_QXCHECK_Check, log.LogErrorsAndMessages);
}

// Writes just the settings that have controls; whatever else the CLogFile holds keeps its value.
void CLoggingParametersDlg::ReadSettings(CLogFile& log)
{
    // Reading Overwrite alone is enough, as Append is its opposite: Append checked gives 0 here.
    log.OverwriteEveryTime = GetQXControlBool(&m_Overwrite, DISPID_QXRADIO_Check);
    log.LogPredSysPerformance = GetQXControlBool(&m_Prediction, DISPID_QXCHECK_Check);
    log.LogTradeSysPerformance = GetQXControlBool(&m_Trade, DISPID_QXCHECK_Check);
    log.LogTomorrowOutput = GetQXControlBool(&m_Tomorrow, DISPID_QXCHECK_Check);
    log.LogFiveDayOutput = GetQXControlBool(&m_FiveDay, DISPID_QXCHECK_Check);
    log.LogErrorsAndMessages = GetQXControlBool(&m_Messages, DISPID_QXCHECK_Check);
    // The same fallback as in ShowSettings: with neither CSV nor HTML checked, the type is text.
    if (GetQXControlBool(&m_Csv, DISPID_QXRADIO_Check))
        log.FileType = kLogCsv;
    else if (GetQXControlBool(&m_Html, DISPID_QXRADIO_Check))
        log.FileType = kLogHtml;
    else
        log.FileType = kLogText;
}

void CLoggingParametersDlg::OnClickDefault()
{
    // A freshly constructed CLogFile supplies the defaults, so they are defined by that class and
    // not repeated here. Since m_Log is untouched, Default followed by Cancel changes nothing,
    // while Default followed by OK stores them.
    ShowSettings(CLogFile());
}

void CLoggingParametersDlg::OnClickOK()
{
    // If the data exchange fails, the dialog stays open and m_Log keeps its former values.
    if (!UpdateData(TRUE)) return;
    ReadSettings(m_Log);
    EndDialog(IDOK);
}

void CLoggingParametersDlg::OnClickCancel()
{
    // The edits on the controls are dropped, and m_Log remains as the constructor copied it.
    EndDialog(IDCANCEL);
}
