#include "servers/ingestor/LoaderDialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "foundation/data/MetaStock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/Dialogs.h"
#include "servers/ingestor/tests/dialogs/RecordFolder.h"
#include "uilib/testing/FakeControlsDialogTest.h"

namespace {

using LoaderDialogsTest = FakeControlsDialogTest;

// Index of the chosen item in a combo box, or -1 (CB_ERR) when nothing is selected.
int Selection(CWnd* dialog, UINT id)
{
    return static_cast<int>(::SendDlgItemMessage(dialog->m_hWnd, static_cast<int>(id), CB_GETCURSEL, 0, 0));
}

} // namespace

// ---- the column format ----------------------------------------------------------------------------

TEST_F(LoaderDialogsTest, ColumnsWithoutASampleAreDisabledAndNoListShowsASelection)
{
    CCustomDataFormatDlg dialog;
    // Only the first three columns get a sample, so lists 0 to 2 must be enabled and the rest
    // disabled.
    dialog.m_strSample[0] = "2020-01-02";
    dialog.m_strSample[1] = "10.50";
    dialog.m_strSample[2] = "11.00";
    bool checked = false;
    const INT_PTR answer = RunModal<CCustomDataFormatDlg>(dialog, [&](CCustomDataFormatDlg* d) {
        for (int i = 0; i < CCustomDataFormatDlg::kColumns; ++i) {
            SCOPED_TRACE(i);
            const UINT id = CCustomDataFormatDlg::kListIds[i];
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(d->m_hWnd, static_cast<int>(id))) != FALSE, i < 3);
            EXPECT_EQ(Selection(d, id), -1);
            // Seven items stand for column types 0 to 6, the last being "None".
            EXPECT_EQ(::SendDlgItemMessage(d->m_hWnd, static_cast<int>(id), CB_GETCOUNT, 0, 0), 7);
        }
        CString sample;
        d->GetDlgItemText(static_cast<int>(CCustomDataFormatDlg::kSampleIds[1]), sample);
        EXPECT_STREQ(sample, "10.50");
        // Shows that the callback ran to this point. Without it, expectations inside a callback
        // that was never called would pass unnoticed.
        checked = true;
        d->SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(answer, IDOK);
    for (int i = 0; i < CCustomDataFormatDlg::kColumns; ++i)
        EXPECT_EQ(dialog.m_nColumnType[i], -1) << i;
}

TEST_F(LoaderDialogsTest, AChosenItemsIndexIsItsColumnTypeAndNoneIsSix)
{
    CCustomDataFormatDlg dialog;
    // A sample in every column keeps all the lists enabled, so the first and the last can both be
    // set.
    for (CString& sample : dialog.m_strSample)
        sample = "1";
    CString volume, none;
    const INT_PTR answer = RunModal<CCustomDataFormatDlg>(dialog, [&](CCustomDataFormatDlg* d) {
        const HWND first = ::GetDlgItem(d->m_hWnd, static_cast<int>(CCustomDataFormatDlg::kListIds[0]));
        const HWND last = ::GetDlgItem(d->m_hWnd, static_cast<int>(CCustomDataFormatDlg::kListIds[5]));
        char text[32] = {};
        ::SendMessage(first, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text));
        // The text is copied at once because the same buffer is used for the second list.
        volume = text;
        ::SendMessage(last, CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(text));
        none = text;
        ::SendMessage(first, CB_SETCURSEL, 5, 0);
        ::SendMessage(last, CB_SETCURSEL, 6, 0);
        d->SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_STREQ(volume, "Volume");
    EXPECT_STREQ(none, "None");
    EXPECT_EQ(dialog.m_nColumnType[0], 5);
    EXPECT_EQ(dialog.m_nColumnType[5], CCustomDataFormatDlg::kNone);
    // A list nobody touched reports -1, which differs from choosing "None" (6). Code reading
    // m_nColumnType has to handle both.
    EXPECT_EQ(dialog.m_nColumnType[2], -1);
}

// ---- the record selector --------------------------------------------------------------------------

namespace {

constexpr int kRecords = 300;
constexpr int kMissingFile = 7; // row 6

// Fills a temporary folder with the index and data files and loads it into a reader that the tests
// hand to the dialog. The helpers imitate user actions through window messages, so they go through
// the dialog's own handlers.
class RecordSelectorTest : public LoaderDialogsTest {
protected:
    void SetUp() override
    {
        LoaderDialogsTest::SetUp();
        recordfolder::Write(m_dir.Path(), kRecords, kMissingFile);
        // Fatal checks: row and file numbers in the tests mean nothing unless exactly kRecords
        // records were loaded.
        ASSERT_TRUE(m_reader.LoadMasterFiles(m_dir.Path().c_str()));
        ASSERT_EQ(m_reader.GetRecordCount(), kRecords);
    }
    // Runs the selector over the folder.
    INT_PTR Select(CMetaStockRecSelectorDlg& dialog,
                   const std::function<void(CMetaStockRecSelectorDlg*)>& inside)
    {
        return RunModal<CMetaStockRecSelectorDlg>(dialog, inside);
    }
    static void SelectRow(CMetaStockRecSelectorDlg* d, int row)
    {
        // Both state bits are in the mask, so the row becomes selected and focused together, as
        // after a real click.
        d->m_Records.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The button acts on the mouse button's release, so this one message is a full click.
    static void ClickOK(CMetaStockRecSelectorDlg* d) { ::SendMessage(d->m_OK.m_hWnd, WM_LBUTTONUP, 0, 0); }
    static void DoubleClick(CMetaStockRecSelectorDlg* d)
    {
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = d->m_Records.m_hWnd;
        nm.hdr.idFrom = IDC_METASTOCK_RECORDS;
        nm.hdr.code = NM_DBLCLK;
        // No row is named in the notification, so the dialog has to take its choice from the
        // list's selection and not from iItem.
        nm.iItem = -1;
        d->SendMessage(WM_NOTIFY, IDC_METASTOCK_RECORDS, reinterpret_cast<LPARAM>(&nm));
    }
    static void Enter(CMetaStockRecSelectorDlg* d)
    {
        // Goes through IsDialogMessage, as in a modal loop, so Enter is handled as a dialog key
        // and not merely delivered to the list.
        MSG m{d->m_Records.m_hWnd, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
        ::IsDialogMessage(d->m_hWnd, &m);
    }
    qxtest::TempFolder m_dir;
    CMetaStockReader m_reader;
};

} // namespace

TEST_F(RecordSelectorTest, ThreeHundredRecordsAreCountedNotInsertedAndAskedForRowByRow)
{
    CMetaStockRecSelectorDlg dialog(&m_reader);
    int count = 0;
    DWORD style = 0;
    CString name, symbol, period;
    const INT_PTR answer = Select(dialog, [&](CMetaStockRecSelectorDlg* d) {
        count = d->m_Records.GetItemCount();
        style = static_cast<DWORD>(d->m_Records.GetStyle());
        // The last row is 299, which is file number 300, so the name is "Security 300" and the
        // symbol "S300". Reading the far end shows that rows are answered on request for the whole
        // range.
        name = d->m_Records.GetItemText(kRecords - 1, 0);
        symbol = d->m_Records.GetItemText(kRecords - 1, 1);
        period = d->m_Records.GetItemText(kRecords - 1, 2);
        d->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(count, kRecords);
    EXPECT_TRUE(style & LVS_OWNERDATA); // the list keeps no items of its own
    EXPECT_STREQ(name, recordfolder::NameOf(kRecords).c_str());
    EXPECT_STREQ(symbol, recordfolder::SymbolOf(kRecords).c_str());
    EXPECT_STREQ(period, "D");
}

TEST_F(RecordSelectorTest, FileNumber256IsRightAlignedAndItsValidityIsThatOfF256Mwd)
{
    // 256 is the first file number whose data file ends in .MWD; up to 255 the files end in .DAT.
    const int row = 255; // file number 256
    CMetaStockRecSelectorDlg dialog(&m_reader);
    CString number, present, gone;
    int format = -1;
    Select(dialog, [&](CMetaStockRecSelectorDlg* d) {
        number = d->m_Records.GetItemText(row, 3);
        LVCOLUMN column{};
        column.mask = LVCF_FMT;
        d->m_Records.GetColumn(3, &column);
        format = column.fmt & LVCFMT_JUSTIFYMASK;
        present = d->m_Records.GetItemText(row, 4);
        // The file is removed while the dialog is open. The same cell must change from "Yes" to
        // "No", which means the disk is checked at each request and the answer is not remembered.
        std::remove((m_dir / "F256.MWD").c_str());
        gone = d->m_Records.GetItemText(row, 4);
        d->EndDialog(IDCANCEL);
    });
    EXPECT_STREQ(number, "256");
    EXPECT_EQ(format, LVCFMT_RIGHT);
    EXPECT_STREQ(present, "Yes");
    EXPECT_STREQ(gone, "No");
}

TEST_F(RecordSelectorTest, ARecordWithoutItsDataFileShowsNoAndCanBeChosen)
{
    CMetaStockRecSelectorDlg dialog(&m_reader);
    CString valid;
    ScopedMessageBoxRecorder boxes;
    const INT_PTR answer = Select(dialog, [&](CMetaStockRecSelectorDlg* d) {
        valid = d->m_Records.GetItemText(kMissingFile - 1, 4);
        // Row is file number minus one: file 7 is row 6. The "No" in the last column is
        // information only and doesn't block OK.
        SelectRow(d, kMissingFile - 1);
        ClickOK(d);
    });
    EXPECT_STREQ(valid, "No");
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dialog.m_nSelectedRecord, kMissingFile - 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RecordSelectorTest, ADoubleClickChoosesTheSelectedRowAndWithoutOneDoesNothing)
{
    ScopedMessageBoxRecorder boxes;
    CMetaStockRecSelectorDlg idle(&m_reader);
    // With no row selected the double-click must neither close the dialog nor show a message,
    // unlike OK, which asks.
    EXPECT_EQ(Select(idle, [](CMetaStockRecSelectorDlg* d) { DoubleClick(d); }), IDCANCEL); // left open
    EXPECT_EQ(idle.m_nSelectedRecord, -1);
    EXPECT_EQ(boxes.Count(), 0u);

    CMetaStockRecSelectorDlg chosen(&m_reader);
    EXPECT_EQ(Select(chosen,
                     [](CMetaStockRecSelectorDlg* d) {
                         // The notification itself still carries row -1, so 41 can only come from
                         // the list's selection.
                         SelectRow(d, 41);
                         DoubleClick(d);
                     }),
              IDOK);
    EXPECT_EQ(chosen.m_nSelectedRecord, 41);
}

TEST_F(RecordSelectorTest, OkWithNothingSelectedAsksAndNoKeepsItOpenByButtonAndByEnter)
{
    using Press = void (*)(CMetaStockRecSelectorDlg*);
    // The button and the Enter key must lead to the same question, so both run through the same
    // steps.
    const struct {
        const char* name;
        Press press;
    } ways[] = {{"button", &ClickOK}, {"Enter", &Enter}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        {
            // The recorder answers No to the question. The inner block ends its life before the
            // next recorder, which answers Yes, is created.
            ScopedMessageBoxRecorder boxes({IDNO});
            CMetaStockRecSelectorDlg dialog(&m_reader);
            bool open = false;
            // Left open after No, the dialog ends with IDCANCEL once its loop is idle.
            EXPECT_EQ(Select(dialog,
                             [&](CMetaStockRecSelectorDlg* d) {
                                 way.press(d);
                                 open = ::IsWindowVisible(d->m_hWnd) != FALSE;
                             }),
                      IDCANCEL);
            EXPECT_TRUE(open);
            // Fatal, because the next lines read the first recorded call.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_STREQ(boxes.Calls()[0].text, "Nothing Selected   \nContinue?");
            // The mask strips icon and default-button bits, leaving only the set of buttons to
            // compare.
            EXPECT_EQ(boxes.Calls()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        }
        ScopedMessageBoxRecorder boxes({IDYES});
        CMetaStockRecSelectorDlg dialog(&m_reader);
        EXPECT_EQ(Select(dialog, [&](CMetaStockRecSelectorDlg* d) { way.press(d); }), IDOK);
        // Yes closes with IDOK although no record was chosen. A caller can't take IDOK as proof of
        // a valid index and must also check for -1.
        EXPECT_EQ(dialog.m_nSelectedRecord, -1);
        EXPECT_EQ(boxes.Count(), 1u);
    }
}

TEST_F(RecordSelectorTest, CancelNoReaderAndAnEmptyTableEndWithIdCancelAndNoRecord)
{
    CMetaStockRecSelectorDlg cancelled(&m_reader);
    EXPECT_EQ(Select(cancelled,
                     [](CMetaStockRecSelectorDlg* d) {
                         SelectRow(d, 3);
                         ::SendMessage(d->m_Cancel.m_hWnd, WM_LBUTTONUP, 0, 0);
                     }),
              IDCANCEL);
    // Row 3 was selected when Cancel was pressed, yet the result stays -1: the selection is stored
    // only when the choice is accepted.
    EXPECT_EQ(cancelled.m_nSelectedRecord, -1);

    ScopedMessageBoxRecorder boxes;
    // A null reader is allowed: selecting row 0 must do no harm, and the dialog ends as cancelled
    // with no message.
    CMetaStockRecSelectorDlg noReader(nullptr);
    EXPECT_EQ(Select(noReader, [](CMetaStockRecSelectorDlg* d) { SelectRow(d, 0); }), IDCANCEL);
    EXPECT_EQ(noReader.m_nSelectedRecord, -1);
    EXPECT_EQ(boxes.Count(), 0u);

    qxtest::TempFolder empty;
    metastock_fixture::WriteBytes(empty / "XMASTER", metastock_fixture::XMasterBytes({}, 1));
    CMetaStockReader emptyReader;
    // An index without records is still a successful load, so the empty case reaches the dialog
    // and has to be handled there.
    ASSERT_TRUE(emptyReader.LoadMasterFiles(empty.Path().c_str()));
    CMetaStockRecSelectorDlg none(&emptyReader);
    EXPECT_EQ(Select(none, [](CMetaStockRecSelectorDlg* d) { ClickOK(d); }), IDCANCEL);
    // Unlike the null reader, an empty table tells the user why there is nothing to choose. The
    // count covers both dialogs, as they share the recorder.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_STREQ(boxes.Calls()[0].text, "No Records Available");
}

TEST_F(RecordSelectorTest, DisplayRequestsOutsideTheTableGetNothingAndTextsAreCutToTheBuffer)
{
    CMetaStockRecSelectorDlg dialog(&m_reader);
    std::string outside, cut;
    LRESULT outsideResult = 0;
    Select(dialog, [&](CMetaStockRecSelectorDlg* d) {
        // Sends the request for a cell's text by hand, as the list would, so that the row, the
        // buffer and its size can be ones the list itself wouldn't use.
        auto ask = [&](int item, int column, char* buffer, int size) {
            NMLVDISPINFO info{};
            info.hdr.hwndFrom = d->m_Records.m_hWnd;
            info.hdr.idFrom = IDC_METASTOCK_RECORDS;
            info.hdr.code = LVN_GETDISPINFO;
            info.item.mask = LVIF_TEXT;
            info.item.iItem = item;
            info.item.iSubItem = column;
            info.item.pszText = buffer;
            info.item.cchTextMax = size;
            return d->SendMessage(WM_NOTIFY, IDC_METASTOCK_RECORDS, reinterpret_cast<LPARAM>(&info));
        };
        char untouched[8] = "keep";
        // Valid rows are 0 to 299, so 300 is the first one past the end; -1 tests the other side.
        // In both cases the buffer must keep its "keep".
        outsideResult = ask(kRecords, 0, untouched, sizeof untouched);
        ask(-1, 0, untouched, sizeof untouched);
        outside = untouched;
        char small[6];
        // Filling with 'x' makes the terminator visible: a zero in the fifth place can only have
        // been written by the dialog.
        std::memset(small, 'x', sizeof small);
        ask(0, 0, small, 5);
        // Takes exactly five characters, including the terminator. A plain assignment would stop
        // before it and hide whether it was there.
        cut.assign(small, 5);
        d->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(outside, "keep");
    EXPECT_EQ(outsideResult, 0);
    EXPECT_EQ(cut, std::string("Secu\0", 5)); // four characters and the terminator
}
