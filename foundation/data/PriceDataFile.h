// CPriceDataFile loads one security's price data file into a private pair of loader objects;
// CFileStatusExt is a file status that can tell whether a file changed since it was last seen.
#pragma once

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "platform/core/FileStatus.h"

#include "interfaces/TProxySettings.h" // stConnectionParams

class CArchive;

class CFileStatusExt : public CFileStatus {
public:
    CFileStatusExt() = default;
    CFileStatusExt(const CFileStatusExt&) = default;
    CFileStatusExt& operator=(const CFileStatusExt&) = default;

    // Fills the status from the file; an empty path or a failing query leaves the record as it was.
    CFileStatusExt& ReadFromFile(const CString& path);
    // Creation and modification times, size and full path.
    bool operator==(const CFileStatusExt& other) const;
    // The same file name ignoring case, modification time and size.
    BOOL IsSameFile(const CFileStatus& other) const;
    BOOL IsValid() const;
    // Whether the file differs from the record; with takeOver the record becomes the new status.
    // A file that cannot be read has changed only when the record never held a good state.
    BOOL HasChanged(const CString& path, BOOL takeOver);
    // Back to the zeroed record of the constructor.
    void Empty();
    // The "CFileStatusExt" record, version 1: the three times, the size, the attribute byte and
    // the full name in its 260-byte field (zeros when it does not fit); 297 bytes.
    void Serialize(CArchive& ar);

    DWORD m_dwExtra1 = 0;
    DWORD m_dwExtra2 = 0;
};

class CPriceDataFile : public CCOMContainer {
public:
    CPriceDataFile();
    ~CPriceDataFile();

    // TRUE when both the Ingestor and the Data object exist.
    BOOL CreateServers();
    // Loads path with dataType (10 float, 11 double) and room for entries bars. A failure result
    // of the loader is raised as a com_error.
    BOOL Load(stConnectionParams* connectionParams, int dataType, const CString& path, const CString& symbol,
              int entries);
    int GetEntries() const;
    BOOL HasTimeValues() const;
    BOOL GetLastDate(LONGLONG& lastDate) const;
    // The close of the latest bar (whichever end of the loaded series it is at) and that bar's
    // time; FALSE without loaded closes. Only for data loaded as floats (type 10).
    BOOL GetLastClose(float& close, LONGLONG& barTime) const;

    CCoInitializer m_CoInitializer;
    CFileStatusExt m_FileStatus;
};
