/*
 * Checks what the file dialog wrapper does to the current directory and to its flags. The fixture
 * builds a temporary tree and puts the process-wide directory back before deleting it. Two tests
 * move the directory while a dialog object exists and compare it after the object has gone; the
 * last runs the dialog modally and cancels it through a hook.
 */
#include "uilib/FileDialogExt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gui/Dialogs.h"

namespace {

namespace fs = std::filesystem;

// A folder tree of the test's own, with a folder path far longer than 260 characters, and the
// current directory put back afterwards.
class FileDialogExt : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_start = fs::current_path();
        m_root = fs::temp_directory_path() / ("uilib_filedialog_" + std::to_string(getpid()));
        m_deep = m_root;
        // Eight names of 40 characters, each with a separator, add 328 characters, so the path
        // passes 260 wherever the temporary folder lies.
        for (int i = 0; i < 8; ++i)
            m_deep /= std::string(40, static_cast<char>('a' + i));
        fs::create_directories(m_deep);
        m_other = m_root / "other";
        fs::create_directories(m_other);
    }
    void TearDown() override
    {
        // Leave the tree before removing it, as a test may end with the current directory inside.
        fs::current_path(m_start);
        fs::remove_all(m_root);
    }
    fs::path m_start, m_root, m_deep, m_other;
};

} // namespace

TEST_F(FileDialogExt, NoChangeDirPutsTheDirectoryBackWhateverChangedIt)
{
    ASSERT_GT(m_deep.string().size(), 260u);
    for (const fs::path& start : {m_root, m_deep}) {
        fs::current_path(start);
        {
            CFileDialogExt dialog(TRUE, nullptr, nullptr, OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST);
            EXPECT_TRUE(dialog.m_bRestoreDir);
            fs::current_path(m_other);
        }
        // The inner scope has ended the dialog's life by now, so its destructor has had its chance
        // to restore the directory.
        EXPECT_EQ(fs::current_path(), start);
    }
}

TEST_F(FileDialogExt, WithoutTheFlagNothingIsPutBack)
{
    fs::current_path(m_root);
    {
        CFileDialogExt dialog(FALSE, "bmp", nullptr, OFN_OVERWRITEPROMPT);
        EXPECT_FALSE(dialog.m_bRestoreDir);
        fs::current_path(m_other);
    }
    EXPECT_EQ(fs::current_path(), m_other);
}

TEST_F(FileDialogExt, TheDialogAlwaysRunsResizableWithoutChangingTheDirectory)
{
    CFileDialogExt dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
    const DWORD wanted = OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
    EXPECT_EQ(dialog.m_ofn.Flags & wanted, wanted);

    fs::current_path(m_root);
    QxSetModalHook([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    QxSetModalHook({});
    EXPECT_EQ(fs::current_path(), m_root);
}
