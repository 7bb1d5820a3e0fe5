// Shared pieces of the fuzz targets: a private settings store and data folder for the process,
// files written from the input, and a reader that takes the input apart.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Archive.h"
#include "platform/core/Exception.h"
#include "platform/core/MemFile.h"

namespace zevafuzz {

// A folder of this process's own under the temporary folder; its settings store lives there too,
// so nothing the targets do reaches the user's store. Made at the first call.
const std::string& ScratchFolder();

// What a target sets up once before its first input, after the scratch folder; optional.
void InitializeTarget() __attribute__((weak));

// Writes bytes to path, replacing the file.
void WriteFile(const std::string& path, std::string_view bytes);

// Takes an input apart front to back; past the end every read gives zero or empty.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t Word()
    {
        const uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }
    int64_t Int64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(Byte()) << (8 * i);
        return static_cast<int64_t>(v);
    }
    // A piece of at most max bytes whose length is read first as a word.
    std::string_view Piece(size_t max = 0xFFFF)
    {
        size_t n = Word();
        n = std::min({n, max, m_size - m_pos});
        const std::string_view piece(reinterpret_cast<const char*>(m_data) + m_pos, n);
        m_pos += n;
        return piece;
    }
    std::string_view Rest()
    {
        const std::string_view rest(reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos);
        m_pos = m_size;
        return rest;
    }
    size_t Left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// An archive that loads from the given bytes (copied, so the reader may not write past them).
class LoadingArchive {
public:
    explicit LoadingArchive(std::string_view bytes);
    CArchive& Archive() { return m_archive; }

private:
    std::string m_bytes;
    CMemFile m_file;
    CArchive m_archive;
};

// The bytes a storing archive writes.
std::string StoredBytes(const std::function<void(CArchive&)>& store);

// Loads a fresh record from the input; when that works, what it stores must load and store back
// to the same bytes. A malformed form is refused with an exception; anything else is a fault.
template <class Record, class Io> void ExpectStableRoundTrip(std::string_view input, Io io)
{
    Record first;
    try {
        LoadingArchive archive(input);
        io(first, archive.Archive());
    } catch (const CException&) {
        return;
    }
    const std::string bytes = StoredBytes([&](CArchive& ar) { io(first, ar); });
    Record second;
    LoadingArchive again(bytes);
    io(second, again.Archive());
    if (StoredBytes([&](CArchive& ar) { io(second, ar); }) != bytes) __builtin_trap();
}

} // namespace zevafuzz
