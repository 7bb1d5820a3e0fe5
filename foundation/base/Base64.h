// Base64 text of bytes and back, in the standard alphabet with "=" padding and no line breaks.
// The object keeps both sides of its last conversion in two buffers of its own; callers read the
// result through GetEncoded or GetPlain, which stay zero-terminated after a non-empty conversion.
#pragma once

#include "platform/core/wintypes.h"

// One step of a conversion: three input bytes and how many are real (encoding), or the 6-bit
// values of four characters (decoding).
struct TBase64Group {
    BYTE values[4] = {0, 0, 0, 0};
    BYTE count = 0;
};

class CBase64 {
public:
    CBase64() = default;
    virtual ~CBase64();
    CBase64(const CBase64&) = delete;
    CBase64& operator=(const CBase64&) = delete;

    virtual void EncodeText(const char* text);
    virtual void Encode(const BYTE* data, UINT length);
    virtual void DecodeText(const char* text);
    virtual void Decode(const char* data, UINT length);
    virtual const BYTE* GetPlain() const { return m_pPlain; }
    virtual const char* GetEncoded() const { return m_pEncoded; }

    // Room for size bytes, all zero, and the side's length back to 0. FALSE (and the side left
    // without a buffer) when the room cannot be had.
    virtual BOOL ReserveEncoded(UINT size);
    virtual BOOL ReservePlain(UINT size);
    // The input without the skipped characters.
    virtual void LoadEncoded(const char* data, UINT length);
    virtual void LoadPlain(const BYTE* data, UINT length);

    virtual void EncodeGroup(const TBase64Group* group, char* out);
    virtual void DecodeGroup(const TBase64Group* group, BYTE* out);
    virtual void SplitBytes(BYTE out[4], const BYTE in[3]);
    virtual void JoinValues(BYTE out[3], const BYTE in[4]);
    // Bell, backspace, tab, line feed, vertical tab, form feed, carriage return and space.
    virtual bool IsSkippedChar(BYTE c);

    UINT GetPlainLength() const { return m_nPlainLength; }
    UINT GetEncodedLength() const { return m_nEncodedLength; }

private:
    template <class T> BOOL Reserve(T*& buffer, UINT& capacity, UINT& length, UINT size);

    BYTE* m_pPlain = nullptr;
    char* m_pEncoded = nullptr;
    UINT m_nPlainCapacity = 0;
    UINT m_nEncodedCapacity = 0;
    UINT m_nPlainLength = 0;
    UINT m_nEncodedLength = 0;
};
