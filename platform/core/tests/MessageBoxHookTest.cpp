/*
 * Checks message boxes that are answered by code instead of a user. A call goes to the installed
 * hook; with an empty hook it is logged to stderr and answered with the default button of its
 * type. The recorder is a scoped hook that keeps the calls and answers from a queue, falling back
 * to the same default. Hook and caption provider outlive a single call, so a test that replaces
 * one has to put the previous one back.
 */
#include "platform/core/MessageBoxHook.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MessageBoxHook, DefaultAnswerIsTheDefaultButtonOfTheType)
{
    // Each row pairs a type with its expected answer. Icon, topmost and higher bits must not alter
    // it: the row with 0x01000000 still gives IDNO.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR | MB_TOPMOST, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // no third button: the first is the default
        {MB_YESNO | MB_DEFBUTTON2 | 0x01000000u, IDNO},
        {MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
        {0x7u, 0}, // not a type of box
    };
    for (const auto& c : cases)
        EXPECT_EQ(QxDefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBoxHook, WithoutAHookTheBoxIsLoggedOnOneLine)
{
    // An empty hook selects the logging path. The previous hook goes back before the checks, so a
    // failing ASSERT, which returns at once, cannot leave the empty one installed.
    const MessageBoxHook previous = SetMessageBoxHook({});
    testing::internal::CaptureStderr();
    const int answer =
        QxMessageBox(nullptr, "Disk full.\nSave elsewhere?", "Tickerbook", MB_YESNO | MB_DEFBUTTON2);
    const std::string logged = testing::internal::GetCapturedStderr();
    SetMessageBoxHook(previous);
    EXPECT_EQ(answer, IDNO);
    EXPECT_NE(logged.find("Tickerbook"), std::string::npos) << logged;
    // The line break in the text is logged as a backslash and an n, so the one real newline is the
    // last character.
    EXPECT_NE(logged.find("Disk full.\\nSave elsewhere?"), std::string::npos) << logged;
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.find('\n'), logged.size() - 1) << "one line: " << logged;
}

TEST(MessageBoxHook, RecorderRecordsCallsAndAnswersFromItsQueue)
{
    // Answers are used in the order given. The third box finds the queue empty and gets its
    // default, the third button of Yes/No/Cancel. An answer queued afterwards serves the next box.
    ScopedMessageBoxRecorder boxes({IDCANCEL, IDNO});
    const HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(QxMessageBox(owner, "first", "Cap", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("second", MB_YESNO | MB_ICONQUESTION, 17), IDNO);
    EXPECT_EQ(AfxMessageBox("third", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL) << "queue empty: default";
    boxes.QueueAnswer(IDRETRY);
    EXPECT_EQ(MessageBox(nullptr, "fourth", nullptr, MB_RETRYCANCEL), IDRETRY);

    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].owner, owner);
    EXPECT_EQ(calls[0].text, "first");
    EXPECT_EQ(calls[0].caption, "Cap");
    EXPECT_EQ(calls[0].type, MB_OKCANCEL);
    EXPECT_EQ(calls[1].caption, "ZEVA") << "the default module name";
    EXPECT_EQ(calls[1].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].helpId, 17u);
    EXPECT_EQ(calls[2].text, "third");
    EXPECT_EQ(calls[3].caption, "Error") << "a box without a caption";
}

TEST(MessageBoxHook, HooksNestAndComeBack)
{
    int outerCalls = 0;
    const MessageBoxHook original = SetMessageBoxHook([&](const MessageBoxCall&) {
        ++outerCalls;
        return IDIGNORE;
    });
    {
        // The recorder replaces the outer hook for this block and its destructor restores it, so
        // outerCalls stays 0 until the block ends.
        ScopedMessageBoxRecorder inner;
        EXPECT_EQ(QxMessageBox(nullptr, "a", "b", MB_OK), IDOK);
        EXPECT_EQ(inner.Count(), 1u);
        EXPECT_EQ(outerCalls, 0);
    }
    EXPECT_EQ(QxMessageBox(nullptr, "a", "b", MB_OK), IDIGNORE);
    EXPECT_EQ(outerCalls, 1);
    // The outer hook refers to the local outerCalls, so it must be uninstalled before this test
    // returns.
    const MessageBoxHook mine = SetMessageBoxHook(original);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine(MessageBoxCall{}), IDIGNORE) << "SetMessageBoxHook hands back the hook it replaces";
}

TEST(MessageBoxHook, AfxMessageBoxUsesTheModulesCaption)
{
    ScopedMessageBoxRecorder boxes;
    // The caption is asked for when a box is shown: the first call gets the provider's text, and
    // the one after the restore gets the default module name again.
    const AfxMessageBoxCaption previous = SetAfxMessageBoxCaption([] { return CString("Cuewright"); });
    AfxMessageBox("Loading Trade System Data File While Training!");
    SetAfxMessageBoxCaption(previous);
    AfxMessageBox("again");
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, "Cuewright");
    EXPECT_EQ(calls[0].type, MB_OK);
    EXPECT_EQ(calls[1].caption, "ZEVA");
}

TEST(MessageBoxHook, BoxesFromWorkerThreadsAreAllRecorded)
{
    ScopedMessageBoxRecorder boxes;
    std::vector<std::thread> workers;
    // Four threads with 25 boxes apiece make 100 calls. Nothing is queued, so each gets its
    // default, and the count is read after the joins, when no call can still be running.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([] {
            for (int i = 0; i < 25; ++i)
                EXPECT_EQ(AfxMessageBox("worker", MB_YESNO | MB_DEFBUTTON2), IDNO);
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(boxes.Count(), 100u);
}

} // namespace
