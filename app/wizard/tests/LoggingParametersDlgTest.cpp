/*
 * Opens the logging dialog on a known log record, plays the user in a callback and compares the
 * record the dialog holds afterwards. Three things are pinned down: settings survive a plain OK,
 * the Default button changes only the controls until OK is clicked, and the file type follows a
 * fixed order when the three type buttons disagree.
 */
#include "app/wizard/LoggingParametersDlg.h"

#include <gtest/gtest.h>

#include <array>

#include "app/wizard/WizardResource.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

using LoggingParametersDlgTest = FakeControlsDialogTest;

// Used for the file type buttons as well as for the check boxes, so it counts on both kinds of
// control answering to this property.
BOOL On(CWnd* dialog, int id)
{
    return GetQXControlBool(dialog->GetDlgItem(id), DISPID_QXCHECK_Check);
}

// The seven settings the dialog edits.
std::array<int, 7> Settings(const CLogFile& log)
{
    // As one array the settings can be compared with a single EXPECT_EQ. The folder is not among
    // them and needs a check of its own.
    return {
        log.OverwriteEveryTime,    log.LogErrorsAndMessages,   log.LogFiveDayOutput, log.LogTomorrowOutput,
        log.LogPredSysPerformance, log.LogTradeSysPerformance, log.FileType};
}

// Overwriting and the text type are the opposite of the append and HTML that the Default button
// brings up, so a dialog that ignored this record or the button would be noticed.
CLogFile UnusualLog()
{
    CLogFile log;
    log.Folder = "/logs";
    log.OverwriteEveryTime = 1;
    log.LogErrorsAndMessages = 0;
    log.LogFiveDayOutput = 0;
    log.LogTomorrowOutput = 1;
    log.LogPredSysPerformance = 0;
    log.LogTradeSysPerformance = 1;
    log.FileType = kLogText;
    return log;
}

} // namespace

TEST_F(LoggingParametersDlgTest, ATextLogOpensOnTextAndOKWithoutChangesWritesBackTheSameSeven)
{
    const CLogFile log = UnusualLog();
    CLoggingParametersDlg dialog(log);
    EXPECT_EQ(RunModal<CLoggingParametersDlg>(dialog,
                                              [&](CLoggingParametersDlg* d) {
                                                  EXPECT_TRUE(On(d, IDC_LOGGING_TEXT));
                                                  EXPECT_FALSE(On(d, IDC_LOGGING_HTML));
                                                  EXPECT_FALSE(On(d, IDC_LOGGING_CSV));
                                                  EXPECT_TRUE(On(d, IDC_LOGGING_OVERWRITE));
                                                  EXPECT_FALSE(On(d, IDC_LOGGING_APPEND));
                                                  EXPECT_TRUE(On(d, IDC_LOGGING_TOMORROW));
                                                  EXPECT_FALSE(On(d, IDC_LOGGING_MESSAGES));
                                                  ClickControl(d, IDC_LOGGING_OK);
                                              }),
              IDOK);
    EXPECT_EQ(Settings(dialog.m_Log), Settings(log));
    // The dialog is expected to carry the folder through untouched.
    EXPECT_STREQ(dialog.m_Log.Folder, "/logs");
}

TEST_F(LoggingParametersDlgTest, DefaultShowsANewLogsSettingsAndOnlyOKTakesThem)
{
    const CLogFile log = UnusualLog();
    // The same clicks end in two ways: Cancel must leave the record as it was passed in, although
    // the controls already show the defaults, and OK must take over the settings of a new
    // CLogFile.
    const struct {
        int closer;
        INT_PTR answer;
        std::array<int, 7> expected;
    } cases[] = {{IDC_LOGGING_CANCEL, IDCANCEL, Settings(log)}, {IDC_LOGGING_OK, IDOK, Settings(CLogFile())}};
    for (const auto& c : cases) {
        CLoggingParametersDlg dialog(log);
        EXPECT_EQ(RunModal<CLoggingParametersDlg>(dialog,
                                                  [&](CLoggingParametersDlg* d) {
                                                      ClickControl(d, IDC_LOGGING_DEFAULT);
                                                      EXPECT_TRUE(On(d, IDC_LOGGING_HTML));
                                                      EXPECT_FALSE(On(d, IDC_LOGGING_TEXT));
                                                      EXPECT_TRUE(On(d, IDC_LOGGING_APPEND));
                                                      ClickControl(d, c.closer);
                                                  }),
                  c.answer);
        EXPECT_EQ(Settings(dialog.m_Log), c.expected);
    }
}

TEST_F(LoggingParametersDlgTest, TheFileTypeIsReadCsvFirstThenHtmlElseText)
{
    // Combinations that a working set of radio buttons would not show. CSV with HTML gives CSV,
    // HTML with text gives HTML, and nothing chosen gives text, so the text button itself does not
    // decide.
    const struct {
        BOOL csv, html, text;
        int fileType;
    } cases[] = {
        {TRUE, TRUE, FALSE, kLogCsv}, {FALSE, TRUE, TRUE, kLogHtml}, {FALSE, FALSE, FALSE, kLogText}};
    for (const auto& c : cases) {
        // Braces are needed: with round brackets this would declare a function taking a function,
        // not a dialog.
        CLoggingParametersDlg dialog{CLogFile()};
        RunModal<CLoggingParametersDlg>(dialog, [&](CLoggingParametersDlg* d) {
            // Each button is set directly and without a click, so the dialog gets no click in
            // which to clear the others before OK reads them.
            SetQXControlBool(d->GetDlgItem(IDC_LOGGING_CSV), DISPID_QXRADIO_Check, c.csv);
            SetQXControlBool(d->GetDlgItem(IDC_LOGGING_HTML), DISPID_QXRADIO_Check, c.html);
            SetQXControlBool(d->GetDlgItem(IDC_LOGGING_TEXT), DISPID_QXRADIO_Check, c.text);
            ClickControl(d, IDC_LOGGING_OK);
        });
        EXPECT_EQ(dialog.m_Log.FileType, c.fileType);
    }
}
