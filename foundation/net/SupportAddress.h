// The support address that failure messages quote: the setting SupportAddress (REG_SZ under
// HKEY_CURRENT_USER Software\Quarvex Tech\Globals), empty unless the installation sets it.
#pragma once

#include "platform/core/String.h"

#define QX_SUPPORT_ADDRESS_VALUE "SupportAddress"

CString GetSupportAddress();
// Whom a message asks the user to contact: the address, or "Customer Support" without one.
CString GetSupportContact();
