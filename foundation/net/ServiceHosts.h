// The hosts of the outside services the links reach. Each is a setting ("scheme://host[:port]",
// http or https) under HKEY_CURRENT_USER Software\Quarvex Tech\Globals\Hosts, empty unless the
// user configures it; an empty or malformed host leaves its links empty.
#pragma once

#include "platform/core/String.h"

#define QX_SERVICE_HOSTS_KEY "Software\\Quarvex Tech\\Globals\\Hosts"

enum eServiceHost : int {
    HOST_PORTAL,
    HOST_PORTAL_CHART,
    HOST_PORTAL_BUSINESS,
    HOST_PORTAL_SCREENER,
    HOST_PORTAL_MESSAGE_BOARD,
    HOST_SECOND_FINANCE,
    HOST_EARNINGS,
    HOST_FIRST_BROKER,
    HOST_SECOND_BROKER,
    HOST_MAKER,
    HOST_DATA_VENDOR,   // IQFeed's vendor: sign-up and account pages, https only
    HOST_WEB_PORTFOLIO, // the web portfolio service: the user's pages and the uploads, https only
    HOST_RATINGS,       // the rating-change and earnings-surprise calendars of the news site
    HOST_COUNT
};

// The setting's value name.
const char* GetServiceHostName(eServiceHost host);
// "scheme://host[:port]" without a final slash, or empty when unset or not acceptable.
CString GetServiceHost(eServiceHost host);
// Whether a text is an acceptable host setting (https only when requireHttps).
bool IsValidServiceHost(const CString& text, bool requireHttps);
// The vendor's account page for IQFeed services; empty while the vendor's host is unset.
CString GetDataVendorAccountURL();
