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
