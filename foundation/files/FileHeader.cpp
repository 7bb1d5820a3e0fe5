/*
 * Stores or checks a file's opening signature and double version, and single ranged ints, with the
 * status codes and throwing functions shared with the record tags.
 */
#include "foundation/files/FileHeader.h"

namespace {
constexpr int kThrow = 1;
}

int SerializeFileHeader(CArchive& ar, double& version, TRange<double> range, char* pSignature,
                        int signatureLength, int throwFlag, CString name)
{
    if (ar.IsStoring()) {
        if (signatureLength < 0 || (signatureLength > 0 && !pSignature)) AfxThrowInvalidArgException();
        ar.Write(pSignature, static_cast<UINT>(signatureLength));
        ar << version;
        return kArchiveTagOk;
    }
    const int status = LoadArchiveTag(ar, pSignature, signatureLength, throwFlag, name);
    // The version is read only after a matching signature, so a failed check leaves the caller's
    // version untouched.
    if (status != kArchiveTagOk) return status;
    ar >> version;
    if (range.IsInRange(version)) return kArchiveTagOk;
    if (throwFlag == kThrow) ThrowBadArchiveVersionDouble(name, range, version);
    return kArchiveTagBadVersion;
}

int SerializeRangedInt(CArchive& ar, int& value, TRange<int> range, int throwFlag, CString name)
{
    if (ar.IsStoring()) {
        ar << value;
        return kArchiveTagOk;
    }
    // The caller's value is overwritten even when the range check then refuses it.
    ar >> value;
    if (range.IsInRange(value)) return kArchiveTagOk;
    if (throwFlag == kThrow) ThrowBadArchiveVersion(name, range, value);
    return kArchiveTagBadVersion;
}
