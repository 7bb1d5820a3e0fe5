#include "app/portfolioui/ArchivedTexts.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/FileSizeLimit.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

using qxtest::FromHex;
using qxtest::Hex;
using qxtest::ReadBytes;
using qxtest::WriteBytes;

std::string Stored(const std::string& text)
{
    return EncodeArchivedText(CString(text.data(), int(text.size()))).str();
}

// Records every box and answers OK.
class RecordedBoxes {
public:
    RecordedBoxes()
    {
        m_previous = SetMessageBoxHook([this](const MessageBoxCall& call) {
            texts.push_back(call.text.str());
            return IDOK;
        });
    }
    ~RecordedBoxes() { SetMessageBoxHook(m_previous); }
    std::vector<std::string> texts;

private:
    MessageBoxHook m_previous;
};

struct ArchivedTextsFolder : ::testing::Test {
    qxtest::TempFolder folder;
    std::string file = folder / "IBM.zvn";
};

} // namespace

TEST(ArchivedTexts, EncodingPicksThePrefixByLength)
{
    const struct {
        int length;
        std::string prefixHex;
    } cases[] = {{0, "00"},         {3, "03"},         {254, "FE"},
                 {255, "FF FF 00"}, {256, "FF 00 01"}, {65533, "FF FD FF"}};
    for (const auto& c : cases) {
        const std::string text(static_cast<size_t>(c.length), 'x');
        const std::string stored = Stored(text);
        const size_t prefix = c.prefixHex.size() / 3 + 1;
        ASSERT_EQ(stored.size(), prefix + text.size()) << c.length;
        EXPECT_EQ(Hex(stored.substr(0, prefix)), c.prefixHex) << c.length;
        EXPECT_EQ(stored.substr(prefix), text);
    }
    EXPECT_TRUE(Stored(std::string(65534, 'x')).empty()) << "no prefix describes it";
}

TEST_F(ArchivedTextsFolder, SymbolPlaceholderShrinksWithItsPrefix)
{
    // A header text, the placeholder, a data location placeholder and a byte after them.
    WriteBytes(file,
               FromHex("05 41 42 43 44 45 08 5B 53 59 4D 42 4F 4C 5D 09 5B 44 41 54 41 4C 4F 43 5D 7F"));
    const CString olds[] = {"[SYMBOL]", "[DATALOC]"};
    const CString news[] = {"ABC", ""};
    int replaced = -1;
    ASSERT_TRUE(ReplaceArchivedTexts(file.c_str(), olds, news, 2, TRUE, &replaced));
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(Hex(ReadBytes(file)), "05 41 42 43 44 45 03 41 42 43 00 7F");
}

TEST_F(ArchivedTextsFolder, OnlyCompleteStoredTextsMatch)
{
    // "SYM" inside a longer stored text, and "SYM" stored with the wrong length, stay.
    const std::string bytes = Stored("XSYM") +
                              "\x04"
                              "SYM" +
                              Stored("SYM") + Stored("SYM");
    WriteBytes(file, bytes);
    const CString olds[] = {"SYM", "", "ZZZ"};
    const CString news[] = {"QQQQ", "never", "ignored"};
    int replaced = 0;
    ASSERT_TRUE(ReplaceArchivedTexts(file.c_str(), olds, news, 3, TRUE, &replaced));
    EXPECT_EQ(replaced, 2) << "the empty and the absent pair do not count";
    EXPECT_EQ(ReadBytes(file), Stored("XSYM") +
                                   "\x04"
                                   "SYM" +
                                   Stored("QQQQ") + Stored("QQQQ"));
}

TEST_F(ArchivedTextsFolder, LaterPairsSeeEarlierResults)
{
    WriteBytes(file, Stored("A") + Stored("B"));
    const CString olds[] = {"A", "B"};
    const CString news[] = {"B", "C"};
    int replaced = 0;
    ASSERT_TRUE(ReplaceArchivedTexts(file.c_str(), olds, news, 2, TRUE, &replaced));
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(ReadBytes(file), Stored("C") + Stored("C"));
}

TEST_F(ArchivedTextsFolder, LongTextsMatchWithTheirOwnPrefix)
{
    const std::string t254(254, 'a');
    const std::string t255(255, 'b');
    WriteBytes(file, "\xFE" + t254 + std::string("\xFF\xFF\x00", 3) + t255 + "\xFF" + t254);
    const CString olds[] = {CString(t254.c_str()), CString(t255.c_str())};
    const CString news[] = {"s", "t"};
    int replaced = 0;
    ASSERT_TRUE(ReplaceArchivedTexts(file.c_str(), olds, news, 2, TRUE, &replaced));
    EXPECT_EQ(replaced, 2) << "the 254 characters behind a 255 byte are not a stored 254-character text";
    EXPECT_EQ(ReadBytes(file), std::string("\x01s\x01t\xFF", 5) + t254);
}

TEST_F(ArchivedTextsFolder, TextsMayHoldNulBytes)
{
    const std::string withNul("A\0B", 3);
    WriteBytes(file, Stored(withNul) + Stored("C"));
    const CString olds[] = {CString(withNul.data(), 3)};
    const CString news[] = {"Z"};
    ASSERT_TRUE(ReplaceArchivedTexts(file.c_str(), olds, news, 1, TRUE, nullptr)) << "a null out value works";
    EXPECT_EQ(ReadBytes(file), Stored("Z") + Stored("C"));
}

TEST_F(ArchivedTextsFolder, NoMatchLeavesTheFileUntouched)
{
    WriteBytes(file, Stored("IBM"));
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    const CString olds[] = {"[SYMBOL]"};
    const CString news[] = {"MSFT"};
    int replaced = -1;
    ASSERT_TRUE(ReplaceArchivedTexts(file.c_str(), olds, news, 1, FALSE, &replaced));
    EXPECT_EQ(replaced, 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(ReadBytes(file), Stored("IBM"));
}

TEST_F(ArchivedTextsFolder, FailuresLeaveTheFileAndNameIt)
{
    const std::string original = Stored("[SYMBOL]") + Stored("rest");
    WriteBytes(file, original);
    const CString olds[] = {"[SYMBOL]"};
    const CString news[] = {"ABC"};
    const CString tooLong[] = {CString(std::string(65534, 'x').c_str())};

    {
        RecordedBoxes boxes;
        int replaced = -1;
        EXPECT_FALSE(ReplaceArchivedTexts((folder / "missing.zvn").c_str(), olds, news, 1, FALSE, &replaced));
        EXPECT_EQ(replaced, 0);
        EXPECT_FALSE(ReplaceArchivedTexts(file.c_str(), olds, tooLong, 1, FALSE, nullptr));
        EXPECT_EQ(ReadBytes(file), original) << "a text with no encoding refuses the whole call";
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[0],
                  "Failed to open\n" + (folder / "missing.zvn") + "\nfor reading.  Changes were\nnot made.");
        EXPECT_EQ(boxes.texts[1], "Failed to open\n" + file + "\nfor updating.  Changes were\nnot made.");
    }
    // A rewrite the disk refuses (a limit on file sizes, in a child process so that nothing else
    // meets it): the call fails and the original stays byte for byte, with no stray file beside it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QxFileSizeLimit limit(8);
        if (!limit.IsSet()) ::_exit(3);
        int replaced = -1;
        const BOOL ok = ReplaceArchivedTexts(file.c_str(), olds, news, 1, TRUE, &replaced);
        limit.Lift();
        ::_exit(ok ? 1 : replaced != 0 ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(file), original);
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}
