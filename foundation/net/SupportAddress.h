// The support address that failure messages quote: the setting SupportAddress (REG_SZ under
// HKEY_CURRENT_USER Software\Quarvex Tech\Globals), empty unless the installation sets it.
#pragma once

#include "platform/core/String.h"

#define QX_SUPPORT_ADDRESS_VALUE "SupportAddress"
#define QX_SUGGESTIONS_ADDRESS_VALUE "SuggestionsAddress"
#define QX_FORUM_ADDRESS_VALUE "ForumAddress"

CString GetSupportAddress();
// Whom a message asks the user to contact: the address, or "Customer Support" without one.
CString GetSupportContact();
// The address suggestions go to (SuggestionsAddress) and the forum's web page (ForumAddress),
// beside SupportAddress; empty unless the installation sets them.
CString GetSuggestionsAddress();
CString GetForumAddress();
