/*
 * Reads the configured hosts from the registry and lets only well-formed ones through.
 * GetServiceHost picks the value name and the https rule from kHosts, and IsValidServiceHost
 * checks the text, so a missing, malformed or out-of-range host reaches the caller as an empty
 * string.
 */
#include "foundation/net/ServiceHosts.h"

#include <cctype>

#include "foundation/system/RegistryAccess.h"

namespace {

struct HostSetting {
    const char* name;
    bool https; // order entry goes over https only
};

// Indexed by eServiceHost, so the rows must keep the order of the enum; a row left out at the end
// would have a null name.
constexpr HostSetting kHosts[HOST_COUNT] = {
    {"Portal", false},         {"PortalChart", false},        {"PortalBusiness", false},
    {"PortalScreener", false}, {"PortalMessageBoard", false}, {"SecondFinance", false},
    {"Earnings", false},       {"FirstBroker", true},         {"SecondBroker", true},
    {"Maker", false},          {"DataVendor", true},          {"WebPortfolio", true},
    {"Ratings", false},
};

bool IsHostChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

} // namespace

const char* GetServiceHostName(eServiceHost host)
{
    return host >= 0 && host < HOST_COUNT ? kHosts[host].name : "";
}

bool IsValidServiceHost(const CString& text, bool requireHttps)
{
    const std::string s = text.GetString();
    size_t at = 0;
    if (s.rfind("https://", 0) == 0) {
        at = 8;
    } else if (s.rfind("http://", 0) == 0 && !requireHttps) {
        at = 7;
    } else {
        return false;
    }
    size_t i = at;
    while (i < s.size() && IsHostChar(s[i]))
        ++i;
    if (i == at) return false;
    if (i < s.size() && s[i] == ':') {
        const size_t digits = ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == digits || i - digits > 5) return false;
    }
    // Anything left over makes the text invalid: a port of 8080 at the end passes, a slash after
    // it does not, which lets callers append paths that begin with one.
    return i == s.size();
}

CString GetServiceHost(eServiceHost host)
{
    if (host < 0 || host >= HOST_COUNT) return CString();
    CString value = CRegKeyExt(HKEY_CURRENT_USER).ReadString(QX_SERVICE_HOSTS_KEY, kHosts[host].name, "");
    return IsValidServiceHost(value, kHosts[host].https) ? value : CString();
}

CString GetDataVendorAccountURL()
{
    const CString host = GetServiceHost(HOST_DATA_VENDOR);
    return host.IsEmpty() ? CString() : host + "/index.cfm?displayaction=data&section=account&menu=1";
}
