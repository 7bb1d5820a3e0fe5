/*
 * Checks how a list of arguments becomes a shell command, a file name and a set of flags, and
 * which shell commands an application can then carry out. The parsing tests pass their arguments
 * through CWinApp::ParseCommandLine into a new CCommandLineInfo and read its fields. The last test
 * skips the parser and hands ProcessShellCommand a prepared record.
 */
#include "platform/module/CommandLineInfo.h"

#include <gtest/gtest.h>

#include "platform/module/App.h"

// The rows fix these rules: the first plain argument is the file and later ones are ignored,
// switch names match in any case after either / or -, and an unknown switch changes nothing.
// Embedding and automation turn the splash screen off and keep the command at FileNothing, even
// when a file follows. A lone "/" counts as a file name.
TEST(CCommandLineInfo, ArgumentsBecomeTheShellCommandTheFileAndTheSwitches)
{
    struct Case {
        std::vector<CString> args;
        int command;
        const char* file;
        BOOL embedded, automated, splash;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, "", FALSE, FALSE, TRUE},
        {{"/home/ann/Stocks.zvn"}, CCommandLineInfo::FileOpen, "/home/ann/Stocks.zvn", FALSE, FALSE, TRUE},
        {{"Stocks.zvn", "Other.zvn"}, CCommandLineInfo::FileOpen, "Stocks.zvn", FALSE, FALSE, TRUE},
        {{"/Embedding"}, CCommandLineInfo::FileNothing, "", TRUE, FALSE, FALSE},
        {{"-automation"}, CCommandLineInfo::FileNothing, "", FALSE, TRUE, FALSE},
        {{"/Automation", "/tmp/x.zvn"}, CCommandLineInfo::FileNothing, "/tmp/x.zvn", FALSE, TRUE, FALSE},
        {{"/p", "/tmp/x.zvn"}, CCommandLineInfo::FilePrint, "/tmp/x.zvn", FALSE, FALSE, TRUE},
        {{"/UnregServer"}, CCommandLineInfo::AppUnregister, "", FALSE, FALSE, TRUE},
        {{"-Register"}, CCommandLineInfo::AppRegister, "", FALSE, FALSE, TRUE},
        {{"/"}, CCommandLineInfo::FileOpen, "/", FALSE, FALSE, TRUE},
        {{"/unknown"}, CCommandLineInfo::FileNew, "", FALSE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front().str());
        // New objects for each row, so no flag or file name carries over from the row before.
        CWinApp app;
        CCommandLineInfo info;
        app.ParseCommandLine(info, c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName.str(), c.file);
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated, c.automated);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}

// After /pt the order of the plain arguments decides their meaning: file, printer, driver, port.
TEST(CCommandLineInfo, PrintToTakesThePrinterDriverAndPort)
{
    CWinApp app;
    CCommandLineInfo info;
    app.ParseCommandLine(info, {"/pt", "/tmp/x.zvn", "Office", "pdf", "lp0"});
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_EQ(info.m_strFileName.str(), "/tmp/x.zvn");
    EXPECT_EQ(info.m_strPrinterName.str(), "Office");
    EXPECT_EQ(info.m_strDriverName.str(), "pdf");
    EXPECT_EQ(info.m_strPortName.str(), "lp0");
}

TEST(CCommandLineInfo, PathsAreNoSwitches)
{
    // The name comes back without its leading / or -. A second slash makes the argument a path,
    // and a dash with nothing after it is no switch. A null name pointer is accepted when just the
    // answer is wanted.
    CString name;
    EXPECT_TRUE(QxCommandLineSwitch("/Embedding", &name));
    EXPECT_EQ(name.str(), "Embedding");
    EXPECT_TRUE(QxCommandLineSwitch("-p", &name));
    EXPECT_EQ(name.str(), "p");
    EXPECT_FALSE(QxCommandLineSwitch("/home/ann/x.zvn", nullptr));
    EXPECT_FALSE(QxCommandLineSwitch("x.zvn", nullptr));
    EXPECT_FALSE(QxCommandLineSwitch("-", nullptr));
}

TEST(CWinApp, ShellCommandsThatCannotBeCarriedOutFail)
{
    CWinApp app; // no templates
    const struct {
        int command;
        BOOL expected;
    } cases[] = {
        {CCommandLineInfo::FileNothing, TRUE}, {CCommandLineInfo::FileDDE, TRUE},
        {CCommandLineInfo::FileNew, FALSE},    {CCommandLineInfo::FileOpen, FALSE},
        {CCommandLineInfo::FilePrint, FALSE},  {CCommandLineInfo::AppRegister, FALSE},
    };
    for (const auto& c : cases) {
        CCommandLineInfo info;
        info.m_nShellCommand = c.command;
        // Each row gets a file name, so an expected failure does not rest on an empty one.
        info.m_strFileName = "/tmp/x.zvn";
        EXPECT_EQ(app.ProcessShellCommand(info), c.expected) << c.command;
    }
}
