/*
 * Reads and writes a whole portfolio on an archive, in the order header, current position, group
 * count, then the group records with their investments and log. Saving writes the newest layout,
 * while loading picks one of three group readers by the file version. LoadPortfolioFile reads into
 * a separate portfolio and swaps the groups over once the read has finished, so an exception on
 * the way leaves the caller's portfolio alone. SavePortfolioFile runs the same Serialize inside a
 * file-replacing write. Reader and writer share no field table, so a change to the order of one
 * must be mirrored in the other.
 */
#include "portfolio/PortfolioFile.h"

#include <cstring>
#include <memory>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/ReplaceFile.h"
#include "portfolio/Portfolio.h"

const char kPortfolioSignature[kPortfolioSignatureBytes + 1] = "ZEVAPortfolio";
const char kBadGroupVersionText[] =
    "Incorrect Portfolio Group Version\nPlease Contact Quarvex Technologies at\n%s\nfor further assistance.";

namespace {

// The fewest bytes a group record of any form takes: an empty name, the counts, flags, the update
// period and the saved-at time.
constexpr ULONGLONG kMinGroupRecordBytes = 37;
// The fewest bytes an investment record of any form takes (the early form's fixed fields).
constexpr ULONGLONG kMinInvestmentRecordBytes = 33;

CString SupportAddress(const CPortfolio* portfolio)
{
    // Gives an empty text without a portfolio or program manager, which leaves the address line of
    // the message blank.
    return portfolio && portfolio->ProgramManager ? portfolio->ProgramManager->GetSupportAddress() : CString();
}

// The support address the group readers name; set by the portfolio that reads them.
thread_local const CPortfolio* t_reader = nullptr;

} // namespace

// ---- the group records -----------------------------------------------------------------------------------

void CPortfolioGroup::LoadInvestments(CArchive& ar, int count, bool early)
{
    // Drops what the group held and creates count default investments, which the loop then fills
    // one by one. The count must have passed ReadInvestmentCount first, because the objects are
    // allocated here before their data is read.
    SetInvestmentCount(count);
    for (int i = 0; i < InvestmentCount; ++i) {
        CZEVAPortfolioInvestment* inv = Investments[i];
        inv->Position = i;
        inv->GroupIndex = Index;
        if (early) inv->LoadEarly(ar);
        else inv->Serialize(ar);
    }
}

namespace {
void FinishPeriod(CTimeSpan& period)
{
    // Raises a shorter period from the file to the minimum; longer periods stay as they were read.
    if (period.GetTotalSeconds() < CPortfolioGroup::kMinUpdateSeconds)
        period = CTimeSpan(CPortfolioGroup::kMinUpdateSeconds);
}

int ReadInvestmentCount(CArchive& ar)
{
    int count = 0;
    ar >> count;
    // The check runs before LoadInvestments allocates, with the smallest record size, so it holds
    // for the early form as well as the later ones.
    CheckArchiveCount(ar, count, kMinInvestmentRecordBytes, "CPortfolioGroup");
    return count;
}
} // namespace

void CPortfolioGroup::Serialize(CArchive& ar)
{
    CSingleLock lock(&Lock, TRUE);
    int version = kRecordVersion;
    if (ar.IsStoring()) {
        const int expanded = Expanded.load(), reserved = 0;
        // The load below reads these fields in this same order. The count comes third, ahead of
        // the flags, and the investments and the log follow the fixed fields.
        ar << version << Name << InvestmentCount << expanded << LogEnabled << UpdatePeriod << CTime(QxNow()) << GroupFlag
           << reserved;
        for (int i = 0; i < InvestmentCount; ++i) {
            Investments[i]->Position = i;
            Investments[i]->GroupIndex = Index;
            Investments[i]->Serialize(ar);
        }
        Log.Serialize(ar);
        return;
    }
    SerializeRangedInt(ar, version, TRange<int>(0, kRecordVersion), 1, "CPortfolioGroup");
    int expanded = 0, reserved = 0;
    CTime savedAt;
    ar >> Name;
    const int count = ReadInvestmentCount(ar);
    // The saved-at time and the reserved number are read only to move past them; nothing keeps
    // their values.
    ar >> expanded >> LogEnabled >> UpdatePeriod >> savedAt >> GroupFlag >> reserved;
    Expanded.store(expanded);
    FinishPeriod(UpdatePeriod);
    // Records older than the current version get the flag 1 whatever number was read for it.
    if (version < kRecordVersion) GroupFlag = 1;
    LoadInvestments(ar, count, false);
    Log.Serialize(ar);
}

void CPortfolioGroup::LoadOldForm(CArchive& ar, bool late)
{
    // The old forms can only be loaded. The check comes before the lock and the first read, so a
    // storing archive is refused untouched.
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::badClass,
                                 late ? "CPortfolioGroup Late v2.xx" : "CPortfolioGroup Early v2.xx");
    CSingleLock lock(&Lock, TRUE);
    // The log leads the record in the old forms, whereas the current form has it after the
    // investments.
    Log.SerializeOld(ar);
    // Only the late form carries a version number, and 1 is the one value accepted. The early form
    // goes straight on to the name.
    if (late) {
        int version = 0;
        ar >> version;
        if (version != 1) {
            CString text;
            text.Format(kBadGroupVersionText, SupportAddress(t_reader).GetString());
            AfxThrowArchiveException(CArchiveException::badSchema, text);
        }
    }
    int expanded = 0, unused = 0;
    CTime savedAt;
    ar >> Name;
    const int count = ReadInvestmentCount(ar);
    ar >> expanded >> unused >> unused >> LogEnabled >> UpdatePeriod >> savedAt;
    Expanded.store(expanded);
    FinishPeriod(UpdatePeriod);
    GroupFlag = 1;
    LoadInvestments(ar, count, !late);
}

void CPortfolioGroup::LoadLate(CArchive& ar)
{
    LoadOldForm(ar, true);
}

void CPortfolioGroup::LoadEarly(CArchive& ar)
{
    LoadOldForm(ar, false);
}

// ---- the portfolio -----------------------------------------------------------------------------------------

void CPortfolio::Serialize(CArchive& ar)
{
    char signature[kPortfolioSignatureBytes + 1] = {};
    std::memcpy(signature, kPortfolioSignature, kPortfolioSignatureBytes);
    double version = kPortfolioFileVersion;
    if (ar.IsStoring()) {
        // The header goes out before the lock is taken, as it uses constants and no member of the
        // portfolio.
        SerializeFileHeader(ar, version, TRange<double>(kPortfolioFileVersionMin, kPortfolioFileVersion), signature,
                            kPortfolioSignatureBytes, 1, "CPortfolio");
        CSingleLock lock(&Lock, TRUE);
        ar << CurrentGroup << CurrentInvestment << GroupCount;
        for (CPortfolioGroup* g : Groups) g->Serialize(ar);
        return;
    }
    SerializeFileHeader(ar, version, TRange<double>(kPortfolioFileVersionMin, kPortfolioFileVersion), signature,
                        kPortfolioSignatureBytes, 1, "CPortfolio");
    // Comes before the lock, in line with the rule that a deletion waits for the workers before it
    // locks.
    RemoveAllGroups();
    CSingleLock lock(&Lock, TRUE);
    CurrentGroup = CurrentInvestment = 0;
    int group = 0, investment = 0;
    ar >> group >> investment;
    // Version 2.0 alone has one more string here; skipping this read would shift the fields after
    // it. The exact comparison works because 2.0 has an exact double value.
    if (version == 2.0) {
        CString unused;
        ar >> unused;
    }
    const int count = ReadArchiveCount(ar, kMinGroupRecordBytes, "CPortfolio");
    CurrentGroup = group;
    CurrentInvestment = investment;
    for (int i = 0; i < count; ++i) AddGroup(new CPortfolioGroup());
    const CPortfolio* previous = t_reader;
    // SupportAddress finds the portfolio through this pointer when a late group record has a wrong
    // version. The destructor of restore puts the earlier value back even when a reader throws, so
    // the thread keeps no pointer to a portfolio that is gone.
    t_reader = this;
    struct Restore {
        const CPortfolio* previous;
        ~Restore() { t_reader = previous; }
    } restore{previous};
    for (CPortfolioGroup* g : Groups) {
        // A 2.01 file takes the early reader, 2.02 up to but not including 3.0 the late one, and
        // 3.0 the current one.
        if (version < 2.02) g->LoadEarly(ar);
        else if (version < 3.0) g->LoadLate(ar);
        else g->Serialize(ar);
    }
}

// ---- the file ---------------------------------------------------------------------------------------------

namespace {
CString ErrorText(const CException& e, const CString& path)
{
    if (const auto* archive = dynamic_cast<const CArchiveException*>(&e)) {
        // The version, tag and schema errors carry their whole message in place of a name.
        if (archive->m_strFileName.Find(' ') >= 0 || archive->m_strFileName.Find('\n') >= 0)
            return archive->m_strFileName;
        // The exception is rebuilt with the same cause and the path, so that the text names the
        // file.
        CArchiveException named(archive->m_cause, path);
        return named.GetErrorText();
    }
    CString text = e.GetErrorText();
    return text.IsEmpty() ? CString("The portfolio file could not be read or written: ") + path : text;
}
} // namespace

CString LoadPortfolioFile(const CString& path, CPortfolio& portfolio)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return "The portfolio file could not be opened: " + path;
    auto read = std::make_unique<CPortfolio>();
    // The fresh portfolio needs the manager during the read, as the version error of an old group
    // record asks it for the support address.
    read->ProgramManager = portfolio.ProgramManager;
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_strFileName = path;
        read->Serialize(ar);
    } catch (const CException& e) {
        return ErrorText(e, path);
    }
    // Waiting must come before locking: a worker that still has to take this lock could not finish
    // if it were held here.
    portfolio.WaitForWorkers();
    CSingleLock lock(&portfolio.Lock, TRUE);
    portfolio.DeleteAllGroups();
    {
        CSingleLock readLock(&read->Lock, TRUE);
        // The swap hands over ownership of the groups without copying them. Only the groups and
        // the position change hands; the other members of portfolio keep their values.
        portfolio.Groups.swap(read->Groups);
        portfolio.GroupCount = read->GroupCount;
        read->GroupCount = 0;
        portfolio.CurrentGroup = read->CurrentGroup;
        portfolio.CurrentInvestment = read->CurrentInvestment;
    }
    return CString();
}

CString SavePortfolioFile(const CString& path, CPortfolio& portfolio)
{
    try {
        const BOOL written = WriteFileReplacing(path, [&](CFile& file) {
            CArchive ar(&file, CArchive::store);
            ar.m_strFileName = path;
            portfolio.Serialize(ar);
            // Closing flushes the archive's buffer inside the callback, so a failed last write
            // throws before true reports the file as complete.
            ar.Close();
            return true;
        });
        if (written) return CString();
        // What the system refused (a full disk, the file-size limit, a folder that cannot be written).
        const auto osError = static_cast<LONG>(::GetLastError());
        return CFileException(CFileException::OsErrorToException(osError), osError, path).GetErrorText();
    } catch (const CException& e) {
        return ErrorText(e, path);
    }
}
