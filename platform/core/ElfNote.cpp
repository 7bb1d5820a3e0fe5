#include "platform/core/ElfNote.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Notes are small; a larger note area is not one of ours.
constexpr uint64_t kMaxNoteArea = 1u << 20;

struct NoteArea {
    uint64_t offset;
    uint64_t size;
    uint64_t align;
};

class File {
public:
    explicit File(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open()
    {
        struct stat st {};
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        m_size = static_cast<uint64_t>(st.st_size);
        return true;
    }
    bool Read(uint64_t offset, void* buffer, uint64_t size) const
    {
        if (offset > m_size || size > m_size - offset) return false;
        auto* p = static_cast<char*>(buffer);
        while (size > 0) {
            const ssize_t n = ::pread(m_fd, p, size, static_cast<off_t>(offset));
            if (n <= 0) return false;
            p += n, offset += static_cast<uint64_t>(n), size -= static_cast<uint64_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size = 0;
};

template <class Ehdr, class Shdr, class Phdr> std::vector<NoteArea> FindNoteAreas(const File& f)
{
    Ehdr eh{};
    std::vector<NoteArea> areas;
    if (!f.Read(0, &eh, sizeof eh)) return areas;
    if (eh.e_shoff && eh.e_shentsize == sizeof(Shdr) && eh.e_shnum > 0) {
        for (uint64_t i = 0; i < eh.e_shnum; ++i) {
            Shdr sh{};
            if (!f.Read(eh.e_shoff + i * sizeof(Shdr), &sh, sizeof sh)) break;
            if (sh.sh_type == SHT_NOTE) areas.push_back({sh.sh_offset, sh.sh_size, sh.sh_addralign});
        }
    }
    if (areas.empty() && eh.e_phoff && eh.e_phentsize == sizeof(Phdr)) {
        for (uint64_t i = 0; i < eh.e_phnum; ++i) {
            Phdr ph{};
            if (!f.Read(eh.e_phoff + i * sizeof(Phdr), &ph, sizeof ph)) break;
            if (ph.p_type == PT_NOTE) areas.push_back({ph.p_offset, ph.p_filesz, ph.p_align});
        }
    }
    return areas;
}

uint64_t AlignUp(uint64_t v, uint64_t a)
{
    return (v + a - 1) / a * a;
}

bool ParseNotes(const std::vector<char>& data, uint64_t align, FileVersionInfo& out)
{
    align = align == 8 ? 8 : 4;
    const uint64_t n = data.size();
    uint64_t pos = 0;
    while (pos + 12 <= n) {
        uint32_t header[3];
        std::memcpy(header, data.data() + pos, sizeof header);
        const uint64_t nameSize = header[0], descSize = header[1], type = header[2];
        const uint64_t nameAt = pos + 12;
        const uint64_t descAt = AlignUp(nameAt + nameSize, align);
        if (descAt > n || descSize > n - descAt) return false;
        const bool ours = nameSize == sizeof(ZEVA_NOTE_OWNER) &&
                          std::memcmp(data.data() + nameAt, ZEVA_NOTE_OWNER, sizeof(ZEVA_NOTE_OWNER)) == 0 &&
                          type == ZEVA_NOTE_TYPE_VERSION && descSize > 12;
        if (ours) {
            const char* desc = data.data() + descAt;
            uint32_t numbers[3];
            std::memcpy(numbers, desc, sizeof numbers);
            const char* name = desc + 12;
            const void* end = std::memchr(name, '\0', descSize - 12);
            if (!end) return false;
            out.major = numbers[0];
            out.minor = numbers[1];
            out.build = numbers[2];
            out.displayName = CString(name, static_cast<int>(static_cast<const char*>(end) - name));
            return true;
        }
        pos = AlignUp(descAt + descSize, align);
    }
    return false;
}

} // namespace

bool ReadFileVersionNote(const char* path, FileVersionInfo* out)
{
    if (!path || !out) return false;
    File f(path);
    if (!f.Open()) return false;
    unsigned char ident[EI_NIDENT];
    if (!f.Read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return false;
    const unsigned char hostOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != hostOrder) return false;
    std::vector<NoteArea> areas;
    if (ident[EI_CLASS] == ELFCLASS64)
        areas = FindNoteAreas<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr>(f);
    else if (ident[EI_CLASS] == ELFCLASS32)
        areas = FindNoteAreas<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr>(f);
    else
        return false;
    for (const NoteArea& a : areas) {
        if (a.size == 0 || a.size > kMaxNoteArea) continue;
        std::vector<char> data(a.size);
        if (!f.Read(a.offset, data.data(), a.size)) continue;
        FileVersionInfo info;
        if (ParseNotes(data, a.align, info)) return *out = std::move(info), true;
    }
    return false;
}

BOOL GetFileVersion(LPCTSTR path, DWORD* major, DWORD* minor, DWORD* build, CString* displayName)
{
    FileVersionInfo info;
    if (!ReadFileVersionNote(path, &info)) return FALSE;
    if (major) *major = info.major;
    if (minor) *minor = info.minor;
    if (build) *build = info.build;
    if (displayName) *displayName = info.displayName;
    return TRUE;
}
