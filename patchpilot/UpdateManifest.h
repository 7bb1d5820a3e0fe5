// The update server's manifest: comma-separated lines, found by what they contain, the first match
// winning. The base line (the first holding "https://") gives the plain files' base address in
// field 0 and the compressed files' in field 2; a file line (holding the file's name) the offered
// version, the compressed name, the file's SHA-256 and its size in fields 1 to 4; the updater line
// ("patchpilot.exe") the updater version the server requires; the notice line ("notice") a text.
#pragma once

#include <string>

#include "foundation/data/DataTable.h"
#include "patchpilot/ManifestSignature.h"
#include "platform/core/String.h"

// The longest manifest taken; a longer answer is refused, since a cut manifest cannot verify.
inline constexpr int kManifestBufferSize = 5000;

// One file line's fields. The hash and size are empty and -1 unless both are valid.
struct TManifestFileLine {
    double AvailableVersion = 0.0;
    CString CompressedName;
    CString Sha256;
    LONGLONG FileSize = -1;
    bool HasHash() const { return !Sha256.IsEmpty() && FileSize >= 0; }
};

// Loads the manifest's lines into the table only when the signature verifies with the checker:
// 1 when loaded, 0 when the signature fails or the text does not load.
int LoadSignedManifest(const IManifestChecker& checker, const std::string& manifest,
                       const std::string& signatureBase64, CDataTable& table);

// The base addresses; false when no line holds "https://", or its plain base (or a compressed
// base it names) is not an https address.
bool FindManifestBaseURLs(const CDataTable& table, CString& plainBase, CString& compressedBase);
// The first line whose lower-cased text holds the lower-cased name; false when none does, and
// the outputs are left as they were.
bool FindManifestVersion(const CDataTable& table, const CString& name, TManifestFileLine& line);
// The notice line's text; false when there is none or it is empty.
bool FindManifestNotice(const CDataTable& table, CString& notice);
