/*
 * Compresses a memory block by replacing repeated byte runs with references into earlier data,
 * expands it again, and wraps both directions into whole-file runs. ProcessFile drives a run: it
 * releases what an earlier one left, opens the files, reads the whole source into m_pInput and
 * hands over to Compress or Expand, which build their result in m_pOutput and write it to
 * m_pTarget. The static block functions touch no members, so they also work without an object.
 * Within Expand the container header has to be read first, because that moves m_nReadPos to the
 * block and sets the length that sizes the output.
 */
#include "foundation/base/LZRW1Codec.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/base/SafeArray.h"
#include "platform/core/MessageBoxHook.h"

namespace {

// Must stay a power of two, because HashIndex masks with this value less one.
constexpr UINT kHashEntries = 4096;
// The largest offset twelve bits can hold; a match further back is coded as a literal.
constexpr UINT kMaxOffset = 4095;
constexpr UINT kMaxCopy = 16;
constexpr UINT kItemsPerGroup = 16;
constexpr UINT kControlBytes = 2;
// With fewer input bytes than a full cycle can take, one item is coded per cycle; with fewer
// than one copy can take, only literals.
constexpr UINT kFullCycleInput = kItemsPerGroup * kMaxCopy;
// A copy item of two bytes gives at most 16, so no stream expands more than eightfold.
constexpr UINT kMaxExpansion = 8;
// CompressBuffer tests a source's first byte against a literal 0, the same value as this flag, so
// the two have to change together.
constexpr BYTE kFlagCompressed = 0;
constexpr BYTE kFlagStored = 1;
constexpr BYTE kMagic[4] = {'z', 'i', 'p', 0};
constexpr char kRecompressText[] = "Error\nCannot Recompress a File";
constexpr char kDoubleCompressedText[] = "Error\nDecompressing a Double Compressed File";

// Reads three bytes, the shortest run worth a two-byte copy item. Different triples can share an
// index, so the caller compares the bytes before it trusts a hit.
UINT HashIndex(const BYTE* p)
{
    return ((40543u * ((((static_cast<UINT>(p[0]) << 4) ^ p[1]) << 4) ^ p[2])) >> 4) & (kHashEntries - 1);
}

void PutU32(BYTE* out, UINT v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<BYTE>(v >> (8 * i));
}

// The name after the last separator of either kind.
CString BareName(const CString& path)
{
    const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(cut + 1);
}

// The search set is built with an explicit length of 3 so that the zero byte counts as a forbidden
// character instead of ending the literal.
bool IsBareFileName(const CString& name)
{
    const std::string& s = name.str();
    return !s.empty() && s != "." && s != ".." &&
           s.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Collects the control bits of a group while the caller writes the items. m_out remembers the two
// bytes reserved in front of the group, which can be filled in only once its items are known.
class CStreamWriter {
public:
    CStreamWriter(BYTE* out) : m_out(out) {}

    void Item(bool copy)
    {
        // New bits enter at bit 15 and move down, so after 16 items the first one sits at bit 0,
        // where ExpandBuffer looks first.
        m_control = (m_control >> 1) | (copy ? 0x8000u : 0u);
        ++m_items;
    }
    // After a full group its control word goes to its place and the next one is reserved.
    void EndCycle(BYTE*& write)
    {
        // Near the end of the input a cycle holds a single item, so a group is often still filling
        // here.
        if (m_items < kItemsPerGroup) return;
        PutControl();
        m_out = write;
        write += kControlBytes;
        m_control = m_items = 0;
    }
    // The last control word, dropped when no item follows it.
    void Finish(BYTE*& write)
    {
        // Moves a partly filled group down to bit 0. After literal, copy, literal the word is
        // 0x4000, and shifting by 13 gives 2: only bit 1, the second item, is a copy.
        m_control >>= (kItemsPerGroup - m_items);
        PutControl();
        if (m_out + kControlBytes == write) write -= kControlBytes;
    }

private:
    void PutControl()
    {
        m_out[0] = static_cast<BYTE>(m_control & 0xFF);
        m_out[1] = static_cast<BYTE>((m_control >> 8) & 0xFF);
    }
    BYTE* m_out;
    UINT m_control = 0;
    UINT m_items = 0;
};

} // namespace

CLZRW1Codec::~CLZRW1Codec()
{
    Release();
}

UINT CLZRW1Codec::CompressDestinationSize(UINT limit, UINT sourceLength)
{
    // The first item goes to byte 6 whatever the limit is, hence the lower bound. A limit of 110
    // for 100 source bytes gives max(110, 6) + 34 = 144, more than the 104 of the stored form.
    const unsigned long long cycle =
        static_cast<unsigned long long>(std::max(limit, kBlockHeaderBytes + 2)) + kMaxCycleBytes;
    const unsigned long long stored = static_cast<unsigned long long>(sourceLength) + kBlockHeaderBytes;
    const unsigned long long size = std::max(cycle, stored);
    return size > UINT_MAX ? UINT_MAX : static_cast<UINT>(size);
}

void CLZRW1Codec::StoreBuffer(const BYTE* source, UINT sourceLength, BYTE* destination,
                              UINT& destinationLength)
{
    std::memset(destination, 0, kBlockHeaderBytes);
    destination[0] = kFlagStored;
    if (sourceLength) std::memmove(destination + kBlockHeaderBytes, source, sourceLength);
    destinationLength = sourceLength + kBlockHeaderBytes;
}

BOOL CLZRW1Codec::CompressBuffer(const BYTE* source, UINT sourceLength, BYTE* destination,
                                 UINT& destinationLength, BOOL showError)
{
    // Comes before anything is written to the destination, and Compress calls this before it
    // writes the container header, so a refused source adds nothing to the target file.
    if (sourceLength > 0 && source[0] == 0) {
        std::memmove(destination, source, sourceLength);
        destinationLength = sourceLength;
        if (showError) AfxMessageBox(kRecompressText);
        return FALSE;
    }
    const BYTE* const limit = destination + destinationLength;
    int hash[kHashEntries];
    // -1 marks a slot without a position, since 0 is a valid one. Positions are kept as int, which
    // limits the source to INT_MAX bytes.
    std::fill(std::begin(hash), std::end(hash), -1);
    std::memset(destination, 0, kBlockHeaderBytes);
    destination[0] = kFlagCompressed;
    CStreamWriter control(destination + kBlockHeaderBytes);
    BYTE* write = destination + kBlockHeaderBytes + kControlBytes;
    UINT p = 0;
    while (p < sourceLength) {
        // Tested between cycles only, so a cycle begun exactly at the limit can run 32 item bytes
        // and 2 control bytes past it. Storing starts over from the source, which therefore must
        // not share memory with the destination.
        if (write > limit) {
            StoreBuffer(source, sourceLength, destination, destinationLength);
            return TRUE;
        }
        // With 256 or more bytes left, 16 items of at most 16 bytes cannot exhaust the input. The
        // remainder only shrinks, so full cycles come first and each begins with an empty group.
        const UINT items = sourceLength - p < kFullCycleInput ? 1 : kItemsPerGroup;
        for (UINT item = 0; item < items; ++item) {
            // Keeps the hash, the three-byte comparison and the match loop below inside the
            // source.
            if (sourceLength - p < kMaxCopy) {
                *write++ = source[p++];
                control.Item(false);
                continue;
            }
            const UINT index = HashIndex(source + p);
            const int candidate = hash[index];
            hash[index] = static_cast<int>(p);
            const UINT offset = candidate < 0 ? 0 : p - static_cast<UINT>(candidate);
            // The offset tests must come before memcmp: an empty slot has offset 0, and its
            // candidate of -1 would point in front of the source.
            if (offset < 1 || offset > kMaxOffset || std::memcmp(source + candidate, source + p, 3) != 0) {
                *write++ = source[p++];
                control.Item(false);
                continue;
            }
            // Offset 0x123 with length 5 is written as 0x14 and 0x23: the offset's high nibble
            // beside length - 1, then its low byte.
            UINT length = 3;
            while (length < kMaxCopy && source[candidate + length] == source[p + length])
                ++length;
            *write++ = static_cast<BYTE>(((offset & 0xF00) >> 4) | (length - 1));
            *write++ = static_cast<BYTE>(offset & 0xFF);
            p += length;
            control.Item(true);
        }
        control.EndCycle(write);
    }
    control.Finish(write);
    destinationLength = static_cast<UINT>(write - destination);
    return TRUE;
}

// Decodes item by item and checks each one against the remaining input and output before using it.
// destinationLength follows the output after each item, so after a damaged stream it tells how
// many bytes were produced.
BOOL CLZRW1Codec::ExpandBuffer(const BYTE* block, UINT blockLength, BYTE* destination,
                               UINT& destinationLength)
{
    const UINT capacity = destinationLength;
    destinationLength = 0;
    if (blockLength < kBlockHeaderBytes) return FALSE;
    if (block[0] == kFlagStored) {
        const UINT stored = blockLength - kBlockHeaderBytes;
        if (stored > capacity) return FALSE;
        if (stored) std::memcpy(destination, block + kBlockHeaderBytes, stored);
        destinationLength = stored;
        AfxMessageBox(kDoubleCompressedText);
        return FALSE;
    }
    UINT pos = kBlockHeaderBytes, out = 0, control = 0, items = 0;
    while (pos < blockLength) {
        if (items == 0) {
            if (blockLength - pos < kControlBytes) return FALSE;
            control = block[pos] | (static_cast<UINT>(block[pos + 1]) << 8);
            pos += kControlBytes;
            items = kItemsPerGroup;
            if (pos == blockLength) return FALSE; // a control word with no item after it
        }
        if (control & 1) {
            if (blockLength - pos < 2) return FALSE;
            const UINT a = block[pos], b = block[pos + 1];
            pos += 2;
            const UINT length = (a & 15) + 1;
            // Undoes the packing: 0x14 and 0x23 give 0x10 * 16 + 0x23 = 0x123. As out never
            // exceeds capacity, the subtraction in the next test cannot wrap.
            const UINT offset = (a & 0xF0) * 16 + b;
            if (offset == 0 || offset > out || length > capacity - out) return FALSE;
            // Has to go byte by byte, because a copy may read what it has just written: offset 1
            // with length 16 repeats the last byte 16 times.
            for (UINT k = 0; k < length; ++k, ++out)
                destination[out] = destination[out - offset];
        } else {
            if (out >= capacity) return FALSE;
            destination[out++] = block[pos++];
        }
        control >>= 1;
        --items;
        destinationLength = out;
    }
    return TRUE;
}

// Leaves the paths and the stored name alone, so GetStoredName still answers after ProcessFile has
// cleaned up.
void CLZRW1Codec::Release()
{
    for (std::unique_ptr<CFile>* file : {&m_pTarget, &m_pSource}) {
        if (!*file) continue;
        (*file)->Abort();
        file->reset();
    }
    SafeDeleteArray(m_pOutput);
    SafeDeleteArray(m_pInput);
    m_nInputLength = 0;
}

BOOL CLZRW1Codec::ProcessFile(const CString& sourcePath, CString& targetPath, BOOL compress, BOOL storeName)
{
    m_strStoredName.Empty();
    m_strSourcePath = sourcePath;
    m_strTargetPath = targetPath;
    m_bCompress = compress;
    Release();
    BOOL ok = FALSE;
    try {
        m_pSource = std::make_unique<CFile>();
        if (!m_pSource->Open(sourcePath, CFile::modeRead | CFile::typeBinary)) {
            Release();
            return FALSE;
        }
        // When expanding with storeName the final path is known only after the header is read, so
        // Expand opens the target in that case.
        if ((compress || !storeName) && !OpenTarget()) {
            Release();
            return FALSE;
        }
        const ULONGLONG length = m_pSource->GetLength();
        // The array allocation and the compressor's hash positions both work with int.
        if (length > INT_MAX) {
            Release();
            return FALSE;
        }
        m_nInputLength = static_cast<UINT>(length);
        if (m_nInputLength && (!SafeAllocArray(m_pInput, static_cast<int>(m_nInputLength)) ||
                               m_pSource->Read(m_pInput, m_nInputLength) != m_nInputLength)) {
            Release();
            return FALSE;
        }
        ok = compress ? Compress(storeName) : Expand();
        // Closed inside the try block, so an exception from Close turns the result into FALSE.
        if (ok && m_pTarget) m_pTarget->Close();
    } catch (...) {
        ok = FALSE;
    }
    // Does not depend on ok: a refused name leaves the path as it was given, while a failure after
    // the name was adopted still hands back the new path.
    if (!compress && !m_strStoredName.IsEmpty() && storeName) targetPath = m_strTargetPath;
    Release();
    return ok;
}

BOOL CLZRW1Codec::OpenTarget()
{
    m_pTarget = std::make_unique<CFile>();
    return m_pTarget->Open(m_strTargetPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
}

BOOL CLZRW1Codec::Compress(BOOL storeName)
{
    // Allows a tenth of growth before the block is stored: 1000 bytes give a limit of 1100 and a
    // buffer of 1134.
    const UINT limit = static_cast<UINT>(1.1 * m_nInputLength);
    UINT blockLength = 0;
    if (m_nInputLength) {
        const UINT size = CompressDestinationSize(limit, m_nInputLength);
        if (size > INT_MAX || !SafeAllocArray(m_pOutput, static_cast<int>(size))) return FALSE;
        blockLength = limit;
        if (!CompressBuffer(m_pInput, m_nInputLength, m_pOutput, blockLength, TRUE)) return FALSE;
    }
    BYTE header[kContainerHeaderBytes];
    std::memcpy(header, kMagic, 4);
    PutU32(header + 4, 0);
    PutU32(header + 8, m_nInputLength);
    PutU32(header + 12, storeName ? 1 : 0);
    m_pTarget->Write(header, sizeof header);
    if (storeName) {
        const CString name = BareName(m_strSourcePath);
        BYTE nameLength[4];
        PutU32(nameLength, static_cast<UINT>(name.GetLength()));
        m_pTarget->Write(nameLength, sizeof nameLength);
        m_pTarget->Write(name.GetString(), static_cast<UINT>(name.GetLength()));
    }
    // An empty source has no block at all; the container ends after the header or name, which
    // Expand accepts as an empty file.
    if (blockLength) m_pTarget->Write(m_pOutput, blockLength);
    m_pTarget->Flush();
    return TRUE;
}

BOOL CLZRW1Codec::ReadU32(UINT& value)
{
    // m_nReadPos never passes m_nInputLength, so the unsigned difference cannot wrap. The bytes 10
    // 27 00 00 (hex) read as 10000.
    if (m_nInputLength - m_nReadPos < 4) return FALSE;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | m_pInput[m_nReadPos + i];
    m_nReadPos += 4;
    return TRUE;
}

BOOL CLZRW1Codec::ReadContainerHeader()
{
    m_nReadPos = 0;
    UINT unused = 0, nameFlag = 0;
    if (m_nInputLength < 4 || std::memcmp(m_pInput, kMagic, 4) != 0) return FALSE;
    m_nReadPos = 4;
    if (!ReadU32(unused) || !ReadU32(m_nUncompressedLength) || !ReadU32(nameFlag)) return FALSE;
    if (!nameFlag) return TRUE;
    UINT nameLength = 0;
    if (!ReadU32(nameLength) || nameLength > m_nInputLength - m_nReadPos) return FALSE;
    m_strStoredName =
        CString(reinterpret_cast<const char*>(m_pInput + m_nReadPos), static_cast<int>(nameLength));
    m_nReadPos += nameLength;
    return TRUE;
}

BOOL CLZRW1Codec::Expand()
{
    if (!ReadContainerHeader()) return FALSE;
    // Without an open target the stored name replaces the last path part: "out/a.tmp" with "b.txt"
    // becomes "out/b.txt". An empty stored name keeps the path as given.
    if (!m_pTarget) {
        if (!m_strStoredName.IsEmpty()) {
            if (!IsBareFileName(m_strStoredName)) return FALSE;
            const CString name = BareName(m_strTargetPath);
            m_strTargetPath =
                m_strTargetPath.Left(m_strTargetPath.GetLength() - name.GetLength()) + m_strStoredName;
        }
        if (!OpenTarget()) return FALSE;
    }
    const BYTE* block = m_pInput + m_nReadPos;
    const UINT blockLength = m_nInputLength - m_nReadPos;
    // A header that states more than the block can give describes a damaged file.
    if (m_nUncompressedLength > INT_MAX || static_cast<unsigned long long>(m_nUncompressedLength) >
                                               static_cast<unsigned long long>(blockLength) * kMaxExpansion)
        return FALSE;
    if (blockLength == 0) return TRUE; // an empty file
    if (m_nUncompressedLength && !SafeAllocArray(m_pOutput, static_cast<int>(m_nUncompressedLength)))
        return FALSE;
    UINT written = m_nUncompressedLength;
    // A stated length of 0 allocates no output; this byte supplies a valid pointer while the
    // capacity stays 0.
    BYTE none = 0;
    if (!ExpandBuffer(block, blockLength, m_pOutput ? m_pOutput : &none, written)) return FALSE;
    // A stream that ends early can still decode without error, so the length has to match the
    // header exactly.
    if (written != m_nUncompressedLength) return FALSE;
    if (written) {
        m_pTarget->Write(m_pOutput, written);
        m_pTarget->Flush();
    }
    return TRUE;
}
