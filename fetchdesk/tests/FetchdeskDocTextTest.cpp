// Plain text symbol lists: importing them into the document and exporting the document's list.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/tests/FetchdeskTestSupport.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

using TextListed = fdtest::Listed;
using fdtest::ListedOf;

// Copies the texts in the order the boxes came, so one comparison checks what was asked, in which
// order and how often.
std::vector<std::string> TextsOf(const ScopedMessageBoxRecorder& boxes)
{
    std::vector<std::string> texts;
    for (const MessageBoxCall& call : boxes.Calls())
        texts.push_back(call.text.str());
    return texts;
}

class FetchdeskTextLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The six lines are a bare symbol, a location without a symbol, a symbol with its own
        // location, a line of dots, an empty line and one more bare symbol. Three of them become
        // entries.
        qxtest::WriteBytes(m_dir / "a.txt", "MSFT\r\n"
                                            ",/x.csv\r\n"
                                            "IBM,/elsewhere/IBM.csv\r\n"
                                            "..\r\n"
                                            "\r\n"
                                            "AAPL\r\n");
    }
    // Runs one import of a.txt with the given answers. The recorder stays in m_boxes so that the
    // test can read the boxes afterwards, while the scripted file dialogs end with this call and
    // leave just their number behind.
    void ImportA(std::vector<int> answers)
    {
        // One recorder at a time: each puts back the hook it found.
        m_boxes.reset();
        m_boxes = std::make_unique<ScopedMessageBoxRecorder>(std::move(answers));
        fdtest::ScriptedFileDialogs dialogs({m_dir / "a.txt"});
        m_doc.ImportTextFileCommand();
        m_dialogs = dialogs.Proposed().size();
    }
    // What a.txt must yield, in file order: MSFT and AAPL name no location and get their .csv file
    // in the list's folder, and IBM keeps the one it names. The lines ",/x.csv", ".." and the
    // empty one give nothing.
    TextListed ListedFromA() const
    {
        return {{"MSFT", m_dir / "MSFT.csv"}, {"IBM", "/elsewhere/IBM.csv"}, {"AAPL", m_dir / "AAPL.csv"}};
    }

    qxtest::TempFolder m_dir;
    CFetchdeskDoc m_doc;
    std::unique_ptr<ScopedMessageBoxRecorder> m_boxes;
    // Stays 0 when an import ends at a message box, before it asks for a file.
    size_t m_dialogs = 0;
};

TEST_F(FetchdeskTextLists, EveryLineWithASymbolIsAnEntryAndAMissingLocationIsTheSymbolsFileBesideTheList)
{
    ImportA({});
    EXPECT_TRUE(m_boxes->Calls().empty()) << "an untouched list without a file asks nothing";
    EXPECT_EQ(ListedOf(m_doc), ListedFromA());
    // The text holds no times, so an imported entry starts with a last update of zero.
    EXPECT_EQ(m_doc.GetEntry(0)->LastUpdated.GetTime(), 0);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(FetchdeskTextLists, AddToCurrentAppendsAndNoEmptiesTheListOnceTheSavePromptLetsIt)
{
    const stSymbolEntry held{"HELD", CTime(9), "/d/HELD.csv"};
    // The first answer is to the question about adding. IDNO leads on to the save prompt, whose
    // answer decides: with {IDNO, IDCANCEL} the list is still HELD alone and no file is asked for.
    const struct {
        const char* what;
        std::vector<int> answers;
        bool keepsHeld;
        bool imports;
    } cases[] = {
        {"yes: add", {IDYES}, true, true},
        {"no, then do not save", {IDNO, IDNO}, false, true},
        {"no, then cancel", {IDNO, IDCANCEL}, true, false},
    };
    for (const auto& c : cases) {
        // Each case starts from the same single entry, marked as modified so that there is
        // something to save when the first answer is No.
        m_doc.DeleteAllEntries();
        m_doc.AddEntry(held);
        m_doc.SetModifiedFlag();
        ImportA(c.answers);
        const std::vector<std::string> texts = TextsOf(*m_boxes);
        ASSERT_FALSE(texts.empty()) << c.what;
        EXPECT_EQ(texts[0], "Add to Current?") << c.what;
        // As many boxes as scripted answers: a skipped or an additional question fails here.
        EXPECT_EQ(texts.size(), c.answers.size()) << c.what;
        EXPECT_EQ(m_dialogs, c.imports ? 1u : 0u) << c.what;
        TextListed expected;
        // HELD comes first, because the import appends behind the entries already there.
        if (c.keepsHeld) expected.emplace_back("HELD", "/d/HELD.csv");
        if (c.imports) {
            const TextListed fromA = ListedFromA();
            expected.insert(expected.end(), fromA.begin(), fromA.end());
        }
        EXPECT_EQ(ListedOf(m_doc), expected) << c.what;
    }
}

TEST_F(FetchdeskTextLists, ExportProposesTheListsNameAsTextAndWritesSymbolsWithOrWithoutLocations)
{
    m_doc.AddEntry({"IBM", CTime(5), "/d/IBM.csv"});
    m_doc.AddEntry({"MSFT", CTime(0), "/d/MSFT.csv"});
    // The proposed export name is derived from this path: mine.fdk gives mine.txt in the same
    // folder. FALSE keeps the path out of the recent file list.
    m_doc.SetPathName((m_dir / "mine.fdk").c_str(), FALSE);
    const struct {
        int answer;
        const char* bytes;
    } cases[] = {{IDYES, "IBM,/d/IBM.csv\r\nMSFT,/d/MSFT.csv\r\n"}, {IDNO, "IBM\r\nMSFT\r\n"}};
    for (const auto& c : cases) {
        ::unlink((m_dir / "mine.txt").c_str());
        ScopedMessageBoxRecorder boxes({c.answer});
        // The script names no file, yet the export lands in mine.txt: the proposed name is taken.
        fdtest::ScriptedFileDialogs dialogs({std::string()});
        m_doc.ExportTextFileCommand();
        EXPECT_EQ(dialogs.Proposed(), std::vector<std::string>{m_dir / "mine.txt"});
        EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{"Export Data Paths To?"});
        EXPECT_EQ(qxtest::ReadBytes(m_dir / "mine.txt"), c.bytes) << c.answer;
    }
    // Cancel writes nothing.
    ::unlink((m_dir / "mine.txt").c_str());
    // No answer is scripted, since a cancelled file dialog must end the export before the question
    // about the paths comes.
    ScopedMessageBoxRecorder boxes;
    fdtest::ScriptedFileDialogs dialogs({std::nullopt});
    m_doc.ExportTextFileCommand();
    EXPECT_FALSE(qxtest::Exists(m_dir / "mine.txt"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FetchdeskTextLists, AnExportedListImportsBackAsItWas)
{
    m_doc.AddEntry({"IBM", CTime(5), "/d/IBM.csv"});
    m_doc.AddEntry({"MSFT", CTime(0), "/d/MSFT.csv"});
    {
        // The block ends the export's recorder and dialogs before the import below sets up its
        // own.
        ScopedMessageBoxRecorder boxes({IDYES});
        fdtest::ScriptedFileDialogs dialogs({m_dir / "back.txt"});
        m_doc.ExportTextFileCommand();
    }
    const TextListed exported = ListedOf(m_doc);
    CFetchdeskDoc fresh;
    ScopedMessageBoxRecorder boxes;
    fdtest::ScriptedFileDialogs dialogs({m_dir / "back.txt"});
    fresh.ImportTextFileCommand();
    // Symbols and locations are compared, not times: IBM's 5 is not in the text.
    EXPECT_EQ(ListedOf(fresh), exported);
}

TEST_F(FetchdeskTextLists, AnExportThatCannotBeWrittenIsReported)
{
    m_doc.AddEntry({"IBM", CTime(5), "/d/IBM.csv"});
    // No file can be created in /proc, not even by the superuser, so this target fails for whoever
    // runs the test.
    std::vector<std::string> targets{"/proc/self/mine.txt"};
    // The owner's write bit does not hold back the superuser.
    const std::string locked = m_dir / "locked";
    ::mkdir(locked.c_str(), 0555);
    if (::geteuid() != 0) targets.push_back(locked + "/mine.txt");
    for (const std::string& target : targets) {
        ScopedMessageBoxRecorder boxes({IDNO});
        fdtest::ScriptedFileDialogs dialogs({target});
        m_doc.ExportTextFileCommand();
        EXPECT_EQ(boxes.Count(), 2u) << target << ": the question, then the error";
        EXPECT_FALSE(qxtest::Exists(target));
    }
    ::chmod(locked.c_str(), 0755);
}

} // namespace
