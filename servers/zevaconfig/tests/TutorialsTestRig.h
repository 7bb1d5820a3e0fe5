// The online tutorials page over the rig's view: the tutorials page served by a loopback HTTP
// server as the maker's host, a connected default route, the common data folder and a recording
// opener of the test's own.
#pragma once

#include <filesystem>
#include <memory>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/SystemInfo.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/module/Profile.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "servers/zevaconfig/OtherOnlineTutorials.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

namespace configrig {

inline constexpr const char* kTutorialsTarget = "/Tutorials/ZEVATutorialTopics.aspx?REF=ZEVA";
// Below the project's testdata folder.
inline constexpr const char* kTutorialsFixture = "tutorials/ZEVATutorialTopics.aspx";

class TutorialsPageTest : public ConfigTest {
protected:
    TutorialsPageTest() : ConfigTest({"QXStatic.so"}) {}
    void SetUp() override
    {
        ConfigTest::SetUp();
        SetRegistryKey("Quarvex Tech"); // as the module's start does
        Fill("b");
        m_savedSources = GetSystemSources();
        TSystemSources sources = m_savedSources;
        sources.netRoute = CString(m_tmp / "route");
        sources.netClass = CString(m_tmp / "net");
        SetSystemSources(sources);
        qxtest::WriteFile(m_tmp / "route",
                          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\n"
                          "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\n");
        qxtest::WriteFile(m_tmp / "net/eth0/operstate", "up\n");
        qxtest::WriteFile(m_tmp / "net/eth0/type", "1\n");
        qxtest::WriteRecordingScript(m_tmp / "opener");
        qxtest::WriteFile(m_tmp / "no-settings", "#!/bin/sh\nexit 1\n", 0755);
        std::filesystem::create_directories(m_tmp / "data");
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER), m_server.Origin().c_str(),
                         TRUE);
        SetOfflineMode(0);
    }
    void TearDown() override
    {
        m_page.reset();
        // No worker outlives the test.
        EXPECT_TRUE(qxtest::WaitUntil([] { return COtherOnlineTutorials::RunningWorkers() == 0; }));
        SetSystemSources(m_savedSources);
        ConfigTest::TearDown();
    }
    static void SetOfflineMode(int mode)
    {
        TOnlineCheck check;
        check.m_nSetMode = mode;
        CheckOnlineStatus(&check);
    }
    COtherOnlineTutorials* Make()
    {
        m_page = std::make_unique<COtherOnlineTutorials>();
        EXPECT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &m_progMngr), 1);
        m_page->ShowPage(SW_SHOW);
        return m_page.get();
    }
    // Waits for the page's worker and shows what it found.
    void Retrieved()
    {
        EXPECT_TRUE(qxtest::WaitUntil([] { return COtherOnlineTutorials::RunningWorkers() == 0; }));
        PumpUntilIdle();
    }

    qxtest::TempDir m_tmp;
    qxtest::ScopedEnv m_dataDir{"QX_DATA_DIR", m_tmp / "data"};
    qxtest::ScopedEnv m_opener{"QX_OPENER", m_tmp / "opener"};
    qxtest::ScopedEnv m_settings{"QX_XDG_SETTINGS", m_tmp / "no-settings"};
    qxtest::LoopbackHttpServer m_server;
    TSystemSources m_savedSources;
    std::unique_ptr<COtherOnlineTutorials> m_page;
};

} // namespace configrig
