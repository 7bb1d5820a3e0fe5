// CFinancialSymbol: a security symbol of at most 15 characters in a fixed 16-byte array, for
// records that are copied by value and written to files.
#pragma once

#include "platform/core/Archive.h"
#include "platform/core/String.h"

class CFinancialSymbol {
public:
    static constexpr int kMaxLength = 15;
    static constexpr int kOldFormLength = 10;

    CFinancialSymbol();
    // Longer texts are cut to 15 characters.
    CFinancialSymbol(const char* symbol);
    CFinancialSymbol(const CFinancialSymbol& other) = default;
    CFinancialSymbol& operator=(const CFinancialSymbol& other) = default;
    CFinancialSymbol& operator=(const CString& symbol);

    CString GetString() const;
    // Case is ignored.
    BOOL operator==(const CString& symbol) const;
    BOOL operator!=(const CString& symbol) const;
    // Replaces every from by to within the text; the count replaced.
    int ReplaceChar(char from, char to);

    // The version int 1, then the first 15 bytes of the array.
    void Serialize(CArchive& ar);
    // The 10 bytes of text of the form without a version; loading only.
    void LoadOldForm(CArchive& ar);

private:
    void Assign(const char* symbol);
    static void ReadExactly(CArchive& ar, char* buffer, UINT count);

    char m_Symbol[kMaxLength + 1];
};

static_assert(sizeof(CFinancialSymbol) == 16, "copied and stored as a 16-byte record");
