/*
 * Checks that the version note of an ELF file can be read from its bytes on disk, without the
 * dynamic loader. The toy module and the registrar program serve as good input. Damaged variants
 * are made from the module in a temporary folder by overwriting or cutting bytes at known or
 * searched offsets. Reading must still work when the section table is gone, and must return false
 * for each damaged variant.
 */
#include "platform/core/ElfNote.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/tests/ComTestSupport.h"

namespace {

using comtest::TempDir;
namespace fs = std::filesystem;

// A path that can't be opened gives an empty vector, so the tests check the size before they use
// fixed offsets.
std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the data is in the file
// before a caller reads it back.
void WriteAll(const std::string& path, const std::vector<char>& data)
{
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

TEST(ElfNote, ReadsAModuleWithoutLoadingIt)
{
    TempDir dir;
    // A fresh copy is a file that this process can't have loaded already, which the RTLD_NOLOAD
    // check below relies on.
    const std::string copy = dir.File("ToyServer.so");
    fs::copy_file(comtest::ToyModulePath(), copy);
    DWORD major = 0, minor = 0, build = 0;
    CString name;
    ASSERT_TRUE(GetFileVersion(copy.c_str(), &major, &minor, &build, &name));
    EXPECT_EQ(major, 2u);
    EXPECT_EQ(minor, 5u);
    EXPECT_EQ(build, 7u);
    EXPECT_EQ(name, "Toy Server");
    // With RTLD_NOLOAD, dlopen returns a handle only for a module that is already in the process,
    // and loads nothing itself.
    void* h = dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(h, nullptr) << "reading the version loaded the module";
    // Each output may be null; the return value then only tells whether a version was found.
    EXPECT_TRUE(GetFileVersion(copy.c_str(), nullptr, nullptr, nullptr, nullptr));
}

TEST(ElfNote, ProgramsCarryOneToo)
{
    FileVersionInfo info;
    ASSERT_TRUE(ReadFileVersionNote(comtest::RegistrarPath().c_str(), &info));
    EXPECT_EQ(info.displayName, "ZEVA Server Registration");
}

TEST(ElfNote, FallsBackToProgramHeadersWithoutSections)
{
    TempDir dir;
    std::vector<char> data = ReadAll(comtest::ToyModulePath());
    // A 64-bit ELF header takes 64 bytes, so the offsets changed below lie inside the data.
    ASSERT_GT(data.size(), 64u);
    // Drop the section header table, as a stripping tool may: e_shoff (offset 40), e_shnum (60).
    std::fill(data.begin() + 40, data.begin() + 48, 0);
    std::fill(data.begin() + 60, data.begin() + 62, 0);
    const std::string path = dir.File("nosections.so");
    WriteAll(path, data);
    FileVersionInfo info;
    // The program headers are untouched and still lead to the note.
    ASSERT_TRUE(ReadFileVersionNote(path.c_str(), &info));
    EXPECT_EQ(info.major, 2u);
    EXPECT_EQ(info.displayName, "Toy Server");
}

TEST(ElfNote, RejectsWhatIsNoVersionedElfFile)
{
    TempDir dir;
    const std::vector<char> module = ReadAll(comtest::ToyModulePath());
    ASSERT_GT(module.size(), 4096u);
    struct Case {
        const char* name;
        std::vector<char> data;
    };
    std::vector<char> hugeOffsets = module;
    // All ones give the largest 64-bit offsets, so offset plus size wraps round to a small number;
    // a bounds check must not be fooled by that.
    std::fill(hugeOffsets.begin() + 32, hugeOffsets.begin() + 48, '\xFF'); // e_phoff and e_shoff
    std::vector<char> bigEndian = module;
    // Byte 5 of the header is EI_DATA, where 2 means big-endian.
    bigEndian[5] = 2;
    const char owner[] = "ZEVA";
    // sizeof counts the ending zero, so the search matches the whole owner name and not a longer
    // word that starts with it.
    const auto at = std::search(module.begin(), module.end(), owner, owner + sizeof owner);
    ASSERT_NE(at, module.end());
    const size_t ownerAt = static_cast<size_t>(at - module.begin());
    // The owner takes 5 bytes, padded to 8, so the cut falls where the description would begin.
    std::vector<char> noteCut(module.begin(), module.begin() + static_cast<long>(ownerAt) + 8);
    std::vector<char> hugeDescription = module;
    // Three 32-bit words precede the owner: name size, description size and type. The bytes from
    // -8 to -4 are therefore the description size, which becomes 0xF0F0F0F0.
    std::fill(hugeDescription.begin() + static_cast<long>(ownerAt) - 8,
              hugeDescription.begin() + static_cast<long>(ownerAt) - 4, '\xF0');
    std::vector<char> unterminatedName = module;
    const size_t nameAt = ownerAt + 8 + 12; // after the padded owner and the three numbers
    // The 11 bytes overwritten include the ending zero of the name.
    std::fill(unterminatedName.begin() + static_cast<long>(nameAt),
              unterminatedName.begin() + static_cast<long>(nameAt + sizeof("Toy Server")), 'x');
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"only the magic", {'\x7F', 'E', 'L', 'F'}},
        {"truncated header", std::vector<char>(module.begin(), module.begin() + 40)},
        {"note cut short", noteCut},
        {"description larger than the note area", hugeDescription},
        {"display name without its end", unterminatedName},
        {"offsets beyond the file", hugeOffsets},
        {"other byte order", bigEndian},
    };
    for (const Case& c : cases) {
        // The cases share one path; each write truncates what the case before left there.
        const std::string path = dir.File("case.bin");
        WriteAll(path, c.data);
        FileVersionInfo info;
        EXPECT_FALSE(ReadFileVersionNote(path.c_str(), &info)) << c.name;
    }
    FileVersionInfo info;
    EXPECT_FALSE(ReadFileVersionNote(dir.File("missing").c_str(), &info));
    EXPECT_FALSE(ReadFileVersionNote(dir.Path().c_str(), &info));
    // The runtime library itself carries no note of its own.
    EXPECT_FALSE(ReadFileVersionNote(ZEVA_BINARY_DIR "/lib/libqxcore.so", &info));
}

} // namespace
