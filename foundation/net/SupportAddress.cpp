#include "foundation/net/SupportAddress.h"

#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"

CString GetSupportAddress()
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    CString address = key.ReadString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "");
    address.Trim();
    return address;
}

CString GetSupportContact()
{
    const CString address = GetSupportAddress();
    return address.IsEmpty() ? CString("Customer Support") : address;
}
