/*
 * Drives the basic information page through its own controls and checks what it shows, what
 * reaches the engine record m_book and the shared m_data, and which changes it reports to its
 * host. A test puts settings and data in place before Make(), then types or chooses as a user
 * would. Typed symbols are normalised at once, a typed suffix or index is matched when the edit is
 * left, and ApplyPage makes the final checks.
 */
#include "app/wizard/NewZEVAFileBasicInfoView.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/WizardPageKit.h"

namespace {

// Positions in the exchange combo with the default exchange list; a list in another order needs
// other values.
constexpr int kToronto = 1;
constexpr int kNyse = 2;
constexpr int kNasdaq = 0;

class NewZEVAFileBasicInfoViewTest : public WizardPageTest<CNewZEVAFileBasicInfoView> {
protected:
    void Type(const char* text) { m_page->m_SymbolEdit.SetWindowText(text); }
    void Leave()
    {
        // Sends the notification an edit gives on losing focus, with the control id in the low
        // word and the code in the high one. It is handled before SendMessage returns, and the
        // real focus does not move.
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BASIC_SYMBOL, EN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(m_page->m_SymbolEdit.GetSafeHwnd()));
    }
    CString Symbol() const { return Text(m_page->m_SymbolEdit); }
    BOOL AutoFillEnabled() { return GetQXControlBool(&m_page->m_AutoFill, DISPID_ENABLED); }
};

} // namespace

TEST_F(NewZEVAFileBasicInfoViewTest, TypedSymbolsAreNormalised)
{
    Make();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"$abc", "^ABC"}, {"ABC;", "ABC"}, {" xyz ", "XYZ"}};
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Symbol(), c.shown) << c.typed;
        // The guard must be down again after each text, even one the page had to rewrite.
        EXPECT_FALSE(m_page->m_bSymbolGuard) << c.typed;
    }
}

TEST_F(NewZEVAFileBasicInfoViewTest, TheExchangeAndTheSymbolsSuffixFollowEachOther)
{
    CNewZEVAFileBasicInfoView& page = Make();
    Choose(page.m_ExchangeCombo, kToronto);
    Type("XY");
    Leave();
    EXPECT_EQ(Symbol(), "XY.TO");
    EXPECT_EQ(m_book->symbol, "XY.TO");
    // The choice is remembered without ApplyPage. The default of -1 tells a missing value from
    // item 0.
    EXPECT_EQ(GetProfileInt("SetupDefaults", "LastExchange", -1), static_cast<UINT>(kToronto));

    Type("XY.V");
    Leave();
    EXPECT_EQ(page.m_ExchangeCombo.GetCurSel(), 3) << "the exchange of the typed suffix";
    Type("XY.Q");
    Leave();
    EXPECT_EQ(page.m_ExchangeCombo.GetCurSel(), 3) << "an unknown suffix changes nothing";
    EXPECT_EQ(Symbol(), "XY.Q");

    Choose(page.m_ExchangeCombo, kToronto);
    EXPECT_EQ(Symbol(), "XY.TO");
    Choose(page.m_ExchangeCombo, kNasdaq);
    EXPECT_EQ(Symbol(), "XY") << "an empty key takes the suffix away";

    // The letter of the old suffix also occurs in the symbol: only the part after the dot may be
    // replaced, so ATT.T gives ATT.TO.
    Choose(page.m_ExchangeCombo, kToronto);
    Type("ATT.T");
    Leave();
    Choose(page.m_ExchangeCombo, kToronto);
    EXPECT_EQ(Symbol(), "ATT.TO");
}

TEST_F(NewZEVAFileBasicInfoViewTest, AnIndexSymbolSelectsItsEntry)
{
    for (const char* typed : {"^DJI", "$DJI"}) {
        CNewZEVAFileBasicInfoView& page = Make();
        Type(typed);
        Leave();
        // Leaving the edit is enough to switch to type 2, put the index combo in place of the
        // symbol edit and fill in the name. Both spellings end alike because $ is turned into ^ on
        // typing.
        EXPECT_EQ(page.m_TypeCombo.GetCurSel(), 2) << typed;
        EXPECT_TRUE(page.m_IndexCombo.IsWindowVisible()) << typed;
        EXPECT_FALSE(page.m_SymbolEdit.IsWindowVisible()) << typed;
        EXPECT_EQ(page.m_IndexCombo.GetCurSel(), 1) << typed;
        EXPECT_EQ(Text(page.m_NameEdit), "Dow Jones Industrials") << typed;
        EXPECT_EQ(m_book->type, 2);
    }
}

TEST_F(NewZEVAFileBasicInfoViewTest, ATemplateWritesEmptyTextsWithTheTypeChosenBefore)
{
    CNewZEVAFileBasicInfoView& page = Make();
    // The template item is not stored as a type: the one chosen before it, here 1, is what
    // ApplyPage writes below.
    Choose(page.m_TypeCombo, 1);
    Type("VFINX");
    page.m_NameEdit.SetWindowText("Fund");
    m_host.m_SettingChanges.clear();
    Choose(page.m_TypeCombo, CNewZEVAFileBasicInfoView::kTemplateItem);
    PumpUntilIdle();
    EXPECT_TRUE(m_data.CreateTemplate);
    for (CWnd* edit : {&page.m_SymbolEdit, &page.m_NameEdit, &page.m_NotesEdit})
        EXPECT_FALSE(edit->IsWindowEnabled());
    // One report with code 3, the code on which the wizard looks at CreateTemplate again.
    EXPECT_EQ(m_host.m_SettingChanges, std::vector<WPARAM>{3});

    ASSERT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_book->type, 1);
    EXPECT_EQ(m_book->symbol, "");
    EXPECT_EQ(m_book->name, "");
    EXPECT_EQ(m_book->notes, "");

    Choose(page.m_TypeCombo, 0);
    PumpUntilIdle();
    EXPECT_FALSE(m_data.CreateTemplate);
    EXPECT_TRUE(page.m_SymbolEdit.IsWindowEnabled());
    EXPECT_EQ(m_host.m_SettingChanges.size(), 2u);
}

TEST_F(NewZEVAFileBasicInfoViewTest, TheNewYorkExchangeIsPreselectedOnAFirstRun)
{
    EXPECT_EQ(Make().m_ExchangeCombo.GetCurSel(), kNyse);
    WriteProfileInt("SetupDefaults", "LastExchange", kToronto);
    EXPECT_EQ(Make().m_ExchangeCombo.GetCurSel(), kToronto);
    WriteProfileInt("SetupDefaults", "LastExchange", -1);
    // The temporary stream closes at the end of the statement, so the page reads a complete list.
    // New York is not in it, and the choice falls to item 0.
    std::ofstream(m_dir / "Exchanges.csv", std::ios::trunc)
        << "Canada,Toronto Stock Exchange,.TO,0,Direct\n"
           "United States of America,Nasdaq,N/A,0,Direct\n";
    EXPECT_EQ(Make().m_ExchangeCombo.GetCurSel(), 0);
}

TEST_F(NewZEVAFileBasicInfoViewTest, AFutureWithIQFeedSignedOutAsksAndNoKeepsTheTypeCombo)
{
    CNewZEVAFileBasicInfoView& page = Make();
    Choose(page.m_TypeCombo, 3);
    Type("ESM6");
    page.m_NameEdit.SetWindowText("E-mini");
    Answer(IDNO);
    CWnd* focus = nullptr;
    EXPECT_FALSE(page.ApplyPage(&focus));
    EXPECT_EQ(focus, &page.m_TypeCombo);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("Futures and Forex require a 3rd Party Data Provider"), 0);
    EXPECT_EQ(m_book->name, "") << "the texts reach the engine only on success";

    // m_messages still holds the first question, so a count of 1 below means that no second one
    // came.
    m_data.CustomData = TRUE;
    EXPECT_TRUE(page.ApplyPage(&focus));
    EXPECT_EQ(m_messages.size(), 1u) << "custom data asks nothing";
    EXPECT_EQ(m_book->symbol, "ESM6");
    EXPECT_EQ(m_book->type, 3);
}

TEST_F(NewZEVAFileBasicInfoViewTest, AnEmptySymbolIsRefusedWithTheSymbolEdit)
{
    CNewZEVAFileBasicInfoView& page = Make();
    Answer(IDOK);
    CWnd* focus = nullptr;
    EXPECT_FALSE(page.ApplyPage(&focus));
    EXPECT_EQ(focus, &page.m_SymbolEdit);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Please Enter a Stock Symbol");
}

// A symbol the rules reject keeps the page, with the symbol edit to correct it and one message.
TEST_F(NewZEVAFileBasicInfoViewTest, ARejectedSymbolIsRefusedWithTheSymbolEdit)
{
    CNewZEVAFileBasicInfoView& page = Make();
    for (const char* typed : {"7", "ABCDEFGHIJKLMNOPQ"}) {
        int boxes = 0;
        QxSetModalHook([&boxes](HWND box) {
            ++boxes;
            ::EndDialog(box, IDOK);
        });
        Type(typed);
        CWnd* focus = nullptr;
        EXPECT_FALSE(page.ApplyPage(&focus)) << typed;
        EXPECT_EQ(focus, &page.m_SymbolEdit) << typed;
        EXPECT_EQ(boxes, 1) << typed;
    }
    // The hook refers to a counter local to the loop body, so it must be gone before another
    // dialog opens.
    QxSetModalHook({});
}

TEST_F(NewZEVAFileBasicInfoViewTest, OfflineAutoFillStaysDisabled)
{
    m_data.Offline = FALSE;
    CNewZEVAFileBasicInfoView& online = Make();
    Type("ABC");
    EXPECT_TRUE(AutoFillEnabled());
    Choose(online.m_TypeCombo, 3);
    EXPECT_FALSE(AutoFillEnabled()) << "only stocks and funds";

    m_data.Offline = TRUE;
    CNewZEVAFileBasicInfoView& offline = Make();
    EXPECT_FALSE(AutoFillEnabled());
    // Online, these two types can have the button; offline, neither choosing them nor typing a
    // symbol may enable it.
    for (int type : {0, 1}) {
        Choose(offline.m_TypeCombo, type);
        Type("ABC");
        EXPECT_FALSE(AutoFillEnabled()) << type;
    }
}
