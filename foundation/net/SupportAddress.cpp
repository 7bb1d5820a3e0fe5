/*
 * Reads the contact addresses from the current user's registry at each call and trims them; a
 * blank one comes back empty.
 */
#include "foundation/net/SupportAddress.h"

#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"

namespace {

CString ReadGlobalAddress(LPCSTR value)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    CString address = key.ReadString(QX_GLOBALS_KEY, value, "");
    address.Trim();
    return address;
}

} // namespace

CString GetSupportAddress()
{
    return ReadGlobalAddress(QX_SUPPORT_ADDRESS_VALUE);
}

CString GetSuggestionsAddress()
{
    return ReadGlobalAddress(QX_SUGGESTIONS_ADDRESS_VALUE);
}

CString GetForumAddress()
{
    return ReadGlobalAddress(QX_FORUM_ADDRESS_VALUE);
}

CString GetSupportContact()
{
    const CString address = GetSupportAddress();
    // The result is never empty, but it may be this phrase instead of an address.
    return address.IsEmpty() ? CString("Customer Support") : address;
}
