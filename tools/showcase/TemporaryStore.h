// A settings store and a folder of a page's own (also named in $QX_REGISTRY for the programs the
// page starts), removed with everything in it when the page is done.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/SettingsStore.h"

class CTemporaryStore {
public:
    explicit CTemporaryStore(const char* prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) m_root = pattern;
        if (const char* old = std::getenv("QX_REGISTRY")) m_oldRegistry = old;
        setenv("QX_REGISTRY", (m_root / "registry.db").c_str(), 1);
        m_previousStore = CSettingsStore::Instance().UseDatabase((m_root / "registry.db").string());
    }
    ~CTemporaryStore()
    {
        CSettingsStore::Instance().UseDatabase(m_previousStore);
        if (m_oldRegistry)
            setenv("QX_REGISTRY", m_oldRegistry->c_str(), 1);
        else
            unsetenv("QX_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    CTemporaryStore(const CTemporaryStore&) = delete;
    CTemporaryStore& operator=(const CTemporaryStore&) = delete;
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_oldRegistry;
    std::string m_previousStore;
};
