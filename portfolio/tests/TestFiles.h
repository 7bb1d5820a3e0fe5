// Test helper: whole files as text, counting parts of a text, and a scratch folder that is
// removed again.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A fresh folder below /tmp for the life of the object; the clock's zone is UTC, so fixed times
// print the same everywhere.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix)
    {
        setenv("TZ", "UTC", 1);
        tzset();
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
