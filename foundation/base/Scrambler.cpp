#include "foundation/base/Scrambler.h"

#include <cstring>

namespace {

template <class Shift> CString ShiftBytes(const CString& text, Shift shift)
{
    std::string bytes = text.str();
    for (char& c : bytes)
        c = static_cast<char>(shift(static_cast<unsigned char>(c)) & 0xFF);
    // A byte that became 0 ends the text there, as it does when the text is stored.
    bytes.resize(std::strlen(bytes.c_str()));
    return CString(std::move(bytes));
}

} // namespace

CString ScrambleString(const CString& text)
{
    return ShiftBytes(text, [](unsigned v) { return v << 1; });
}

CString UnscrambleString(const CString& text)
{
    return ShiftBytes(text, [](unsigned v) { return v >> 1; });
}
