// The document's files: the list file, a portfolio file taken into the list, and the save of a
// list whose path is a portfolio's.
#include <cstring>

#include "fetchdesk/FetchdeskDoc.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/File.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "portfolio/Portfolio.h"
#include "portfolio/RealTimeNet.h"
#include "portfolio/ServerTradeSignalClasses.h"

namespace {

constexpr int kThrowArchiveErrors = 1;
constexpr const char* kPortfolioExtension = ".nnp";
constexpr const char* kListExtension = ".fdk";
constexpr const char* kListDefaultExtension = "fdk";
// The smallest entry on file: two empty strings (a length byte each) and the time.
constexpr ULONGLONG kSmallestEntryBytes = 1 + 1 + 8;

// The path with a list file's extension in place of a portfolio's.
CString AsListFileName(const CString& path)
{
    if (!CFetchdeskDoc::IsPortfolioFile(path)) return path;
    return path.Left(path.GetLength() - GetFileExtension(path).GetLength()) + kListExtension;
}

// What reading a portfolio needs of the program: the investments' trade signals made by the
// trade-signal server and their real-time networks, as the main program has them.
void InstallPortfolioReading()
{
    SetTradeSignalClasses(&CServerTradeSignalClasses::Instance());
    InstallRealTimeNetFactory();
}

// The tag and the version: written as the current version; on loading, another tag or a version
// outside the range raises its archive error naming the program.
void SerializeListFileHeader(CArchive& ar)
{
    char tag[CFetchdeskDoc::kListFileTagLength + 1] = {};
    std::memcpy(tag, CFetchdeskDoc::kListFileTag, CFetchdeskDoc::kListFileTagLength);
    double version = CFetchdeskDoc::kListFileVersion;
    SerializeFileHeader(
        ar, version, TRange<double>(CFetchdeskDoc::kListFileVersionMin, CFetchdeskDoc::kListFileVersion), tag,
        CFetchdeskDoc::kListFileTagLength, kThrowArchiveErrors, CFetchdeskDoc::kOwnerName);
}

} // namespace

BOOL CFetchdeskDoc::IsPortfolioFile(const CString& path)
{
    return GetFileExtension(path).CompareNoCase(kPortfolioExtension) == 0 ? TRUE : FALSE;
}

void CFetchdeskDoc::Serialize(CArchive& ar)
{
    const CFile* file = ar.GetFile();
    if (file && IsPortfolioFile(file->GetFilePath())) {
        ImportPortfolio(ar);
        return;
    }
    if (ar.IsStoring())
        StoreListFile(ar);
    else
        LoadListFile(ar);
}

void CFetchdeskDoc::StoreListFile(CArchive& ar)
{
    SerializeListFileHeader(ar);
    ar << GetEntryCount() << m_RangeStart << m_RangeEnd << m_UseCurrentDay << m_DateRange;
    for (const stSymbolEntry& entry : m_Entries)
        ar << entry.Symbol << entry.DataFileLoc << entry.LastUpdated;
}

void CFetchdeskDoc::LoadListFile(CArchive& ar)
{
    SerializeListFileHeader(ar);
    int count = 0, useCurrentDay = 0, range = 0;
    CTime start, end;
    ar >> count >> start >> end >> useCurrentDay >> range;
    CheckArchiveCount(ar, count, kSmallestEntryBytes, kOwnerName);
    // The whole list first: a file that ends early leaves the document as it was.
    std::vector<stSymbolEntry> entries(static_cast<size_t>(count));
    for (stSymbolEntry& entry : entries)
        ar >> entry.Symbol >> entry.DataFileLoc >> entry.LastUpdated;

    m_RangeStart = start;
    m_RangeEnd = useCurrentDay ? CTime::GetCurrentTime() : end;
    m_UseCurrentDay = useCurrentDay;
    // An unknown code has no span to keep: the file's own dates stand.
    ApplyDateRange(range >= kRangeCustom && range < kRangeCount ? range : kRangeCustom);
    SetModifiedFlag(FALSE);
    m_Entries = std::move(entries);
    PostToView(UM_FILELOADED);
}

void CFetchdeskDoc::ImportPortfolio(CArchive& ar)
{
    if (!ar.IsLoading()) return;
    InstallPortfolioReading();
    CPortfolio portfolio;
    portfolio.Serialize(ar);
    AddPortfolioEntries(portfolio);
}

int CFetchdeskDoc::AddPortfolioEntries(const CPortfolio& portfolio)
{
    const int before = GetEntryCount();
    for (int g = 0; g < static_cast<int>(portfolio.Groups.size()); ++g) {
        const CPortfolioGroup* group = portfolio.GetGroup(g);
        if (!group) continue;
        // The accessor also reaches a group's pending entries: only its investments count.
        const int count = group->GetInvestmentCount();
        for (int i = 0; i < count; ++i) {
            const CZEVAPortfolioInvestment* investment = group->GetInvestment(i);
            if (!investment) continue;
            stSymbolEntry entry;
            entry.Symbol = investment->GetSymbol();
            entry.DataFileLoc = investment->GetDataLocation();
            if (!ContainsDataFile(entry)) AddEntry(entry);
        }
    }
    const int added = GetEntryCount() - before;
    if (added > 0) PostToView(UM_FILELOADED);
    return added;
}

BOOL CFetchdeskDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    const CString given = lpszPathName ? lpszPathName : "";
    if (!given.IsEmpty() && !IsPortfolioFile(given)) return CDocument::DoSave(given, bReplace);
    // Save As, or a list taken from a portfolio: the portfolio file is never written, so a list
    // file name is asked for, starting from the portfolio's name.
    CString name =
        AsListFileName(given.IsEmpty() ? (m_strPathName.IsEmpty() ? m_strTitle : m_strPathName) : given);
    for (;;) {
        if (!PromptListFileName(name)) return FALSE;
        if (!IsPortfolioFile(name)) break;
        name = AsListFileName(name);
    }
    return CDocument::DoSave(name, bReplace);
}

BOOL CFetchdeskDoc::PromptListFileName(CString& fileName)
{
    if (m_pDocTemplate) return m_pDocTemplate->DoPromptFileName(fileName, FALSE);
    CFileDialog dialog(FALSE, kListDefaultExtension, fileName,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, kListFileFilter);
    if (dialog.DoModal() != IDOK) return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}
