/*
 * Shows a modal check list of a tool bar's buttons and applies the ticks as hidden or shown
 * buttons. The entry function wraps the dialog in begin and end notices to the bar's parent and
 * lays the frame out again when something changed. Rows are filled once, when the dialog opens,
 * and each carries the index of its button, which OK uses to find that button again. Ticks reach
 * the bar only on OK, so Cancel drops them.
 */
#include "platform/gui/ToolBarCustomize_p.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/Dialog.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Frame.h"

namespace qxtoolbarcustomize {

// The bar's parent hears the dialog's notifications.
LRESULT Notify(CToolBar* bar, UINT code, NMTOOLBAR* info = nullptr)
{
    // Codes without data use the local structure. A caller's own structure is filled in place, so
    // the parent's answer can be read from it after the call.
    NMTOOLBAR local{};
    NMTOOLBAR& n = info ? *info : local;
    n.hdr.hwndFrom = bar->m_hWnd;
    n.hdr.idFrom = static_cast<UINT_PTR>(bar->GetDlgCtrlID());
    n.hdr.code = code;
    const HWND parent = ::GetParent(bar->m_hWnd);
    return parent ? ::SendMessage(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n)) : 0;
}

// The parent must write the name into the given buffer, which is what is read back. With no answer
// or an empty one, a button with id 105 is listed as "Command 105".
CString ButtonName(CToolBar* bar, int index)
{
    char text[128] = {};
    NMTOOLBAR info{};
    info.iItem = index;
    info.tbButton.idCommand = static_cast<int>(bar->GetItemID(index));
    info.cchText = sizeof text;
    info.pszText = text;
    if (Notify(bar, TBN_GETBUTTONINFO, &info) && text[0]) return text;
    CString name;
    name.Format("Command %u", bar->GetItemID(index));
    return name;
}

class CustomizeDialog : public CDialog {
public:
    explicit CustomizeDialog(CToolBar* bar) : m_bar(bar)
    {
        QxDialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.caption = "Customize Toolbar";
        t.cx = 200;
        t.cy = 170;
        InitModalIndirect(t, bar->GetParent());
    }
    bool changed = false;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new QLabel("Buttons shown on the toolbar:"));
        m_list = new QListWidget;
        for (int i = 0; i < m_bar->GetCount(); ++i) {
            if (m_bar->GetButtonStyle(i) & TBBS_SEPARATOR) continue;
            auto* item =
                new QListWidgetItem(QString::fromUtf8(static_cast<LPCSTR>(ButtonName(m_bar, i))), m_list);
            // Separators get no row, so row numbers and button indexes drift apart: with button,
            // separator, button, row 1 holds index 2.
            item->setData(Qt::UserRole, i);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(m_bar->SendMessage(TB_ISBUTTONHIDDEN, m_bar->GetItemID(i)) ? Qt::Unchecked
                                                                                           : Qt::Checked);
        }
        column->addWidget(m_list);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset);
        // The command is posted, so the Qt click handler has returned before the dialog ends.
        const HWND dialog = m_hWnd;
        QObject::connect(buttons, &QDialogButtonBox::accepted,
                         [dialog] { ::PostMessage(dialog, WM_COMMAND, IDOK, 0); });
        QObject::connect(buttons, &QDialogButtonBox::rejected,
                         [dialog] { ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
        QObject::connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked,
                         [this] { Reset(); });
        column->addWidget(buttons);
        QxHostInDialog(m_hWnd, content);
        return FALSE;
    }

    void OnOK() override
    {
        if (m_list) {
            for (int row = 0; row < m_list->count(); ++row) {
                const QListWidgetItem* item = m_list->item(row);
                const int index = item->data(Qt::UserRole).toInt();
                const UINT id = m_bar->GetItemID(index);
                const bool hide = item->checkState() != Qt::Checked;
                // Only a real difference is sent and sets changed; OK with untouched ticks reports
                // no change.
                if ((m_bar->SendMessage(TB_ISBUTTONHIDDEN, id) != 0) == hide) continue;
                m_bar->SendMessage(TB_HIDEBUTTON, id, hide);
                changed = true;
            }
        }
        EndDialog(IDOK);
    }

private:
    // Every button shown again, as the bar was made; the parent may put its own state back.
    void Reset()
    {
        if (!m_list) return;
        for (int row = 0; row < m_list->count(); ++row)
            m_list->item(row)->setCheckState(Qt::Checked);
        Notify(m_bar, TBN_RESET);
    }

    CToolBar* m_bar;
    QPointer<QListWidget> m_list;
};

} // namespace qxtoolbarcustomize

bool QxCustomizeToolBar(CToolBar* bar)
{
    using namespace qxtoolbarcustomize;
    if (!bar || !bar->m_hWnd) return false;
    Notify(bar, TBN_BEGINADJUST);
    CustomizeDialog dialog(bar);
    dialog.DoModal();
    // Set only by OnOK, so Cancel skips this. The layout comes first, and the parent then hears of
    // a bar already in its new place.
    if (dialog.changed) {
        if (CFrameWnd* frame = bar->GetParentFrame()) frame->RecalcLayout();
        Notify(bar, TBN_TOOLBARCHANGE);
    }
    Notify(bar, TBN_ENDADJUST);
    return dialog.changed;
}
