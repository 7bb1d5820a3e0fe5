// What the configuration server's tests share: a fresh settings store, the real program manager
// with a recording main view that answers its queries from a table, the main program's view
// window with its tree, view area and message panel, and engine stand-ins in the container.
// The suite's controls are the built modules where a test asks for them, else stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/TRange.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Dialogs.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "servers/zevaconfig/EditProgramSettings.h"
#include "servers/zevaconfig/tests/ConfigRigEngines.h"
#include "uilib/QXMessageBox.h"
#include "uilib/SpinCtrlExt.h"
#include "uilib/StaticExt.h"
#include "uilib/TreeCtrlExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace configrig {

// A text property of one of the suite's controls, and its caption.
inline std::string Property(CWnd& control, DISPID id)
{
    BSTR value = nullptr;
    control.GetProperty(id, VT_BSTR, &value);
    std::string text = value ? std::string(value, SysStringLen(value)) : std::string();
    SysFreeString(value);
    return text;
}
inline std::string Caption(CWnd& control)
{
    return Property(control, DISPID_CAPTION);
}

// The user clicks a control of a page.
inline void ClickControl(CWnd& page, UINT id)
{
    CWnd* control = page.GetDlgItem(static_cast<int>(id));
    ASSERT_NE(control, nullptr) << id;
    CRect r;
    control->GetClientRect(&r);
    const LPARAM at = MAKELPARAM(r.Width() / 2, r.Height() / 2);
    control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    control->SendMessage(WM_LBUTTONUP, 0, at);
    PumpUntilIdle();
}

// A window that stands for the main program's view window and records the mouse it is told of.
class ViewWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEMOVE) mouse.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (message == UM_SETMODIFIED) ++fileModified;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Stands for the main window's accelerators: Ctrl+S and Ctrl+O are its keys.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN) return FALSE;
        offeredKeys.push_back(msg->wParam);
        return msg->wParam == 'S' || msg->wParam == 'O';
    }
    std::vector<WPARAM> offeredKeys;
    std::vector<CPoint> mouse;
    int fileModified = 0; // the pages' notices that the open file changed
};

// A page of the host that records what the host asks of it.
class StandInPage : public CEditConfigBase {
public:
    explicit StandInPage(int pageNumber) : CEditConfigBase(pageNumber, 2713, nullptr) {}
    int Init(CWnd* parent, CWnd* view, CCOMContainer* container, CZEVAProgMngr* progMngr) override
    {
        if (m_bInitialised == 1) return 1;
        if (failInit || Create(parent, view, container, progMngr, nullptr, nullptr) != 1) return 0;
        m_bInitialised = 1;
        return 1;
    }
    void SaveSettings() override
    {
        ++saved;
        if (saves) ++*saves;
    }
    void OnCancel() override
    {
        ++reloaded;
        CEditConfigBase::OnCancel();
    }
    void OnTradeSystemLinked() override { ++linked; }
    bool failInit = false;
    int saved = 0;
    int reloaded = 0;
    int linked = 0;
    int* saves = nullptr; // counts beyond the page's life
};

constexpr DWORD View(WORD group, WORD item)
{
    return static_cast<DWORD>(group) | static_cast<DWORD>(item) << 16;
}

class ConfigTest : public ::testing::Test {
protected:
    static constexpr CRect kViewArea{200, 30, 760, 460};

    // The built modules of the suite's controls, registered in the store; none: stand-ins only.
    explicit ConfigTest(std::vector<std::string> controlModules = {}) : m_modules(std::move(controlModules))
    {}

    void SetUp() override
    {
        // Stand-ins an earlier test registered stay for the process: a test that asks for the
        // built controls gets them whatever ran before it.
        for (const CLSID& clsid :
             {CLSID_QXStatic, CLSID_QXGroup, CLSID_QXButton, CLSID_QXCheck, CLSID_QXRadio, CLSID_QXSlider})
            QxRevokeFakeQXControl(clsid);
        for (const std::string& module : m_modules) {
            const comtest::RunResult r = comtest::Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/" + module});
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        QxRegisterMissingQXControls();
        m_mainView.SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message != UM_MAINVIEWQUERY || !lParam) return 0;
            const auto answer = m_answers.find(static_cast<int>(wParam));
            if (answer == m_answers.end()) return 0;
            *reinterpret_cast<int*>(lParam) = answer->second;
            return 1;
        });
        m_progMngr.SetMainView(&m_mainView);
        // Offscreen nobody else would end a box.
        AnswerBoxes(IDOK);
        ASSERT_TRUE(
            m_view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 780, 480, nullptr, nullptr));
        ASSERT_TRUE(
            m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 195, 480), &m_view, 100));
        ASSERT_TRUE(m_area.CreateEx(0, nullptr, "area", WS_CHILD | WS_VISIBLE, kViewArea.left, kViewArea.top,
                                    kViewArea.Width(), kViewArea.Height(), m_view.GetSafeHwnd(), nullptr));
        ASSERT_TRUE(m_message.CreateEx(0, nullptr, "message", WS_CHILD, kViewArea.left, kViewArea.top,
                                       kViewArea.Width(), kViewArea.Height(), m_view.GetSafeHwnd(), nullptr));
        m_book = new Tickerbook;
        m_trade = new TradeSystem;
        m_optimiser = new Optimiser;
        for (IUnknown* engine : Engines())
            engine->AddRef();
    }

    void TearDown() override
    {
        QxSetModalHook({});
        m_engines.ReleaseAll();
        for (IUnknown* engine : Engines())
            engine->Release();
        m_message.DestroyWindow();
        m_area.DestroyWindow();
        m_tree.DestroyWindow();
        m_view.DestroyWindow();
        m_progMngr.ClearMainView();
        PumpUntilIdle();
    }

    std::vector<IUnknown*> Engines() const { return {m_book, m_trade, m_optimiser}; }

    // The main program's roots, as its view handler makes them.
    void AddMainRoots()
    {
        m_tree.SetItemBold(m_tree.InsertItemByData(1, 0, "ZEVA", 51, nullptr), TRUE);
        m_tree.SetItemBold(m_tree.InsertItemByData(2, 0, "Prediction System", 13, nullptr), TRUE);
        m_tree.SetItemBold(m_tree.InsertItemByData(5, 0, "Trade System", 2, nullptr), TRUE);
    }

    // Fills the container's slots: 'b' the security data, 't' the trade system, 'g' the optimiser.
    void Fill(const std::string& slots)
    {
        m_engines.ReleaseAll();
        if (slots.find('b') != std::string::npos) (m_engines.m_pTickerbook = m_book)->AddRef();
        if (slots.find('t') != std::string::npos) (m_engines.m_pTradeSystemBase = m_trade)->AddRef();
        if (slots.find('g') != std::string::npos) (m_engines.m_pGeneticNN = m_optimiser)->AddRef();
    }

    // Answers every box of the module with the button and records its text and caption.
    void AnswerBoxes(int answer)
    {
        QxSetModalHook([this, answer](HWND w) {
            auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w));
            if (!box) return;
            m_boxes.push_back({box->m_strMessage.GetString(), box->m_strCaption.GetString()});
            box->EndWithResult(answer);
        });
    }
    struct Box {
        std::string text;
        std::string caption;
    };

    std::vector<std::string> m_modules;
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
    CZEVAProgMngr m_progMngr{5, 5, 5, 30, 3};
    CRecordingWnd m_mainView;
    std::map<int, int> m_answers; // query code → answer; an absent code goes unanswered
    ViewWindow m_view;
    CTreeCtrlExt m_tree;
    CWnd m_area;
    CStaticExt m_message;
    CCOMContainer m_engines;
    Tickerbook* m_book = nullptr;
    TradeSystem* m_trade = nullptr;
    Optimiser* m_optimiser = nullptr;
    std::vector<Box> m_boxes;
};

constexpr const char* kSettingsKey = "Software\\Quarvex Tech\\ZEVA\\Settings";

// A stored value of the current user: its type and its value as text (a number in decimal, a
// text as it is, anything else as hex bytes); REG_NONE and "" when it is absent.
struct StoredValue {
    DWORD type = REG_NONE;
    std::string value;
    bool operator==(const StoredValue&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const StoredValue& v)
{
    return out << "{type " << v.type << ", " << v.value << "}";
}
inline StoredValue ReadStored(const std::string& key, const std::string& name)
{
    StoredValue stored;
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return stored;
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueEx(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> data(size);
        RegQueryValueEx(handle, name.c_str(), nullptr, &type, data.data(), &size);
        stored.type = type;
        if (type == REG_DWORD && size == 4) {
            DWORD number = 0;
            std::memcpy(&number, data.data(), 4);
            stored.value = std::to_string(number);
        } else if (type == REG_SZ) {
            stored.value.assign(data.begin(), std::find(data.begin(), data.end(), BYTE{0}));
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            for (BYTE b : data)
                stored.value += {kHex[b >> 4], kHex[b & 15]};
        }
    }
    RegCloseKey(handle);
    return stored;
}
inline StoredValue Number(DWORD value)
{
    return {REG_DWORD, std::to_string(value)};
}
inline StoredValue Text(const std::string& value)
{
    return {REG_SZ, value};
}

// One expected value of a page's store: the key below Software\Quarvex Tech, the name, the value.
struct StoredRow {
    std::string key;
    std::string name;
    StoredValue value;
};
// The rows that differ from the store, as "key/name: expected, got" lines; empty when all hold.
inline std::vector<std::string> Mismatches(const std::vector<StoredRow>& rows)
{
    std::vector<std::string> out;
    for (const StoredRow& row : rows) {
        const StoredValue got = ReadStored("Software\\Quarvex Tech\\" + row.key, row.name);
        if (got == row.value) continue;
        std::ostringstream line;
        line << row.key << "/" << row.name << ": expected " << row.value << ", got " << got;
        out.push_back(line.str());
    }
    return out;
}

// A page over the rig's view, made with the suite's stand-in controls: a click fires the
// control's Click event but turns nothing over, so the tests turn checks and radios themselves.
template <class TPage> class PageTestBase : public ConfigTest {
protected:
    // The built modules of the suite's controls to use; none: stand-ins only.
    explicit PageTestBase(std::vector<std::string> controlModules = {})
        : ConfigTest(std::move(controlModules))
    {}
    void SetUp() override
    {
        ConfigTest::SetUp();
        Fill("b");
        m_progMngr.RegisterWindow(&m_listener, "listener");
    }
    void TearDown() override
    {
        m_page.reset();
        m_progMngr.UnregisterWindow(&m_listener, "listener");
        ConfigTest::TearDown();
    }
    TPage* Make()
    {
        m_page.reset();
        m_page = std::make_unique<TPage>();
        EXPECT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &m_progMngr), 1);
        m_page->ShowPage(SW_SHOW);
        PumpUntilIdle();
        return m_page.get();
    }
    CWnd& Item(UINT id)
    {
        CWnd* control = m_page->GetDlgItem(static_cast<int>(id));
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }
    void Click(UINT id) { ClickControl(*m_page, id); }
    BOOL On(UINT id) { return CEditConfigBase::IsControlOn(Item(id), 1); }
    void Set(UINT id, BOOL on) { CEditConfigBase::SetControlOn(Item(id), 1, on); }
    // The user turns a check box over, or picks a radio button (which turns itself on).
    void Toggle(UINT id)
    {
        Set(id, !On(id));
        Click(id);
    }
    void Pick(UINT id)
    {
        Set(id, TRUE);
        Click(id);
    }
    BOOL Enabled(UINT id) { return Item(id).IsWindowEnabled(); }
    BOOL ButtonEnabled(CWnd& button)
    {
        BOOL value = FALSE;
        button.GetProperty(DISPID_ENABLED, VT_BOOL, &value);
        return value;
    }
    void Select(UINT id, int index)
    {
        auto* combo = static_cast<CComboBox*>(&Item(id));
        combo->SetCurSel(index);
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo->m_hWnd));
        PumpUntilIdle();
    }
    int Selection(UINT id) { return static_cast<CComboBox*>(&Item(id))->GetCurSel(); }
    void Type(UINT id, const char* text)
    {
        Item(id).SetWindowText(text);
        PumpUntilIdle();
    }
    void Leave(UINT id)
    {
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(Item(id).m_hWnd));
        PumpUntilIdle();
    }
    std::string Shown(UINT id)
    {
        CString text;
        Item(id).GetWindowText(text);
        return text.GetString();
    }
    void Spin(CSpinCtrlExt& spin, UINT key)
    {
        spin.SendMessage(WM_KEYDOWN, key, 0);
        PumpUntilIdle();
    }
    // After Apply: the page is no longer modified and its two buttons are off.
    void ExpectClean()
    {
        EXPECT_EQ(m_page->IsModified(), 0);
        EXPECT_FALSE(ButtonEnabled(*m_page->m_pApplyButton));
        EXPECT_FALSE(ButtonEnabled(*m_page->m_pCancelButton));
    }
    std::vector<RecordedMessage> Posted(UINT message)
    {
        PumpUntilIdle();
        return m_mainView.Messages(message);
    }
    // The broadcasts the listener received up to the one that ends an Apply.
    std::vector<RecordedMessage> BroadcastsUntil(UINT last, size_t count)
    {
        EXPECT_TRUE(CRecordingWnd::WaitFor([&] { return m_listener.Messages(last).size() >= count; }));
        return m_listener.Messages();
    }

    CRecordingWnd m_listener;
    std::unique_ptr<TPage> m_page;
};

// The page over the rig's view with the built button, check, static and group modules.
class ProgramSettingsPageTest : public ConfigTest {
protected:
    ProgramSettingsPageTest() : ConfigTest({"QXButton.so", "QXCheck.so", "QXStatic.so", "QXGroup.so"}) {}
    void SetUp() override
    {
        ConfigTest::SetUp();
        Fill("b");
    }
    void TearDown() override
    {
        m_page.reset();
        ConfigTest::TearDown();
    }
    CEditProgramSettings* Make()
    {
        m_page = std::make_unique<CEditProgramSettings>();
        EXPECT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &m_progMngr), 1);
        m_page->ShowPage(SW_SHOW);
        return m_page.get();
    }
    void Click(UINT id) { ClickControl(*m_page, id); }
    BOOL Enabled(CWnd& button)
    {
        BOOL value = FALSE;
        button.GetProperty(DISPID_ENABLED, VT_BOOL, &value);
        return value;
    }
    CString Text(CWnd& edit)
    {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    void Spin(CSpinCtrlExt& spin, UINT key)
    {
        spin.SendMessage(WM_KEYDOWN, key, 0);
        PumpUntilIdle();
    }
    static int Stored(const char* name)
    {
        CRegKeyExt reg(HKEY_CURRENT_USER);
        return reg.ReadDWORD(kSettingsKey, name, -1);
    }
    std::vector<RecordedMessage> Posted(UINT message)
    {
        PumpUntilIdle();
        return m_mainView.Messages(message);
    }

    std::unique_ptr<CEditProgramSettings> m_page;
};

} // namespace configrig
