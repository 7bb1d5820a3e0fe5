/*
 * Clears and archives the contact record, turns telephone text into a number and back into display
 * form, and splits a city line into its parts. Reading and writing share one Serialize per class,
 * so the order of the fields is the file format and both branches must change together. The
 * address goes first, then the contact's texts, then four 64-bit numbers in halves. The parsing
 * functions keep no state and report a bad line through their result or the valid flag.
 */
#include "portfolio/ContactInst.h"

#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"

#include <string>

void CAddress::Clear()
{
    Street.Empty();
    City.Empty();
    State.Empty();
    Zip.Empty();
    AddressText5.Empty();
    AddressText6.Empty();
}

void CAddress::Serialize(CArchive& ar)
{
    int version = 1;
    SerializeRangedInt(ar, version, TRange<int>(1, 1), 1, "CAddress");
    if (ar.IsStoring()) {
        // The empty seventh text holds a place in the record; the reading branch has to consume
        // it, or every later field would be read one text too early.
        ar << Street << City << State << Zip << AddressText5 << AddressText6 << CString();
    } else {
        CString unused;
        ar >> Street >> City >> State >> Zip >> AddressText5 >> AddressText6 >> unused;
    }
}

void CContactInst::Clear()
{
    Address.Clear();
    ContactText1.Empty();
    ContactText2.Empty();
    CompanyName.Empty();
    EMail.Empty();
    ContactText3.Empty();
    Website.Empty();
    FromProfile = 0;
    Number1 = Phone = Fax = Number2 = 0;
}

namespace {
// A 64-bit value is archived as two 32-bit halves, low half first, and joined again in that order
// when read.
void SerializeSplit(CArchive& ar, int64_t& value)
{
    int32_t low = 0, high = 0;
    if (ar.IsStoring()) {
        SplitHalves(value, low, high);
        ar << low << high;
    } else {
        ar >> low >> high;
        value = JoinHalves(low, high);
    }
}
} // namespace

void CContactInst::Serialize(CArchive& ar)
{
    Address.Serialize(ar);
    int version = 1;
    SerializeRangedInt(ar, version, TRange<int>(1, 1), 1, "CContactInst");
    if (ar.IsStoring())
        ar << ContactText1 << ContactText2 << CompanyName << EMail << ContactText3 << Website << FromProfile;
    else
        ar >> ContactText1 >> ContactText2 >> CompanyName >> EMail >> ContactText3 >> Website >> FromProfile;
    SerializeSplit(ar, Number1);
    SerializeSplit(ar, Phone);
    SerializeSplit(ar, Fax);
    SerializeSplit(ar, Number2);
}

int64_t ParsePhoneNumber(const CString& text, BOOL* valid)
{
    CString cleaned = text;
    cleaned.Replace("-", "");
    cleaned.Replace("+", "");
    cleaned.Replace(".", "");
    // The cut comes after the separators are removed, so "-", "+" and "." don't use up the 20
    // characters, while spaces and brackets do.
    cleaned = cleaned.Left(20);
    std::string digits;
    for (int i = 0; i < cleaned.GetLength(); ++i)
        if (cleaned[i] >= '0' && cleaned[i] <= '9') digits += cleaned[i];
    // 19 digits and more can overflow a 64-bit number.
    if (digits.size() > 18) {
        if (valid) *valid = FALSE;
        return 0;
    }
    int64_t number = 0;
    for (char c : digits) number = number * 10 + (c - '0');
    // The test is on the value, so leading zeros don't count as digits: "0012345" gives 12345 and
    // is invalid. The number is returned even then.
    if (valid) *valid = number >= 1000000 && number < 10000000000000LL;
    return number;
}

CString FormatPhoneNumber(int64_t number)
{
    CString d;
    d.Format("%lld", static_cast<long long>(number));
    CString out;
    switch (d.GetLength()) {
    case 7: out.Format("%s-%s", d.Left(3).GetString(), d.Mid(3).GetString()); break;
    case 10: out.Format("(%s) %s-%s", d.Left(3).GetString(), d.Mid(3, 3).GetString(), d.Mid(6).GetString()); break;
    case 9: {
        // A leading zero is lost in the number, so it is put back here: 212345678 becomes "(02)
        // 1234 5678".
        CString t("0");
        t += d;
        out.Format("(%s) %s %s", t.Left(2).GetString(), t.Mid(2, 4).GetString(), t.Mid(6).GetString());
        break;
    }
    case 13:
        out.Format("+ %s (%s) %s %s %s", d.Left(2).GetString(), d.Mid(2, 1).GetString(), d.Mid(3, 4).GetString(),
                   d.Mid(7, 3).GetString(), d.Mid(10).GetString());
        break;
    default: break;
    }
    return out;
}

BOOL ParseCityStateZip(const CString& text, CString& city, CString& state, CString& zip, int market)
{
    city.Empty();
    state.Empty();
    zip.Empty();
    CString rest = text;
    int p = rest.Find(',');
    if (p < 0 && market != 0) p = rest.Find(' ');
    if (p < 0) return FALSE;
    city = rest.Left(p + 1);
    rest.Replace(city, "");
    rest.Trim();
    city.Replace(",", "");
    city.Trim();

    int s = -1;
    // The code starts at the last space before the first digit, so "Sydney, New South Wales 2000"
    // gives the state "New South Wales" and the zip "2000". With no space before the digit, as in
    // "Paris 75001", the whole rest is the zip and the state stays empty.
    if (market != 0) {
        int first = -1;
        for (int i = 0; i < rest.GetLength(); ++i) {
            const char c = rest[i];
            if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
                first = i;
                break;
            }
        }
        if (first < 0) {
            city.Empty();
            return FALSE;
        }
        s = 0;
        for (int i = first; i > 0; --i)
            if (rest[i] == ' ') {
                s = i;
                break;
            }
    } else {
        s = rest.Find(' ');
    }
    if (s < 0) {
        state = rest;
        zip.Empty();
        zip += ' '; // a single space: a state without a code
    } else if (s == 0) {
        zip = rest;
    } else {
        state = rest.Left(s + 1);
        rest.Replace(state, "");
        state.Trim();
        rest.Trim();
        zip = rest;
    }
    // The US form needs all three parts, and the single space set above lets a state without a
    // code pass. Other markets can do without the state.
    const BOOL ok = !city.IsEmpty() && ((!state.IsEmpty() && !zip.IsEmpty()) || (market != 0 && !zip.IsEmpty()));
    if (!ok) {
        city.Empty();
        state.Empty();
        zip.Empty();
    }
    return ok;
}
