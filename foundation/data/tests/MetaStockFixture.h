// Writes MetaStock folders for tests: index files (MASTER, EMASTER, XMASTER) and F-files with
// their numbers in Microsoft Binary Format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace metastock_fixture {

// The stored bytes of an IEEE single in Microsoft Binary Format.
inline uint32_t IeeeToMbf(float value)
{
    // Zero has to leave early: its exponent bits are 0, and the formula below would store exponent
    // byte 2, which reads back as a tiny non-zero number.
    if (value == 0.0f) return 0;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = bits >> 31;
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // The exponent takes the whole top byte and the sign drops to bit 23, just above the fraction.
    // For 1.0f the IEEE exponent 127 becomes 129, giving 0x81000000; -1.0f gives 0x81800000. The
    // sum fits its byte for IEEE exponents up to 253.
    return ((exponent + 2) << 24) | (sign << 23) | (bits & 0x007FFFFF);
}

// Stores the low 16 bits, low byte first, and drops the rest. The vector must already reach past
// at + 1, because indexing does not grow it.
inline void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first, so a number from IeeeToMbf ends up with its exponent in the fourth byte.
inline void PutInt(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Adds no terminator. A shorter text is ended by the zeros the buffer was created with, while a
// text of room characters or more fills the field to its last byte.
inline void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t room)
{
    std::memcpy(b.data() + at, text.data(), std::min(text.size(), room));
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open is silent here and shows up later as a failed expectation in the test.
    if (!f) return;
    // An empty vector still leaves a file of length 0, which differs from a missing one.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// An aggregate filled in this order. A test that stops after the name gets a daily security with
// seven fields.
struct Security {
    int fileNumber;
    std::string symbol;
    std::string name;
    char timeFrame = 'D';
    int fieldCount = 7;
};

// countOverride replaces the header's record count (to claim more records than are written).
inline std::vector<uint8_t> MasterBytes(const std::vector<Security>& s, int countOverride = -1)
{
    // Slot 0 is the header and is as long as a record, so record k starts at 53 * (k + 1): two
    // securities take 159 bytes, the second starting at 106.
    std::vector<uint8_t> b(53 * (s.size() + 1), 0);
    PutWord(b, 0,
            countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(s.size()));
    for (size_t k = 0; k < s.size(); ++k) {
        const size_t r = 53 * (k + 1);
        // One byte holds the file number, so this form suits numbers up to 255; XMasterBytes
        // stores two.
        b[r] = static_cast<uint8_t>(s[k].fileNumber);
        b[r + 4] = static_cast<uint8_t>(s[k].fieldCount);
        PutText(b, r + 7, s[k].name, 16);
        b[r + 33] = static_cast<uint8_t>(s[k].timeFrame);
        PutText(b, r + 36, s[k].symbol, 14);
    }
    return b;
}

inline std::vector<uint8_t> EMasterBytes(const std::vector<Security>& s, int countOverride = -1)
{
    std::vector<uint8_t> b(192 * (s.size() + 1), 0);
    PutWord(b, 0,
            countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(s.size()));
    for (size_t k = 0; k < s.size(); ++k) {
        const size_t r = 192 * (k + 1);
        b[r + 2] = static_cast<uint8_t>(s[k].fileNumber);
        b[r + 6] = static_cast<uint8_t>(s[k].fieldCount);
        PutText(b, r + 11, s[k].symbol, 14);
        PutText(b, r + 32, s[k].name, 16);
        b[r + 60] = static_cast<uint8_t>(s[k].timeFrame);
    }
    return b;
}

inline std::vector<uint8_t> XMasterBytes(const std::vector<Security>& s, int reserve, int countOverride = -1)
{
    std::vector<uint8_t> b(150 * (s.size() + 1), 0);
    // The count is four bytes wide here, so an override such as 0x7FFFFFFF is stored whole.
    PutInt(b, 10,
           countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(s.size()));
    // Written as given, without regard to the number of records, so a test can make it too small
    // or far too large.
    PutInt(b, 18, static_cast<uint32_t>(reserve));
    for (size_t k = 0; k < s.size(); ++k) {
        const size_t r = 150 * (k + 1);
        PutText(b, r + 1, s[k].symbol, 14);
        PutText(b, r + 16, s[k].name, 45);
        b[r + 62] = static_cast<uint8_t>(s[k].timeFrame);
        PutWord(b, r + 65, static_cast<uint32_t>(s[k].fileNumber));
        b[r + 67] = static_cast<uint8_t>(s[k].fieldCount);
    }
    return b;
}

// The date number of a calendar day.
inline float DateNumber(int year, int month, int day)
{
    // 15 March 2024 gives 124 * 10000 + 300 + 15 = 1240315, and 31 December 1999 gives 991231.
    // Such whole numbers lie below 2^24, so the float holds them exactly.
    return static_cast<float>((year - 1900) * 10000 + month * 100 + day);
}

// One data record: its fields in file order, as IEEE values.
using Record = std::vector<float>;

// An F-file of records of fieldCount fields; headerCount replaces N (records counting the header).
inline std::vector<uint8_t> DataFileBytes(int fieldCount, const std::vector<Record>& records,
                                          int headerCount = -1)
{
    const size_t size = 4 * static_cast<size_t>(fieldCount);
    // The header fills one record's space. Fields a record lacks stay zero, and those beyond
    // fieldCount are dropped below.
    std::vector<uint8_t> b(size * (records.size() + 1), 0);
    PutWord(b, 2,
            headerCount >= 0 ? static_cast<uint32_t>(headerCount)
                             : static_cast<uint32_t>(records.size() + 1));
    for (size_t k = 0; k < records.size(); ++k)
        for (size_t f = 0; f < records[k].size() && f < static_cast<size_t>(fieldCount); ++f)
            PutInt(b, size * (k + 1) + 4 * f, IeeeToMbf(records[k][f]));
    return b;
}

} // namespace metastock_fixture
