// CContactInst: the contact details of the company behind an investment, with its postal
// address (CAddress). Filled from the company profile page and edited on the investment editor.
#pragma once

#include <cstdint>

#include "platform/core/Archive.h"
#include "platform/core/String.h"

class CAddress {
public:
    CString Street;
    CString City;
    CString State;
    CString Zip;
    CString AddressText5;
    CString AddressText6;

    void Clear();
    // Version 1: the six texts and one more, written empty and ignored when read.
    void Serialize(CArchive& ar);
};

class CContactInst {
public:
    CAddress Address;
    CString ContactText1;
    CString ContactText2;
    CString CompanyName;
    CString EMail;
    CString ContactText3;
    CString Website;
    int FromProfile = 0;
    int64_t Number1 = 0;
    int64_t Phone = 0; // the digits as a number, 0 for none
    int64_t Fax = 0;
    int64_t Number2 = 0;

    CContactInst() { Clear(); }
    void Clear();
    // The address record, then version 1 of the contact.
    void Serialize(CArchive& ar);
};

// The digits of a telephone text as one number ("-", "+" and "." removed, the first 20
// characters, digits only). valid: 7 to 13 digits. More than 18 digits give 0 and invalid.
int64_t ParsePhoneNumber(const CString& text, BOOL* valid);
// The display form of 7, 9, 10 or 13 digits; empty for any other count.
CString FormatPhoneNumber(int64_t number);
// Splits "city, state zip"; market 0 is the US form, other markets allow a region of several
// words and a numeric postal code. FALSE (and three empty texts) when the line does not fit.
BOOL ParseCityStateZip(const CString& text, CString& city, CString& state, CString& zip, int market);
