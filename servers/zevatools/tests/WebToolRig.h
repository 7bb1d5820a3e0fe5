// What the web browser and forum tools' tests share: a recording control registered in the
// place of the browser control (it writes down what it is asked and fires the browser's events
// when the test says so), a portal and a maker host, and the two tools over the rig's view area.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "interfaces/IWebBrowser.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/DispatchMap.h"
#include "platform/gui/testing/RecordingControl.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

namespace webrig {

class CFakeWebBrowser : public CRecordingControl {
public:
    static inline CFakeWebBrowser* s_pLast = nullptr;

    CFakeWebBrowser() { s_pLast = this; }
    ~CFakeWebBrowser() override
    {
        if (s_pLast == this) s_pLast = nullptr;
    }
    HRESULT GetClassID(LPCLSID pclsid) override
    {
        if (!pclsid) return E_POINTER;
        *pclsid = CLSID_WebBrowser;
        return S_OK;
    }

    void Navigate(LPCSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
    {
        navigated.emplace_back(url ? url : "");
    }
    void Refresh()
    {
        ++refreshes;
        if (failRefresh) AfxThrowOleDispatchException(0, "no page");
    }
    void Stop() { ++stops; }
    BSTR GetLocationURL() { return SysAllocString(location.c_str()); }
    BOOL GetBusy() { return busy; }

    // The page of url finished loading.
    void Complete(const std::string& url)
    {
        location = url;
        CComVariant shown(url.c_str());
        FireEvent(DISPID_WEBBROWSER_DocumentComplete, EVENT_PARAM(VTS_DISPATCH VTS_PVARIANT),
                  static_cast<IDispatch*>(this), &shown);
    }
    // The page asks for a new window; answers whether the host cancelled it.
    bool AskForWindow()
    {
        IDispatch* window = nullptr;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        FireEvent(DISPID_WEBBROWSER_NewWindow2, EVENT_PARAM(VTS_PDISPATCH VTS_PBOOL), &window, &cancel);
        return cancel != VARIANT_FALSE;
    }
    void Progress(LONG progress, LONG progressMax)
    {
        FireEvent(DISPID_WEBBROWSER_ProgressChange, EVENT_PARAM(VTS_I4 VTS_I4), progress, progressMax);
    }

    std::vector<std::string> navigated;
    int refreshes = 0;
    int stops = 0;
    BOOL busy = FALSE;
    bool failRefresh = false;
    std::string location;

protected:
    DECLARE_DISPATCH_MAP()
};

// Its dispatch map is in ToolWebBrowserTest.cpp.

inline void RegisterFakeWebBrowser()
{
    static const bool registered = [] {
        ComPtr<IClassFactory> factory(new CComClassFactoryT<CFakeWebBrowser>());
        RegisterInprocFactory(CLSID_WebBrowser, factory.Get());
        return true;
    }();
    (void)registered;
}

inline constexpr const char* kPortal = "https://portal.example";
inline constexpr const char* kMaker = "https://maker.example";

inline void SetServiceHost(eServiceHost host, const char* address)
{
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), address, TRUE);
}

// A tool of the rig with the fake browser in it; the clock is fixed for the automatic refresh.
template <class Tool> class WebToolTest : public toolsrig::ToolsTest {
protected:
    void SetUp() override
    {
        toolsrig::ToolsTest::SetUp();
        RegisterFakeWebBrowser();
        SetServiceHost(HOST_PORTAL, kPortal);
        SetServiceHost(HOST_MAKER, kMaker);
    }
    void TearDown() override
    {
        QxSetKeyDown(VK_SHIFT, false);
        if (m_tool && m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        toolsrig::ToolsTest::TearDown();
    }
    void MakeTool()
    {
        m_tool = std::make_unique<Tool>();
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, nullptr, &m_progMngr, &m_engines), 1);
        m_browser = CFakeWebBrowser::s_pLast;
        ASSERT_NE(m_browser, nullptr);
    }

    QxFixedNowScope m_now{1'780'000'000};
    std::unique_ptr<Tool> m_tool;
    CFakeWebBrowser* m_browser = nullptr;
};

} // namespace webrig
