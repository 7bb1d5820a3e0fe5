/*
 * Converts bytes to Base64 text and back by copying the input into one of the object's two
 * buffers, then working through it group by group into the other. Encode runs LoadPlain,
 * ReserveEncoded and EncodeGroup; Decode runs LoadEncoded, ReservePlain and DecodeGroup. Reserve
 * clears or frees a buffer before new input is copied, so the input must not point into the
 * object's own buffers.
 */
#include "foundation/base/Base64.h"

#include <array>
#include <climits>
#include <cstring>

#include "foundation/base/SafeArray.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr BYTE kNotInAlphabet = 254;
constexpr BYTE kPadding = 255;
constexpr UINT kReserveStep = 4096;

// Bit 7 is ignored, so text that passed through a channel setting it still decodes.
const std::array<BYTE, 256>& DecodeTable()
{
    // Built on the first call and only read afterwards. Both marks lie above 63, so neither can be
    // mistaken for a 6-bit value.
    static const std::array<BYTE, 256> table = [] {
        std::array<BYTE, 256> t{};
        t.fill(kNotInAlphabet);
        for (int v = 0; v < 64; ++v) {
            const auto c = static_cast<BYTE>(kAlphabet[v]);
            t[c] = t[c | 0x80] = static_cast<BYTE>(v);
        }
        t['='] = t['=' | 0x80] = kPadding;
        return t;
    }();
    return table;
}

} // namespace

CBase64::~CBase64()
{
    SafeDeleteArray(m_pPlain);
    SafeDeleteArray(m_pEncoded);
}

template <class T> BOOL CBase64::Reserve(T*& buffer, UINT& capacity, UINT& length, UINT size)
{
    length = 0;
    if (buffer && size <= capacity) {
        std::memset(buffer, 0, capacity);
        return TRUE;
    }
    // An empty request on a fresh object succeeds without allocating, so TRUE does not prove that
    // there is a buffer.
    if (!buffer && size == 0) return TRUE;
    SafeDeleteArray(buffer);
    capacity = 0;
    // Rounds to a step strictly above size: 4095 gives 4096, 4096 gives 8192. The 64-bit
    // arithmetic keeps a size near UINT_MAX from wrapping to a small number before the INT_MAX
    // check.
    const unsigned long long wanted =
        (static_cast<unsigned long long>(size) / kReserveStep + 1) * kReserveStep;
    if (wanted > INT_MAX || !SafeAllocArray(buffer, static_cast<int>(wanted))) return FALSE;
    capacity = static_cast<UINT>(wanted);
    return TRUE;
}

BOOL CBase64::ReserveEncoded(UINT size)
{
    return Reserve(m_pEncoded, m_nEncodedCapacity, m_nEncodedLength, size);
}

BOOL CBase64::ReservePlain(UINT size)
{
    return Reserve(m_pPlain, m_nPlainCapacity, m_nPlainLength, size);
}

void CBase64::LoadEncoded(const char* data, UINT length)
{
    if (!ReserveEncoded(length) || !data) return;
    for (UINT i = 0; i < length && m_nEncodedLength < m_nEncodedCapacity; ++i) {
        if (!IsSkippedChar(static_cast<BYTE>(data[i]))) m_pEncoded[m_nEncodedLength++] = data[i];
    }
}

void CBase64::LoadPlain(const BYTE* data, UINT length)
{
    if (!ReservePlain(length) || !data || length == 0) return;
    std::memcpy(m_pPlain, data, length);
    m_nPlainLength = length;
}

void CBase64::EncodeText(const char* text)
{
    // Null text changes nothing, so the previous result stays readable.
    if (text) Encode(reinterpret_cast<const BYTE*>(text), static_cast<UINT>(std::strlen(text)));
}

void CBase64::DecodeText(const char* text)
{
    if (text) Decode(text, static_cast<UINT>(std::strlen(text)));
}

void CBase64::Encode(const BYTE* data, UINT length)
{
    LoadPlain(data, length);
    const UINT plain = m_nPlainLength;
    // Twice the length covers four characters per three bytes, and the 4096 step covers the
    // shortest inputs, where one byte needs four. A length whose double would overflow asks for
    // UINT_MAX, which Reserve refuses.
    if (!ReserveEncoded(length > UINT_MAX / 2 ? UINT_MAX : 2 * length)) return;
    TBase64Group group;
    for (UINT i = 0; i < plain; i += 3) {
        if (m_nEncodedLength + 4 >= m_nEncodedCapacity) return;
        group = TBase64Group{};
        group.count = static_cast<BYTE>(plain - i < 3 ? plain - i : 3);
        std::memcpy(group.values, m_pPlain + i, group.count);
        EncodeGroup(&group, m_pEncoded + m_nEncodedLength);
        m_nEncodedLength += 4;
    }
}

void CBase64::Decode(const char* data, UINT length)
{
    const std::array<BYTE, 256>& table = DecodeTable();
    LoadEncoded(data, length);
    if (!ReservePlain(length)) return;
    const UINT chars = m_pEncoded ? m_nEncodedLength : 0;
    TBase64Group group;
    for (UINT i = 0; i < chars; i += 4) {
        if (m_nPlainLength + 3 >= m_nPlainCapacity) return;
        const UINT n = chars - i < 4 ? chars - i : 4;
        group = TBase64Group{};
        for (UINT k = 0; k < n; ++k) {
            const BYTE v = table[static_cast<BYTE>(m_pEncoded[i + k])];
            // A whole group keeps a padding mark in its first two places; a short one nowhere.
            group.values[k] = (v == kPadding && (k >= 2 || n < 4)) ? 0 : v;
        }
        DecodeGroup(&group, m_pPlain + m_nPlainLength);
        m_nPlainLength += n < 4 ? n : 3;
    }
}

void CBase64::EncodeGroup(const TBase64Group* group, char* out)
{
    BYTE values[4];
    SplitBytes(values, group->values);
    for (int k = 0; k < 4; ++k)
        out[k] = kAlphabet[values[k]];
    // A single byte 77 splits into 19, 16, 0, 0 and reads TQAA until padding replaces the unused
    // places: TQ==.
    if (group->count == 1) out[2] = '=';
    if (group->count <= 2) out[3] = '=';
}

void CBase64::DecodeGroup(const TBase64Group* group, BYTE* out)
{
    JoinValues(out, group->values);
}

// The bytes 77, 97, 110 become 19, 22, 5, 46, the text TWFu. The mask 63 drops bits that belong to
// the value before.
void CBase64::SplitBytes(BYTE out[4], const BYTE in[3])
{
    out[0] = static_cast<BYTE>(in[0] >> 2);
    out[1] = static_cast<BYTE>(((in[0] << 4) | (in[1] >> 4)) & 63);
    out[2] = static_cast<BYTE>(((in[1] << 2) | (in[2] >> 6)) & 63);
    out[3] = static_cast<BYTE>(in[2] & 63);
}

// Undoes SplitBytes: 19, 22, 5, 46 give 77, 97, 110. The cast drops the high bits: 22 << 4 is 352,
// which leaves 96, and the 5 adds 1.
void CBase64::JoinValues(BYTE out[3], const BYTE in[4])
{
    out[0] = static_cast<BYTE>((in[0] << 2) | ((in[1] >> 4) & 3));
    out[1] = static_cast<BYTE>((in[1] << 4) | ((in[2] >> 2) & 15));
    out[2] = static_cast<BYTE>((in[2] << 6) | (in[3] & 63));
}

bool CBase64::IsSkippedChar(BYTE c)
{
    return (c >= 7 && c <= 13) || c == ' ';
}
