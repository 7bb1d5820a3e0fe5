// Test helper: the finance portal's host setting, pointed at a loopback server or cleared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"

inline void SetPortalHost(const std::string& host)
{
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL), REG_SZ,
                             host.c_str(), static_cast<DWORD>(host.size() + 1)),
              ERROR_SUCCESS);
}
