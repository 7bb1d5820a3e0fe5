// Small texts and files the program reads from the system around it (the first byte picks): a
// module's ELF version note, a desktop entry and its Exec line, the user's "user-dirs.dirs", a
// scrambled setting and a protected one. Each is read from the input; what a reader gives back
// goes through its writer and reads back the same.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/Scrambler.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/DataProtection.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/ElfNote.h"
#include "platform/core/SpecialFolders.h"

namespace {

const std::string& Folder()
{
    return zevafuzz::ScratchFolder();
}

void VersionNote(std::string_view bytes)
{
    static const std::string path = Folder() + "/module.so";
    zevafuzz::WriteFile(path, bytes);
    FileVersionInfo info;
    ReadFileVersionNote(path.c_str(), &info);
}

void DesktopEntry(std::string_view bytes)
{
    static const std::string path = Folder() + "/fuzz.desktop";
    zevafuzz::WriteFile(path, bytes);
    CDesktopEntry entry;
    if (!entry.Load(path.c_str())) return;
    entry.GetName();
    entry.GetIcon();
    entry.IsHidden();
    std::vector<CString> argv;
    if (!entry.GetCommand(argv, "/tmp/a file.csv")) return;
    // The argument vector quotes into an Exec line that splits and expands into the same vector.
    std::vector<CString> again;
    if (!SplitExecLine(QuoteExecLine(argv), again) || ExpandExecFieldCodes(again, CString()) != argv)
        __builtin_trap();
}

void UserDirs(std::string_view bytes)
{
    static const std::string config = Folder() + "/config";
    std::filesystem::create_directories(config);
    zevafuzz::WriteFile(config + "/user-dirs.dirs", bytes);
    if (GetDocumentsFolder().IsEmpty()) __builtin_trap();
}

void Scrambled(std::string_view bytes)
{
    const CString stored(std::string(bytes).c_str());
    UnscrambleString(stored);
    // A text without the top bit set survives the transform both ways.
    std::string plain(bytes);
    for (char& c : plain)
        c = static_cast<char>(c & 0x7F);
    const CString text(plain.c_str());
    if (UnscrambleString(ScrambleString(text)) != text) __builtin_trap();
}

void Protected(std::string_view bytes)
{
    const std::vector<BYTE> stored(bytes.begin(), bytes.end());
    CString plain;
    if (!QxUnprotectText(stored, plain)) return;
    std::vector<BYTE> again;
    CString back;
    if (!QxProtectText(plain, again) || !QxUnprotectText(again, back) || back != plain) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: VersionNote(rest); break;
    case 1: DesktopEntry(rest); break;
    case 2: UserDirs(rest); break;
    case 3: Scrambled(rest); break;
    case 4: Protected(rest); break;
    }
    return 0;
}
