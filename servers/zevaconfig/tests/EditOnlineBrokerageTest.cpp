/*
 * Drives the brokerage page through its controls and compares the outcome with the program
 * manager's members and the stored settings. A test seeds m_progMngr, calls Make to show those
 * values, edits the controls, then clicks Apply, Cancel or Default. Apply is the step that writes
 * to the store, so a value of type REG_NONE shows that nothing has been written yet. Make can be
 * called again within a test to show the manager's current values on a new page.
 */
#include "servers/zevaconfig/EditOnlineBrokerage.h"

#include <gtest/gtest.h>

#include "platform/gui/SystemMetrics.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

// Mismatches takes this short path, while ReadStored is given the full one starting at Software.
constexpr const char* kBrokerSettings = "ZEVA\\Settings";
// These six are switched as a group by the trade mode: off when trading by shares, on when trading
// by value.
constexpr UINT kRoundingControls[] = {IDC_BROKER_ROUND,         IDC_BROKER_UP,
                                      IDC_BROKER_DOWN,          IDC_BROKER_LOT_SIZE,
                                      IDC_BROKER_NEAREST_LABEL, IDC_BROKER_LOT_LABEL};

class BrokeragePageTest : public PageTestBase<CEditOnlineBrokerage> {
protected:
    std::string LotShown()
    {
        // A negative index means that no item is selected; there is then no text to fetch, so a
        // marker is returned.
        const int selected = Selection(IDC_BROKER_LOT_SIZE);
        if (selected < 0) return "(none)";
        CString text;
        m_page->m_LotSize.GetLBText(selected, text);
        return text.GetString();
    }
    static std::string Hex(const std::string& text)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        // The unsigned type matters: a negative char would shift to a negative index into kHex.
        // Each byte becomes two lower-case digits, so 'A' (0x41) gives "41".
        for (unsigned char c : text)
            out += {kHex[c >> 4], kHex[c & 15]};
        return out;
    }
};

} // namespace

TEST_F(BrokeragePageTest, ApplyStoresTheTradeSizeAndCancelShowsItAgain)
{
    m_progMngr.m_bTradeByValue = TRUE;
    m_progMngr.m_bRoundShares = TRUE;
    m_progMngr.m_bRoundSharesUp = TRUE;
    CEditOnlineBrokerage* page = Make();
    EXPECT_EQ(Shown(IDC_BROKER_VALUE), "2500.00");
    EXPECT_EQ(LotShown(), "100");
    Select(IDC_BROKER_LIST, 1);
    Type(IDC_BROKER_ACCOUNT, "  12-3456  ");
    // The comma is dropped and the fraction cut off, not rounded, so 1,234.99 is stored as 1234.
    Type(IDC_BROKER_VALUE, "1,234.99");
    // A negative quantity is stored as the DWORD with the same bits, and the page shows it as -40
    // again after Cancel.
    Type(IDC_BROKER_SHARES, "-40");
    // Rounding was seeded on, so this turns it off; the direction and the lot size picked next are
    // still stored.
    Toggle(IDC_BROKER_ROUND);
    Pick(IDC_BROKER_DOWN);
    Select(IDC_BROKER_LOT_SIZE, 4);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kBrokerSettings, "OnlineBrokerage", Number(1)},
                  {kBrokerSettings, "TradeByValue", Number(1)},
                  {kBrokerSettings, "SetTotValue", Number(1234)},
                  {kBrokerSettings, "SetTotQty", Number(static_cast<DWORD>(-40))},
                  {kBrokerSettings, "RoundShares", Number(0)},
                  {kBrokerSettings, "RoundSharesUp", Number(0)},
                  {kBrokerSettings, "RoundLotSizeTo", Number(1000)},
              }),
              std::vector<std::string>{});
    EXPECT_EQ(page->m_strAccount, CString("12-3456"));
    ExpectClean();

    Type(IDC_BROKER_VALUE, "2,500.75");
    Select(IDC_BROKER_LOT_SIZE, 0);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "SetTotValue"), Number(2500));
    // These two edits are not applied, so Cancel must bring back 2500.00 and the Down button from
    // the last Apply.
    Type(IDC_BROKER_VALUE, "1");
    Pick(IDC_BROKER_UP);
    Click(IDC_CONFIG_CANCEL);
    EXPECT_EQ(Shown(IDC_BROKER_VALUE), "2500.00");
    EXPECT_EQ(Shown(IDC_BROKER_SHARES), "-40");
    EXPECT_EQ(Shown(IDC_BROKER_ACCOUNT), "12-3456");
    EXPECT_EQ(LotShown(), "10");
    EXPECT_TRUE(On(IDC_BROKER_DOWN));
    EXPECT_FALSE(On(IDC_BROKER_UP));
    ExpectClean();
}

TEST_F(BrokeragePageTest, TheAccountIsKeptProtectedAndComesBackOnReload)
{
    // The digits are searched for on their own as well, so protection that changed just the prefix
    // would fail the test.
    const std::string account = "AMTD-55501234";
    Make();
    Select(IDC_BROKER_LIST, 1);
    Type(IDC_BROKER_ACCOUNT, account.c_str());
    Click(IDC_CONFIG_APPLY);
    const StoredValue stored = ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "OnlineBrokerageAccount");
    EXPECT_EQ(stored.type, DWORD{REG_BINARY});
    EXPECT_EQ(stored.value.find(Hex(account)), std::string::npos);
    EXPECT_EQ(stored.value.find(Hex("55501234")), std::string::npos);

    // A second manager loads from the store, which proves that the account can be recovered from
    // the stored bytes and not merely from memory.
    CZEVAProgMngr reloaded(5, 5, 5, 30, 3);
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.GetBrokerAccount(), CString(account.c_str()));
    Make();
    EXPECT_EQ(Shown(IDC_BROKER_ACCOUNT), account);
}

TEST_F(BrokeragePageTest, TheAccountFieldsFollowTheBrokerButTheTextIsAlwaysStored)
{
    const struct {
        int broker;
        bool enabled;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    CEditOnlineBrokerage* page = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broker);
        Select(IDC_BROKER_LIST, c.broker);
        EXPECT_EQ(Enabled(IDC_BROKER_ACCOUNT) != 0, c.enabled);
        EXPECT_EQ(Enabled(IDC_BROKER_ACCOUNT_LABEL) != 0, c.enabled);
        const std::string text = "acct-" + std::to_string(c.broker);
        // The field is disabled for brokers 0 and 2, so the text goes in through the member and
        // TransferAccount(0) instead of being typed.
        page->m_strAccount = text.c_str();
        page->TransferAccount(0);
        Click(IDC_CONFIG_APPLY);
        EXPECT_EQ(m_progMngr.GetBrokerAccount(), CString(text.c_str()));
        EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "OnlineBrokerage"),
                  Number(static_cast<DWORD>(c.broker)));
    }
}

TEST_F(BrokeragePageTest, TheStoredLotSizePicksItsItemOrNone)
{
    // A stored size that is not in the list, such as 7, selects nothing, and Apply then keeps 7
    // instead of replacing it with a list item.
    const struct {
        int stored;
        const char* shown;
        int applied; // what Apply keeps
    } cases[] = {{1000, "1000", 1000}, {10, "10", 10}, {50, "50", 50}, {7, "(none)", 7}, {0, "(none)", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        m_progMngr.SetRoundLotSizeTo(c.stored);
        CEditOnlineBrokerage* page = Make();
        EXPECT_EQ(LotShown(), c.shown);
        page->SaveSettings();
        EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "RoundLotSizeTo"),
                  Number(static_cast<DWORD>(c.applied)));
    }
    // The "Lot Size" item means no rounding.
    Select(IDC_BROKER_LOT_SIZE, 5);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_progMngr.m_nRoundLotSizeTo, 0);
}

TEST_F(BrokeragePageTest, TheTradeModeSwitchesItsFieldsAndTheRounding)
{
    m_progMngr.m_bTradeByValue = TRUE;
    // Broker 1 enables the account field, which lets the test show below that the trade mode
    // leaves that field alone.
    m_progMngr.m_nOnlineBrokerage = 1;
    Make();
    EXPECT_TRUE(Enabled(IDC_BROKER_VALUE));
    EXPECT_FALSE(Enabled(IDC_BROKER_SHARES));
    Pick(IDC_BROKER_BY_SHARES);
    EXPECT_FALSE(On(IDC_BROKER_BY_VALUE));
    EXPECT_FALSE(Enabled(IDC_BROKER_VALUE));
    EXPECT_TRUE(Enabled(IDC_BROKER_SHARES));
    for (UINT id : kRoundingControls)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_BROKER_ACCOUNT));
    // The control records every colour put on it, so the last entry is the current one: grey for
    // the mode not chosen, black for the chosen one.
    EXPECT_EQ(
        CFakeQXControl::FromWindow(Item(IDC_BROKER_BY_VALUE).m_hWnd)->PutsOf(DISPID_FORECOLOR).back().ulVal,
        ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(
        CFakeQXControl::FromWindow(Item(IDC_BROKER_BY_SHARES).m_hWnd)->PutsOf(DISPID_FORECOLOR).back().ulVal,
        RGB(0, 0, 0));
    // Going back to trading by value has to undo the switch in full, for both the buttons and the
    // rounding group.
    Pick(IDC_BROKER_BY_VALUE);
    EXPECT_FALSE(On(IDC_BROKER_BY_SHARES));
    for (UINT id : kRoundingControls)
        EXPECT_TRUE(Enabled(id)) << id;
    Pick(IDC_BROKER_BY_SHARES);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "TradeByValue"), Number(0));
}

TEST_F(BrokeragePageTest, DefaultThenApplyKeepsTheBrokerAndTheAccount)
{
    m_progMngr.m_nOnlineBrokerage = 2;
    m_progMngr.SetOnlineBrokerageAccount("kept-1");
    m_progMngr.m_bTradeByValue = FALSE;
    // The seeds differ from the defaults (900 against 2500, 30 against 0, 25 against 100), so a
    // field that Default missed would show up.
    m_progMngr.m_nTradeValue = 900;
    m_progMngr.m_nSetTotQty = 30;
    m_progMngr.m_nRoundLotSizeTo = 25;
    Make();
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(Shown(IDC_BROKER_ACCOUNT), "kept-1");
    // The seeds were set in memory alone, so REG_NONE here proves that Default changes the page
    // without writing.
    EXPECT_EQ(ReadStored("Software\\Quarvex Tech\\ZEVA\\Settings", "SetTotValue").type, DWORD{REG_NONE});
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(Mismatches({
                  {kBrokerSettings, "OnlineBrokerage", Number(2)},
                  {kBrokerSettings, "TradeByValue", Number(1)},
                  {kBrokerSettings, "SetTotValue", Number(2500)},
                  {kBrokerSettings, "SetTotQty", Number(0)},
                  {kBrokerSettings, "RoundShares", Number(1)},
                  {kBrokerSettings, "RoundSharesUp", Number(1)},
                  {kBrokerSettings, "RoundLotSizeTo", Number(100)},
              }),
              std::vector<std::string>{});
    EXPECT_EQ(m_progMngr.GetBrokerAccount(), CString("kept-1"));
}
