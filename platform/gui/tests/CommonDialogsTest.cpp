/*
 * Runs the common dialogs without a user. The dialog tests set a modal hook, which gets the open
 * dialog's handle, fills its controls by messages or key presses and ends it with OK or Cancel;
 * the test then checks what the dialog object or the caller's buffer holds. The hook must be in
 * place before the dialog is run. Message boxes that a case expects are recorded and answered from
 * a list. The printing tests draw pages into a job and look at the PDF it leaves in the test's
 * temporary folder.
 */
#include "platform/gui/CommonDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Frame.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

// A folder of its own with "there.zvn", "a.csv", "b.csv" and the folder "sub".
class CommonDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/commondlg-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_dir = pattern;
        for (const char* leaf : {"there.zvn", "a.csv", "b.csv"})
            std::ofstream(m_dir + "/" + leaf) << "x";
        ASSERT_EQ(mkdir((m_dir + "/sub").c_str(), 0700), 0);
    }
    void TearDown() override
    {
        // Hooks may hold references to a test's locals, which are gone by now, so none may stay
        // behind for a later dialog to call.
        QxSetModalHook({});
        std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    // The hook types the name into the dialog and presses OK.
    static void TypeAndOk(const char* typed)
    {
        // The hook keeps the pointer, not a copy of the text, so the string must live until the
        // dialog has been run.
        QxSetModalHook([typed](HWND d) {
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
    }
    static std::string Text(HWND d, UINT message)
    {
        // Zeroed first, so a message that writes nothing gives an empty string. The size goes in
        // wParam and the buffer in lParam.
        char buffer[1024] = {};
        SendMessage(d, message, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    std::string m_dir;
};

} // namespace

TEST_F(CommonDialogs, FileDialogAnswersTheTypedNameAsItStands)
{
    struct Case {
        BOOL open;
        DWORD flags;
        const char* typed;
        std::vector<int> boxAnswers;
        INT_PTR result;
        const char* leaf; // the path below the folder, when OK
        size_t boxes;
    } cases[] = {
        {TRUE, OFN_FILEMUSTEXIST, "*", {}, IDOK, "*", 0},
        {TRUE, OFN_FILEMUSTEXIST, "*.csv", {}, IDOK, "*.csv", 0},
        {FALSE, OFN_OVERWRITEPROMPT, "*", {}, IDOK, "*", 0},
        {FALSE, OFN_OVERWRITEPROMPT, "report", {}, IDOK, "report.zvn", 0},
        {FALSE, OFN_OVERWRITEPROMPT, "report.txt", {}, IDOK, "report.txt", 0},
        {FALSE, OFN_OVERWRITEPROMPT, "there", {IDYES}, IDOK, "there.zvn", 1},
        {FALSE, OFN_OVERWRITEPROMPT, "there", {IDNO}, IDCANCEL, nullptr, 1},
        {FALSE, 0, "there", {}, IDOK, "there.zvn", 0},
        {TRUE, OFN_FILEMUSTEXIST, "missing.zvn", {IDOK}, IDCANCEL, nullptr, 1},
        {TRUE, OFN_FILEMUSTEXIST | OFN_NOVALIDATE, "missing", {}, IDOK, "missing.zvn", 0},
        {TRUE, OFN_FILEMUSTEXIST, "sub/../a.csv", {}, IDOK, "sub/../a.csv", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A recorder for each case, so its count starts at zero and its answers cannot run over
        // into the next case.
        ScopedMessageBoxRecorder boxes(c.boxAnswers);
        TypeAndOk(c.typed);
        CFileDialog dialog(c.open, "zvn", nullptr, c.flags, "Files (*.zvn)|*.zvn|All Files (*.*)|*.*||");
        dialog.m_ofn.lpstrInitialDir = m_dir.c_str();
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(boxes.Calls().size(), c.boxes);
        if (c.leaf) {
            const std::string path = m_dir + "/" + c.leaf;
            EXPECT_EQ(dialog.GetPathName().str(), path);
            EXPECT_STREQ(dialog.m_ofn.lpstrFile, path.c_str());
            // The offset counts from the start of the whole path. For "sub/../a.csv" the last
            // slash is the one before "a.csv", so it points at that "a".
            EXPECT_EQ(dialog.m_ofn.nFileOffset, path.rfind('/') + 1); // the name's start
        } else {
            EXPECT_TRUE(dialog.GetPathName().IsEmpty());
        }
    }
}

TEST_F(CommonDialogs, FileDialogStartsInTheFolderWithTheNameAndOpensATypedFolder)
{
    std::string folderBefore, spec, folderAfter;
    QxSetModalHook([&](HWND d) {
        folderBefore = Text(d, CDM_GETFOLDERPATH);
        spec = Text(d, CDM_GETSPEC);
        // OK on the name of a folder moves the dialog into it and keeps it open, which is why the
        // same hook can go on to type a second name.
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("sub"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
        folderAfter = Text(d, CDM_GETFOLDERPATH);
        EXPECT_TRUE(IsWindow(d)) << "a folder is opened, not chosen";
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("inner.zvn"));
        // The full path is the current folder joined with the field's text. It can be read before
        // OK, and the file need not exist.
        EXPECT_EQ(Text(d, CDM_GETFILEPATH), m_dir + "/sub/inner.zvn");
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The start path is split in two: its folder becomes the dialog's folder and "start.zvn" the
    // text in the name field.
    CFileDialog dialog(FALSE, "zvn", (m_dir + "/start.zvn").c_str());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(folderBefore, m_dir);
    EXPECT_EQ(spec, "start.zvn");
    EXPECT_EQ(folderAfter, m_dir + "/sub");
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}

TEST_F(CommonDialogs, MultipleSelectionListsEveryPath)
{
    // The quotes mark where each name begins and ends, so one field can carry several names.
    TypeAndOk("\"a.csv\" \"b.csv\"");
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    dialog.m_ofn.lpstrInitialDir = m_dir.c_str();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::vector<std::string> paths;
    // GetNextPathName moves pos on to the next entry, and a null pos ends the list.
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.push_back(dialog.GetNextPathName(pos).str());
    EXPECT_EQ(paths, (std::vector<std::string>{m_dir + "/a.csv", m_dir + "/b.csv"}));
    // The buffer form: the folder, then each name, ending with an empty one.
    const std::string expected = m_dir + std::string("\0a.csv\0b.csv\0\0", 15);
    EXPECT_EQ(std::string(dialog.m_ofn.lpstrFile, expected.size()), expected);
    // With several files the offset points past the folder and its zero byte, at the first name.
    EXPECT_EQ(dialog.m_ofn.nFileOffset, m_dir.size() + 1);
}

TEST_F(CommonDialogs, OpenFileNameFillsTheCallersBufferOrReportsItTooSmall)
{
    TypeAndOk("a.csv");
    char file[512] = {};
    OPENFILENAME ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = m_dir.c_str();
    // Each filter is a label and its patterns, both ended by a zero byte, with an empty string
    // closing the list. The index counts from 1, so 2 selects the Data entry.
    ofn.lpstrFilter = "Text (*.txt)\0*.txt\0Data (*.csv;*.dat)\0*.csv;*.dat\0\0";
    ofn.nFilterIndex = 2;
    ofn.Flags = OFN_FILEMUSTEXIST;
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file), m_dir + "/a.csv");
    EXPECT_EQ(ofn.lpstrFile, file);
    EXPECT_EQ(ofn.nFileOffset, m_dir.size() + 1);
    // nFileExtension is an offset to the character after the dot, so adding it to the buffer gives
    // "csv".
    EXPECT_STREQ(file + ofn.nFileExtension, "csv");
    EXPECT_EQ(ofn.nFilterIndex, 2u);

    char small[8] = {};
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    // The hook from the start of the test is still set and answers "a.csv" again. The folder's 21
    // characters, "/a.csv" and the terminator need 28 bytes, and the buffer has 8.
    EXPECT_FALSE(GetSaveFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(small, "") << "nothing half-written";

    QxSetModalHook([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // A cancelled dialog returns FALSE just as a failed one does. Only the extended error tells
    // them apart, so it must be 0 here and not the code left by the call before.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommonDialogs, FolderDialogAnswersTheChosenFolder)
{
    struct Case {
        const char* typed; // null cancels
        std::vector<int> boxAnswers;
        BOOL chosen;
        std::string folder;
    } cases[] = {
        {"sub", {}, TRUE, m_dir + "/sub"},
        {"", {}, TRUE, m_dir},
        {"nowhere", {IDOK}, FALSE, "before"},
        {nullptr, {}, FALSE, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        ScopedMessageBoxRecorder boxes(c.boxAnswers);
        if (c.typed)
            TypeAndOk(c.typed);
        else
            QxSetModalHook([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
        CString folder = "before";
        EXPECT_EQ(QxBrowseForFolder(nullptr, "Data folder", m_dir.c_str(), folder), c.chosen);
        EXPECT_EQ(folder.str(), c.folder);
        // Each scripted answer must be used by exactly one box, so the number of answers is also
        // the number of boxes expected.
        EXPECT_EQ(boxes.Calls().size(), c.boxAnswers.size());
    }
}

TEST_F(CommonDialogs, TheFolderDialogsStatusNamesTheSelectedFolder)
{
    std::vector<std::string> shown;
    QxSetModalHook([&](HWND d) {
        QFileDialog* files = nullptr;
        QLabel* status = nullptr;
        // The dialog's widgets are not handed to the hook, so they are looked up among all widgets
        // of the application. If either is not found, nothing is recorded and the comparison at
        // the end fails.
        for (QWidget* w : QApplication::allWidgets()) {
            if (!files) files = qobject_cast<QFileDialog*>(w);
            if (w->objectName() == "folderStatus") status = qobject_cast<QLabel*>(w);
        }
        if (files && status) {
            shown.push_back(status->text().toStdString());
            // Chosen in the list, the folder's name stands in the name field.
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("sub"));
            shown.push_back(status->text().toStdString());
            // A name that matches no folder must leave the status on the last good one, hence
            // "sub" twice in the expected list.
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>("nowhere"));
            shown.push_back(status->text().toStdString());
        }
        // Sent outside the condition, so the dialog is ended even when the widgets were not found.
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    CString folder;
    EXPECT_FALSE(QxBrowseForFolder(nullptr, "Data folder", m_dir.c_str(), folder));
    EXPECT_EQ(shown, (std::vector<std::string>{m_dir, m_dir + "/sub", m_dir + "/sub"}));
}

TEST_F(CommonDialogs, ColourDialogAnswersTheChosenColourOrKeepsTheFirst)
{
    QxSetModalHook([](HWND d) {
        SendMessage(d, QXCDM_SETCOLOR, 0, RGB(10, 20, 30));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    CColorDialog chosen(RGB(200, 0, 0), CC_FULLOPEN);
    EXPECT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetColor(), RGB(10, 20, 30));

    QxSetModalHook([](HWND d) {
        // The colour is changed before the cancel, so the test shows that a cancelled choice is
        // dropped, not merely that nothing was picked.
        SendMessage(d, QXCDM_SETCOLOR, 0, RGB(10, 20, 30));
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    CColorDialog cancelled(RGB(200, 0, 0));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), RGB(200, 0, 0));
}

TEST_F(CommonDialogs, PrintDialogAnswersThePrinterAndCopies)
{
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Office"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    CPrintDialog dialog(FALSE,
                        PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetDeviceName().str(), "Office");
    // The hook sets neither copies nor a range, so these two checks pin the defaults: one copy,
    // all pages.
    EXPECT_EQ(dialog.GetCopies(), 1);
    EXPECT_TRUE(dialog.PrintAll());
}

// One page per colour, each with the block filled in that colour; false when a page is refused.
bool PrintColouredPages(HDC printer, const COLORREF (&colours)[2], const RECT& block)
{
    for (const COLORREF c : colours) {
        if (StartPage(printer) <= 0) return false;
        const HBRUSH brush = CreateSolidBrush(c);
        FillRect(printer, &block, brush);
        DeleteObject(brush);
        if (EndPage(printer) <= 0) return false;
    }
    return true;
}

// The page images a PDF holds, in page order (Qt writes each page's image as one XObject).
std::vector<QImage> PdfPageImages(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = f.readAll();
    std::vector<QImage> images;
    for (qsizetype at = pdf.indexOf("/Subtype /Image"); at >= 0;
         at = pdf.indexOf("/Subtype /Image", at + 1)) {
        // The dictionary is taken from the nearest "<<" before the match to the first ">>" after
        // it, which holds as long as no other dictionary is nested inside.
        const qsizetype dictStart = pdf.lastIndexOf("<<", at), dictEnd = pdf.indexOf(">>", at);
        const QByteArray dict = pdf.mid(dictStart, dictEnd - dictStart);
        // Reads the whole number after a key, or 0 if the key is absent. Splitting at both spaces
        // and slashes copes with entries that touch: from "/Width 60/Height 40" the rest is cut to
        // "60/Height" and then to "60".
        auto number = [&](const char* key) {
            const qsizetype k = dict.indexOf(key);
            return k < 0 ? 0
                         : dict.mid(k + qsizetype(strlen(key)))
                               .trimmed()
                               .split(' ')
                               .front()
                               .split('/')
                               .front()
                               .toInt();
        };
        const int w = number("/Width"), h = number("/Height");
        const qsizetype data = pdf.indexOf("stream", dictEnd) + 6;
        // The word "stream" is followed by either CR LF or a single LF, and the data starts right
        // after it.
        const qsizetype begin = pdf.at(data) == '\r' ? data + 2 : data + 1;
        QByteArray bytes = pdf.mid(begin, pdf.indexOf("endstream", begin) - begin);
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (dict.contains("/DCTDecode")) {
            images.push_back(QImage::fromData(bytes, "JPG"));
        } else if (dict.contains("/FlateDecode")) {
            // qUncompress wants the unpacked size as four big-endian bytes ahead of the zlib data,
            // which a PDF stream does not have. For 60 x 40 the size is 7200, or 0x1C20, giving
            // the bytes 00 00 1C 20.
            QByteArray sized(4, '\0');
            const quint32 n = static_cast<quint32>(w) * static_cast<quint32>(h) * 3;
            for (int i = 0; i < 4; ++i)
                sized[i] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
            const QByteArray raw = qUncompress(sized + bytes);
            if (raw.size() < qsizetype(n)) return {};
            QImage image(reinterpret_cast<const uchar*>(raw.constData()), w, h, w * 3, QImage::Format_RGB888);
            // The QImage above only points into raw, which ends with this block, so a deep copy
            // has to be stored. The row length w * 3 is passed because these rows have no padding.
            images.push_back(image.copy());
        }
    }
    return images;
}

TEST_F(CommonDialogs, TwoPagesPrintedToAPdfFileThroughThePrintDialog)
{
    const std::string pdf = m_dir + "/out.pdf";
    QxSetModalHook([&](HWND d) {
        // Filling in the output file is all the hook does to choose printing to a file;
        // PrintToFile is checked below to confirm it.
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_OUTPUTFILE, reinterpret_cast<LPARAM>(pdf.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    CPrintDialog dialog(FALSE);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    QxSetModalHook({});
    EXPECT_TRUE(dialog.PrintToFile());
    EXPECT_EQ(dialog.GetOutputFileName().str(), pdf);
    // The two numbers are the page size in pixels, as the size of the images read back shows.
    const HDC printer = dialog.GetPrinterDC(60, 40);
    ASSERT_NE(printer, nullptr);
    DOCINFO info{sizeof(DOCINFO), "Two pages", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(printer, &info), 0);
    const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 30, 200)};
    ASSERT_TRUE(PrintColouredPages(printer, colours, RECT{10, 10, 40, 30}));
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);

    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/Count 2")) << "the page tree holds two pages";
    const std::vector<QImage> pages = PdfPageImages(pdf);
    ASSERT_EQ(pages.size(), 2u) << "one page image each";
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pages[i].size(), QSize(60, 40));
        // The block covers x 10 to 39 and y 10 to 29, so (20, 20) lies in it and (2, 2) is
        // untouched paper.
        const QColor inside = pages[i].pixelColor(20, 20), outside = pages[i].pixelColor(2, 2);
        EXPECT_EQ(inside, QColor(GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i])));
        EXPECT_EQ(outside, QColor(Qt::white));
    }

    // A range sends only its pages out; the page images still hold them all.
    const std::string second = m_dir + "/second.pdf";
    QxPrintJob job;
    job.outputFile = second.c_str();
    // Both pages are still drawn, but only page 2 is sent out: the page count stays 2 while the
    // PDF holds one image, the blue one.
    job.fromPage = job.toPage = 2;
    const HDC ranged = QxCreatePrintJobDC(job, 60, 40);
    ASSERT_GT(StartDoc(ranged, nullptr), 0);
    ASSERT_TRUE(PrintColouredPages(ranged, colours, RECT{0, 0, 60, 40}));
    ASSERT_GT(EndDoc(ranged), 0);
    EXPECT_EQ(QxPrinterPageCount(ranged), 2);
    DeleteDC(ranged);
    const std::vector<QImage> only = PdfPageImages(second);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].pixelColor(30, 20), QColor(30, 30, 200));
}

namespace {

// Gives null both when nothing has the focus and when the focused widget is of another type, so a
// check for null also checks the kind of control.
template <class T> T* FocusAs()
{
    return qobject_cast<T*>(QApplication::focusWidget());
}

} // namespace

TEST_F(CommonDialogs, TheKeyboardWalksThePrintDialogsControls)
{
    // From the printer, Tab and Space tick "Print to PDF file:", Tab goes on to its name, Shift+Tab
    // back; Enter in the name prints.
    const std::string pdf = m_dir + "/typed.pdf";
    QxSetModalHook([&](HWND) {
        // A failed ASSERT inside a hook returns from the hook alone, not from the test, so the
        // checks after DoModal still run.
        ASSERT_NE(FocusAs<QComboBox>(), nullptr) << "the printer has the keyboard first";
        qxtest::KeyPressInFocus(Qt::Key_Tab, "\t");
        auto* toFile = FocusAs<QCheckBox>();
        ASSERT_NE(toFile, nullptr);
        EXPECT_EQ(toFile->text(), "Print to PDF file:");
        qxtest::KeyPressInFocus(Qt::Key_Space, " ");
        EXPECT_TRUE(toFile->isChecked());
        qxtest::KeyPressInFocus(Qt::Key_Tab, "\t");
        ASSERT_NE(FocusAs<QLineEdit>(), nullptr);
        // A single key press carries the whole path as its text. The line edit inserts that text,
        // so the key code does not matter.
        qxtest::KeyPressInFocus(Qt::Key_A, pdf);
        qxtest::KeyPressInFocus(Qt::Key_Backtab, {}, Qt::ShiftModifier);
        EXPECT_EQ(FocusAs<QCheckBox>(), toFile);
        qxtest::KeyPressInFocus(Qt::Key_Tab, "\t");
        qxtest::KeyPressInFocus(Qt::Key_Return, "\r");
    });
    CPrintDialog dialog(FALSE);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    QxSetModalHook({});
    EXPECT_TRUE(dialog.PrintToFile());
    EXPECT_EQ(dialog.GetOutputFileName().str(), pdf);

    // Tab comes round to Cancel, which Enter presses.
    QxSetModalHook([&](HWND) {
        // The limit of 20 keeps the loop from running on for ever if Tab never reaches Cancel.
        for (int i = 0; i < 20; ++i) {
            if (auto* button = FocusAs<QPushButton>(); button && button->text().contains("Cancel")) break;
            qxtest::KeyPressInFocus(Qt::Key_Tab, "\t");
        }
        ASSERT_NE(FocusAs<QPushButton>(), nullptr) << "Tab never reached a button";
        qxtest::KeyPressInFocus(Qt::Key_Return, "\r");
    });
    CPrintDialog again(FALSE);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

TEST_F(CommonDialogs, TabLeavesTheFileNameAndShiftTabComesBack)
{
    QxSetModalHook([](HWND d) {
        QLineEdit* name = FocusAs<QLineEdit>();
        ASSERT_NE(name, nullptr);
        qxtest::KeyPressInFocus(Qt::Key_Tab, "\t");
        EXPECT_NE(QApplication::focusWidget(), name);
        // Moving off the name is not enough: the focus must have gone to another control inside
        // this same dialog.
        EXPECT_TRUE(qxwin::Layer().Entry(d)->widget->isAncestorOf(QApplication::focusWidget()));
        qxtest::KeyPressInFocus(Qt::Key_Backtab, {}, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), name);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    CFileDialog dialog(FALSE, "zvn", (m_dir + "/start.zvn").c_str());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(CommonDialogs, AltSpaceInTheFileNameOpensTheWindowMenuAndTypesNothing)
{
    std::string menuClass, typed;
    bool menuClosed = false, dialogOpen = false;
    QxSetModalHook([&](HWND d) {
        QLineEdit* field = FocusAs<QLineEdit>();
        ASSERT_NE(field, nullptr);
        // The desktop gives the keys to the field: the menu opened does not take the keyboard.
        const auto press = [field](int key, const QString& text, Qt::KeyboardModifiers mods) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(type, key, mods, text);
                QApplication::sendEvent(field, &e);
            }
            PumpUntilIdle();
        };
        press(Qt::Key_Space, " ", Qt::AltModifier);
        char name[64] = {};
        // The open menu holds the mouse capture, which is how the test finds its window. With no
        // menu the class name stays empty and the checks after DoModal fail.
        const HWND menu = GetCapture();
        if (menu) GetClassName(menu, name, sizeof name);
        menuClass = name;
        // Escape is the menu's: it closes, and the dialog stays.
        press(Qt::Key_Escape, {}, Qt::NoModifier);
        menuClosed = menu && !IsWindow(menu);
        dialogOpen = IsWindow(d) && IsWindowVisible(d);
        // Read before the cancel, while the dialog still exists. The Alt+Space press carried a
        // space as its text, which must not have reached the field.
        typed = Text(d, CDM_GETSPEC);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    CFileDialog dialog(FALSE, "zvn", (m_dir + "/start.zvn").c_str());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(menuClass, "QxSystemMenuPopup");
    EXPECT_TRUE(menuClosed);
    EXPECT_TRUE(dialogOpen) << "Escape in the menu cancelled the dialog";
    EXPECT_EQ(typed, "start.zvn");
}

TEST_F(CommonDialogs, TheKeyboardGivenToTheDisabledOwnerComesBackToTheFileName)
{
    // As when the owner is clicked: the desktop hands it the keyboard, and the typing that follows
    // is still the dialog's.
    auto* owner = new CFrameWnd;
    ASSERT_TRUE(owner->Create(nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 310)));
    PumpUntilIdle();
    std::string typed;
    bool backInDialog = false;
    QxSetModalHook([&](HWND d) {
        QWidget* ownerWidget = qxwin::Layer().Entry(owner->m_hWnd)->widget;
        // The owner is disabled while its dialog runs, so whatever it receives has to be passed
        // on.
        ASSERT_FALSE(IsWindowEnabled(owner->m_hWnd));
        // Keys that reach the owner before the keyboard is back are the name's too.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_M, Qt::NoModifier, "my");
            QApplication::sendEvent(ownerWidget, &key);
        }
        PumpUntilIdle();
        // Activation arrives through posted events, so the queues are run several times to let the
        // owner gain the keyboard and the dialog take it back before the focus is read.
        ownerWidget->activateWindow();
        PumpUntilIdle();
        QApplication::processEvents();
        PumpUntilIdle();
        backInDialog = QGuiApplication::focusWindow() == qxwin::Layer().Entry(d)->widget->windowHandle();
        qxtest::KeyPressInFocus(Qt::Key_L, "list");
        // "my" was sent to the owner and "list" to the focused control. Finding "mylist" shows
        // that both parts arrived, in order, with no default extension added to the typed text.
        typed = Text(d, CDM_GETSPEC);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    CFileDialog dialog(FALSE, "fdk", nullptr, 0, nullptr, owner);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    QxSetModalHook({});
    EXPECT_TRUE(backInDialog);
    EXPECT_EQ(typed, "mylist");
    // As with MFC frames, the object goes with its window, so no delete follows.
    owner->DestroyWindow();
    PumpUntilIdle();
}

TEST_F(CommonDialogs, PrintingWritesNoFileBeforeAPageAndNoneWhenAborted)
{
    const std::string pdf = m_dir + "/aborted.pdf";
    QxPrintJob job;
    job.outputFile = pdf.c_str();
    // The run without a page comes first, when no file exists yet. The second run relies on the
    // first leaving none behind.
    for (const bool withPage : {false, true}) {
        SCOPED_TRACE(withPage);
        const HDC printer = QxCreatePrintJobDC(job, 30, 20);
        ASSERT_NE(printer, nullptr);
        ASSERT_GT(StartDoc(printer, nullptr), 0);
        if (withPage) {
            ASSERT_GT(StartPage(printer), 0);
            ASSERT_GT(EndPage(printer), 0);
            EXPECT_EQ(access(pdf.c_str(), F_OK), 0) << "the page went out";
        } else {
            EXPECT_NE(access(pdf.c_str(), F_OK), 0);
        }
        // Once a page has gone out the file is on disk, so aborting must remove it as well as drop
        // the job.
        AbortDoc(printer);
        DeleteDC(printer);
        EXPECT_NE(access(pdf.c_str(), F_OK), 0);
    }
}

TEST_F(CommonDialogs, ThePrintDialogTakesARangeAndRefusesABadOne)
{
    ScopedMessageBoxRecorder boxes;
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Office"));
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_FROMPAGE, reinterpret_cast<LPARAM>("3"));
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_TOPAGE, reinterpret_cast<LPARAM>("2"));
        // The refused OK shows one message box and leaves the dialog open, so the hook can correct
        // the last page and press OK again.
        SendMessage(d, WM_COMMAND, IDOK, 0); // refused: 3 comes after 2
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_TOPAGE, reinterpret_cast<LPARAM>("4"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    CPrintDialog dialog(FALSE);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    QxSetModalHook({});
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.str(), "The first page comes after the last one.");
    // Typing page numbers is enough to switch from all pages to a range; the hook presses no
    // separate choice.
    EXPECT_TRUE(dialog.PrintRange());
    EXPECT_FALSE(dialog.PrintAll());
    EXPECT_EQ(dialog.GetFromPage(), 3);
    EXPECT_EQ(dialog.GetToPage(), 4);
    EXPECT_FALSE(dialog.PrintToFile());
    // The dialog accepts a printer name that does not exist. The failure shows only when a device
    // context is asked for, and the error must be read before another call can change it.
    EXPECT_EQ(dialog.GetPrinterDC(), nullptr) << "a printer the desktop does not know";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(CommonDialogs, PrintSetupChoosesThePrinterLaterPrintDialogsStartWith)
{
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Office"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    // As the application's print setup command asks for it.
    ASSERT_NE(QxWindowLayerInstalled(), nullptr);
    QxWindowLayerInstalled()->PrintSetup(nullptr);
    QxSetModalHook({});
    EXPECT_EQ(QxDefaultPrinterName().str(), "Office");
    // This dialog is only constructed, never run, so the name must already be taken from the
    // stored default at that point.
    EXPECT_EQ(CPrintDialog(FALSE).GetDeviceName().str(), "Office");
    // The default printer outlives the dialog that set it, so it is reset here to keep "Office"
    // out of later tests.
    QxWindowLayerInstalled()->SetDefaultPrinter("");
    EXPECT_NE(CPrintDialog(FALSE).GetDeviceName().str(), "Office");
}

TEST_F(CommonDialogs, AWholePathTypedToAFileElsewhereIsThatFile)
{
    // The dialog completes an existing file's path to its name alone in the field.
    const std::string typed = m_dir + "/a.csv";
    TypeAndOk(typed.c_str());
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
    const std::string sub = m_dir + "/sub";
    // The dialog starts in "sub", where there is no "a.csv". If only the bare name were kept and
    // joined to that folder, the result would be the wrong path.
    dialog.m_ofn.lpstrInitialDir = sub.c_str();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName().str(), typed);
}
