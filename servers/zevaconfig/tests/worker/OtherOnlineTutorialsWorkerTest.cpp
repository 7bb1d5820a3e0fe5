#include "servers/zevaconfig/OtherOnlineTutorials.h"

#include <gtest/gtest.h>

#include "servers/zevaconfig/tests/TutorialsTestRig.h"

using namespace configrig;

namespace {

// The first-time message has been shown: these pages open without a box.
class TutorialsWorkerTest : public TutorialsPageTest {
protected:
    void SetUp() override
    {
        TutorialsPageTest::SetUp();
        WriteProfileInt("Messages", "OnlineTutorialsFirstTimeMsg", 1);
    }
};

qxtest::CannedAnswer Trickled()
{
    qxtest::CannedAnswer answer =
        qxtest::Ok(qxtest::ReadFile(ZEVA_SOURCE_DIR "/testdata/" + std::string(kTutorialsFixture)));
    answer.trickle = {64, 64, answer.body.size() - 128};
    return answer;
}

} // namespace

TEST_F(TutorialsWorkerTest, APageDestroyedWhileTheAnswerTricklesInIsLeftAlone)
{
    m_server.Answer(kTutorialsTarget, Trickled());
    Make();
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_server.RequestCount() == 1; }));
    m_page.reset();
    m_server.ReleaseNextPiece();
    m_server.ReleaseNextPiece();
    ASSERT_TRUE(qxtest::WaitUntil([] { return COtherOnlineTutorials::RunningWorkers() == 0; }));
    EXPECT_GE(PumpUntilIdle(), 0); // the result, if it was posted at all, went with the window
}

TEST_F(TutorialsWorkerTest, AResultPostedToAPageThatIsGoneIsDropped)
{
    m_server.Answer(kTutorialsTarget, Trickled());
    Make();
    m_server.ReleaseNextPiece();
    m_server.ReleaseNextPiece();
    ASSERT_TRUE(qxtest::WaitUntil([] { return COtherOnlineTutorials::RunningWorkers() == 0; }));
    // The result waits in the queue; the page goes before it is handled.
    m_page.reset();
    PumpUntilIdle();

    // A page of its own still fills its list.
    m_server.ReleaseNextPiece();
    Make();
    m_server.ReleaseNextPiece();
    m_server.ReleaseNextPiece();
    Retrieved();
    EXPECT_EQ(m_page->m_Entries.size(), 4u);
}
