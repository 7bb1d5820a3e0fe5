// LZRW1 compression of memory blocks, and whole files in the "zip" container the upload and the
// updater exchange.
//
// Block: byte 0 is the flag (0 compressed stream, 1 stored as is), bytes 1 to 3 are zero, the
// data follows from byte 4. Stream: groups of a 16-bit control word (low byte first; bit 0 for
// the first item) and up to 16 items, each a literal byte or a copy item of two bytes (length - 1
// in the low nibble of the first, a 12-bit offset back from the end of the output in its high
// nibble and the second).
//
// Container: "zip\0", a 32-bit 0, the uncompressed length, a name flag, with the flag the name's
// length and the name, then one block to the end of the file (all little-endian).
#pragma once

#include <memory>

#include "platform/core/File.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CLZRW1Codec : public CObject {
public:
    // The compressor checks its limit once per cycle of up to 16 items.
    static constexpr UINT kMaxCycleBytes = 34;
    static constexpr UINT kBlockHeaderBytes = 4;
    static constexpr UINT kContainerHeaderBytes = 16;

    CLZRW1Codec() = default;
    ~CLZRW1Codec() override;
    CLZRW1Codec(const CLZRW1Codec&) = delete;
    CLZRW1Codec& operator=(const CLZRW1Codec&) = delete;

    // The bytes a destination of CompressBuffer must hold for a given limit and source length:
    // a cycle begun just below the limit, or the source stored.
    static UINT CompressDestinationSize(UINT limit, UINT sourceLength);

    // destinationLength: on entry the limit past which the block is stored instead (the
    // destination holds CompressDestinationSize bytes); on return the block's length. A source
    // whose first byte is 0 counts as compressed already: it is copied, FALSE.
    static BOOL CompressBuffer(const BYTE* source, UINT sourceLength, BYTE* destination,
                               UINT& destinationLength, BOOL showError);
    // destinationLength: on entry the destination's size, on return the bytes written. FALSE for
    // a stored block (its bytes are copied, with a message) and for a damaged stream, which
    // never writes past the destination or reads before its output.
    static BOOL ExpandBuffer(const BYTE* block, UINT blockLength, BYTE* destination, UINT& destinationLength);
    // A flag-1 block: the destination holds source length + 4 bytes.
    static void StoreBuffer(const BYTE* source, UINT sourceLength, BYTE* destination,
                            UINT& destinationLength);

    // Compresses the source into a container at the target, or expands a container. Expanding
    // with storeName uses the stored name in place of the target's file name and hands the
    // path back; a stored name that is not a bare file name is refused.
    BOOL ProcessFile(const CString& sourcePath, CString& targetPath, BOOL compress, BOOL storeName);
    void Release();

    const CString& GetStoredName() const { return m_strStoredName; }

private:
    BOOL Compress(BOOL storeName);
    BOOL Expand();
    BOOL ReadContainerHeader();
    BOOL OpenTarget();
    BOOL ReadU32(UINT& value);

    std::unique_ptr<CFile> m_pTarget;
    std::unique_ptr<CFile> m_pSource;
    CString m_strTargetPath;
    CString m_strSourcePath;
    CString m_strStoredName;
    BYTE* m_pOutput = nullptr;
    BYTE* m_pInput = nullptr;
    UINT m_nReadPos = 0;
    BOOL m_bCompress = FALSE;
    UINT m_nInputLength = 0;
    UINT m_nUncompressedLength = 0;
};
