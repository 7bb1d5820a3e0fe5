/*
 * Exercises the data view, a list with one row per price bar, together with the profile entries
 * that keep its columns, order and widths. The fixture puts a book of 60 daily bars behind the
 * view and opens it through the same factory each time, so closing and reopening shows what was
 * really stored. Changes reach the view as window messages, by a simulated drag, or through the
 * Customize View dialog, which a modal hook drives from inside while the command is still running.
 * List columns are numbered by what is shown and stored entries by a fixed logical number, and the
 * header helpers translate between the two.
 */
#include "servers/zevaviews/ViewTickerbook.h"

#include <gtest/gtest.h>

#include "foundation/base/NumberFormat.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/module/Profile.h"
#include "servers/viewtest/PriceBookDouble.h"
#include "servers/zevaviews/CustomDataListDlg.h"
#include "servers/zevaviews/ViewControls.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"
#include "uilib/MenuExt.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// Needs only the price book among the engines. The base fixture supplies the windows, the
// portfolio and the program manager.
class DataViewTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        QxRegisterFakeQXControls();
        SetRegistryKey("Quarvex Tech");
        book = new viewtest::PriceBook;
        // Keeps the book alive independently of the engines, so tests can go on changing its
        // arrays; TearDown releases it last.
        book->AddRef();
        book->Use(viewtest::LoadFixtureBars(viewtest::FixturePath("daily60.csv")));
        book->stockSymbol = "SPX";
        // Four decimals and no data feed format make a price print like %0.4f, which the tests use
        // to build their expected text.
        h.progMngr.SetDecimalPrecision(4);
        h.progMngr.SetUseDataFeedPriceFormat(0);
        h.engines.ReleaseAll();
        (h.engines.m_pTickerbook = book)->AddRef();
    }
    void TearDown() override
    {
        // Hooks capture a test's local variables by reference. Clearing the hook first keeps it
        // from running on them if a test ended before removing it.
        QxSetModalHook({});
        view.reset();
        h.engines.ReleaseAll();
        book->Release();
        ViewsServerTest::TearDown();
    }
    // Can be called again after view.reset() to see what a new view restores from the profile.
    CViewTickerbook& Open()
    {
        view = CViewTickerbook::MakeView({&h.parent, &h.viewArea, nullptr, &h.engines, &h.progMngr});
        EXPECT_NE(view, nullptr);
        PumpUntilIdle();
        return Data();
    }
    CViewTickerbook& Data() { return static_cast<CViewTickerbook&>(*view); }
    // Gives the headers by list column, which a drag doesn't change. Hidden columns have no list
    // column and so don't appear.
    std::vector<CString> Headers()
    {
        std::vector<CString> headers;
        CTickerbookList& list = Data().GetList();
        for (int i = 0; i < list.GetColumnCount(); ++i)
            headers.push_back(GetTickerbookColumn(list.LogicalOfListColumn(i)).header);
        return headers;
    }
    // The headers in the order the list shows them.
    std::vector<CString> DisplayedHeaders()
    {
        CTickerbookList& list = Data().GetList();
        std::vector<int> order(static_cast<size_t>(list.GetColumnCount()));
        // Fills the array with list columns from left to right, so after a drag of column 5 to
        // second place it begins 0, 5, 1.
        list.GetColumnOrderArray(order.data(), static_cast<int>(order.size()));
        std::vector<CString> headers;
        for (int column : order)
            headers.push_back(GetTickerbookColumn(list.LogicalOfListColumn(column)).header);
        return headers;
    }
    // Runs the view's Customize View with `inside` in the open dialog.
    void Customize(const std::function<void(CCustomDataListDlg&)>& inside)
    {
        // The hook runs for whichever modal window opens, and the cast lets all but the customize
        // dialog pass. If that dialog fails to open, the callback simply doesn't run, so a test
        // that relies on it should keep a flag.
        QxSetModalHook([&](HWND w) {
            if (auto* d = dynamic_cast<CCustomDataListDlg*>(CWnd::FromHandlePermanent(w))) inside(*d);
        });
        // This call returns only when the dialog has closed, so the callback has to end it with OK
        // or Cancel.
        Data().SendMessage(WM_COMMAND, ID_TICKERBOOK_CUSTOMIZE, 0);
        QxSetModalHook({});
        PumpUntilIdle();
    }
    static void ClickControl(CWnd& dialog, UINT id)
    {
        CWnd* control = dialog.GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        // Presses and releases at a point just inside the control, the way a mouse click arrives,
        // so the dialog gets its usual notification.
        control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    UINT Stored(const char* entry, int fallback = -1)
    {
        // The result is unsigned, so the fallback of -1 shows up as the largest UINT; tests
        // compare with that to prove an entry is absent.
        return GetProfileInt(kTickerbookSection, entry, fallback);
    }

    viewtest::PriceBook* book = nullptr;
    std::unique_ptr<CViewsBase> view;
};

} // namespace

// Checks the state of a first opening with nothing stored, then how the price text follows the
// investment's own format.
TEST_F(DataViewTest, TheDefaultColumnsShowEveryBarNewestFirst)
{
    ScopedMessageBoxRecorder boxes;
    CViewTickerbook& v = Open();
    CTickerbookList& list = v.GetList();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_NE(list.GetHeaderCtrlExt(), nullptr) << "the list owns its header";
    EXPECT_EQ(Headers(), (std::vector<CString>{"Date", "Close", "Open", "High", "Low", "Volume",
                                               "Price Change", "Percent Change"}));
    ASSERT_EQ(list.GetItemCount(), 60);
    CString newest;
    newest.Format("%0.4f", static_cast<double>(book->close.back()));
    // Row 0 is the last element of the book's arrays, since the list runs backwards through them.
    EXPECT_EQ(list.GetCellText(0, 1), newest);
    EXPECT_EQ(list.GetCellText(59, 6), "0.0000") << "the oldest bar has no change";
    EXPECT_EQ(Stored("ColumnOrderVersion"), 1u);
    // In the investment's own price format when the program uses it.
    h.progMngr.SetUseDataFeedPriceFormat(1);
    h.portfolio.Investment()->CurrentQuote.PriceFormat.Set(5, 2);
    v.SendMessage(UM_FILEINITIALIZED, 0, 0);
    CString own;
    FormatPriceFraction(book->close.back(), 5, 2, own);
    EXPECT_EQ(list.GetCellText(0, 1), own);
    // The program's option is still on here. Clearing the file alone takes the list back to plain
    // decimals.
    v.SendMessage(UM_FILECLEARED, 0, 0);
    EXPECT_EQ(list.GetCellText(0, 1), newest);
}

TEST_F(DataViewTest, AnIndexShowsItsPricesWithThousandsSeparators)
{
    // The caret at the start of the symbol marks an index. Both values are set before the view
    // opens, so its first fill already uses them.
    book->stockSymbol = "^X";
    book->close.back() = 12345.67f;
    CViewTickerbook& v = Open();
    EXPECT_EQ(v.GetList().GetCellText(0, 1), "12,345.6700");
}

TEST_F(DataViewTest, ADraggedOrderIsStoredAndRestoredWhenTheViewOpensAgain)
{
    CViewTickerbook& v = Open();
    CTickerbookList& list = v.GetList();
    // Volume (list column 5) dragged before Close.
    int order[] = {0, 5, 1, 2, 3, 4, 6, 7};
    // Setting the order from code only rearranges the header, so the message a drag would cause is
    // sent separately, with the column and its new position.
    ASSERT_TRUE(list.SetColumnOrderArray(8, order));
    list.SendMessage(UM_LISTCOLUMNORDER, 5, 1);
    // Stored numbers are logical columns: Volume is 6 and Close is 2. The shown columns come first
    // in their new order, and the hidden ones, 1 and 9 to 24, follow.
    EXPECT_EQ(GetProfileString(kTickerbookSection, "csColumnOrder"),
              "0,6,2,3,4,5,7,8,1,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24");
    view.reset();
    Open();
    EXPECT_EQ(DisplayedHeaders(), (std::vector<CString>{"Date", "Volume", "Close", "Open", "High", "Low",
                                                        "Price Change", "Percent Change"}));
}

TEST_F(DataViewTest, AnOtherVersionOrABrokenOrderFallsBackToTheDefaults)
{
    // Three ways to break the order of 25 columns: one entry too many, a 6 given twice with 0 left
    // out, and a 99 beyond the last column.
    const char* broken[] = {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25",
                            "6,6,2,3,4,5,7,8,1,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24",
                            "6,0,2,3,4,5,7,8,1,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,99"};
    for (const char* order : broken) {
        // The current version is written first, so the fallback comes from the bad order and not
        // from a version mismatch.
        WriteProfileInt(kTickerbookSection, "ColumnOrderVersion", 1);
        WriteProfileString(kTickerbookSection, "csColumnOrder", order);
        Open();
        EXPECT_EQ(DisplayedHeaders()[1], "Close") << order;
        view.reset();
    }
    // Another version drops every stored choice.
    WriteProfileInt(kTickerbookSection, "ColumnOrderVersion", 0);
    // These entries would each be valid under the current version, so finding the defaults
    // afterwards shows that the version alone made the view drop them.
    WriteProfileInt(kTickerbookSection, "ShowPriceChange", 0);
    WriteProfileInt(kTickerbookSection, "Column2Width", 99);
    WriteProfileString(kTickerbookSection, "csColumnOrder",
                       "6,0,2,3,4,5,7,8,1,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24");
    CViewTickerbook& v = Open();
    EXPECT_EQ(Stored("ShowPriceChange"), static_cast<UINT>(-1));
    EXPECT_EQ(Stored("ColumnOrderVersion"), 1u);
    EXPECT_EQ(Headers()[6], "Price Change");
    // Close is logical column 2 but list column 1, so the stored 99 would have shown up here.
    EXPECT_EQ(v.GetList().GetColumnWidth(1), 60);
    EXPECT_EQ(DisplayedHeaders()[0], "Date");
}

// The larger number of decimals is used: 4 against the program's 2 gives 4, and 1 against 2 gives
// 2.
TEST_F(DataViewTest, TheInvestmentsDecimalsWinOverFewerOfTheProgram)
{
    h.portfolio.Investment()->CurrentQuote.PriceFormat.Decimals = 4;
    h.progMngr.SetDecimalPrecision(4);
    CViewTickerbook& v = Open();
    // Without an investment the view would have no decimals of its own to compare, and the test
    // would prove nothing.
    ASSERT_NE(v.GetInvestment(), 0u);
    h.progMngr.SetDecimalPrecision(2);
    v.SendMessage(UM_DISPLAYSETTINGSCHANGED, 0, 0);
    EXPECT_EQ(v.GetList().GetFormat().decimals, 4);
    h.portfolio.Investment()->CurrentQuote.PriceFormat.Decimals = 1;
    v.SendMessage(UM_DISPLAYSETTINGSCHANGED, 0, 0);
    EXPECT_EQ(v.GetList().GetFormat().decimals, 2);
}

TEST_F(DataViewTest, TheContextMenuKeyOpensCustomizeViewAtTheCorner)
{
    CViewTickerbook& v = Open();
    POINT opened{};
    CString item;
    // Notes where the popup opened and posts Escape to it. Posting leaves the key in the queue for
    // the menu's own loop, which then ends and lets the key message below return.
    QxSetModalHook([&](HWND popup) {
        RECT r{};
        GetWindowRect(popup, &r);
        opened = POINT{r.left, r.top};
        PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // Shift+F10 in the list.
    QxSetKeyDown(VK_SHIFT, true);
    // Windows reports F10 as a system key, hence this message and not WM_KEYDOWN. Shift is
    // simulated only around the call, so it doesn't affect later input.
    v.GetList().SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
    QxSetKeyDown(VK_SHIFT, false);
    QxSetModalHook({});
    POINT corner{0, 0};
    // Turns the view's client origin into screen coordinates, as the popup's rectangle is in
    // those; the menu opens five pixels in from it both ways.
    ClientToScreen(v.m_hWnd, &corner);
    EXPECT_EQ(opened.x, corner.x + 5);
    EXPECT_EQ(opened.y, corner.y + 5);
    // Its one item is Customize View.
    stMenuExtStyle style;
    // The popup is gone by now, so the item's text is read from a fresh copy of the menu resource.
    CMenuExt menu(&style, FALSE);
    ASSERT_TRUE(menu.LoadMenu(IDR_TICKERBOOK_MENU));
    char text[64] = {};
    ::GetMenuString(menu.GetSubMenu(0)->GetSafeHmenu(), ID_TICKERBOOK_CUSTOMIZE, text, sizeof(text),
                    MF_BYCOMMAND);
    EXPECT_STREQ(text, "Customize View");
}

TEST_F(DataViewTest, ResizingGrowsTheListByTheSameAmounts)
{
    CViewTickerbook& v = Open();
    CRect before, after;
    v.GetList().GetWindowRect(&before);
    // The arguments are changes in size, not a new size, so the list grows by 40 and 25 while its
    // top left corner stays.
    v.ResizeView(40, 25, TRUE);
    v.GetList().GetWindowRect(&after);
    EXPECT_EQ(after.Width() - before.Width(), 40);
    EXPECT_EQ(after.Height() - before.Height(), 25);
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
}

TEST_F(DataViewTest, AnnouncedReloadEmptiesTheListUntilTheDataAreLoaded)
{
    CViewTickerbook& v = Open();
    CTickerbookList& list = v.GetList();
    ASSERT_EQ(list.GetItemCount(), 60);
    // The list must let go of its rows before the arrays are refilled, since a repaint in between
    // could ask for a bar that no longer exists.
    EXPECT_EQ(list.SendMessage(UM_DATARELOADQUERY, 0, 0), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetCellText(0, 1), "");
    // The security data object refills its arrays, with fewer bars.
    book->close.resize(40);
    // All the arrays shrink together because a row reads the same bar from each. Resizing keeps
    // the first 40 elements, the oldest bars, so the newest row is now bar 39.
    book->open.resize(40);
    book->high.resize(40);
    book->low.resize(40);
    book->dates.resize(40);
    book->volume.resize(40);
    list.SendMessage(UM_DATALOADED, 1, 0);
    EXPECT_EQ(list.GetItemCount(), 40);
    CString newest;
    newest.Format("%0.4f", static_cast<double>(book->close.back()));
    EXPECT_EQ(list.GetCellText(0, 1), newest);
}

// Switches the check box on and off again in one dialog, to show that the tabs and the page come
// back.
TEST_F(DataViewTest, UseCurrentIndicatorsDisablesTheTabsAndHidesThePages)
{
    Open();
    bool ran = false;
    Customize([&](CCustomDataListDlg& d) {
        ran = true;
        EXPECT_EQ(d.GetTab().GetItemCount(), kCustomDataTabs);
        EXPECT_TRUE(d.GetTab().IsWindowEnabled());
        CWnd* page = d.GetIndicators().GetPage(0);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsWindowVisible());
        // The box's state is set directly and the click then makes the dialog act on it.
        SetCheckValue(d.GetUseCurrentCheck(), TRUE);
        ClickControl(d, IDC_CUSTOM_DATA_USE_CURRENT);
        EXPECT_FALSE(d.GetTab().IsWindowEnabled());
        EXPECT_FALSE(page->IsWindowVisible());
        SetCheckValue(d.GetUseCurrentCheck(), FALSE);
        ClickControl(d, IDC_CUSTOM_DATA_USE_CURRENT);
        EXPECT_TRUE(d.GetTab().IsWindowEnabled());
        EXPECT_TRUE(page->IsWindowVisible());
        EXPECT_TRUE(d.GetGroup().GetSafeHwnd() != nullptr);
        EXPECT_EQ(d.GetGroup().GetDlgCtrlID(), IDC_CUSTOM_DATA_GROUP);
        ClickControl(d, IDC_CUSTOM_DATA_CANCEL);
    });
    EXPECT_TRUE(ran);
}

// Both kinds of choice are changed, a column tick and an indicator, to show that the dialog edits
// its own copy of the settings until OK.
TEST_F(DataViewTest, CancelLeavesTheListAndTheStore)
{
    CViewTickerbook& v = Open();
    const std::vector<CString> headers = Headers();
    Customize([&](CCustomDataListDlg& d) {
        d.GetColumnsList().SetCheck(2, TRUE);
        d.m_Settings.Select(81, TRUE);
        ClickControl(d, IDC_CUSTOM_DATA_CANCEL);
    });
    EXPECT_EQ(Headers(), headers);
    // Cancel writes nothing at all, not even the unchanged values.
    EXPECT_EQ(Stored("ShowBaseMA"), static_cast<UINT>(-1));
    EXPECT_EQ(Stored("IndicatorSet3"), static_cast<UINT>(-1));
    EXPECT_FALSE(v.GetSettings().IsSelected(81));
}

TEST_F(DataViewTest, OKStoresTheChoicesAndReloadsTheList)
{
    CViewTickerbook& v = Open();
    Customize([&](CCustomDataListDlg& d) {
        // The rows of this list are Price Change, Percent Change and Base MA, as the entries
        // stored further down show.
        EXPECT_TRUE(d.GetColumnsList().GetCheck(0));
        EXPECT_FALSE(d.GetColumnsList().GetCheck(2));
        d.GetColumnsList().SetCheck(0, FALSE);
        d.GetColumnsList().SetCheck(2, TRUE);
        // The pages write the user's choices into the record.
        d.m_Settings.Select(81, TRUE);
        d.m_Settings.SmoothingPeriod = 9;
        d.GetIndicators().TransferFileSettings(&d.m_Settings, 1);
        ClickControl(d, IDC_CUSTOM_DATA_OK);
    });
    const std::vector<CString> headers = Headers();
    EXPECT_NE(std::find(headers.begin(), headers.end(), CString("RSI")), headers.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), CString("Base MA")), headers.end());
    EXPECT_EQ(std::find(headers.begin(), headers.end(), CString("Price Change")), headers.end());
    EXPECT_EQ(Stored("ShowPriceChange"), 0u);
    EXPECT_EQ(Stored("ShowPercentChange"), 1u);
    EXPECT_EQ(Stored("ShowBaseMA"), 1u);
    EXPECT_EQ(Stored("ShowCurrentIndicators"), 0u);
    // Each entry holds 32 indicators as bits, and the third starts at 64, so indicator 81 is bit
    // 17, or 0x20000.
    EXPECT_EQ(Stored("IndicatorSet3"), 1u << (81 - 64));
    EXPECT_EQ(Stored("IndicatorSet4"), 0x7C000u);
    EXPECT_EQ(Stored("IndicatorSet1"), 0u);
    EXPECT_EQ(Stored("SmoothingPeriod"), 9u);
    // Periods the test left alone are stored as well, so OK writes the whole record and not just
    // the differences.
    EXPECT_EQ(Stored("MA2Period"), 50u);
    EXPECT_EQ(Stored("SDPeriod"), 30u);
    EXPECT_TRUE(v.GetSettings().IsSelected(81));
    // The reload after OK rebuilds the columns but keeps a row for each of the 60 bars.
    EXPECT_EQ(v.GetList().GetItemCount(), 60);
}

TEST_F(DataViewTest, TheOpenFilesIndicatorsAndADraggedWidthAreTakenAndStored)
{
    WriteProfileInt(kTickerbookSection, "ColumnOrderVersion", 1);
    // Takes the indicators from the open file's inputs in place of stored ones. The version
    // written above keeps this flag from being dropped as an old choice.
    WriteProfileInt(kTickerbookSection, "ShowCurrentIndicators", 1);
    book->inputs.ResetToDefaults();
    book->inputs.Select(IND_CLOSE, TRUE);
    book->inputs.Select(81, TRUE);
    CViewTickerbook& v = Open();
    // Open, High, Low and Volume disappear because the file's inputs don't select them, while Date
    // and the two change columns stay.
    EXPECT_EQ(Headers(), (std::vector<CString>{"Date", "Close", "Price Change", "Percent Change", "RSI"}));
    EXPECT_FALSE(GetProfileString(kTickerbookSection, "csColumnOrder").IsEmpty())
        << "the order is stored at once";
    // The user drags the divider of the RSI column.
    CHeaderCtrl* header = v.GetList().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // Builds the notification a header sends when the user lets go of a divider; the mask says
    // that only the width is given.
    HDITEM item{};
    item.mask = HDI_WIDTH;
    item.cxy = 123;
    NMHEADER track{};
    track.hdr.hwndFrom = header->GetSafeHwnd();
    track.hdr.idFrom = static_cast<UINT_PTR>(header->GetDlgCtrlID());
    track.hdr.code = HDN_ENDTRACK;
    // RSI is list column 4 here, but its width is stored under logical number 22, so it stays with
    // RSI when other columns are shown or hidden.
    track.iItem = 4;
    track.pitem = &item;
    v.SendMessage(WM_NOTIFY, track.hdr.idFrom, reinterpret_cast<LPARAM>(&track));
    EXPECT_EQ(Stored("Column22Width"), 123u);
}

// Opens the view through the manager and not through Open, so the fixture's own view pointer stays
// empty and the manager's slot is read instead.
TEST_F(DataViewTest, TheManagerOpensTheDataViewFilled)
{
    Manager& manager = MakeManager();
    manager.AddViews(1);
    manager.HandleTreeViewChanged(viewsserver::View(1, 3));
    // The cast gives null for an empty slot as well as for a view of another type, so one check
    // covers both.
    auto* data = dynamic_cast<CViewTickerbook*>(manager.GetView(kSlotTickerbook));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetList().GetItemCount(), 60);
    EXPECT_TRUE(data->IsWindowVisible());
}
