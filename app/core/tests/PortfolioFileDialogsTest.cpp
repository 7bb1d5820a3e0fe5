/*
 * Drives the portfolio open and save prompts without a user and checks the path each hands back. A
 * modal hook set beforehand acts on the dialog window once it is up, so the blocking call can
 * return; it also fills a local record that the test compares afterwards. One path variable runs
 * through the whole test, which shows that a cancelled prompt leaves it as it was.
 */
#include "app/core/PortfolioFileDialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Messages.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"

namespace {

std::string Text(HWND d, UINT message)
{
    char buffer[1024] = {};
    SendMessage(d, message, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

struct Seen {
    std::string title, folder;
};

// The hook notes the dialog's title and folder, then types the name and presses OK (Cancel
// without a name).
void Answer(Seen& seen, const char* typed)
{
    QxSetModalHook([&seen, typed](HWND d) {
        char title[256] = {};
        GetWindowText(d, title, sizeof title);
        seen.title = title;
        seen.folder = Text(d, CDM_GETFOLDERPATH);
        if (!typed) {
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
}

TEST(PortfolioFileDialogs, TheOpenDialogStartsInTheFolderAndTheSaveDialogAddsTheExtension)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir / "chosen.nnp", "");
    Seen seen;
    CString path = "unchanged";
    Answer(seen, nullptr);
    EXPECT_FALSE(AskPortfolioOpenPath(nullptr, CString(dir.Path().c_str()), path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(seen.title, "Open ZEVA Portfolio File");
    EXPECT_EQ(seen.folder, dir.Path());

    Answer(seen, "chosen.nnp");
    ASSERT_TRUE(AskPortfolioOpenPath(nullptr, CString(dir.Path().c_str()), path));
    EXPECT_EQ(path.str(), dir / "chosen.nnp");

    const std::string typed = dir / "fresh";
    // The hook keeps the bare pointer, so the string must live until the dialog has closed.
    Answer(seen, typed.c_str());
    ASSERT_TRUE(AskPortfolioSavePath(nullptr, path));
    EXPECT_EQ(path.str(), dir / "fresh.nnp");
    Answer(seen, nullptr);
    EXPECT_FALSE(AskPortfolioSavePath(nullptr, path));
    EXPECT_EQ(path.str(), dir / "fresh.nnp");
    // The hook refers to the local record, so it has to go before the test returns.
    QxSetModalHook({});
}

} // namespace
