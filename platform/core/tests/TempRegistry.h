// A fresh settings store for one test: the store and $QX_REGISTRY (for programs the test starts)
// point into a new temporary folder for the test's lifetime; the earlier ones come back afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/SettingsStore.h"

class TempRegistry {
public:
    // subPath: where below the temporary folder the database goes (its folders are made by the store).
    explicit TempRegistry(const std::string& subPath = "registry.db")
    {
        if (const char* old = getenv("QX_REGISTRY")) m_old = old;
        std::string tmpl = (std::filesystem::temp_directory_path() / "qxreg-XXXXXX").string();
        m_dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
        m_path = m_dir + "/" + subPath;
        setenv("QX_REGISTRY", m_path.c_str(), 1);
        m_previousStore = CSettingsStore::Instance().UseDatabase(m_path);
    }
    ~TempRegistry()
    {
        CSettingsStore::Instance().UseDatabase(m_previousStore);
        if (m_old) {
            setenv("QX_REGISTRY", m_old->c_str(), 1);
        } else {
            unsetenv("QX_REGISTRY");
        }
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Folder() const { return m_dir; }

private:
    std::optional<std::string> m_old;
    std::string m_previousStore;
    std::string m_dir;
    std::string m_path;
};
