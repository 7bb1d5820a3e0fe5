#include "graphs/tests/IndicatorTestKit.h"

#include <filesystem>
#include <fstream>

#include "platform/core/MessageMap.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/Windows.h"
#include "uilib/testing/FakeQXControls.h"

namespace indicatortest {

std::string SharedPriceFile()
{
    return ZEVA_TESTDATA "/prices/SP500.csv";
}

std::string CutPriceFile(const comtest::TempDir& dir, const std::string& name, int entries)
{
    std::ifstream in(SharedPriceFile());
    const std::string path = dir.File(name);
    std::ofstream out(path);
    std::string line;
    for (int i = 0; i <= entries && std::getline(in, line); ++i)
        out << line << '\n';
    return path;
}

BEGIN_MESSAGE_MAP(CIndicatorHost, CWnd)
ON_MESSAGE(UM_TABDRAWITEM, &CIndicatorHost::OnTabDrawItem)
END_MESSAGE_MAP()

BOOL CIndicatorHost::Make()
{
    if (!CreateEx(0, nullptr, "Indicators", WS_POPUP | WS_VISIBLE, 20, 20, 480, 330, nullptr, nullptr))
        return FALSE;
    return m_Tab.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(6, 6, 474, 324), this, 905);
}

LRESULT CIndicatorHost::OnTabDrawItem(WPARAM wParam, LPARAM)
{
    // The tab control can ask for drawing while no indicator window is attached.
    if (m_pCtrl) m_pCtrl->DrawTabItem(reinterpret_cast<const DRAWITEMSTRUCT*>(wParam));
    return 0;
}

void IndicatorWindowTest::SetUp()
{
    RegisteredModulesTest::SetUp();
    QxRegisterFakeQXControls();
    ASSERT_TRUE(m_Host.Make());
}

void IndicatorWindowTest::TearDown()
{
    // The factories are static and would otherwise carry over into the next test.
    CIndicatorWndsAnalysis::SetIngestorFactory({});
    CIndicatorWndsAnalysis::SetFetchlinkFactory({});
    // Cleared before the window is destroyed, so a late draw request cannot reach a deleted
    // object.
    m_Host.m_pCtrl = nullptr;
    m_pCtrl.reset();
    m_Host.DestroyWindow();
    PumpUntilIdle();
}

bool IndicatorWindowTest::MakeWindow(int inputMode, CCOMContainer* hostContainer)
{
    m_pCtrl = std::make_unique<CIndicatorWndsCtrl>();
    m_pCtrl->SetIndicatorSet(&m_Record);
    // Set before Create, so tab faces drawn during creation already reach the window.
    m_Host.m_pCtrl = m_pCtrl.get();
    const bool made = m_pCtrl->Create(&m_Host, hostContainer, &m_Host.m_Tab, nullptr, 0, inputMode) != FALSE;
    PumpUntilIdle();
    return made;
}

bool IndicatorWindowTest::Load(const std::string& path)
{
    // The loader would ask about a missing file in a box nobody answers here.
    if (!std::filesystem::is_regular_file(path)) {
        ADD_FAILURE() << "the price file " << path << " is missing";
        return false;
    }
    const bool loaded = m_pCtrl->m_Analysis.LoadPriceFile(path.c_str()) == 1;
    PumpUntilIdle();
    return loaded;
}

} // namespace indicatortest
