// A data folder of its own for a page or a whole run of the showcase.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// $QX_DATA_DIR names a fresh folder for the scope's life: the program's data files written and
// taken out meanwhile touch neither the user's data folder nor another run's. The name it had
// comes back at the end.
class CDataFolderScope {
public:
    CDataFolderScope()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxshowcase-data-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_root = pattern;
        if (const char* old = std::getenv("QX_DATA_DIR")) m_old = old;
        m_had = std::getenv("QX_DATA_DIR") != nullptr;
        if (!m_root.empty()) setenv("QX_DATA_DIR", m_root.c_str(), 1);
    }
    ~CDataFolderScope()
    {
        if (m_had)
            setenv("QX_DATA_DIR", m_old.c_str(), 1);
        else
            unsetenv("QX_DATA_DIR");
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    CDataFolderScope(const CDataFolderScope&) = delete;
    CDataFolderScope& operator=(const CDataFolderScope&) = delete;
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::string m_old;
    bool m_had = false;
};
