// A downloaded compressed file expanded with its stored name, as the updater does: whatever the
// header says, nothing may be written outside the target folder.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/base/LZRW1Codec.h"
#include "platform/core/MessageBoxHook.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string t = "/tmp/zeva-fuzz-compressed-XXXXXX";
        if (!mkdtemp(t.data())) abort();
        return t;
    }();
    return folder;
}

// The folder holds only the input and the expanded file.
void CheckAndEmpty(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) abort();
    int entries = 0;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name == "target") __builtin_trap(); // a subfolder of its own: never made
        ++entries;
        if (name != "input.zip") std::remove((folder + "/" + name).c_str());
    }
    closedir(dir);
    if (entries > 2) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScopedMessageBoxRecorder* boxes = new ScopedMessageBoxRecorder();
    (void)boxes;
    const std::string input = Folder() + "/input.zip";
    FILE* f = std::fopen(input.c_str(), "wb");
    if (!f) abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CString target((Folder() + "/x.tmp").c_str());
    CLZRW1Codec codec;
    codec.ProcessFile(CString(input.c_str()), target, FALSE, TRUE);
    if (target.Left(static_cast<int>(Folder().size()) + 1) != CString((Folder() + "/").c_str()))
        __builtin_trap();
    if (target.Mid(static_cast<int>(Folder().size()) + 1).FindOneOf("/\\") >= 0) __builtin_trap();
    CheckAndEmpty(Folder());
    return 0;
}
