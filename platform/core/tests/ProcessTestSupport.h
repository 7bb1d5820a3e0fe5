// Temporary folders, environment overrides and small files for the process and shell tests.
#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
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
              // The count appears whole, by a rename: a reader that waits for it never reads it half made.
              "echo \"$#\" > \"$0.argc.part\"\n"
              "mv -f \"$0.argc.part\" \"$0.argc\"\n"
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

// Runs this test program again as a fresh process with only the tests `filter` selects, each
// environment variable of `variables` set to its value (the child's cue and where it writes); the
// child's exit code, -1 when it could not be started or did not exit.
inline int RunThisTestProgram(const std::string& filter,
                              const std::vector<std::pair<std::string, std::string>>& variables)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=" + filter};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (const auto& [variable, value] : variables)
        env.push_back(variable + "=" + value);
    const auto given = [&](const char* entry) {
        for (const auto& v : variables)
            if (std::strncmp(entry, (v.first + "=").c_str(), v.first.size() + 1) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!given(*e)) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with one variable.
inline int RunThisTestProgram(const std::string& filter, const std::string& variable,
                              const std::string& value)
{
    return RunThisTestProgram(filter, {{variable, value}});
}

} // namespace qxtest
