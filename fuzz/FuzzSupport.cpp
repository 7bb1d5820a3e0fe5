/*
 * Gives a fuzzing process its own folder and moves bytes through files and archives for the
 * targets. The fuzzer calls LLVMFuzzerInitialize once before the first input; it makes the folder
 * and points the settings and data variables into it, and only then runs the target's own setup,
 * which may already rely on them. LoadingArchive and StoredBytes are the two directions of an
 * archive over a memory file.
 */
#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace zevafuzz {

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeva-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern names the real folder only from here on.
        if (!mkdtemp(pattern.data())) std::abort();
        // Settings and data folders of the process's own.
        setenv("QX_REGISTRY", (pattern + "/registry.db").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

// The file works on m_bytes's buffer and the archive on the file, so the members' declaration
// order matters.
LoadingArchive::LoadingArchive(std::string_view bytes)
    : m_bytes(bytes), m_file(reinterpret_cast<BYTE*>(m_bytes.data()), static_cast<UINT>(m_bytes.size())),
      m_archive(&m_file, CArchive::load)
{}

std::string StoredBytes(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        // Closing flushes what the archive still buffers; the length below would otherwise miss
        // it.
        ar.Close();
    }
    const auto length = static_cast<size_t>(file.GetLength());
    std::string bytes(length, '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(length));
    return bytes;
}

} // namespace zevafuzz

// Every target runs on the scratch folder's settings store from its first input on.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zevafuzz::ScratchFolder();
    // A weak function that no target defines has a null address.
    if (zevafuzz::InitializeTarget) zevafuzz::InitializeTarget();
    return 0;
}
