/*
 * Writes and reads the list of a staged update through the archive, record by record. The file and
 * its records carry separate version numbers, so a record's layout can change without a new file
 * version. Loading works on local values and hands them over at the end, so an exception on the
 * way leaves the caller's data as it was.
 */
#include "patchpilot/PendingUpdateFile.h"

#include <cstring>

#include "foundation/files/ArchiveTag.h"

namespace {

constexpr int kOldRecordVersion = 2;
constexpr int kPendingNoThrow = 0;
// The fewest bytes a record can take: its version alone.
constexpr ULONGLONG kSmallestRecord = 4;

} // namespace

// The order of the fields is the file format, so both branches must keep it. FileName,
// DownloadSize, Sha256 and FileSize are not stored; a freshly made record keeps their defaults
// after loading.
void SerializeUpdateRecord(CArchive& ar, TUpdateFileInfo& record)
{
    if (ar.IsStoring()) {
        ar << kUpdateRecordVersion << record.FilePath << record.CompressedName << record.DisplayName
           << record.RegistryKey << record.CurrentVersion << record.AvailableVersion << record.NeedsUpdate
           << record.Downloaded << record.RegistryValueName;
        return;
    }
    int version = 0;
    ar >> version;
    if (version != kUpdateRecordVersion && version != kOldRecordVersion) {
        // Only the four version bytes have been consumed at this point.
        record = TUpdateFileInfo{};
        return;
    }
    ar >> record.FilePath;
    if (version == kUpdateRecordVersion)
        ar >> record.CompressedName;
    else
        record.CompressedName.Empty();
    ar >> record.DisplayName >> record.RegistryKey >> record.CurrentVersion >> record.AvailableVersion >>
        record.NeedsUpdate >> record.Downloaded >> record.RegistryValueName;
}

void StorePendingUpdate(CArchive& ar, const CString& website, const std::vector<TUpdateFileInfo>& files)
{
    char tag[kPendingUpdateTagLength];
    std::memcpy(tag, kPendingUpdateTag, sizeof tag);
    int version = kPendingUpdateVersion;
    SerializeTagAndVersion(ar, &version, TRange<int>(kPendingUpdateVersion, kPendingUpdateVersion), tag,
                           kPendingUpdateTagLength, kPendingNoThrow, "QXP.inf");
    ar << website << static_cast<int>(files.size());
    for (const TUpdateFileInfo& file : files) {
        // The record function takes a changeable reference because it also loads, hence the copy
        // of the const element.
        TUpdateFileInfo copy = file;
        SerializeUpdateRecord(ar, copy);
    }
}

int LoadPendingUpdate(CArchive& ar, CString& website, std::vector<TUpdateFileInfo>& files)
{
    char tag[kPendingUpdateTagLength + 1] = {};
    std::memcpy(tag, kPendingUpdateTag, kPendingUpdateTagLength);
    int version = 0;
    const int status =
        SerializeTagAndVersion(ar, &version, TRange<int>(kPendingUpdateVersion, kPendingUpdateVersion), tag,
                               kPendingUpdateTagLength, kPendingNoThrow, "QXP.inf");
    if (status != 0) return status;
    CString text;
    int count = 0;
    ar >> text >> count;
    // A negative count would turn into a huge size in the casts below.
    if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex, "QXP.inf");
    // Checked before the vector is allocated: a count of 1000 needs at least 4000 more bytes, so a
    // damaged count cannot demand memory for records the archive could not hold.
    ar.CheckAvailable(static_cast<ULONGLONG>(count), kSmallestRecord);
    std::vector<TUpdateFileInfo> records(static_cast<size_t>(count));
    for (TUpdateFileInfo& record : records)
        SerializeUpdateRecord(ar, record);
    website = text;
    files = std::move(records);
    return 0;
}
