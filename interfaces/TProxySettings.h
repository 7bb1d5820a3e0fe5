// The proxy record of the program settings, handed to every web request.
#pragma once

#include "platform/core/String.h"

struct TProxySettings {
    int m_bUseProxy = 0; // 1: requests go through the named proxy
    int m_nProxyPort = 80;
    CString m_strProxyServer;

    void Set(const TProxySettings& other) { *this = other; }
};

// The loader's name for the record.
using stConnectionParams = TProxySettings;
