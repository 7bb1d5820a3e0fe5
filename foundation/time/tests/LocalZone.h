// Test helper: runs a scope in a given local time zone and restores the previous one.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class LocalZoneScope {
public:
    explicit LocalZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZoneScope()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZoneScope(const LocalZoneScope&) = delete;
    LocalZoneScope& operator=(const LocalZoneScope&) = delete;

private:
    std::optional<std::string> m_old;
};
