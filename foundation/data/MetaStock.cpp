/*
 * Turns a folder's binary index files into one in-memory table of records, and decodes fixed-size
 * bar records into floats and local times. LoadMasterFiles fills the table and remembers the
 * folder; the Find methods and GetDataFilePath then work from those two, so it has to run first.
 * Record counts are bounded by the real file size before anything is copied, because the headers
 * are only claims. For bars, GetMetaStockLayout decides which fields exist, and
 * DecodeMetaStockRecord walks them in order through the number, date and time conversions. Bad
 * dates and times leave by exception, while file problems come back as FALSE or an empty path.
 */
#include "foundation/data/MetaStock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/core/Exception.h"
#include "platform/core/Time.h"

namespace {

// The count is a four-byte integer at bytes 10 to 13, so a file needs at least 14 bytes before it
// can be read.
constexpr int kXMasterCountOffset = 10;
constexpr int kXMasterHeaderBytes = 14; // through the record count
constexpr int kCountHeaderBytes = 2;

// Assembles the value byte by byte, low byte first, so neither alignment nor the host's byte order
// matters: 2C 01 gives 300.
WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

int ReadInt(const BYTE* p)
{
    // The bytes are widened to DWORD first, so that shifting the top one by 24 cannot overflow a
    // signed int. A count with its top bit set comes out negative, and RecordsInFile turns that
    // into 0.
    return static_cast<int>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                            (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

// Copies at most n bytes of a text field that need not be terminated.
CString FieldText(const char* field, size_t n)
{
    return CString(std::string(field, strnlen(field, n)).c_str());
}

// Folders copied from Windows arrive with backslashes.
CString NormaliseFolder(const CString& folder)
{
    CString normal = folder;
    normal.Replace('\\', '/');
    return normal;
}

CString TrimTrailingSeparators(const CString& folder)
{
    CString trimmed = folder;
    // Stopping at one character keeps the root folder "/" from becoming an empty path.
    while (trimmed.GetLength() > 1 && (trimmed.Right(1) == "/" || trimmed.Right(1) == "\\"))
        trimmed = trimmed.Left(trimmed.GetLength() - 1);
    return trimmed;
}

// The records that lie wholly inside the file, at most the count its header claims.
int RecordsInFile(size_t fileSize, int recordSize, int claimed)
{
    // The size test also protects the subtraction below: with no whole record, 0 - 1 would wrap to
    // a huge unsigned count. For example, 160 bytes of 53-byte records hold 3 whole ones, less the
    // header 2, even if 5 are claimed.
    if (claimed <= 0 || fileSize < static_cast<size_t>(recordSize)) return 0;
    const size_t whole = fileSize / static_cast<size_t>(recordSize) - 1; // record 0 is the header
    return static_cast<int>(std::min<size_t>(whole, static_cast<size_t>(claimed)));
}

} // namespace

// ---- directory records ----------------------------------------------------------------------------

void TMetaStockRecord::SetFromMaster(const BYTE* record)
{
    // Clearing first also terminates the texts: the 16 name bytes and 13 symbol bytes copied below
    // are shorter than their fields, so zeros follow them.
    std::memset(this, 0, sizeof(*this));
    // A single byte, so records from this index have numbers up to 255 and name DAT files.
    m_wFileNumber = record[0];
    m_nFieldCount = record[4];
    std::memcpy(m_szName, record + 7, 16);
    m_cTimeFrame = static_cast<char>(record[33]);
    std::memcpy(m_szSymbol, record + 36, kSymbolKeyLength);
}

void TMetaStockRecord::SetFromEMaster(const BYTE* record)
{
    std::memset(this, 0, sizeof(*this));
    m_wFileNumber = record[2];
    m_nFieldCount = record[6];
    std::memcpy(m_szSymbol, record + 11, kSymbolKeyLength);
    std::memcpy(m_szName, record + 32, 16);
    m_cTimeFrame = static_cast<char>(record[60]);
}

CString TMetaStockRecord::GetSymbol() const
{
    return FieldText(m_szSymbol, sizeof(m_szSymbol));
}

CString TMetaStockRecord::GetName() const
{
    return FieldText(m_szName, sizeof(m_szName));
}

// Strictly less, so equal names give FALSE both ways, as std::sort requires of its ordering.
BOOL CompareMetaStockRecords(const TMetaStockRecord& first, const TMetaStockRecord& second)
{
    CString a = first.GetName();
    CString b = second.GetName();
    a.MakeLower();
    b.MakeLower();
    return std::strcmp(a, b) < 0;
}

// ---- encodings ------------------------------------------------------------------------------------

void MBFToIEEE(const void* stored, float* result)
{
    const BYTE* b = static_cast<const BYTE*>(stored);
    const DWORD w = static_cast<DWORD>(ReadInt(b));
    const DWORD exponent = w >> 24;
    // An exponent byte of 0 is zero in this format; 1 has no normal IEEE counterpart.
    if (exponent < 2) {
        *result = 0.0f;
        return;
    }
    // The sign moves from bit 23 to bit 31, the exponent drops by 2 and the 23 fraction bits stay
    // put. Bytes 00 00 00 81 have exponent 129, which becomes 127 and gives 1.0. The largest
    // exponent, 255, becomes 253, so the result is never infinite or NaN.
    const DWORD bits = ((w & 0x00800000u) << 8) | ((exponent - 2) << 23) | (w & 0x007FFFFFu);
    std::memcpy(result, &bits, sizeof(bits));
}

namespace {

LONGLONG LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    __time64_t value = 0;
    if (!QxLocalFieldsToTime(t, -1, &value)) AfxThrowOleException(E_INVALIDARG);
    return value;
}

bool DateFieldsValid(LONGLONG year, LONGLONG month, LONGLONG day)
{
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

void MetaStockDateToTime(float date, LONGLONG* result)
{
    // Bounding the value first keeps the cast to an integer defined.
    if (!std::isfinite(date) || std::fabs(date) > 1.0e9f) AfxThrowOleException(E_FAIL);
    // Adding 19000000 gives a plain year-month-day number: 1240315 becomes 20240315, which splits
    // into 2024, 3 and 15. A date of 0 gives month 0 and is refused.
    const LONGLONG v = static_cast<LONGLONG>(date) + 19000000;
    const LONGLONG year = v / 10000;
    const LONGLONG month = (v - year * 10000) / 100;
    const LONGLONG day = v - year * 10000 - month * 100;
    if (!DateFieldsValid(year, month, day)) AfxThrowOleException(E_FAIL);
    *result = LocalTime(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0, 0, 0);
}

void MetaStockTimeToTime(float time, LONGLONG date, LONGLONG* result)
{
    // The comparison bounds the hour at 23, but minutes and seconds still need the later check:
    // 93015 splits into 9, 30 and 15, while 96000 yields minute 60 and raises.
    if (!std::isfinite(time) || time < 0.0f || time >= 240000.0f) AfxThrowOleException(E_FAIL);
    const int hour = static_cast<int>(std::trunc(time / 10000.0f));
    const float r = time - 10000.0f * static_cast<float>(hour);
    const int minute = static_cast<int>(std::trunc(r / 100.0f));
    const float s = r - 100.0f * static_cast<float>(minute);
    const int second = static_cast<int>(std::trunc(s));

    // These zeros make a failed localtime_r fail the date check below. The time is rebuilt from
    // calendar fields, not added to midnight as seconds, so it stays the wall-clock time on days
    // when the clocks change.
    int year = 0, month = 0, day = 0;
    const time_t when = static_cast<time_t>(date);
    struct tm t {};
    if (localtime_r(&when, &t)) {
        year = t.tm_year + 1900;
        month = t.tm_mon + 1;
        day = t.tm_mday;
    }
    if (!DateFieldsValid(year, month, day) || hour >= 24 || minute < 0 || minute >= 60 || second < 0 ||
        second >= 60)
        AfxThrowOleException(E_FAIL);
    *result = LocalTime(year, month, day, hour, minute, second);
}

TMetaStockLayout GetMetaStockLayout(int fieldCount, BOOL intraday)
{
    TMetaStockLayout layout;
    // The returned layout then has valid FALSE and recordSize 0.
    if (fieldCount < 5 || fieldCount > 8) return layout;
    layout.valid = TRUE;
    layout.recordSize = 4 * fieldCount;
    switch (fieldCount) {
    // Five fields are the minimum: date, high, low, close and volume. Each flag set below adds one
    // more, so the flags always add up to fieldCount.
    case 5: break;
    case 6:
        layout.hasTime = intraday;
        layout.hasOpen = !intraday;
        break;
    case 7:
        layout.hasTime = intraday;
        layout.hasOpen = TRUE;
        layout.hasOpenInterest = !intraday;
        break;
    default:
        layout.hasTime = TRUE;
        layout.hasOpen = TRUE;
        layout.hasOpenInterest = TRUE;
        break;
    }
    return layout;
}

TMetaStockBar DecodeMetaStockRecord(const BYTE* record, const TMetaStockLayout& layout)
{
    float field[8] = {};
    const int count = layout.recordSize / 4;
    for (int i = 0; i < count && i < 8; ++i)
        MBFToIEEE(record + 4 * i, &field[i]);

    TMetaStockBar bar;
    // Optional fields shift the later ones, so the reads must stay in this order. A daily record
    // of 7 fields has open at index 1, high at 2, volume at 5 and open interest at 6.
    int next = 0;
    const float dateNumber = field[next++];
    const float timeNumber = layout.hasTime ? field[next++] : 0.0f;
    if (layout.hasOpen) bar.open = field[next++];
    bar.high = field[next++];
    bar.low = field[next++];
    bar.close = field[next++];
    bar.volume = field[next++];
    if (layout.hasOpenInterest) bar.openInterest = field[next++];

    // The date goes first because the time conversion takes its calendar day from bar.date.
    MetaStockDateToTime(dateNumber, &bar.date);
    if (layout.hasTime) MetaStockTimeToTime(timeNumber, bar.date, &bar.time);
    return bar;
}

// ---- files ----------------------------------------------------------------------------------------

CString FindFileIgnoringCase(const CString& folder, const char* name)
{
    const CString dir = TrimTrailingSeparators(NormaliseFolder(folder));
    const CString exact = dir + "/" + name;
    struct stat st {};
    // An exact match avoids scanning the folder and wins over names in another case. Only regular
    // files count, so a directory of that name is passed over.
    if (stat(exact, &st) == 0 && S_ISREG(st.st_mode)) return exact;

    DIR* d = opendir(dir.IsEmpty() ? "." : static_cast<const char*>(dir));
    if (!d) return {};
    CString found;
    while (const dirent* entry = readdir(d)) {
        // If several names differ only in case, the first regular file in directory order is
        // taken.
        if (strcasecmp(entry->d_name, name) != 0) continue;
        const CString candidate = dir + "/" + entry->d_name;
        if (stat(candidate, &st) == 0 && S_ISREG(st.st_mode)) {
            found = candidate;
            break;
        }
    }
    closedir(d);
    return found;
}

BOOL ReadWholeFile(const CString& path, std::vector<BYTE>& contents)
{
    contents.clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    struct stat st {};
    // Opening a directory for reading can succeed, so the file type is checked too.
    BOOL ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        contents.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < contents.size()) {
            const ssize_t n = read(fd, contents.data() + done, contents.size() - done);
            // A read interrupted by a signal is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // The buffer shrinks to the bytes actually read, so callers must go by its size.
        contents.resize(done);
    }
    close(fd);
    return ok;
}

// ---- the reader -----------------------------------------------------------------------------------

BOOL CMetaStockReader::LoadMasterFiles(const CString& folder)
{
    m_nXMasterCount = 0;
    m_nRecordCount = 0;
    BOOL result = FALSE;
    std::vector<BYTE> file;

    const CString xmaster = FindFileIgnoringCase(folder, "XMASTER");
    if (!xmaster.IsEmpty() && ReadWholeFile(xmaster, file)) {
        m_Records.clear();
        const int claimed =
            file.size() >= kXMasterHeaderBytes ? ReadInt(file.data() + kXMasterCountOffset) : 0;
        const int count = RecordsInFile(file.size(), TMetaStockRecord::kSize, claimed);
        m_Records.resize(static_cast<size_t>(count));
        // The struct matches the file's record byte for byte, so the block is copied whole,
        // starting after the header record.
        if (count > 0)
            std::memcpy(m_Records.data(), file.data() + TMetaStockRecord::kSize,
                        static_cast<size_t>(count) * TMetaStockRecord::kSize);
        m_nXMasterCount = m_nRecordCount = count;
        result = TRUE;
    }

    // EMASTER stands in for MASTER whenever it exists, even when it cannot be read.
    const CString emaster = FindFileIgnoringCase(folder, "EMASTER");
    const BOOL useEMaster = !emaster.IsEmpty();
    const CString index = useEMaster ? emaster : FindFileIgnoringCase(folder, "MASTER");
    const int recordSize = useEMaster ? TMetaStockRecord::kEMasterSize : TMetaStockRecord::kMasterSize;
    if (!index.IsEmpty() && ReadWholeFile(index, file)) {
        // Without XMASTER records, entries from an earlier load are dropped here; otherwise the
        // resize below keeps the XMASTER ones in front.
        if (m_nXMasterCount == 0) m_Records.clear();
        const int claimed = file.size() >= kCountHeaderBytes ? ReadWord(file.data()) : 0;
        const int count = RecordsInFile(file.size(), recordSize, claimed);
        m_Records.resize(static_cast<size_t>(m_nXMasterCount + count));
        // Record 0 is the header, so k starts at 1. With 3 XMASTER records, file record 1 lands at
        // index 3.
        for (int k = 1; k <= count; ++k) {
            const BYTE* source = file.data() + static_cast<size_t>(k) * recordSize;
            TMetaStockRecord& target = m_Records[static_cast<size_t>(m_nXMasterCount + k - 1)];
            useEMaster ? target.SetFromEMaster(source) : target.SetFromMaster(source);
        }
        m_nRecordCount = m_nXMasterCount + count;
        result = TRUE;
    }
    file.clear();

    // Sorting mixes the two sources, so m_nXMasterCount is afterwards a count and no longer a
    // boundary in the table. Without XMASTER records the file's own order stays.
    if (m_nXMasterCount > 0)
        std::sort(m_Records.begin(), m_Records.end(),
                  [](const TMetaStockRecord& a, const TMetaStockRecord& b) {
                      return CompareMetaStockRecords(a, b);
                  });
    // Both counts are already 0 here. The folder is replaced even when loading failed.
    if (!result) m_Records.clear();
    m_strFolder = folder;
    m_bLoaded = result;
    return result;
}

CString CMetaStockReader::GetDataFilePath(int fileNumber)
{
    m_strFolder = TrimTrailingSeparators(m_strFolder);
    const CString name = GetDataFileName(fileNumber);
    const CString existing = FindFileIgnoringCase(m_strFolder, name);
    if (!existing.IsEmpty()) return existing;
    // No such file exists, but the caller still gets the path it would have.
    return TrimTrailingSeparators(NormaliseFolder(m_strFolder)) + "/" + name;
}

TMetaStockRecord* CMetaStockReader::FindRecordByFilePath(const CString& path)
{
    CString wanted = NormaliseFolder(path);
    // Builds the path of each record in turn, with file system lookups each time, so a search
    // costs more as the table grows. The match is on the whole path, so wanted must spell the
    // folder as it was loaded.
    for (int i = 0; i < m_nRecordCount; ++i) {
        if (GetDataFilePath(m_Records[static_cast<size_t>(i)].GetFileNumber()).CompareNoCase(wanted) == 0)
            return &m_Records[static_cast<size_t>(i)];
    }
    return nullptr;
}

TMetaStockRecord* CMetaStockReader::FindSymbolRecord(int dataType, const CString& symbol, int period)
{
    if (!m_bLoaded || m_nRecordCount == 0) return nullptr;
    for (int i = 0; i < m_nRecordCount; ++i) {
        TMetaStockRecord& record = m_Records[static_cast<size_t>(i)];
        // Only the first 13 characters are compared, so a longer symbol passed in never matches.
        const CString key = FieldText(record.m_szSymbol, TMetaStockRecord::kSymbolKeyLength);
        if (key.CompareNoCase(symbol) != 0) continue;
        // Returned without checking that the data file exists. The pointer refers into the table
        // and must not be kept across another load.
        if (period == -1) return &record;
        // The cheap tests come before the file lookup and the interval check. A failed test moves
        // on, since another record may carry the same symbol with a different interval.
        if (!record.IsIntraday()) continue;
        if (FindFileIgnoringCase(m_strFolder, GetDataFileName(record.GetFileNumber())).IsEmpty()) continue;
        // This changes the stored record, so the count of 7 stays in the table even if the
        // interval does not match.
        if (record.GetFileNumber() > 255) record.m_nFieldCount = 7;
        if (HasIntervalPeriod(dataType, &record, period)) return &record;
    }
    return nullptr;
}

CString CMetaStockReader::GetDataFileName(int fileNumber)
{
    CString name;
    // File 255 is F255.DAT and file 256 is F256.MWD.
    name.Format("F%i.%s", fileNumber, fileNumber <= 255 ? "DAT" : "MWD");
    return name;
}
