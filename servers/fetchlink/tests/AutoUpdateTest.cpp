/*
 * Checks when a data file counts as out of date and what an update leaves behind. The tests write
 * price files, let the fixture's server stand for the portal and pass one record, m_params, to a
 * Fetchlink engine. Prepare fills that record and AnswerHistory supplies the download; where a
 * test uses them, they come before AutoUpdateDataFile. The outcome is then read from the return
 * value, m_nResult, the message to the window and the files on disk. An inline update has finished
 * when the call returns, while a threaded one has to be waited for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Clock.h"
#include "servers/fetchlink/Fetchlink.h"
#include "servers/fetchlink/FetchlinkImp.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

namespace {

using fltest::Local;
using fltest::PortalCsv;
using fltest::ReadText;
using fltest::WriteText;

class AutoUpdate : public fltest::FetchlinkFixture {
protected:
    void TearDown() override
    {
        // The threaded update leaves its Fetchlink object in the container, so it is given back
        // here, before the base fixture goes down. After an inline update the container is already
        // empty and this call has to cope with that.
        m_params.m_COMContainer.ReleaseAll();
        FetchlinkFixture::TearDown();
    }
    // A daily record of the file, its download done by a second Fetchlink object.
    void Prepare(const std::string& file, CWnd* window = nullptr, int inlineRun = 1)
    {
        m_params.m_strDataFilePath = DataFile(file).c_str();
        m_params.m_strSymbol = "IBM";
        m_params.m_pNotifyWnd = window;
        m_params.m_bRunInline = inlineRun;
        ASSERT_EQ(CreateFetchlink(nullptr, nullptr, IID_IFetchlink,
                                  reinterpret_cast<void**>(&m_params.m_COMContainer.m_pFetchlink)),
                  S_OK);
    }
    void AnswerHistory(int days, CTime last)
    {
        // The history request is matched by its beginning, so the dates that follow the symbol may
        // vary. The quote request is matched in full. The symbol is in lower case in the first and
        // in upper case in the second.
        m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PortalCsv(days, last)));
        m_server.Answer(
            "/d/quotes.csv?s=IBM&f=sl1d1t1c1ohgv&e=.csv",
            qxtest::Ok("\"IBM\",123.45,\"1/15/2025\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    }
    // The tests that use this name work with the symbol IBM and the file IBM.csv, so it can be
    // fixed here. It lies in the same folder as the data file.
    std::string TempFile() const { return DataFile("TMP_IBM.csv"); }
};

// 30-minute bars of 15 January 2025 from 10:00 to the given time of day, newest last.
std::string IntradayCsv(int lastHour, int lastMinute)
{
    std::string text = "Date,Time,Open,High,Low,Close,Volume\n";
    // Counts in minutes since midnight with both ends included: 15:30 gives 600 to 930, which is
    // 12 bars, and 15:00 gives 11.
    for (int m = 10 * 60; m <= lastHour * 60 + lastMinute; m += 30) {
        const int h = m / 60;
        char line[96];
        // Writes a 12-hour clock: minute 780 becomes 1:00 PM, and 12 stays 12 but is already PM.
        // Hour 0 needs no case because the bars start at 10.
        std::snprintf(line, sizeof line, "2025-01-15,%d:%02d %s,10,11,9,10,100\n", h > 12 ? h - 12 : h,
                      m % 60, h >= 12 ? "PM" : "AM");
        text += line;
    }
    return text;
}

// The files are written once and stay the same for the whole table; from row to row the clock and
// the chosen file decide the answer.
TEST_F(AutoUpdate, WhetherAFileNeedsUpdatingFollowsTheMarketCalendar)
{
    WriteText(DataFile("IBM.csv"), PortalCsv(30, CTime(Local(2025, 1, 14))));
    WriteText(DataFile("NEW.csv"), PortalCsv(30, CTime(Local(2025, 1, 15))));
    WriteText(DataFile("IBM.dat"), "not read");
    // The two intraday files differ by one bar. With 15:30 as its last bar the file is complete at
    // 16:05; with 15:00 as its last bar it is behind at 15:35.
    WriteText(DataFile("IBM~30.csv"), IntradayCsv(15, 30));
    WriteText(DataFile("EARLY~30.csv"), IntradayCsv(15, 0));
    const struct {
        const char* file;
        int hour, minute;
        int needs, specialized; // -1: the loader's own call
        const char* what;
    } cases[] = {
        {"MISSING.csv", 20, 0, 1, 0, "a missing file"},
        {"IBM.dat", 20, 0, 0, 1, "not a CSV file"},
        {"NEW.csv", 20, 0, 0, 0, "today's bar is there"},
        {"IBM.csv", 15, 0, 0, 0, "today's bar is not due before the close"},
        {"IBM.csv", 16, 14, 0, 0, "within 15 minutes of the close"},
        {"IBM.csv", 16, 16, 1, 0, "over 15 minutes after the close"},
        {"IBM.csv", 20, 0, 1, 0, "the evening"},
        {"IBM~30.csv", 16, 5, 0, -1, "the bar at the close is not asked for"},
        {"EARLY~30.csv", 15, 35, 1, -1, "the 15:30 bar is missing"},
    };
    for (const auto& c : cases) {
        // The clock has to be set before the question is asked. For IBM.csv, which ends on the
        // 14th, 16:14 is 14 minutes after the close and gives 0, while 16:16 gives 1.
        QxSetFixedNow(Local(2025, 1, 15, c.hour, c.minute));
        // A new record for each row, so that no flag from the row before can pass for an answer.
        stFetchlinkUpdateParams p;
        p.m_strDataFilePath = DataFile(c.file).c_str();
        // The return value says that the question could be answered, not that an update is due:
        // rows that expect 0 in m_bNeedsUpdate return TRUE as well.
        ASSERT_TRUE(Engine().DoesDataNeedUpdating(&p)) << c.what;
        EXPECT_EQ(p.m_bNeedsUpdate, c.needs) << c.what;
        if (c.specialized >= 0) {
            EXPECT_EQ(p.m_bSpecialized, c.specialized) << c.what;
        }
    }
    EXPECT_FALSE(Engine().DoesDataNeedUpdating(nullptr));
    EXPECT_FALSE(Engine().AutoUpdateDataFile(nullptr));
}

TEST_F(AutoUpdate, ADailyFileCountsFromTheCloseOfItsLastDay)
{
    // The file's last row is 10 January. The record is expected to hold 16:00 of that day as the
    // last date and 16:00 of 15 January as the bar to wait for, so both ends are counted from a
    // close and not from midnight.
    stFetchlinkUpdateParams p;
    p.m_strDataFilePath = DataFile("IBM.csv").c_str();
    WriteText(DataFile("IBM.csv"), PortalCsv(30, CTime(Local(2025, 1, 10))));
    ASSERT_TRUE(Engine().DoesDataNeedUpdating(&p));
    ASSERT_EQ(p.m_bNeedsUpdate, 1);
    EXPECT_EQ(p.m_LastDate.GetTime(), Local(2025, 1, 10, 16)) << "the close of the last day";
    EXPECT_EQ(p.m_ExpectedTime.GetTime(), Local(2025, 1, 15, 16));
}

TEST_F(AutoUpdate, TheInlineUpdateMergesTheNewBarsAndDeletesTheTemporaryFile)
{
    WriteText(DataFile("IBM.csv"), PortalCsv(30, CTime(Local(2025, 1, 10))));
    // Ten bars back from 15 January reach past the 10th, so the file and the download share days
    // and the merge has duplicates to drop.
    AnswerHistory(10, CTime(Local(2025, 1, 15)));
    CRecordingWnd window;
    Prepare("IBM.csv", &window);
    // The update is called through a second object, apart from the one in the container that does
    // the download. Creation is checked with EXPECT because a fatal ASSERT cannot be used in a
    // lambda that returns a value.
    const HRESULT hr = [&] {
        IFetchlink* outer = nullptr;
        EXPECT_EQ(CreateFetchlink(nullptr, nullptr, IID_IFetchlink, reinterpret_cast<void**>(&outer)), S_OK);
        const HRESULT r = outer->AutoUpdateDataFile(&m_params);
        outer->Release();
        return r;
    }();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(m_params.m_nResult, UPDATE_DONE);
    EXPECT_EQ(m_params.m_COMContainer.m_pFetchlink, nullptr) << "the container is released";
    EXPECT_FALSE(std::filesystem::exists(TempFile()));
    const std::string text = ReadText(DataFile("IBM.csv"));
    EXPECT_NE(text.find("2025-01-15,"), std::string::npos);
    // The first and the last occurrence are at the same place when the date is not repeated.
    EXPECT_EQ(text.find("2025-01-10,"), text.rfind("2025-01-10,")) << "no bar twice";
    // The message is waited for even after an inline run. Its lParam is the address of the record
    // itself, so the record has to outlive the message.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_FETCHDONE).empty(); }));
    const auto done = window.Messages(UM_FETCHDONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(done[0].lParam, reinterpret_cast<LPARAM>(&m_params));
}

// No answer is set up for the history, so the download has nothing to deliver. The window still
// gets UM_FETCHDONE, with a wParam of 0, and the old file must be the same to the last byte.
TEST_F(AutoUpdate, AFailedInlineUpdateAnswersFalseAndLeavesTheFile)
{
    const std::string original = PortalCsv(30, CTime(Local(2025, 1, 10)));
    WriteText(DataFile("IBM.csv"), original);
    CRecordingWnd window;
    Prepare("IBM.csv", &window);
    EXPECT_FALSE(Engine().AutoUpdateDataFile(&m_params));
    EXPECT_EQ(m_params.m_nResult, UPDATE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(TempFile()));
    EXPECT_EQ(ReadText(DataFile("IBM.csv")), original);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_FETCHDONE).empty(); }));
    EXPECT_EQ(window.Messages(UM_FETCHDONE)[0].wParam, 0u);
}

TEST_F(AutoUpdate, NoNewerBarIsAFailureAndTheTemporaryFileGoes)
{
    const std::string original = PortalCsv(30, CTime(Local(2025, 1, 10)));
    WriteText(DataFile("IBM.csv"), original);
    // The portal does answer, but its newest bar is the 10th, which the file already has. A merge
    // that adds nothing counts as UPDATE_FAILED.
    AnswerHistory(10, CTime(Local(2025, 1, 10)));
    Prepare("IBM.csv");
    EXPECT_FALSE(Engine().AutoUpdateDataFile(&m_params));
    EXPECT_EQ(m_params.m_nResult, UPDATE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(TempFile()));
    EXPECT_EQ(ReadText(DataFile("IBM.csv")), original);
}

TEST_F(AutoUpdate, AMissingFileGetsTheWholeHistory)
{
    // No data file is written first, so there is nothing to merge into and the download has to
    // become the file. Prepare gets no window here: an update must also work with nobody to
    // notify.
    AnswerHistory(40, CTime(Local(2025, 1, 15)));
    Prepare("IBM.csv");
    ASSERT_TRUE(Engine().AutoUpdateDataFile(&m_params));
    EXPECT_EQ(m_params.m_nResult, UPDATE_DONE);
    EXPECT_FALSE(std::filesystem::exists(TempFile()));
    EXPECT_NE(ReadText(DataFile("IBM.csv")).find("2025-01-15,"), std::string::npos);
}

TEST_F(AutoUpdate, TheThreadedUpdateTellsTheWindowWhenItEnds)
{
    WriteText(DataFile("IBM.csv"), PortalCsv(30, CTime(Local(2025, 1, 10))));
    AnswerHistory(10, CTime(Local(2025, 1, 15)));
    CRecordingWnd window;
    Prepare("IBM.csv", &window, 0);
    // With inlineRun 0, TRUE does not yet mean that the update succeeded. m_nResult is therefore
    // read after UM_FETCHDONE has come, and the container stays filled until TearDown.
    ASSERT_TRUE(Engine().AutoUpdateDataFile(&m_params));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_FETCHDONE).empty(); }));
    EXPECT_EQ(m_params.m_nResult, UPDATE_DONE);
    EXPECT_EQ(window.Messages(UM_FETCHDONE)[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_NE(m_params.m_COMContainer.m_pFetchlink, nullptr) << "the receiver releases the container";
    EXPECT_FALSE(std::filesystem::exists(TempFile()));
}

TEST_F(AutoUpdate, OfflineNothingIsAsked)
{
    WriteText(DataFile("IBM.csv"), PortalCsv(30, CTime(Local(2025, 1, 10))));
    AnswerHistory(10, CTime(Local(2025, 1, 15)));
    Prepare("IBM.csv");
    // The history is ready on the server, so the failure can be put down to the offline switch;
    // the empty request list shows that the refusal comes before any traffic.
    WebOfflineMode() = 1;
    EXPECT_FALSE(Engine().AutoUpdateDataFile(&m_params));
    EXPECT_EQ(m_params.m_nResult, UPDATE_FAILED);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(AutoUpdate, AnEmptyPathFails)
{
    Prepare("x.csv");
    // Replaces the path that Prepare has built. The flag is preset to 1 so that the 0 expected
    // below must have been written by the call.
    m_params.m_strDataFilePath = "";
    m_params.m_bNeedsUpdate = 1;
    EXPECT_FALSE(Engine().AutoUpdateDataFile(&m_params));
    EXPECT_EQ(m_params.m_nResult, UPDATE_FAILED);
    EXPECT_EQ(m_params.m_bNeedsUpdate, 0);
}

} // namespace
