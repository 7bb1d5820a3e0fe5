// The staged update's list "QXP.inf": a tag and version, the product's web page and the records of
// the files that were downloaded, in the framework's archive form.
#pragma once

#include <vector>

#include "patchpilot/TUpdateFileInfo.h"
#include "platform/core/Archive.h"
#include "platform/core/String.h"

inline constexpr char kPendingUpdateTag[] = "QXPAUFile"; // stored with its NUL: 10 bytes
inline constexpr int kPendingUpdateTagLength = 10;
inline constexpr int kPendingUpdateVersion = 2;
inline constexpr int kUpdateRecordVersion = 3;

// Stores the list: tag, version, web page, count, records.
void StorePendingUpdate(CArchive& ar, const CString& website, const std::vector<TUpdateFileInfo>& files);
// Loads a list: the tag check's result (0 read, 1 short, 2 wrong tag, 3 other version); the
// outputs change only when it is 0. Damaged data after the tag raises CArchiveException.
int LoadPendingUpdate(CArchive& ar, CString& website, std::vector<TUpdateFileInfo>& files);

// One record. Loading accepts version 2 (no compressed name); a record of another version stays
// empty and reading goes on with the following bytes.
void SerializeUpdateRecord(CArchive& ar, TUpdateFileInfo& record);
