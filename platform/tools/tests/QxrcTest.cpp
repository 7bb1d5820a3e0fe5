/*
 * Checks a resource compiler from two sides. Most tests read the resource tables registered with
 * this program's static module state and compare them, field by field, with literal values, so a
 * change to the compiled resources has to be matched here. Own() gives the head of that chain of
 * tables, and Dialog() and Control() search it by id. The last test instead runs the compiler as a
 * separate process on small faulty scripts, through Compile(), and looks at its exit status, its
 * messages and the absence of an output file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Accelerators.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Menus.h"
#include "platform/module/ModuleState.h"
#include "platform/tools/tests/FixtureResource.h"

namespace fs = std::filesystem;

namespace {

// Gives the module's own table, the first in the chain; the library's table is reached from it
// through next. The table must be registered with the static module state before a test body runs.
const QxResourceTable& Own()
{
    const QxResourceTable* t = AfxGetStaticModuleState()->m_pResources;
    EXPECT_NE(t, nullptr);
    return *t;
}

// Searches only the module's own table, not the library's behind it, and returns the first match.
// An unknown id gives null, which the tests assert against before they use the result.
const QxRcDialog* Dialog(UINT id)
{
    const QxResourceTable& t = Own();
    for (UINT i = 0; i < t.dialogCount; ++i)
        if (t.dialogs[i].id == id) return &t.dialogs[i];
    return nullptr;
}

// Returns a pointer into the dialog's own control array, so the position in the template can be
// ignored where a test cares only about the id.
const QxRcControl* Control(const QxRcDialog& d, UINT id)
{
    for (UINT i = 0; i < d.controlCount; ++i)
        if (d.controls[i].id == id) return &d.controls[i];
    return nullptr;
}

// What a compiler run left behind: its exit code and what it wrote to standard error.
struct CompileRun {
    int status;
    std::string errors;
};

// Runs the compiler on a .rc text in a fresh folder.
CompileRun Compile(const std::string& rc, const fs::path& dir)
{
    fs::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the compiler opens the file.
    std::ofstream(dir / "in.rc") << rc;
    // Only standard error is redirected to a file; standard output still goes wherever the test's
    // own output goes.
    const std::string cmd = std::string(QXRC_PATH) + " -o " + (dir / "out.cpp").string() + " " +
                            (dir / "in.rc").string() + " 2>" + (dir / "err.txt").string();
    // On POSIX this is a wait status, not the exit code: an exit code of 1 arrives as 256, and
    // WEXITSTATUS below turns it back into 1.
    const int status = std::system(cmd.c_str());
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    return {WEXITSTATUS(status), err.str()};
}

} // namespace

TEST(Qxrc, DialogKeepsItsHeaderAndEveryControlForm)
{
    const QxRcDialog* d = Dialog(IDD_SETTINGS);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->caption, "Settings");
    // Styles are compared whole, so a default bit that the compiler adds or drops by mistake fails
    // the test as surely as a wrong one.
    EXPECT_EQ(d->style, static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION |
                                           WS_SYSMENU));
    EXPECT_EQ(d->exStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(d->cx, 200);
    EXPECT_EQ(d->cy, 120);
    EXPECT_STREQ(d->fontFace, "MS Shell Dlg");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->weight, 400);
    // Stops the test here if the count is off, because the loop below indexes the controls by the
    // seven expected cases.
    ASSERT_EQ(d->controlCount, 7u);

    struct Case {
        UINT id;
        const char* windowClass;
        const char* text;
        DWORD style;
        short x, y, cx, cy;
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const Case cases[] = {
        {IDC_NAME_LABEL, "Static", "&Name:", child | SS_LEFT | WS_GROUP, 7, 9, 40, 8},
        {IDC_NAME, "Edit", "", child | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 140, 14},
        {IDC_LIMIT, "Button", "Limit", child | BS_AUTOCHECKBOX | WS_TABSTOP, 7, 30, 60, 10},
        {IDC_CHART, "{A1B2C3D4-0001-0002-0003-000405060708}", "", child | WS_TABSTOP, 7, 45, 100, 40},
        // NOT takes a default style bit away.
        {IDC_SHOW, "Button", "Hidden", WS_CHILD | BS_PUSHBUTTON, 120, 45, 50, 14},
        {IDOK, "Button", "OK", child | BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 99, 50, 14},
        {IDCANCEL, "Button", "Cancel", child | BS_PUSHBUTTON | WS_TABSTOP, 143, 99, 50, 14},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QxRcControl& k = d->controls[i]; // template order is kept
        // Adds the control's id to each failure in this pass of the loop, since the checks
        // themselves don't print it.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(k.id, c.id);
        EXPECT_STREQ(k.windowClass, c.windowClass);
        EXPECT_STREQ(k.text, c.text);
        EXPECT_EQ(k.style, c.style);
        EXPECT_EQ(k.x, c.x);
        EXPECT_EQ(k.y, c.y);
        EXPECT_EQ(k.cx, c.cx);
        EXPECT_EQ(k.cy, c.cy);
        // Zero because these positions were given in the script; the dialog with placed controls
        // expects 1.
        EXPECT_EQ(k.autoPlaced, 0);
    }
}

// The three types are the values 1, 2 and 3 of one field, not separate bits. If the default
// CBS_SIMPLE were merely OR-ed with a given CBS_DROPDOWN, 1 | 2 would give 3, which is
// CBS_DROPDOWNLIST, so the default has to be taken out first.
TEST(Qxrc, AComboBoxsGivenTypeReplacesTheSimpleDefault)
{
    const QxRcDialog* d = Dialog(IDD_COMBOS);
    ASSERT_NE(d, nullptr);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const struct {
        UINT id;
        DWORD style;
    } cases[] = {
        {IDC_SIMPLE, child | CBS_SIMPLE | WS_TABSTOP},
        {IDC_DROPDOWN, child | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {IDC_DROPLIST, child | CBS_DROPDOWNLIST | CBS_SORT},
    };
    for (const auto& c : cases) {
        const QxRcControl* k = Control(*d, c.id);
        ASSERT_NE(k, nullptr) << c.id;
        EXPECT_STREQ(k->windowClass, "ComboBox");
        EXPECT_EQ(k->style, c.style) << c.id;
    }
}

TEST(Qxrc, PersistedPropertiesTravelWithTheirControl)
{
    const QxRcDialog* d = Dialog(IDD_SETTINGS);
    ASSERT_NE(d, nullptr);
    // Each entry: message (WORD), byte count (DWORD), the bytes.
    const QxRcControl* chart = Control(*d, IDC_CHART);
    ASSERT_NE(chart, nullptr);
    // The header takes 2 + 4 bytes, low byte first, so four data bytes make a dataSize of 10.
    const BYTE chartData[] = {0x76, 0x03, 4, 0, 0, 0, 0x01, 0x02, 0x03, 0x04};
    ASSERT_EQ(chart->dataSize, sizeof chartData);
    EXPECT_EQ(std::memcmp(chart->data, chartData, sizeof chartData), 0);
    const QxRcControl* name = Control(*d, IDC_NAME);
    ASSERT_NE(name, nullptr);
    // The byte count of 3 includes the string's terminating zero, which gives 6 + 3 = 9 bytes in
    // all.
    const BYTE nameData[] = {0x03, 0x04, 3, 0, 0, 0, 'a', 'b', 0};
    ASSERT_EQ(name->dataSize, sizeof nameData);
    EXPECT_EQ(std::memcmp(name->data, nameData, sizeof nameData), 0);
    // A control without persisted properties has a null pointer, not an empty block.
    EXPECT_EQ(Control(*d, IDOK)->data, nullptr);
}

TEST(Qxrc, ControlsWithoutPositionAreLaidOutAndListed)
{
    const QxRcDialog* d = Dialog(IDD_PLACED);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->style, static_cast<DWORD>(WS_CHILD | DS_SETFONT)) << "FONT implies DS_SETFONT";
    ASSERT_EQ(d->controlCount, 5u);
    for (UINT i = 0; i < d->controlCount; ++i)
        EXPECT_EQ(d->controls[i].autoPlaced, 1) << i;
    const QxRcControl* label = Control(*d, IDC_NAME_LABEL);
    const QxRcControl* field = Control(*d, IDC_NAME);
    const QxRcControl* check = Control(*d, IDC_LIMIT);
    const QxRcControl* ok = Control(*d, IDOK);
    const QxRcControl* cancel = Control(*d, IDCANCEL);
    // The label and its field share the first row, the field to the right of the label.
    EXPECT_EQ(label->x, 7);
    // Strictly less, so a gap must remain between the label and its field.
    EXPECT_LT(label->x + label->cx, field->x);
    // The field is stretched to the right margin, 7 units from the dialog's edge, like the left
    // one.
    EXPECT_EQ(field->x + field->cx, d->cx - 7);
    // Compares the vertical centres, as the two may differ in height: a label 8 high beside a
    // field 14 high would start 3 units lower, since 3 + 4 = 7.
    EXPECT_EQ(label->y + label->cy / 2, field->y + field->cy / 2);
    // The next control starts a row below.
    EXPECT_GT(check->y, field->y + field->cy);
    EXPECT_EQ(check->x, 7);
    // Standard buttons: one row at the bottom right, in template order.
    EXPECT_EQ(ok->y, cancel->y);
    EXPECT_EQ(cancel->x + cancel->cx, d->cx - 7);
    EXPECT_EQ(cancel->y + cancel->cy, d->cy - 7);
    EXPECT_LT(ok->x + ok->cx, cancel->x);
    // No two placed controls overlap.
    for (UINT i = 0; i < d->controlCount; ++i)
        for (UINT j = i + 1; j < d->controlCount; ++j) {
            const QxRcControl &a = d->controls[i], &b = d->controls[j];
            // Two rectangles are apart if, on either axis, one ends no later than the other
            // begins. Touching edges are allowed: a control at x 7 that is 40 wide ends at 47, and
            // its neighbour may start at 47.
            const bool apart =
                a.x + a.cx <= b.x || b.x + b.cx <= a.x || a.y + a.cy <= b.y || b.y + b.cy <= a.y;
            EXPECT_TRUE(apart) << a.id << " and " << b.id;
        }

    std::ifstream list(std::string(ZEVA_BINARY_DIR) + "/platform/tools/fixture_placed.txt");
    // If the list cannot be opened the text is empty. The first search then fails, so the second,
    // which wants something absent, cannot pass unnoticed on its own.
    std::string text((std::istreambuf_iterator<char>(list)), {});
    EXPECT_NE(text.find("dialog 121: control 1002 (Edit) placed at"), std::string::npos) << text;
    EXPECT_EQ(text.find("dialog 120"), std::string::npos) << "only controls the compiler placed are listed";
}

// Escapes must arrive as the characters they stand for, and text as UTF-8 whatever the script's
// code page: the accented letter U+00E9 takes the two bytes C3 A9.
TEST(Qxrc, StringsKeepEscapesAndBecomeUtf8)
{
    const QxResourceTable& t = Own();
    ASSERT_EQ(t.stringCount, 3u);
    EXPECT_EQ(t.strings[0].id, static_cast<UINT>(IDS_TITLE));
    EXPECT_STREQ(t.strings[0].text, "Quarterly \"review\"\tdone\n");
    EXPECT_STREQ(t.strings[1].text, "back\\slash");
    EXPECT_STREQ(t.strings[2].text, "Caf\xC3\xA9"); // a Western code page byte
}

// The menu tree is stored flat, each popup directly followed by its items, and QX_RC_MF_END marks
// the last item of a level. The exit item thus closes the File popup. On "&View" the mark closes
// the top level, although its own child still follows and carries a mark for its own level.
TEST(Qxrc, MenuItemsFollowTheirPopupAndEachLevelEnds)
{
    const QxResourceTable& t = Own();
    ASSERT_EQ(t.menuCount, 1u);
    const QxRcMenu& m = t.menus[0];
    EXPECT_EQ(m.id, static_cast<UINT>(IDR_MAIN));
    struct Item {
        UINT flags;
        UINT id;
        const char* text;
    };
    const Item expected[] = {
        {MF_POPUP, 0, "&File"},
        {0, ID_FILE_OPEN, "&Open...\tCtrl+O"},
        {MF_SEPARATOR, 0, ""},
        {QX_RC_MF_END, ID_FILE_EXIT, "E&xit"},
        {MF_POPUP | QX_RC_MF_END, 0, "&View"},
        {MF_CHECKED | MF_GRAYED | QX_RC_MF_END, ID_VIEW_GRID, "&Grid"},
    };
    ASSERT_EQ(m.itemCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(m.items[i].flags, expected[i].flags) << i;
        EXPECT_EQ(m.items[i].id, expected[i].id) << i;
        EXPECT_STREQ(m.items[i].text, expected[i].text) << i;
    }
}

TEST(Qxrc, ToolbarAndFileResources)
{
    const QxResourceTable& t = Own();
    ASSERT_EQ(t.toolbarCount, 1u);
    // The fourth word is the number of item ids after it, here three, with 0 as a separator
    // between the two commands.
    const WORD words[] = {1, 16, 15, 3, ID_FILE_OPEN, 0, ID_VIEW_GRID};
    ASSERT_EQ(t.toolbars[0].wordCount, std::size(words));
    // wordCount counts words while memcmp takes bytes: 7 words are 14 bytes.
    EXPECT_EQ(std::memcmp(t.toolbars[0].words, words, sizeof words), 0);

    ASSERT_EQ(t.bitmapCount, 1u);
    EXPECT_EQ(t.bitmaps[0].id, static_cast<UINT>(IDB_FACE));
    std::ifstream in(std::string(QXRC_TESTS_DIR) + "/res/face.bmp", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    // The whole file is embedded, its file header included. Equal sizes are asserted first so that
    // memcmp stays within both buffers.
    ASSERT_EQ(t.bitmaps[0].size, file.size());
    EXPECT_EQ(std::memcmp(t.bitmaps[0].bytes, file.data(), file.size()), 0);
}

TEST(Qxrc, AcceleratorsKeepKeyCommandAndShiftStates)
{
    // A module handle is here the address of the module's resource table; the const_cast is needed
    // only because the handle type isn't const.
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(const_cast<QxResourceTable*>(&Own()));
    // The menu has the same id, IDR_MAIN: ids need to be unique only within one kind of resource.
    const QxRcAccelTable* table = QxFindAcceleratorResource(module, MAKEINTRESOURCE(IDR_MAIN));
    ASSERT_NE(table, nullptr);
    const ACCEL expected[] = {
        {FVIRTKEY | FCONTROL | FNOINVERT, 'O', ID_FILE_OPEN},
        {FVIRTKEY, VK_F11, ID_VIEW_GRID},
        {FVIRTKEY | FCONTROL | FSHIFT, VK_TAB, ID_VIEW_GRID},
        {FVIRTKEY | FALT, 'G', ID_VIEW_GRID}, // a quoted letter names its key
        {0, 'X' - 'A' + 1, ID_FILE_EXIT},     // "^X": the control character
        {FALT, 'q', ID_FILE_EXIT},
    };
    ASSERT_EQ(table->count, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(table->entries[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ(table->entries[i].key, expected[i].key) << i;
        EXPECT_EQ(table->entries[i].cmd, expected[i].cmd) << i;
    }
    // An id with no accelerator table gives null, even though the module has a table under another
    // id.
    EXPECT_EQ(QxFindAcceleratorResource(module, MAKEINTRESOURCE(IDR_TOOLS)), nullptr);
}

TEST(Qxrc, LibraryTableIsSearchedAfterTheModulesOwn)
{
    const QxResourceTable& own = Own();
    EXPECT_STREQ(own.module, "fixture");
    ASSERT_NE(own.next, nullptr);
    EXPECT_STREQ(own.next->module, "qxrc_library");
    EXPECT_EQ(own.next->next, nullptr);
    // Registering again changes nothing.
    AfxRegisterLibraryResources(const_cast<QxResourceTable*>(own.next));
    // Linking a table a second time could make the chain loop or lose its tail, so both the head
    // and the end of the chain are checked afterwards.
    AfxRegisterModuleResources(const_cast<QxResourceTable*>(&own));
    EXPECT_EQ(AfxGetStaticModuleState()->m_pResources, &own);
    EXPECT_EQ(own.next->next, nullptr);
}

TEST(Qxrc, ErrorsNameTheLineAndWriteNothing)
{
    // The process id keeps test runs that go on at the same time out of each other's folders.
    const fs::path base = fs::temp_directory_path() / ("qxrc-test-" + std::to_string(getpid()));
    struct Case {
        const char* rc;
        const char* message;
    };
    // Each message needs to be only a part of the error output. Where the case gives a line, it is
    // the one holding the fault, counted from 1; the missing bitmap and the missing END are
    // checked without a line.
    const Case cases[] = {
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"A\", IDC_MISSING, 1, 1, 5, 5\nEND\n",
         "in.rc:3: unknown symbol IDC_MISSING"},
        {"STRINGTABLE\nBEGIN\n  1 \"open\n", "in.rc:3: unterminated string"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  WIDGET \"A\", 1\nEND\n", "in.rc:3: unknown control WIDGET"},
        {"1 BITMAP \"missing.bmp\"\n", "cannot open"},
        {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n", "END of dialog expected"},
        {"1 ACCELERATORS\nBEGIN\n  \"OK\", 5\nEND\n", "in.rc:3: an accelerator key is one character"},
        {"1 ACCELERATORS\nBEGIN\n  \"k\", 5, SHIFT\nEND\n", "in.rc:3: SHIFT and CONTROL need VIRTKEY"},
        {"1 ACCELERATORS\nBEGIN\n  VK_F2, 5, VIRTKEY, HOLD\nEND\n",
         "in.rc:3: unknown accelerator option HOLD"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Every case has its own folder, so an output file from one cannot be mistaken for that of
        // another.
        const fs::path dir = base / std::to_string(i);
        const CompileRun r = Compile(cases[i].rc, dir);
        EXPECT_EQ(r.status, 1) << cases[i].rc;
        EXPECT_NE(r.errors.find(cases[i].message), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists(dir / "out.cpp"));
    }
    // Always reached after the loop, because the EXPECT checks above record a failure without
    // leaving the test.
    fs::remove_all(base);
}
