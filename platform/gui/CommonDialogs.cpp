// The common dialogs: our modal dialog windows hosting Qt's own (non-native) dialog widgets.
#include "platform/gui/CommonDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cstring>

#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/WindowLayer_p.h"

namespace qxcommondlg {

// Tells a plain cancel from a failed answer, as both end the dialog with IDCANCEL:
// CFileDialog::DoModal clears it, OnOK sets it when the caller's buffer is too small, and
// CommDlgExtendedError reads it. Being thread_local, it has to be read on the thread that ran the
// dialog.
thread_local DWORD t_lastError = 0;

// The dialog window every common dialog runs in: a captioned modal frame whose client area the
// hosted widget fills.
QxDialogTemplate FrameTemplate(LPCSTR caption, short cx, short cy)
{
    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = caption ? caption : "";
    t.cx = cx;
    t.cy = cy;
    return t;
}

// The control after (or before) the one with the keyboard among the tab stops inside `scope`, in
// Qt's focus order, coming round at the end; null when there is none.
QWidget* TabStopWithin(QWidget* scope, QWidget* from, bool next)
{
    // With no focus widget, or one outside `scope`, the walk starts at `scope` itself. That is how
    // Host, passing null, finds the first control.
    if (!from || !scope->isAncestorOf(from)) from = scope;
    QWidget* w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // The focus chain is a ring through the whole window, so coming back to `from` means that
        // no other stop exists. A scope whose single stop already has the keyboard therefore gives
        // null.
        if (!w || w == from) return nullptr;
        // `scope` is not its own ancestor, so it never counts as a stop. A widget with a focus
        // proxy is passed over because setFocus on it would land on the proxy. isVisibleTo asks
        // about visibility relative to `scope`, so it also holds while the window around it is not
        // yet on screen.
        if (scope->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isVisibleTo(scope) && w->isEnabled())
            return w;
    }
}

// Tab and Shift+Tab go round the hosted widget's own controls: the dialog around them has none of
// its own, and the frame's window takes Tab as a key for its dialog rules.
bool TabWithin(QWidget* scope, bool next)
{
    QWidget* to = TabStopWithin(scope, QApplication::focusWidget(), next);
    if (!to) return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Alt with a character is a system key, the window's (Alt+Space opens its window menu), never text
// for the control with the keyboard: such keys go the way of the layer's own windows. So does every
// key while the window menu is open.
class SystemKeys : public QObject {
public:
    // The scope is also the QObject parent, so the filter is deleted along with the hosted widget
    // and leaves the application's filter list then.
    explicit SystemKeys(QWidget* scope) : QObject(scope), m_scope(scope) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // The filter sits on the whole application and sees the keys of all its objects; those
        // outside the hosted widget go on untouched.
        if (!w || (w != m_scope && !m_scope->isAncestorOf(w))) return false;
        // Ctrl+Alt and AltGr type characters on many keyboard layouts, so they stay text. Alt+F
        // carries the text "f" and counts as a system key; Alt+Left has no text and Alt+Enter no
        // printable one, so both still reach the control.
        const bool system = (mods & Qt::AltModifier) &&
                            !(mods & (Qt::ControlModifier | Qt::GroupSwitchModifier)) &&
                            !key->text().isEmpty() && key->text().at(0).isPrint();
        if (!system && !qxwin::Layer().MenuPopupOpen()) return false;
        qxwin::Layer().Key(*key, e->type() == QEvent::KeyPress);
        // Returning true stops Qt from delivering the key to the control as well, which would
        // otherwise act on it a second time.
        return true;
    }

private:
    QWidget* m_scope;
};

// The client area of a dialog made of Qt's controls.
class HostedPanel : public QWidget {
protected:
    // Qt hands a Tab request from a child widget up through its parents, so this one override
    // serves the controls inside the panel.
    bool focusNextPrevChild(bool next) override { return TabWithin(this, next); }
};

// Puts the widget into the dialog's client area; its OK and Cancel come back as the dialog's own
// commands, posted so that the widget is not inside its own call when the dialog ends.
void Host(HWND dialog, QWidget* content)
{
    // The steps below depend on their order: place the widget, show it, then give it the keyboard.
    // Callers that want the focus elsewhere, as CFileDialog does, must set it after this returns.
    const auto entry = qxwin::Layer().Entry(dialog);
    if (!entry || !entry->widget) return;
    RECT window{}, client{};
    ::GetWindowRect(dialog, &window);
    ::GetClientRect(dialog, &client);
    // The entry's widget covers the whole window with its frame, so the content is moved by the
    // distance from the window's corner to the client's. With the window at (100, 100) and the
    // client origin at (103, 125) on screen, it goes to (3, 25).
    POINT origin{0, 0};
    ::ClientToScreen(dialog, &origin);
    content->setParent(entry->widget);
    // A QDialog is a window of its own by default; as a plain Qt::Widget it becomes a child drawn
    // inside the frame.
    content->setWindowFlags(Qt::Widget);
    content->setGeometry(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
    // Changing parent or window flags hides a widget in Qt, so show has to come after both.
    content->show();
    // Installed on the application because Qt sends a key to the control with the focus, where a
    // filter on `content` alone would not see it.
    qApp->installEventFilter(new SystemKeys(content));
    // The keyboard starts in the first control, as in any dialog.
    QWidget* first = content->focusPolicy() == Qt::NoFocus ? TabStopWithin(content, nullptr, true) : nullptr;
    (first ? first : content)->setFocus();
    // The keyboard the window gets is the hosted dialog's: typing goes to its fields, not to the
    // frame around them.
    entry->widget->setFocusProxy(content);
}

// Neither override calls the base version, so Qt's dialog does not close or hide itself. It stays
// up with its entries when OnOK turns the answer down, and the window procedure alone decides when
// the dialog ends.
template <class Base> class Hosted : public Base {
public:
    explicit Hosted(HWND dialog) : m_dialog(dialog) {}
    void accept() override { ::PostMessage(m_dialog, WM_COMMAND, IDOK, 0); }
    void reject() override { ::PostMessage(m_dialog, WM_COMMAND, IDCANCEL, 0); }

protected:
    bool focusNextPrevChild(bool next) override { return TabWithin(this, next); }

private:
    HWND m_dialog;
};

// CString text is UTF-8 throughout these dialogs; this and C below are the two places where most
// of it crosses to and from QString.
QString Q(const CString& s)
{
    return QString::fromUtf8(static_cast<LPCSTR>(s));
}

// The bytes are passed as a C string, so the result stops at the first NUL.
CString C(const QString& s)
{
    return CString(s.toUtf8().constData());
}

// Copies text into a caller's buffer of `size` bytes; answers the size the whole text needs.
LRESULT CopyOut(const CString& text, WPARAM size, LPARAM buffer)
{
    // One byte is kept for the terminator: "abcdef" with a size of 4 leaves "abc" and a NUL, and
    // the answer is 7. With a null buffer or a size of 0 nothing is written, so a caller can ask
    // for the size first.
    if (buffer && size > 0) {
        const size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), size - 1);
        memcpy(reinterpret_cast<char*>(buffer), static_cast<LPCSTR>(text), n);
        reinterpret_cast<char*>(buffer)[n] = '\0';
    }
    return text.GetLength() + 1;
}

bool HasWildcards(const CString& name)
{
    return name.Find('*') >= 0 || name.Find('?') >= 0;
}

// stat follows symbolic links, so a link to a folder counts as one.
bool IsDirectory(const CString& path)
{
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// False for any failure of stat: a dangling link, or a path below a folder that may not be
// searched, counts as missing too.
bool Exists(const CString& path)
{
    struct stat st {};
    return stat(path, &st) == 0;
}

// "description\0pattern\0…\0" as Qt's name filters "description (pattern pattern)".
QStringList NameFilters(LPCSTR filter)
{
    QStringList filters;
    // Walks the pairs until an empty description, the closing double NUL, or a description without
    // a pattern. A null filter gives an empty list. "Images\0*.png;*.jpg\0\0" becomes "Images
    // (*.png *.jpg)".
    for (const char* p = filter; p && *p;) {
        const char* pattern = p + strlen(p) + 1;
        if (!*pattern) break;
        QString description = QString::fromUtf8(p).trimmed();
        // Qt takes the patterns from the parentheses at the end, so a description that already
        // lists them loses its own: "Text (*.txt)" is cut to "Text" before the real patterns are
        // added. One that starts with its last parenthesis is left whole, so that some text
        // remains.
        if (const auto open = description.lastIndexOf('('); open > 0 && description.endsWith(')'))
            description = description.left(open).trimmed();
        QStringList patterns;
        for (const QString& one : QString::fromUtf8(pattern).split(';', Qt::SkipEmptyParts))
            patterns << one.trimmed();
        filters << description + " (" + patterns.join(' ') + ")";
        p = pattern + strlen(pattern) + 1;
    }
    return filters;
}

// The names of the file-name field: several in quotes, else the whole text.
std::vector<CString> TypedNames(const QString& text, bool multiple)
{
    std::vector<CString> names;
    const QString trimmed = text.trimmed();
    // Splitting "a.txt" "b.txt" at the quotes gives a.txt, a blank and b.txt; the blank between
    // the names is dropped. Without multiple selection quotes have no meaning and stay part of the
    // name.
    if (multiple && trimmed.startsWith('"')) {
        for (const QString& part : trimmed.split('"', Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty()) names.push_back(C(part));
    } else if (!trimmed.isEmpty()) {
        names.push_back(C(trimmed));
    }
    return names;
}

} // namespace qxcommondlg

using namespace qxcommondlg;

void QxHostInDialog(HWND dialog, QWidget* content)
{
    // The panel supplies the Tab handling, so `content` can be any widget without overriding
    // anything. It takes no focus itself, which makes Host put the keyboard in the first tab stop
    // inside it.
    auto* panel = new HostedPanel;
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content);
    Host(dialog, panel);
}

// ---- CFileDialog ------------------------------------------------------------------------------------------

struct CFileDialog::Impl {
    // Turns null when Qt destroys the widget with the dialog's window. The CFileDialog object
    // lives on after DoModal for its getters, so each use tests it first.
    QPointer<QFileDialog> widget;
    bool folderOnly = false; // the folder dialog
    CString folder;          // the folder shown when the widget is gone

    QLineEdit* NameEdit() const
    {
        if (!widget) return nullptr;
        // "fileNameEdit" is the object name Qt's own file dialog gives its name field; should it
        // not be found, the first line edit found stands in.
        if (auto* edit = widget->findChild<QLineEdit*>("fileNameEdit")) return edit;
        return widget->findChild<QLineEdit*>();
    }
    CString Folder() const { return widget ? C(widget->directory().absolutePath()) : folder; }
    CString Typed() const
    {
        const QLineEdit* edit = NameEdit();
        return edit ? C(edit->text()) : CString();
    }
};

// The arguments are turned into OPENFILENAME form, and from then on the dialog reads m_ofn alone.
// A caller may thus change its fields before DoModal, for example to supply a larger buffer for
// the answer.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog), m_impl(new Impl)
{
    m_ofn.Flags = dwFlags;
    // Kept as a pointer, so the caller's string must last until the dialog is done.
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.lpstrFile = m_file;
    m_ofn.nMaxFile = sizeof m_file;
    if (lpszFileName) strncpy(m_file, lpszFileName, sizeof m_file - 1);
    if (lpszFilter) {
        // "a|b|c|d||" → "a\0b\0c\0d\0\0"
        std::string f(lpszFilter);
        for (char& ch : f)
            if (ch == '|') ch = '\0';
        // The explicit length carries the embedded NULs into the CString; built from a plain C
        // string it would end after the first description. m_ofn.lpstrFilter points into
        // m_strFilter, which must therefore stay unchanged while the dialog is in use.
        m_strFilter = CString(f.data(), static_cast<int>(f.size()));
        m_ofn.lpstrFilter = m_strFilter;
    }
    m_pParentWnd = pParentWnd;
}

CFileDialog::~CFileDialog()
{
    delete m_impl;
}

INT_PTR CFileDialog::DoModal()
{
    t_lastError = 0;
    // An object can be run again: after a cancel GetPathName answers empty, not with the choice of
    // the earlier run.
    m_chosen.clear();
    // A title set by the caller wins; folder mode is tested before the open flag because the
    // folder dialog is constructed as an open dialog.
    const char* title = m_ofn.lpstrTitle     ? m_ofn.lpstrTitle
                        : m_impl->folderOnly ? "Browse for Folder"
                        : m_bOpenFileDialog  ? "Open"
                                             : "Save As";
    InitModalIndirect(FrameTemplate(title, 320, 220),
                      m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(m_ofn.hwndOwner));
    return CDialog::DoModal();
}

BOOL CFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* widget = new Hosted<QFileDialog>(m_hWnd);
    // A native dialog would be a window of its own, with no Qt widgets inside to place in the
    // frame or to search for the name field.
    widget->setOption(QFileDialog::DontUseNativeDialog, true);
    widget->setOption(QFileDialog::DontConfirmOverwrite, true); // the prompt is ours, after OK
    widget->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_impl->folderOnly) {
        widget->setFileMode(QFileDialog::Directory);
        widget->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        // AnyFile serves opening too: whether a file must exist is settled in OnOK from the OFN_
        // flags, not by Qt.
        widget->setFileMode(m_ofn.Flags & OFN_ALLOWMULTISELECT ? QFileDialog::ExistingFiles
                                                               : QFileDialog::AnyFile);
        const QStringList filters = NameFilters(m_ofn.lpstrFilter);
        if (!filters.isEmpty()) {
            widget->setNameFilters(filters);
            // nFilterIndex counts from 1, and 0 means none chosen. 2 selects filters[1]; 0 becomes
            // -1, fails the range test and leaves Qt's own choice.
            const int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
            if (index >= 0 && index < filters.size()) widget->selectNameFilter(filters[index]);
        }
    }
    CString start = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    CString name = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    // A name given with a path is split: "/tmp/a.txt" offers "a.txt" and starts in "/tmp/",
    // provided lpstrInitialDir names no folder.
    if (const int slash = name.ReverseFind('/'); slash >= 0) {
        if (start.IsEmpty()) start = name.Left(slash + 1);
        name = name.Mid(slash + 1);
    }
    // An absent or unusable start folder falls back to the process's current directory.
    if (start.IsEmpty() || !IsDirectory(start)) start = C(QDir::currentPath());
    widget->setDirectory(Q(start));
    if (m_impl->folderOnly) {
        // The status line names the folder chosen in the list, or the one shown while none is.
        auto* status = new QLabel(Q(start), widget);
        status->setObjectName("folderStatus");
        status->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Rows count from 0, so rowCount() is the first free one, below Qt's own controls.
        if (auto* grid = qobject_cast<QGridLayout*>(widget->layout()))
            grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
        const auto show = [status](const QString& path) {
            if (!path.isEmpty()) status->setText(QDir::cleanPath(path));
        };
        QObject::connect(widget, &QFileDialog::currentChanged, status, show);
        QObject::connect(widget, &QFileDialog::directoryEntered, status, show);
    }
    // Has to be set before NameEdit is called, as that searches through this pointer.
    m_impl->widget = widget;
    if (QLineEdit* edit = m_impl->NameEdit(); edit && m_impl->folderOnly) {
        // A folder chosen in the list, or typed, shows there too.
        QLabel* status = widget->findChild<QLabel*>("folderStatus");
        // Relative text is taken from the folder shown: "docs" in /home/u is tested as
        // /home/u/docs. The label changes only when that is a folder, so half-typed names leave it
        // alone. With `status` as the context object, the connection ends when the label is
        // destroyed.
        QObject::connect(edit, &QLineEdit::textChanged, status, [this, status](const QString& text) {
            if (!status || text.isEmpty()) return;
            const QString path = text.startsWith('/') ? text : Q(m_impl->Folder()) + "/" + text;
            if (QFileInfo(path).isDir()) status->setText(QDir::cleanPath(path));
        });
    }
    Host(m_hWnd, widget);
    // Comes after Host, which gives the keyboard and the window's focus proxy to the hosted
    // widget; both are moved on to the name field here.
    if (QLineEdit* edit = m_impl->NameEdit()) {
        if (!m_impl->folderOnly) edit->setText(Q(name));
        // Typing starts in "File name", over the name offered, as the caret there shows.
        edit->selectAll();
        if (const auto entry = qxwin::Layer().Entry(m_hWnd); entry && entry->widget)
            entry->widget->setFocusProxy(edit);
        edit->setFocus();
    }
    return FALSE; // the focus is the hosted widget's
}

// Runs when the posted IDOK arrives. Returning without EndDialog keeps the dialog open for another
// try; m_chosen and the caller's buffer are written only after the paths have passed their checks.
void CFileDialog::OnOK()
{
    const CString folder = m_impl->Folder();
    std::vector<CString> names = TypedNames(Q(m_impl->Typed()), (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0);
    // With the field empty, the files selected in the list are the answer. Folders are left out,
    // since selecting one does not name a file.
    if (names.empty() && m_impl->widget && !m_impl->folderOnly) {
        for (const QString& path : m_impl->widget->selectedFiles())
            if (!QFileInfo(path).isDir()) names.push_back(C(path));
    }
    // The field shows a file chosen in the list (or completed from a path typed whole) by its name
    // alone, which may lie in another folder than the one shown: such a name is the chosen file.
    QStringList chosen;
    if (m_impl->widget) chosen = m_impl->widget->selectedFiles();
    const auto resolve = [&](const CString& name) {
        // TypedNames drops blank names, so a typed name has a first character to look at.
        if (name[0] == '/') return name;
        for (const QString& path : chosen) {
            const QFileInfo info(path);
            // With /a shown and /b/x.txt chosen, "x.txt" resolves to /b/x.txt; with no match it
            // would be /a/x.txt. The second test is for a selection that is the shown folder
            // itself: in /home/docs, typing "docs" must mean /home/docs/docs and not the folder
            // already open.
            if (info.fileName() == Q(name) && C(info.absoluteFilePath()) != folder)
                return C(info.absoluteFilePath());
        }
        return folder + "/" + name;
    };
    std::vector<CString> paths;
    for (const CString& name : names)
        paths.push_back(resolve(name));
    if (m_impl->folderOnly) {
        // An empty field in folder mode means the folder being shown. Just the first name counts
        // there.
        if (paths.empty()) paths.push_back(folder);
        if (!IsDirectory(paths.front())) {
            AfxMessageBox(paths.front() + "\nThe folder does not exist.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_chosen = {paths.front()};
        m_impl->folder = paths.front();
        EndDialog(IDOK);
        return;
    }
    if (paths.empty()) return;
    // A folder typed alone is opened, as in any file dialog.
    if (paths.size() == 1 && !HasWildcards(paths.front()) && IsDirectory(paths.front())) {
        if (m_impl->widget) m_impl->widget->setDirectory(Q(paths.front()));
        // Cleared so that the next OK does not look for the same name inside the folder just
        // opened.
        if (QLineEdit* edit = m_impl->NameEdit()) edit->clear();
        return;
    }
    for (CString& path : paths) {
        // Names with wildcards come back as they were typed.
        if (HasWildcards(path)) continue;
        const int slash = path.ReverseFind('/');
        // Added before the checks, so they test the name that is really returned. The search
        // starts after the last slash, so a dot in a folder does not count: with "txt",
        // /v1.2/notes becomes /v1.2/notes.txt, while a.b keeps its name.
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && path.Find('.', slash + 1) < 0)
            path += CString(".") + m_ofn.lpstrDefExt;
        // The path is then taken with just its extension completed; none of the checks or prompts
        // below runs for it.
        if (m_ofn.Flags & OFN_NOVALIDATE) continue;
        const bool exists = Exists(path);
        if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            AfxMessageBox(path + "\nFile not found.\nCheck the file name and try again.",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // For a file in the root, such as /x, the slash is at 0 and Left(0) would be an empty
        // path; the minimum of 1 keeps "/".
        if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !IsDirectory(path.Left(std::max(slash, 1)))) {
            AfxMessageBox(path + "\nPath does not exist.\nCheck the path and try again.",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
            AfxMessageBox(path + " already exists.\nDo you want to replace it?",
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            return;
        }
    }
    m_chosen = paths;
    m_impl->folder = folder;
    // The OPENFILENAME form of the answer.
    std::string out;
    // One file is returned as its full path. For /tmp/a.txt the slash is at 4 and the dot at 6, so
    // nFileOffset is 5 and nFileExtension 7. A dot before the last slash belongs to a folder and
    // gives 0, no extension.
    if (paths.size() == 1) {
        out = paths.front().str();
        const int slash = paths.front().ReverseFind('/');
        const int dot = paths.front().ReverseFind('.');
        m_ofn.nFileOffset = static_cast<WORD>(slash + 1);
        m_ofn.nFileExtension = static_cast<WORD>(dot > slash ? dot + 1 : 0);
    } else {
        // Several files are returned as the folder, then each name, all ended by NULs:
        // "/tmp\0a\0b\0", with nFileOffset 5 at the first name. The NUL written after the copy
        // below closes the list.
        out = folder.str();
        out.push_back('\0');
        m_ofn.nFileOffset = static_cast<WORD>(out.size());
        for (const CString& path : paths) {
            out += path.Mid(path.ReverseFind('/') + 1).str();
            out.push_back('\0');
        }
        m_ofn.nFileExtension = 0;
    }
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        // The extra byte is for the closing NUL: /tmp/a.txt has 10 characters and needs a buffer
        // of 11. An answer that does not fit ends the dialog as cancelled, with m_chosen emptied
        // and the reason left for CommDlgExtendedError.
        if (out.size() + 1 > m_ofn.nMaxFile) {
            t_lastError = FNERR_BUFFERTOOSMALL;
            m_chosen.clear();
            EndDialog(IDCANCEL);
            return;
        }
        memcpy(m_ofn.lpstrFile, out.data(), out.size());
        m_ofn.lpstrFile[out.size()] = '\0';
    }
    // Back to counting from 1, as OnInitDialog reads it; indexOf gives -1 when nothing matches,
    // which becomes 0.
    if (m_impl->widget)
        m_ofn.nFilterIndex = static_cast<DWORD>(
            m_impl->widget->nameFilters().indexOf(m_impl->widget->selectedNameFilter()) + 1);
    EndDialog(IDOK);
}

LRESULT CFileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Replaces the name field's text while the dialog runs, with null taken as empty. Other
    // control ids are swallowed without effect.
    case CDM_SETCONTROLTEXT:
        if (wParam == edt1) {
            if (QLineEdit* edit = m_impl->NameEdit())
                edit->setText(QString::fromUtf8(lParam ? reinterpret_cast<LPCSTR>(lParam) : ""));
        }
        return 0;
    case CDM_GETSPEC: return CopyOut(m_impl->Typed(), wParam, lParam);
    case CDM_GETFOLDERPATH: return CopyOut(m_impl->Folder(), wParam, lParam);
    // Joins the field's text to the shown folder without consulting the list, unlike OnOK: "a.txt"
    // in /tmp gives /tmp/a.txt. Empty or absolute text is returned as it stands.
    case CDM_GETFILEPATH: {
        const CString typed = m_impl->Typed();
        return CopyOut(typed.IsEmpty() || typed[0] == '/' ? typed : m_impl->Folder() + "/" + typed, wParam,
                       lParam);
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

CString CFileDialog::GetPathName() const
{
    return m_chosen.empty() ? CString() : m_chosen.front();
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    // ReverseFind gives -1 when there is no slash, so the copy starts at 0 and an empty path stays
    // empty.
    return path.Mid(path.ReverseFind('/') + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // The last dot counts: "a.tar.gz" has the extension "gz" here and the title "a.tar" in
    // GetFileTitle.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    // Holds what OnOK stored: the folder shown for files, the chosen folder itself in folder mode.
    return m_impl->folder;
}

POSITION CFileDialog::GetStartPosition() const
{
    // A POSITION here is an index counted from 1 and cast to a pointer, which leaves null free to
    // mean the end.
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const auto index = reinterpret_cast<uintptr_t>(pos);
    if (index == 0 || index > m_chosen.size()) {
        pos = nullptr;
        return {};
    }
    // Moves on before answering. With two paths, position 1 returns m_chosen[0] and becomes 2;
    // that returns m_chosen[1] and becomes null, which ends the caller's loop. A null or too large
    // position gives an empty string.
    pos = index < m_chosen.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return m_chosen[index - 1];
}

namespace qxcommondlg {

BOOL RunFileDialog(LPOPENFILENAME ofn, BOOL open)
{
    if (!ofn) return FALSE;
    CFileDialog dialog(open, ofn->lpstrDefExt, nullptr, ofn->Flags, nullptr,
                       CWnd::FromHandle(ofn->hwndOwner));
    // Replaces everything the constructor set up, hence the null name and filter above. The filter
    // is already in its NUL-separated form, and lpstrFile is now the caller's buffer, which OnOK
    // fills directly.
    dialog.m_ofn = *ofn;
    const BOOL ok = dialog.DoModal() == IDOK;
    const LPSTR file = ofn->lpstrFile;
    *ofn = dialog.m_ofn;
    ofn->lpstrFile = file;
    return ok;
}

} // namespace qxcommondlg

BOOL GetOpenFileName(LPOPENFILENAME ofn)
{
    return RunFileDialog(ofn, TRUE);
}

BOOL GetSaveFileName(LPOPENFILENAME ofn)
{
    return RunFileDialog(ofn, FALSE);
}

DWORD CommDlgExtendedError()
{
    // 0 after a success or a plain cancel; the color and print dialogs here leave the value alone.
    return t_lastError;
}

// The folder dialog is the file dialog in its folder mode.
class QxFolderDialog : public CFileDialog {
public:
    QxFolderDialog(LPCSTR title, LPCSTR start, HWND owner)
        : CFileDialog(TRUE, nullptr, nullptr, 0, nullptr, CWnd::FromHandle(owner))
    {
        // m_ofn stores bare pointers, so the texts are first copied into members that live as long
        // as the dialog. An empty title becomes null, which lets DoModal use its own.
        m_title = title ? title : "";
        m_start = start ? start : "";
        m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_title);
        m_ofn.lpstrInitialDir = m_start;
        SetFolderMode();
    }

private:
    CString m_title, m_start;
};

// Must be called before DoModal, as both the title and the set-up of the widget depend on it.
void CFileDialog::SetFolderMode()
{
    m_impl->folderOnly = true;
}

BOOL QxBrowseForFolder(HWND owner, LPCSTR title, LPCSTR startFolder, CString& folder)
{
    QxFolderDialog dialog(title, startFolder, owner);
    // On cancel `folder` keeps the caller's value.
    if (dialog.DoModal() != IDOK) return FALSE;
    folder = dialog.GetPathName();
    return TRUE;
}

// ---- CColorDialog -----------------------------------------------------------------------------------------

namespace qxcommondlg {

// COLORREF keeps red in its lowest byte, so 0x000000FF is pure red; going through the channel
// macros avoids mixing up the byte order.
QColor ToQt(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQt(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace qxcommondlg

struct CColorDialog::Impl {
    // Null before and after the dialog's life; SetCurrentColor uses that to choose between the
    // live widget and m_color.
    QPointer<QColorDialog> widget;
};

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : m_dwFlags(dwFlags), m_impl(new Impl), m_color(clrInit & 0x00FFFFFFu)
{
    m_pParentWnd = pParentWnd;
}

CColorDialog::~CColorDialog()
{
    delete m_impl;
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One table for the whole process, shared by all color dialogs. Callers may change it through
    // the pointer: OnInitDialog loads Qt's custom colors from it, and OnOK stores them back.
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

void CColorDialog::SetCurrentColor(COLORREF clr)
{
    // While the dialog is up, only the widget changes; m_color follows in OnOK, so a cancel keeps
    // the earlier color. Otherwise this sets the color that the next run starts with.
    if (m_impl->widget)
        m_impl->widget->setCurrentColor(ToQt(clr & 0x00FFFFFFu));
    else
        m_color = clr & 0x00FFFFFFu;
}

INT_PTR CColorDialog::DoModal()
{
    InitModalIndirect(FrameTemplate("Color", 340, 250), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* widget = new Hosted<QColorDialog>(m_hWnd);
    widget->setOption(QColorDialog::DontUseNativeDialog, true);
    // Qt keeps its custom colors per application, not per dialog, so they are loaded afresh from
    // the saved table each time. Changes reach that table only through OK.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQt(GetSavedCustomColors()[i]));
    widget->setCurrentColor(ToQt(m_color));
    m_impl->widget = widget;
    Host(m_hWnd, widget);
    return FALSE;
}

void CColorDialog::OnOK()
{
    if (m_impl->widget) m_color = FromQt(m_impl->widget->currentColor());
    for (int i = 0; i < 16; ++i)
        GetSavedCustomColors()[i] = FromQt(QColorDialog::customColor(i));
    EndDialog(IDOK);
}

LRESULT CColorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == QXCDM_SETCOLOR) {
        SetCurrentColor(static_cast<COLORREF>(lParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- CPrintDialog -----------------------------------------------------------------------------------------

struct CPrintDialog::Impl {
    // A field stays null when OnInitDialog leaves its row out, so readers test before use.
    // `range`, `from` and `to` are set together, so a test of `range` covers all three.
    QPointer<QComboBox> printers;
    QPointer<QSpinBox> copies;
    QPointer<QCheckBox> toFile;
    QPointer<QLineEdit> file;
    QPointer<QRadioButton> range;
    QPointer<QSpinBox> from, to;
};

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : m_dwFlags(dwFlags), m_impl(new Impl), m_bSetupOnly(bPrintSetupOnly)
{
    m_pParentWnd = pParentWnd;
    m_device = QxDefaultPrinterName();
}

CPrintDialog::~CPrintDialog()
{
    delete m_impl;
}

INT_PTR CPrintDialog::DoModal()
{
    // These two conditions must match the ones in OnInitDialog, or the frame will not fit its
    // rows. With both rows the height is 80 + 36 + 18 = 134; for the setup form it is 80.
    const bool pages = !m_bSetupOnly && !(m_dwFlags & PD_NOPAGENUMS);
    const bool file = !m_bSetupOnly && !(m_dwFlags & PD_HIDEPRINTTOFILE);
    InitModalIndirect(FrameTemplate(m_bSetupOnly ? "Print Setup" : "Print", 220,
                                    static_cast<short>(80 + (pages ? 36 : 0) + (file ? 18 : 0))),
                      m_pParentWnd);
    return CDialog::DoModal();
}

HDC CPrintDialog::GetPrinterDC(int pageWidth, int pageHeight) const
{
    // Kept in a named variable so that the text behind job.outputFile lasts through the call
    // below.
    const CString file = GetOutputFileName();
    QxPrintJob job;
    job.printer = m_device.GetString();
    job.outputFile = file.IsEmpty() ? nullptr : file.GetString();
    job.copies = m_copies;
    job.fromPage = GetFromPage();
    job.toPage = GetToPage();
    return QxCreatePrintJobDC(job, pageWidth, pageHeight);
}

BOOL CPrintDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* content = new HostedPanel;
    auto* form = new QFormLayout;
    auto* printers = new QComboBox;
    printers->addItems(QPrinterInfo::availablePrinterNames());
    // setCurrentText on a list that cannot be edited ignores text it does not contain, so a
    // printer that Qt does not report is added first.
    if (!m_device.IsEmpty() && printers->findText(Q(m_device)) < 0) printers->addItem(Q(m_device));
    printers->setCurrentText(Q(m_device));
    form->addRow("Printer:", printers);
    m_impl->printers = printers;
    if (!m_bSetupOnly && !(m_dwFlags & PD_HIDEPRINTTOFILE)) {
        auto* toFile = new QCheckBox("Print to PDF file:");
        auto* file = new QLineEdit(Q(m_outputFile));
        toFile->setChecked((m_dwFlags & PD_PRINTTOFILE) != 0);
        // The connection below acts only on later changes, so the starting state is set by hand.
        file->setEnabled(toFile->isChecked());
        QObject::connect(toFile, &QCheckBox::toggled, file, &QWidget::setEnabled);
        form->addRow(toFile, file);
        m_impl->toFile = toFile;
        m_impl->file = file;
    }
    auto* copies = new QSpinBox;
    copies->setRange(1, 999);
    copies->setValue(m_copies);
    form->addRow("Copies:", copies);
    m_impl->copies = copies;
    if (!m_bSetupOnly && !(m_dwFlags & PD_NOPAGENUMS)) {
        auto* all = new QRadioButton("All pages");
        auto* range = new QRadioButton("Pages");
        auto* from = new QSpinBox;
        auto* to = new QSpinBox;
        // setValue keeps to the range, so a stored page of 0 appears as 1.
        for (QSpinBox* box : {from, to})
            box->setRange(1, 9999);
        from->setValue(m_fromPage);
        to->setValue(m_toPage);
        (m_dwFlags & PD_PAGENUMS ? range : all)->setChecked(true);
        auto* row = new QHBoxLayout;
        row->addWidget(range);
        row->addWidget(from);
        row->addWidget(new QLabel("to"));
        row->addWidget(to);
        form->addRow("Print range:", all);
        form->addRow("", row);
        m_impl->range = range;
        m_impl->from = from;
        m_impl->to = to;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Enter on a button presses it (elsewhere it is the dialog's OK).
    for (QAbstractButton* button : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(true);
    // A copy of the handle, so the lambdas do not reach into the CPrintDialog object.
    const HWND dialog = m_hWnd;
    QObject::connect(buttons, &QDialogButtonBox::accepted,
                     [dialog] { ::PostMessage(dialog, WM_COMMAND, IDOK, 0); });
    QObject::connect(buttons, &QDialogButtonBox::rejected,
                     [dialog] { ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // Putting the layouts under `content` makes it the parent of the controls. That has to happen
    // before Host, which looks for the first tab stop among its descendants.
    auto* column = new QVBoxLayout(content);
    column->addLayout(form);
    column->addWidget(buttons);
    Host(m_hWnd, content);
    return FALSE;
}

void CPrintDialog::OnOK()
{
    const CString device = m_impl->printers ? C(m_impl->printers->currentText()) : m_device;
    const bool toFile = m_impl->toFile && m_impl->toFile->isChecked();
    // With the box unticked the name counts as empty, so OK also clears an output file kept from
    // an earlier run.
    const CString file = toFile && m_impl->file ? C(m_impl->file->text().trimmed()) : CString();
    const bool range = m_impl->range && m_impl->range->isChecked();
    const int from = m_impl->from ? m_impl->from->value() : m_fromPage;
    const int to = m_impl->to ? m_impl->to->value() : m_toPage;
    // Nothing is taken until all of it holds.
    const char* problem = toFile && file.IsEmpty()      ? "Enter the name of the file to print to."
                          : !toFile && device.IsEmpty() ? "No printer is installed."
                          : range && from > to          ? "The first page comes after the last one."
                                                        : nullptr;
    // Printing to a file needs no printer, and the page order matters only when "Pages" is
    // selected; equal first and last pages mean one page. After the message the dialog stays open
    // with its entries.
    if (problem) {
        AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_device = device;
    m_outputFile = file;
    m_fromPage = from;
    m_toPage = to;
    // Only the two bits that the dialog decides are rewritten; the caller's other flags are kept.
    m_dwFlags = (m_dwFlags & ~(PD_PAGENUMS | PD_PRINTTOFILE)) | (range ? PD_PAGENUMS : 0u) |
                (toFile ? PD_PRINTTOFILE : 0u);
    if (m_impl->copies) m_copies = m_impl->copies->value();
    // The print form leaves the default printer as it was: a different choice there counts for
    // this dialog object alone.
    if (m_bSetupOnly) QxSetDefaultPrinterName(m_device);
    EndDialog(IDOK);
}

LRESULT CPrintDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CDM_SETCONTROLTEXT) {
        const QString text = QString::fromUtf8(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        switch (wParam) {
        case QXPD_PRINTERNAME:
            if (m_impl->printers) {
                // Added first for the same reason as in OnInitDialog: the list would ignore an
                // unknown name.
                if (m_impl->printers->findText(text) < 0) m_impl->printers->addItem(text);
                m_impl->printers->setCurrentText(text);
            }
            return 0;
        case QXPD_OUTPUTFILE:
            if (m_impl->toFile && m_impl->file) {
                // Empty text turns printing to a file off; any other text ticks the box, which
                // also enables the field through the toggled signal.
                m_impl->toFile->setChecked(!text.isEmpty());
                m_impl->file->setText(text);
            }
            return 0;
        case QXPD_FROMPAGE:
        case QXPD_TOPAGE:
            if (m_impl->range) {
                // Setting either page also selects "Pages", or OK would leave PD_PAGENUMS off.
                // Text that is not a number converts to 0, which the box raises to 1.
                m_impl->range->setChecked(true);
                (wParam == QXPD_FROMPAGE ? m_impl->from : m_impl->to)->setValue(text.toInt());
            }
            return 0;
        // Unknown control ids go on to CDialog, unlike in CFileDialog, which answers 0 for them.
        default: break;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
