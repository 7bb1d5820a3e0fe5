// Test helpers: a writer of little-endian archive fields for the fixtures of old record forms,
// and golden bytes given as hex.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"

class ByteWriter {
public:
    template <class T> ByteWriter& Put(T value)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        return *this;
    }
    ByteWriter& I(int32_t v) { return Put(v); }
    ByteWriter& F(float v) { return Put(v); }
    ByteWriter& D(double v) { return Put(v); }
    ByteWriter& T(int64_t v) { return Put(v); }
    ByteWriter& B(BYTE v) { return Put(v); }
    // A short archive string: one length byte, then the bytes.
    ByteWriter& S(const std::string& s)
    {
        B(static_cast<BYTE>(s.size()));
        return Raw(s.data(), s.size());
    }
    // The bytes of the text and its terminating NUL.
    ByteWriter& Tag(const char* text) { return Raw(text, std::strlen(text) + 1); }
    ByteWriter& Raw(const void* data, size_t n)
    {
        const auto* p = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    ByteWriter& Raw(const std::vector<BYTE>& more) { return Raw(more.data(), more.size()); }
    ByteWriter& Zeros(size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    operator const std::vector<BYTE>&() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// Hex digits with any spacing between the bytes.
inline std::vector<BYTE> FromHex(const std::string& hex)
{
    std::vector<BYTE> out;
    int high = -1;
    for (char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<BYTE>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const std::vector<BYTE>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (BYTE b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

#define EXPECT_BYTES_EQ(actual, hex) EXPECT_EQ(ToHex(actual), ToHex(FromHex(hex)))
