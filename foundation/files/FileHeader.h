// Archive helpers of versioned files and records: a file header (signature bytes and a version
// double) and a single version int checked against its accepted range.
#pragma once

#include "foundation/files/ArchiveTag.h"

// Storing writes signatureLength signature bytes, then the version as a double; result 0.
// Loading: 1 when fewer bytes are left, 2 when the bytes differ (they are copied over the
// caller's signature buffer), 3 when the version read lies outside the range (it stays in
// version), else 0. With throwFlag 1 the load failures raise CArchiveException instead; name
// appears only in the error texts.
int SerializeFileHeader(CArchive& ar, double& version, TRange<double> range, char* pSignature,
                        int signatureLength, int throwFlag, CString name);

// Storing writes the value as a 32-bit int; result 0. Loading reads it into value: 0 when it
// lies in the range (limits included), otherwise 3, or the bad-version CArchiveException for
// name when throwFlag is 1.
int SerializeRangedInt(CArchive& ar, int& value, TRange<int> range, int throwFlag, CString name);
