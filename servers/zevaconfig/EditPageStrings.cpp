/*
 * Loads the server's string resources and formats amounts for its pages, keeping no state between
 * calls.
 */
#include "servers/zevaconfig/EditPageStrings.h"

#include "foundation/base/NumberFormat.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"

CString LoadPageString(UINT id)
{
    char buffer[1024] = {};
    // LoadString cuts longer texts to 1023 characters.
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

CString TwoDecimals(float value)
{
    return FormatFloatWithCommas(value, 2, FALSE);
}
