// The reader of MetaStock data folders: the MASTER, EMASTER and XMASTER index files, the F-files
// that hold each security's bars, and the number, date and time encodings inside them. Folders
// copied from Windows differ in letter case and separators, so file names are matched ignoring
// case and either separator is accepted in a folder.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CCOMContainer;

#pragma pack(push, 1)
// One directory record, in the 150-byte XMASTER layout. Records read from MASTER or EMASTER are
// converted into it; every byte the conversion does not set is zero.
struct TMetaStockRecord {
    static constexpr int kMasterSize = 53;
    static constexpr int kEMasterSize = 192;
    static constexpr int kSize = 150;
    static constexpr int kSymbolKeyLength = 13;

    BYTE m_Unused0;
    char m_szSymbol[15]; // bytes 1-15
    char m_szName[46];   // bytes 16-61
    char m_cTimeFrame;   // 'I' marks intraday data
    BYTE m_Unused63[2];
    WORD m_wFileNumber; // 1-255 name DAT files, larger ones MWD files
    BYTE m_nFieldCount;
    BYTE m_Unused68[82];

    void SetFromMaster(const BYTE* record);
    void SetFromEMaster(const BYTE* record);

    CString GetSymbol() const;
    CString GetName() const;
    int GetFileNumber() const { return m_wFileNumber; }
    BOOL IsIntraday() const { return m_cTimeFrame == 'I'; }
};
#pragma pack(pop)
static_assert(sizeof(TMetaStockRecord) == TMetaStockRecord::kSize, "read byte for byte from XMASTER");

// The sort order of a folder with XMASTER records: by name, ignoring case.
BOOL CompareMetaStockRecords(const TMetaStockRecord& first, const TMetaStockRecord& second);

// A Microsoft Binary Format single to an IEEE single.
void MBFToIEEE(const void* stored, float* result);
// The date number (year - 1900) * 10000 + month * 100 + day to a local time at midnight. A field
// out of range raises COleException E_FAIL; a failed local conversion E_INVALIDARG.
void MetaStockDateToTime(float date, LONGLONG* result);
// The time number hour * 10000 + minute * 100 + second on the bar's date, by the same rules.
void MetaStockTimeToTime(float time, LONGLONG date, LONGLONG* result);

// What a data record holds for a field count and time frame; valid is FALSE for counts other
// than 5 to 8.
struct TMetaStockLayout {
    BOOL valid = FALSE;
    BOOL hasTime = FALSE;
    BOOL hasOpen = FALSE;
    BOOL hasOpenInterest = FALSE;
    int recordSize = 0;
};
TMetaStockLayout GetMetaStockLayout(int fieldCount, BOOL intraday);

// One decoded data record. time is 0 for records without a time field, open 0 without an open.
struct TMetaStockBar {
    LONGLONG date = 0;
    LONGLONG time = 0;
    float open = 0, high = 0, low = 0, close = 0, volume = 0, openInterest = 0;
};
// Decodes the record that starts at record (layout.recordSize bytes); raises as the date and
// time conversions do.
TMetaStockBar DecodeMetaStockRecord(const BYTE* record, const TMetaStockLayout& layout);

class CMetaStockReader {
public:
    CMetaStockReader() = default;
    CMetaStockReader(const CMetaStockReader&) = delete;
    CMetaStockReader& operator=(const CMetaStockReader&) = delete;

    // Reads the folder's index files into the table: XMASTER first, then EMASTER, or MASTER when
    // the folder has no EMASTER. TRUE when an index file was read.
    BOOL LoadMasterFiles(const CString& folder);
    // The data file of a file number in the current folder; the stored folder loses its trailing
    // separators. An existing file of another letter case is answered by its own name.
    CString GetDataFilePath(int fileNumber);
    // The first record whose 13-character symbol key equals symbol ignoring case. Period -1 takes
    // any record; another period asks for an intraday record whose bars have that interval.
    TMetaStockRecord* FindSymbolRecord(int dataType, const CString& symbol, int period);
    TMetaStockRecord* FindRecordByFilePath(const CString& path);
    // Reads the newest maxEntries bars of a record into the IData object of the container.
    BOOL ReadSecurityData(int dataType, TMetaStockRecord* record, int maxEntries, CCOMContainer* container);

    TMetaStockRecord* GetRecords() { return m_Records.empty() ? nullptr : m_Records.data(); }
    int GetRecordCount() const { return m_nRecordCount; }
    int GetXMasterRecordCount() const { return m_nXMasterCount; }
    BOOL IsLoaded() const { return m_bLoaded; }
    CString GetFolder() const { return m_strFolder; }

    static CString GetDataFileName(int fileNumber);

private:
    // Reads a few bars of an intraday record to learn its interval.
    BOOL HasIntervalPeriod(int dataType, TMetaStockRecord* record, int period);

    std::vector<TMetaStockRecord> m_Records;
    int m_nXMasterCount = 0;
    int m_nRecordCount = 0;
    BOOL m_bLoaded = FALSE;
    CString m_strFolder;
};

// The path of name inside folder, matched ignoring case; empty when there is none.
CString FindFileIgnoringCase(const CString& folder, const char* name);
// Reads a whole file opened for reading with sharing allowed to all; FALSE when it does not open.
BOOL ReadWholeFile(const CString& path, std::vector<BYTE>& contents);
