// A staged update as a finished download leaves it: the new files in the staging folder, the
// records marked, and the signed manifest that vouches for them, written with QXP.inf.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "patchpilot/InstallJournal.h"
#include "patchpilot/PatchpilotCore.h"
#include "patchpilot/tests/InstallTree.h"
#include "patchpilot/tests/LocalUpdateServer.h"

namespace pptest {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manifest's file line for these bytes.
inline std::string ManifestFileLine(const std::string& name, double version, const std::string& bytes)
{
    return name + "," + std::to_string(version) + ",," + Sha256Hex(bytes) + "," +
           std::to_string(bytes.size());
}

struct TStagedFile {
    std::string path;  // the installed file
    std::string bytes; // its new content
    double version = 2.0;
};

// Scans the install, marks the given files as downloaded with their new bytes in the staging
// folder, and saves the staged list with a manifest signed by the test key.
inline bool StageUpdate(CPatchpilotCore& core, const std::vector<TStagedFile>& files)
{
    core.ScanForFiles();
    std::string manifest = "https://127.0.0.1/Updates/Files/,base,,,\r\n";
    size_t marked = 0;
    for (const TStagedFile& f : files) {
        for (TUpdateFileInfo& record : core.m_Files) {
            if (f.path != record.FilePath.GetString()) continue;
            record.FileName = core.GetUpdateFileName(record.FilePath);
            record.NeedsUpdate = 1;
            record.Downloaded = 1;
            record.AvailableVersion = f.version;
            InstallTree::Write(std::string(core.GetStagingFolder().GetString()) + record.FileName.GetString(),
                               f.bytes);
            manifest += ManifestFileLine(record.FileName.GetString(), f.version, f.bytes) + "\r\n";
            ++marked;
        }
    }
    core.m_strManifest = manifest;
    core.m_strSignature = SignText(manifest, TestKeyFile());
    return marked == files.size() && core.SavePendingList();
}

// The journal an installation killed in its swap leaves: the one target swapped, its old bytes
// kept under its backup name.
inline TInstallJournal SwappedJournal(const std::string& target)
{
    TInstallJournal journal;
    journal.Phase = kPhaseSwapping;
    TInstallJournalEntry entry;
    entry.Target = target.c_str();
    entry.Temporary = InstallTemporaryPath(entry.Target);
    entry.Backup = InstallBackupPath(entry.Target);
    entry.State = kEntrySwapped;
    journal.Entries.push_back(entry);
    return journal;
}

} // namespace pptest
