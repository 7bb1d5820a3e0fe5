// Registration of the common control classes.
#include "platform/gui/CommonControls_p.h"

namespace qxcc {

void RegisterClassOnce(const char* name, WNDPROC proc, UINT style)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_PARENTDC;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassEx(&wc); // a second registration of the same name is refused and harmless
}

void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterTabClass();
void RegisterUpDownAndProgressClasses();
void RegisterToolTipClass();
void RegisterHostedInputClasses();

} // namespace qxcc

void QxRegisterCommonControlClasses()
{
    qxcc::RegisterHeaderClass();
    qxcc::RegisterListViewClass();
    qxcc::RegisterTreeViewClass();
    qxcc::RegisterTabClass();
    qxcc::RegisterUpDownAndProgressClasses();
    qxcc::RegisterToolTipClass();
    qxcc::RegisterHostedInputClasses();
}
