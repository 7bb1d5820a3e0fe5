/*
 * The address of the program's resource table serves as its module handle, and dialog templates
 * are looked up through that handle.
 */
#include "fetchdesk/FetchdeskResource.h"

#include "platform/gui/Dialog.h"
#include "platform/gui/Dialogs.h"

namespace qxrc_fetchdesk {
extern QxResourceTable g_table;
}

HINSTANCE GetFetchdeskResourceHandle()
{
    return reinterpret_cast<HINSTANCE>(&qxrc_fetchdesk::g_table);
}

void UseFetchdeskTemplate(CDialog& dialog, UINT templateId)
{
    dialog.m_hResource = GetFetchdeskResourceHandle();
    // An unknown number changes only the handle, leaving any template as it was.
    if (const QxRcDialog* r = QxFindDialogResource(dialog.m_hResource, MAKEINTRESOURCE(templateId))) {
        dialog.m_template = QxDialogTemplate::FromResource(*r);
        dialog.m_bHaveTemplate = true;
    }
}
