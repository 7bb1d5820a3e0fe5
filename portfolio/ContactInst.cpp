#include "portfolio/ContactInst.h"

#include "foundation/ArchiveReaders.h"
#include "foundation/FileHeader.h"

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
