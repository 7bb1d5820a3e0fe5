// The install journal "QXP.journal": what an installation has done so far, written and synced
// before each step, so that an installation cut short (a crash, a kill, a power loss) can be
// undone at the next start. Each installed file is swapped by renaming a prepared temporary over
// it after the old file was hard-linked to a backup beside it.
#pragma once

#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/String.h"

inline constexpr char kInstallJournalTag[] = "QXPJournal"; // stored with its NUL: 11 bytes
inline constexpr int kInstallJournalTagLength = 11;
inline constexpr int kInstallJournalVersion = 1;

// How far the installation got; the phases follow one another.
enum eInstallPhase : int {
    kPhasePreparing = 0,     // temporaries are being written
    kPhasePrepared = 1,      // every temporary is written and checked
    kPhaseClosing = 2,       // running programs are being closed
    kPhaseUnregistering = 3, // server modules are being unregistered
    kPhaseSwapping = 4,      // files are being swapped
    kPhaseRegistering = 5,   // server modules are being registered
    kPhaseDone = 6,          // committed: only the clean-up is left
};

// How far one file got.
enum eInstallEntryState : int {
    kEntryPlanned = 0,  // its temporary may be partly written
    kEntryPrepared = 1, // its temporary is complete
    kEntryBackedUp = 2, // the old file is linked to its backup
    kEntrySwapped = 3,  // the temporary was renamed over the target
};

struct TInstallJournalEntry {
    CString Target;
    CString Temporary;
    CString Backup;
    int State = kEntryPlanned;
    int ServerModule = 0; // registered with the registrar
    // The registered version value written after the commit: key below HKEY_CURRENT_USER, value
    // name and version × 100; no key for files without one.
    CString RegistryKey;
    CString VersionValue;
    int Version = 0;
};

struct TInstallJournal {
    int Phase = kPhasePreparing;
    std::vector<TInstallJournalEntry> Entries;
};

// The temporary and the backup of an installed file: hidden names beside it.
CString InstallTemporaryPath(const CString& target);
CString InstallBackupPath(const CString& target);

void StoreInstallJournal(CArchive& ar, const TInstallJournal& journal);
// False for a wrong tag, version, phase or state; damaged data raises CArchiveException.
bool LoadInstallJournal(CArchive& ar, TInstallJournal& journal);

// Written through a synced temporary renamed over the journal.
BOOL WriteInstallJournal(const CString& path, const TInstallJournal& journal);
// False when there is no journal or it does not read.
bool ReadInstallJournal(const CString& path, TInstallJournal& journal);
