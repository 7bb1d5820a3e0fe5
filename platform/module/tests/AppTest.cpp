#include "platform/module/App.h"

#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/core/MessageBoxHook.h"

namespace {

class CountingApp : public CWinApp {
public:
    explicit CountingApp(LPCSTR name = nullptr) : CWinApp(name) {}
    BOOL InitInstance() override
    {
        ++inits;
        return TRUE;
    }
    int inits = 0;
};

} // namespace

TEST(CWinApp, InitInstanceRunsOnceOnFirstUse)
{
    const CString before = AfxGetStaticModuleState()->m_strAppName;
    {
        CountingApp app("ZEVA");
        EXPECT_EQ(app.inits, 0); // constructing it is not using it
        EXPECT_FALSE(app.IsInitialized());
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.inits, 1);
        EXPECT_STREQ(app.m_pszAppName, "ZEVA");
        EXPECT_EQ(AfxGetStaticModuleState()->m_strAppName.str(), "ZEVA");
        // The test program is the program itself, so its application hosts the process.
        EXPECT_TRUE(app.IsHostProgram());
        EXPECT_EQ(AfxGetHostApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetHostApp(), nullptr);
    AfxGetStaticModuleState()->m_strAppName = before;
}

TEST(CWinApp, NameDefaultsToTheModuleAndFollowsTheModuleState)
{
    CountingApp app;
    EXPECT_EQ(app.m_strAppName.str(), AfxGetStaticModuleState()->m_strModuleName.str());
    EXPECT_EQ(app.m_strExeName.str(), AfxGetStaticModuleState()->m_strModuleName.str());

    // Another module's state in effect: its application answers.
    AFX_MODULE_STATE other;
    {
        AFX_MANAGE_STATE(&other);
        EXPECT_EQ(AfxGetApp(), nullptr);
    }
    EXPECT_EQ(AfxGetApp(), &app);
}

TEST(CWinApp, DefaultExceptionHandlerShowsTheMessage)
{
    ScopedMessageBoxRecorder boxes;
    CountingApp app;
    COleException e(E_FAIL, "The disk is full");
    app.ProcessWndProcException(&e, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.str(), e.GetErrorText().str());
}
