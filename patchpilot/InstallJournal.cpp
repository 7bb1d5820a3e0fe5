/*
 * Turns the install journal into bytes and back, and derives the hidden names that an installation
 * uses beside each target. Writing replaces the whole journal file each time, so a reader meets
 * the previous or the new state. Reading checks tag, version, phase, count and states before the
 * caller's journal is changed. Store and load must keep the same field order, and a change of
 * layout needs a new version number.
 */
#include "patchpilot/InstallJournal.h"

#include <cstring>

#include "foundation/files/ArchiveTag.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/ReplaceFile.h"

namespace {

constexpr int kJournalNoThrow = 0;
// The fewest bytes an entry can take: three empty texts, two numbers, two empty texts, one number.
constexpr ULONGLONG kSmallestEntry = 3 + 4 + 4 + 2 + 4;

bool IsInRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// For /opt/app/tool this gives /opt/app/.tool.qxp-new. Recovery compares journal entries with
// these names, so after a change of suffix it would skip the entries of older journals.
CString InstallTemporaryPath(const CString& target)
{
    return GetFolderFromPath(target) + "." + GetFileNameFromPath(target) + ".qxp-new";
}

CString InstallBackupPath(const CString& target)
{
    return GetFolderFromPath(target) + "." + GetFileNameFromPath(target) + ".qxp-old";
}

void StoreInstallJournal(CArchive& ar, const TInstallJournal& journal)
{
    char tag[kInstallJournalTagLength];
    std::memcpy(tag, kInstallJournalTag, sizeof tag);
    int version = kInstallJournalVersion;
    SerializeTagAndVersion(ar, &version, TRange<int>(kInstallJournalVersion, kInstallJournalVersion), tag,
                           kInstallJournalTagLength, kJournalNoThrow, "QXP.journal");
    ar << journal.Phase << static_cast<int>(journal.Entries.size());
    for (const TInstallJournalEntry& e : journal.Entries)
        ar << e.Target << e.Temporary << e.Backup << e.State << e.ServerModule << e.RegistryKey
           << e.VersionValue << e.Version;
}

bool LoadInstallJournal(CArchive& ar, TInstallJournal& journal)
{
    char tag[kInstallJournalTagLength + 1] = {};
    std::memcpy(tag, kInstallJournalTag, kInstallJournalTagLength);
    int version = 0;
    if (SerializeTagAndVersion(ar, &version, TRange<int>(kInstallJournalVersion, kInstallJournalVersion), tag,
                               kInstallJournalTagLength, kJournalNoThrow, "QXP.journal") != 0)
        return false;
    TInstallJournal read;
    int count = 0;
    ar >> read.Phase >> count;
    // A negative count must go before the cast below, which would turn -1 into a huge number.
    if (!IsInRange(read.Phase, kPhasePreparing, kPhaseDone) || count < 0) return false;
    // Tested before the resize, so that a damaged count claims no memory: 1000 entries need at
    // least 17000 bytes.
    ar.CheckAvailable(static_cast<ULONGLONG>(count), kSmallestEntry);
    read.Entries.resize(static_cast<size_t>(count));
    for (TInstallJournalEntry& e : read.Entries) {
        ar >> e.Target >> e.Temporary >> e.Backup >> e.State >> e.ServerModule >> e.RegistryKey >>
            e.VersionValue >> e.Version;
        if (!IsInRange(e.State, kEntryPlanned, kEntrySwapped)) return false;
    }
    // Filled only now, so a refusal or an exception leaves the caller's journal as it was.
    journal = std::move(read);
    return true;
}

BOOL WriteInstallJournal(const CString& path, const TInstallJournal& journal)
{
    return WriteFileReplacing(path, [&](CFile& file) {
        CArchive ar(&file, CArchive::store);
        StoreInstallJournal(ar, journal);
        // Closing flushes the archive's buffer into the file before the replacement goes ahead.
        ar.Close();
        return true;
    });
}

bool ReadInstallJournal(const CString& path, TInstallJournal& journal)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
    try {
        CArchive ar(&file, CArchive::load);
        // Damaged data arrives as an exception and becomes the same false as a wrong tag.
        return LoadInstallJournal(ar, journal);
    } catch (const CException&) {
        return false;
    }
}
