// A temporary install for the updater's tests: bin/, lib/zeva/, share/zeva/ and a common data
// folder (QX_DATA_DIR, with room beside it for the second maker's folder), removed afterwards.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "patchpilot/PatchpilotCore.h"

namespace pptest {

// Owns its folder and redirects QX_DATA_DIR for the whole process while it lives. If two exist at
// once, they must be destroyed in reverse order, or the variable ends up with the wrong value.
// Copying is disabled because each copy's destructor would delete the same folder.
class InstallTree {
public:
    InstallTree()
    {
        std::string dir = (std::filesystem::temp_directory_path() / "ppinstall-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so dir holds the real path only after
        // the call succeeds.
        if (mkdtemp(dir.data())) m_root = dir;
        for (const char* folder : {"bin", "lib/zeva", "share/zeva", "data/Quarvex Tech", "outside"})
            std::filesystem::create_directories(m_root + "/" + folder);
        if (const char* old = getenv("QX_DATA_DIR")) m_oldData = old;
        // Kept apart from the value so that a variable that was set but empty is restored as empty
        // and not removed.
        m_hadData = getenv("QX_DATA_DIR") != nullptr;
        setenv("QX_DATA_DIR", Data().c_str(), 1);
    }
    ~InstallTree()
    {
        if (m_hadData)
            setenv("QX_DATA_DIR", m_oldData.c_str(), 1);
        else
            unsetenv("QX_DATA_DIR");
        // With the error code, a file that cannot be removed does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    InstallTree(const InstallTree&) = delete;
    InstallTree& operator=(const InstallTree&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Bin() const { return m_root + "/bin/"; }
    std::string Modules() const { return m_root + "/lib/zeva/"; }
    std::string Share() const { return m_root + "/share/zeva/"; }
    std::string Data() const { return m_root + "/data/Quarvex Tech/"; }
    std::string Outside() const { return m_root + "/outside/"; }

    TInstallFolders Folders() const
    {
        TInstallFolders f;
        f.Programs = Bin().c_str();
        f.Modules = Modules().c_str();
        f.Program = Share().c_str();
        f.CommonData = Data().c_str();
        return f;
    }

    // Writes a file (and its folders); answers its path.
    static std::string Write(const std::string& path, const std::string& bytes = "bytes")
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Copy(const std::string& from, const std::string& to)
    {
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        // Overwriting lets a test replace an existing file, and the copy takes the source's
        // permissions, so a toy program stays executable. Failures throw.
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }

private:
    std::string m_root;
    std::string m_oldData;
    bool m_hadData = false;
};

} // namespace pptest
