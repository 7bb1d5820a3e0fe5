// Temporary folders, environment overrides and small files for the process and shell tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qxtest {

class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/qxproc-XXXXXX";
        if (char* made = ::mkdtemp(templ.data())) m_path = std::filesystem::canonical(made).string();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets (or with nullopt removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str())) m_old = old;
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ::chmod(path.c_str(), mode);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A stand-in program that records its arguments, each in a file of its own (<path>.arg1 ...,
// and the count in <path>.argc), and exits with the given status.
inline void WriteRecordingScript(const std::string& path, int status = 0)
{
    WriteFile(path,
              "#!/bin/sh\n"
              "i=0\n"
              "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$0.arg$i\"; done\n"
              "echo \"$#\" > \"$0.argc\"\n"
              "exit " +
                  std::to_string(status) + "\n",
              0755);
}

// The arguments a recording script received; empty when it has not run.
inline std::vector<std::string> RecordedArgs(const std::string& path)
{
    std::vector<std::string> args;
    const std::string count = ReadFile(path + ".argc");
    if (count.empty()) return args;
    const int n = std::stoi(count);
    for (int i = 1; i <= n; ++i)
        args.push_back(ReadFile(path + ".arg" + std::to_string(i)));
    return args;
}

} // namespace qxtest
