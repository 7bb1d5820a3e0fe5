// Recording doubles of the four view servers, their class factory and the portfolio views, for
// the view handler's tests. Every call goes into one shared log as "<server>.<call> <argument>",
// so a test reads the order of calls across the servers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/PortfolioViews.h"
#include "foundation/programs/TViewRequest.h"
#include "interfaces/IZEVAAdvViews.h"
#include "interfaces/IZEVAConfigurations.h"
#include "interfaces/IZEVATools.h"
#include "interfaces/IZEVAViews.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "platform/core/Wnd.h"
#include "uilib/TreeCtrlExt.h"

namespace viewfakes {

using Log = std::vector<std::string>;

// Writes upper-case digits without padding, so view group 5, index 3 reads 0x30005. The longest
// result, 0xFFFFFFFF, takes 11 bytes with its terminator.
inline std::string Hex(DWORD v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// The pointers Initialize received, in the interface's order (absent ones null).
struct InitializeArgs {
    HWND parent = nullptr;
    CTreeCtrlExt* tree = nullptr;
    CWnd* viewArea = nullptr;
    // Only FakeViews is given a chart; the other servers store null here.
    void* chart = nullptr;
    CStaticExt* message = nullptr;
    CPortfolio* portfolio = nullptr;
    CZEVAProgMngr* programManager = nullptr;
    CCOMContainer* container = nullptr;
    // Goes up with each Initialize while the pointers are replaced, so a second call stays
    // visible.
    int calls = 0;
};

// One tree item a server adds: group, index, text; under the folder of its own group unless a
// parent group is named.
struct Item {
    WORD group;
    WORD index;
    const char* text;
    // Any negative value means the item's own group.
    int parentGroup = -1;
};

// Common part of the four server doubles. The interface methods of the derived classes go through
// Record, AddItems, Header and Mine, which log first and return `result` last; a server set to
// fail therefore still leaves its call in the log.
template <class I> class FakeServer : public CComObjectBase<I> {
public:
    FakeServer(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // All null until Initialize runs; AddItems takes a null tree as the sign that it has not.
    InitializeArgs init;
    std::vector<Item> items;
    // Keyed by the packed view number, group in the low word and index in the high word. A view
    // without an entry gets a generated text.
    std::map<DWORD, std::string> headers;
    std::vector<std::string> requests; // the texts of ShowViewInfo
    // Failing calls raise com_error in the handler.
    HRESULT result = S_OK;

protected:
    // The space is written only with an argument: "views.Initialize", but "views.Add 2". An empty
    // argument thus looks the same as none.
    void Record(const std::string& call, const std::string& arg = {})
    {
        m_log.push_back(m_name + "." + call + (arg.empty() ? "" : " " + arg));
    }
    HRESULT AddItems(INT configuration, const char* call)
    {
        Record(call, std::to_string(configuration));
        // Without a tree there is nothing to fill, but the call is already logged and still
        // answers with `result`.
        if (!init.tree) return result;
        for (const Item& item : items) {
            // An item of group 5 is looked up under folder (5, 0); with parentGroup 7 it goes
            // under (7, 0) and still carries group 5 in its own data. Folders must be in the tree
            // before their children, so the order of `items` matters.
            const WORD folder = item.parentGroup >= 0 ? static_cast<WORD>(item.parentGroup) : item.group;
            const HTREEITEM parent = init.tree->FindItemByData(folder, 0);
            init.tree->InsertItemByData(item.group, item.index, item.text, 1, parent);
        }
        return result;
    }
    // The generated text starts with a space and names the server, such as " views 0x10001", so a
    // test sees which server answered. The caller receives a newly allocated string and has to
    // free it.
    HRESULT Header(DWORD view, BSTR* text)
    {
        Record("GetHeaderText", Hex(view));
        const auto it = headers.find(view);
        *text = SysAllocString((it != headers.end() ? it->second : " " + m_name + " " + Hex(view)).c_str());
        return result;
    }
    // The answer is written as 1 or 0 whatever `result` holds; the caller has worked out the
    // ownership beforehand.
    HRESULT Mine(DWORD view, LONG* mine, bool answer)
    {
        Record("IsMyView", Hex(view));
        *mine = answer ? 1 : 0;
        return result;
    }

private:
    // A reference, so the log must outlive the server, including any use by clients that still
    // hold it.
    Log& m_log;
    std::string m_name;
};

// Both ends belong to the range: 0x40002 is group 2, index 4, and lies within (2, 1, 4), while
// 0x50002 does not. A range that starts at 1 leaves out the folder, index 0.
inline bool InRange(DWORD view, WORD group, WORD first, WORD last)
{
    return LOWORD(view) == group && HIWORD(view) >= first && HIWORD(view) <= last;
}

class FakeViews : public FakeServer<IZEVAViews> {
public:
    explicit FakeViews(Log& log) : FakeServer(log, "views")
    {
        // No entry has index 0, so the folders of groups 1, 2 and 5 must already be in the tree
        // when AddZEVAViews runs.
        items = {{1, 1, "Price Chart"},
                 {1, 3, "Statistics"},
                 {2, 1, "Solutions"},
                 {2, 4, "Details"},
                 {5, 1, "Signals"}};
    }
    STDMETHODIMP AddZEVAViews(INT n) override { return AddItems(n, "Add"); }
    STDMETHODIMP GetHeaderText(DWORD view, BSTR* text) override { return Header(view, text); }
    STDMETHODIMP HandleTreeViewChanged(DWORD view) override
    {
        Record("HandleTreeViewChanged", Hex(view));
        return result;
    }
    STDMETHODIMP Initialize(HWND parent, CTreeCtrlExt* tree, CWnd* area, CChartCtrl* chart,
                            CStaticExt* message, CPortfolio* portfolio, CZEVAProgMngr* pm,
                            CCOMContainer* container) override
    {
        Record("Initialize");
        // The right side is built before the assignment, so the old count is read and carried over
        // while every pointer is replaced.
        init = {parent, tree, area, chart, message, portfolio, pm, container, init.calls + 1};
        return result;
    }
    STDMETHODIMP IsMyView(DWORD view, LONG* mine) override
    {
        // Group 1 stops at 4 because (1, 5) belongs to FakeConfigurations, and group 5 stops at 2
        // because (5, 3) belongs to FakeAdvViews. The four servers' ranges must stay disjoint, or
        // two of them would claim one view.
        return Mine(view, mine, InRange(view, 1, 1, 4) || InRange(view, 2, 1, 4) || InRange(view, 5, 1, 2));
    }
    STDMETHODIMP LinkTradeSystem(CCOMContainer* c) override
    {
        Record("LinkTradeSystem");
        // Kept as a plain pointer for comparison; the other servers log the call without keeping
        // the container.
        linked = c;
        return result;
    }
    STDMETHODIMP Resize(INT dx, INT dy) override
    {
        Record("Resize", std::to_string(dx) + "," + std::to_string(dy));
        return result;
    }
    STDMETHODIMP put_OptimizedTraining(LONG v) override
    {
        Record("OptimizedTraining", std::to_string(v));
        return result;
    }
    // The comma expression stores the value and then returns S_OK. Neither this nor the path
    // getter logs or looks at `result`, so both succeed on a server set to fail and leave the
    // recorded order alone.
    STDMETHODIMP get_Version(double* v) override { return *v = 3.61, S_OK; }
    STDMETHODIMP get_dllFilePath(BSTR* p) override { return *p = SysAllocString("views"), S_OK; }
    CCOMContainer* linked = nullptr;
};

class FakeAdvViews : public FakeServer<IZEVAAdvViews> {
public:
    explicit FakeAdvViews(Log& log) : FakeServer(log, "adv")
    {
        // The {3, 0} entry comes first because the next two are inserted under it. {5, 3} goes
        // under folder (5, 0), which this list does not add.
        items = {
            {3, 0, "Analysis Views"}, {3, 1, "Graph"}, {3, 2, "Histogram"}, {5, 3, "Trade System Graph"}};
    }
    STDMETHODIMP get_Version(double* v) override { return *v = 1.46, S_OK; }
    STDMETHODIMP get_dllFilePath(BSTR* p) override { return *p = SysAllocString("adv"), S_OK; }
    STDMETHODIMP Initialize(HWND parent, CTreeCtrlExt* tree, CWnd* area, CStaticExt* message,
                            CPortfolio* portfolio, CZEVAProgMngr* pm, CCOMContainer* container) override
    {
        Record("Initialize");
        init = {parent, tree, area, nullptr, message, portfolio, pm, container, init.calls + 1};
        return result;
    }
    STDMETHODIMP AddZEVAAdvViews(INT n) override { return AddItems(n, "Add"); }
    STDMETHODIMP HandleTreeViewChanged(DWORD view) override
    {
        Record("HandleTreeViewChanged", Hex(view));
        return result;
    }
    STDMETHODIMP GetHeaderText(DWORD view, BSTR* text) override { return Header(view, text); }
    STDMETHODIMP Resize(INT dx, INT dy) override
    {
        Record("Resize", std::to_string(dx) + "," + std::to_string(dy));
        return result;
    }
    STDMETHODIMP get_Attached(LONG* v) override
    {
        Record("get_Attached");
        *v = attached;
        return result;
    }
    STDMETHODIMP put_Attached(LONG v) override
    {
        Record("put_Attached", std::to_string(v));
        // With acceptAttached false the call is logged and returns `result` as usual, but
        // get_Attached keeps reporting the old value. A test can thus play a server that does not
        // take the change.
        attached = acceptAttached ? v : attached;
        return result;
    }
    // Leaves no log entry and succeeds even when `result` is a failure.
    STDMETHODIMP put_NetSpinPos(INT) override { return S_OK; }
    STDMETHODIMP LinkTradeSystem(CCOMContainer*) override
    {
        Record("LinkTradeSystem");
        return result;
    }
    STDMETHODIMP IsMyView(DWORD view, LONG* mine) override
    {
        return Mine(view, mine, InRange(view, 3, 1, 11) || view == MAKELONG(5, 3));
    }
    STDMETHODIMP ShowViewInfo(TViewRequest* r) override
    {
        Record("ShowViewInfo", Hex(r->dwView));
        // The text is copied, so it can be read after the request is gone. The log entry holds
        // only the view number; the two lists match by order.
        requests.push_back(r->Text.GetString());
        return result;
    }
    LONG attached = 1;
    bool acceptAttached = true;
};

class FakeTools : public FakeServer<IZEVATools> {
public:
    explicit FakeTools(Log& log) : FakeServer(log, "tools")
    {
        items = {{7, 0, "Tools"}, {7, 1, "Advanced Charting"}, {7, 2, "Quick Analysis"}};
    }
    STDMETHODIMP get_Version(double* v) override { return *v = 1.6, S_OK; }
    STDMETHODIMP get_dllFilePath(BSTR* p) override { return *p = SysAllocString("tools"), S_OK; }
    STDMETHODIMP Initialize(HWND parent, CTreeCtrlExt* tree, CWnd* area, CStaticExt* message,
                            CPortfolio* portfolio, CZEVAProgMngr* pm, CCOMContainer* container) override
    {
        Record("Initialize");
        init = {parent, tree, area, nullptr, message, portfolio, pm, container, init.calls + 1};
        return result;
    }
    STDMETHODIMP AddToolViews(INT n) override { return AddItems(n, "Add"); }
    STDMETHODIMP HandleTreeViewChanged(DWORD view) override
    {
        Record("HandleTreeViewChanged", Hex(view));
        return result;
    }
    STDMETHODIMP GetHeaderText(DWORD view, BSTR* text) override { return Header(view, text); }
    STDMETHODIMP Resize(INT dx, INT dy) override
    {
        Record("Resize", std::to_string(dx) + "," + std::to_string(dy));
        return result;
    }
    STDMETHODIMP ShowViewInfo(TViewRequest* r) override
    {
        Record("ShowViewInfo", Hex(r->dwView));
        requests.push_back(r->Text.GetString());
        return result;
    }
    STDMETHODIMP ActivateWebBrowser(LONG activate) override
    {
        Record("ActivateWebBrowser", std::to_string(activate));
        return result;
    }
    // Answers from `browser` without a log entry and without regard to `result`.
    STDMETHODIMP get_IsBrowserAvailable(LONG* v) override { return *v = browser, S_OK; }
    // What IsBrowserAvailable answers.
    LONG browser = 0;
    STDMETHODIMP put_URL(BSTR url) override
    {
        // A null URL is recorded as an empty one, since a std::string cannot be built from null;
        // the entry is then just "tools.URL".
        Record("URL", url ? url : "");
        return result;
    }
    STDMETHODIMP IsMyView(DWORD view, LONG* mine) override
    {
        // The bound limits the index to 17: 0x110007 is claimed, 0x120007 is not. Index 0 passes
        // as well, so unlike the other servers this one claims its own folder, (7, 0).
        return Mine(view, mine, LOWORD(view) == 7 && view < 0x120000);
    }
};

class FakeConfigurations : public FakeServer<IZEVAConfigurations> {
public:
    explicit FakeConfigurations(Log& log) : FakeServer(log, "config")
    {
        // The three "Options" folders are told apart by their groups 8, 4 and 6, as the lookup
        // goes by item data and not by text. {1, 5} goes under folder (1, 0), which none of the
        // servers' default lists contains.
        items = {{8, 0, "Options"}, {8, 1, "Program Settings"}, {8, 2, "Graphics"},
                 {8, 3, "Display"}, {4, 0, "Options"},          {4, 1, "Adv. Training Options"},
                 {6, 0, "Options"}, {6, 1, "General"},          {1, 5, "Instant Configurations"}};
    }
    STDMETHODIMP Initialize(HWND parent, CTreeCtrlExt* tree, CWnd* area, CStaticExt* message,
                            CZEVAProgMngr* pm, CCOMContainer* container) override
    {
        Record("Initialize");
        // This interface passes neither chart nor portfolio, so both stay null here even after a
        // successful call.
        init = {parent, tree, area, nullptr, message, nullptr, pm, container, init.calls + 1};
        return result;
    }
    STDMETHODIMP AddConfigViews(INT n) override { return AddItems(n, "Add"); }
    STDMETHODIMP HandleTreeViewChanged(DWORD view) override
    {
        Record("HandleTreeViewChanged", Hex(view));
        return result;
    }
    STDMETHODIMP GetHeaderText(DWORD view, BSTR* text) override { return Header(view, text); }
    STDMETHODIMP Resize(INT dx, INT dy) override
    {
        Record("Resize", std::to_string(dx) + "," + std::to_string(dy));
        return result;
    }
    STDMETHODIMP LinkTradeSystem(CCOMContainer*) override
    {
        Record("LinkTradeSystem");
        return result;
    }
    STDMETHODIMP IsMyView(DWORD view, LONG* mine) override
    {
        return Mine(view, mine,
                    view == MAKELONG(1, 5) || InRange(view, 4, 1, 5) || InRange(view, 6, 1, 2) ||
                        InRange(view, 8, 1, 10));
    }
};

// Hands out one object (as many times as asked) or fails every creation with a code.
class FakeFactory : public CComObjectBase<IClassFactory> {
public:
    explicit FakeFactory(IUnknown* object) : m_object(object) {}
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override
    {
        // Counted before the failure check, so refused attempts are included.
        ++creations;
        if (failWith != S_OK) return *out = nullptr, failWith;
        // QueryInterface adds the reference the client gets. Every creation yields the same
        // object, so what it recorded for one client is still there for the next.
        return m_object->QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
    HRESULT failWith = S_OK;
    int creations = 0;

private:
    // Held without a reference of its own: whoever makes the factory must keep the object alive
    // for as long as the factory can be asked.
    IUnknown* m_object;
};

// The four view servers as recording doubles, registered for their classes while this object
// lives; a test reads their calls in the shared log and may make a factory fail.
class RegisteredViewServers {
public:
    explicit RegisteredViewServers(Log& log)
    {
        m_views = new FakeViews(log);
        m_adv = new FakeAdvViews(log);
        // The slot numbers are fixed: they pair with kClasses, and Tools() and Configurations()
        // cast slots 2 and 3 back to their concrete types.
        m_servers[0] = m_views;
        m_servers[1] = m_adv;
        m_servers[2] = new FakeTools(log);
        m_servers[3] = new FakeConfigurations(log);
        for (int i = 0; i < 4; ++i) {
            // This reference keeps the double alive until the destructor, so a test can still read
            // it after its clients have released theirs.
            m_servers[i]->AddRef();
            m_factories[i] = new FakeFactory(m_servers[i]);
            m_factories[i]->AddRef();
            // The registration stands left of the && so that it runs for every class, even after
            // an earlier one failed; the flag then stays false.
            m_registered = RegisterInprocFactory(*kClasses[i], m_factories[i]) == S_OK && m_registered;
        }
    }
    ~RegisteredViewServers()
    {
        for (int i = 0; i < 4; ++i) {
            // Revoked first, so that no new creation finds a factory about to be released. The
            // factory then goes before its server, to which it holds only a plain pointer.
            RevokeInprocFactory(*kClasses[i]);
            m_factories[i]->Release();
            m_servers[i]->Release();
        }
    }
    // A copy would revoke the classes and release the same references a second time.
    RegisteredViewServers(const RegisteredViewServers&) = delete;
    RegisteredViewServers& operator=(const RegisteredViewServers&) = delete;

    bool Registered() const { return m_registered; }
    FakeViews* Views() const { return m_views; }
    FakeAdvViews* AdvViews() const { return m_adv; }
    FakeTools* Tools() const { return static_cast<FakeTools*>(m_servers[2]); }
    FakeConfigurations* Configurations() const { return static_cast<FakeConfigurations*>(m_servers[3]); }
    // Takes 0 to 3 in the order of kClasses: views, adv, tools, configurations. Like the other
    // pointers handed out here, the result is not an extra reference.
    FakeFactory* Factory(int i) const { return m_factories[i]; }

private:
    static constexpr const CLSID* kClasses[4] = {&CLSID_ZEVAViews, &CLSID_ZEVAAdvViews, &CLSID_ZEVATools,
                                                 &CLSID_ZEVAConfigurations};
    FakeViews* m_views = nullptr;
    FakeAdvViews* m_adv = nullptr;
    IUnknown* m_servers[4] = {};
    FakeFactory* m_factories[4] = {};
    bool m_registered = true;
};

// ---- portfolio views -------------------------------------------------------------------------------

// The portfolio view's window: it keeps the application messages it receives.
class RecordingWnd : public CWnd {
public:
    struct Heard {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Heard&) const = default;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_USER messages below WM_APP are not kept. Recording comes before the base class
        // handles the message, so anything sent from within that handling is listed after its
        // cause.
        if (message >= WM_APP || message == WM_COMMAND) heard.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Heard> heard;
};

class FakeManagementView : public IPortfolioManagementView {
public:
    explicit FakeManagementView(Log& log, int createResult) : m_log(log), m_createResult(createResult) {}
    int Create(CWnd*, CWnd* viewArea, CCOMContainer*, CZEVAProgMngr*) override
    {
        m_log.push_back("management.Create");
        // Only a result of 1 makes a real window, as a child of the view area, which must
        // therefore have a window itself.
        if (m_createResult == 1)
            m_wnd.CreateEx(0, nullptr, "management", WS_CHILD, 0, 0, 10, 10, viewArea->GetSafeHwnd(),
                           nullptr);
        return m_createResult;
    }
    // Null before Create and after a failed one; Window() gives the object, and what it heard, in
    // either case.
    CWnd* GetWnd() override { return m_wnd.GetSafeHwnd() ? &m_wnd : nullptr; }
    void SetAtHome(BOOL v) override { m_log.push_back("management.SetAtHome " + std::to_string(v)); }
    void SetExportToLWK(BOOL v) override
    {
        m_log.push_back("management.SetExportToLWK " + std::to_string(v));
    }
    // The entry is shorter than the method's name, "management.Show 1"; the same goes for
    // ResizeView, ShowNoLevel2Message and UpdatePortfolioCommand.
    void ShowView(BOOL show) override { m_log.push_back("management.Show " + std::to_string(show)); }
    void ResizeView(int dx, int dy) override
    {
        m_log.push_back("management.Resize " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void Refresh() override { m_log.push_back("management.Refresh"); }
    void ShowNoLevel2Message(const CString& s) override
    {
        m_log.push_back(std::string("management.NoLevel2 ") + s.GetString());
    }
    void UpdatePortfolioCommand(int index, CCmdUI*) override
    {
        m_log.push_back("management.UpdateCommand " + std::to_string(index));
    }
    void DeleteAllQuotes() override { m_log.push_back("management.DeleteAllQuotes"); }
    BOOL DownloadAllInvestments() override
    {
        m_log.push_back("management.DownloadAllInvestments");
        // Reports success but does not touch downloadingAll; a test that needs a running download
        // sets that flag itself.
        return TRUE;
    }
    // This and the next two queries answer from public flags and are not logged, so repeated
    // polling does not disturb the recorded order.
    BOOL IsDownloadingAll() override { return downloadingAll; }
    BOOL HasInvestmentToGraph() override { return toGraph; }
    BOOL HasRows() override { return rows; }
    RecordingWnd& Window() { return m_wnd; }
    BOOL toGraph = TRUE;
    BOOL rows = TRUE;
    BOOL downloadingAll = FALSE;

private:
    Log& m_log;
    int m_createResult;
    RecordingWnd m_wnd;
};

class FakeReportsView : public IPortfolioReportsView {
public:
    explicit FakeReportsView(Log& log, int createResult) : m_log(log), m_createResult(createResult) {}
    int Create(CWnd*, CWnd*, CPortfolio*, CZEVAProgMngr*, CCOMContainer*) override
    {
        m_log.push_back("reports.Create");
        return m_createResult;
    }
    // No window is ever made here, so the answer is null even after Create returned 1.
    CWnd* GetWnd() override { return nullptr; }
    void ShowView(BOOL show) override { m_log.push_back("reports.Show " + std::to_string(show)); }
    void ResizeView(int dx, int dy) override
    {
        m_log.push_back("reports.Resize " + std::to_string(dx) + "," + std::to_string(dy));
    }

private:
    Log& m_log;
    int m_createResult;
};

// Create results of 1 succeed; a null view stands for a failed allocation.
class FakeViewFactory : public IPortfolioViewFactory {
public:
    explicit FakeViewFactory(Log& log) : m_log(log) {}
    std::unique_ptr<IPortfolioManagementView> NewManagementView() override
    {
        // Returns before any view exists, so the log shows no "management.Create" in this case,
        // unlike a failing managementResult.
        if (!allocateManagement) return nullptr;
        // The result is copied into the new view, so a later change of managementResult affects
        // only views made afterwards. The caller owns the view; the factory keeps no pointer to
        // it.
        return std::make_unique<FakeManagementView>(m_log, managementResult);
    }
    std::unique_ptr<IPortfolioReportsView> NewReportsView() override
    {
        return std::make_unique<FakeReportsView>(m_log, reportsResult);
    }
    bool allocateManagement = true;
    int managementResult = 1;
    int reportsResult = 1;

private:
    Log& m_log;
};

} // namespace viewfakes
