// Test helper: the finance portal's key statistics page of the project's testdata, served by a
// loopback server that the portal host setting points at, with cells changed where a test needs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/net/ServiceHosts.h"
#include "platform/core/Registry.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace keystats {

inline constexpr const char* kTarget = "/q/ks?s=ABC";

inline std::string Page()
{
    std::ifstream in(std::string(ZEVA_SOURCE_DIR) + "/testdata/portal/key-statistics.html", std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
}

// The page with the first occurrence of `from` replaced.
inline std::string PageWith(const std::string& from, const std::string& to)
{
    std::string page = Page();
    const size_t at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) page.replace(at, from.size(), to);
    return page;
}

inline void SetPortalHost(const std::string& host)
{
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL), REG_SZ,
                             host.c_str(), static_cast<DWORD>(host.size() + 1)),
              ERROR_SUCCESS);
}

// A portal whose key statistics page for ABC is the given text.
class Portal {
public:
    explicit Portal(const std::string& page = Page())
    {
        Serve(page);
        SetPortalHost(server.Origin());
    }
    void Serve(const std::string& page) { server.Answer(kTarget, qxtest::Ok(page)); }
    size_t Requests() const { return server.RequestCount(); }

    qxtest::LoopbackHttpServer server;
};

} // namespace keystats
