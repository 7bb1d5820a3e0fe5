/*
 * Holds a symbol as raw bytes in a zero-filled array whose last byte stays 0, so a full
 * 15-character text is still terminated. The text constructor and the text assignment both go
 * through Assign, and the comparisons go through GetString. Both loading methods fill a local
 * buffer first and copy it over the member only when the whole record has been read.
 */
#include "foundation/market/FinancialSymbol.h"

#include <cstring>

namespace {
constexpr int kCurrentVersion = 1;
}

CFinancialSymbol::CFinancialSymbol()
{
    std::memset(m_Symbol, 0, sizeof(m_Symbol));
}

CFinancialSymbol::CFinancialSymbol(const char* symbol)
{
    Assign(symbol);
}

CFinancialSymbol& CFinancialSymbol::operator=(const CString& symbol)
{
    Assign(symbol.GetString());
    return *this;
}

void CFinancialSymbol::Assign(const char* symbol)
{
    std::memset(m_Symbol, 0, sizeof(m_Symbol));
    // At most 15 bytes are copied over the zeros, so a 20-character text keeps its first 15 and
    // the terminator survives. A null pointer gives an empty symbol.
    if (symbol) std::memcpy(m_Symbol, symbol, strnlen(symbol, kMaxLength));
}

CString CFinancialSymbol::GetString() const
{
    return CString(m_Symbol, static_cast<int>(strnlen(m_Symbol, kMaxLength)));
}

BOOL CFinancialSymbol::operator==(const CString& symbol) const
{
    return GetString().CompareNoCase(symbol) == 0 ? TRUE : FALSE;
}

BOOL CFinancialSymbol::operator!=(const CString& symbol) const
{
    return operator==(symbol) ? FALSE : TRUE;
}

int CFinancialSymbol::ReplaceChar(char from, char to)
{
    int count = 0;
    for (int i = 0; i < kMaxLength && m_Symbol[i] != '\0'; ++i) {
        if (m_Symbol[i] == from) {
            m_Symbol[i] = to;
            ++count;
        }
    }
    return count;
}

// A record cut short by the end of the file is an error, not a shorter symbol.
void CFinancialSymbol::ReadExactly(CArchive& ar, char* buffer, UINT count)
{
    if (ar.Read(buffer, count) < count)
        AfxThrowArchiveException(CArchiveException::endOfFile, "CFinancialSymbol");
}

void CFinancialSymbol::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kCurrentVersion;
        ar.Write(m_Symbol, kMaxLength);
        return;
    }
    int version = 0;
    ar >> version;
    // The version is checked before any text is read, so a record of another version throws and
    // leaves the symbol unchanged.
    if (version != kCurrentVersion) {
        CString text;
        text.Format("CFinancialSymbol v%i", version);
        AfxThrowArchiveException(CArchiveException::badSchema, text);
    }
    char bytes[kMaxLength + 1] = {};
    ReadExactly(ar, bytes, kMaxLength);
    std::memcpy(m_Symbol, bytes, sizeof(m_Symbol));
}

void CFinancialSymbol::LoadOldForm(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, "CFinancialSymbol");
    char bytes[kMaxLength + 1] = {};
    // The old form fills only the first 10 bytes; the other 6 stay 0 from the initialiser and end
    // the text.
    ReadExactly(ar, bytes, kOldFormLength);
    std::memcpy(m_Symbol, bytes, sizeof(m_Symbol));
}
