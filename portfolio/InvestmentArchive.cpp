// The "CInvestment" record: version 11 written, versions 1 to 11 read.
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/FileStatus.h"
#include "platform/core/Path.h"
#include "portfolio/Investment.h"

namespace {
// The smallest stored alert: a version int and the 16 bytes of version 3.
constexpr ULONGLONG kAlertMinBytes = 20;

// Old is matched against the whole symbol, but replaced wherever it occurs in the data file's
// path.
struct TBreadthSymbol {
    const char* Old;
    const char* New;
};
constexpr TBreadthSymbol kBreadthSymbols[] = {
    {"^ADVN", "IINA.Z"}, {"^ADVT", "IIQA.Z"}, {"^DECN", "IIND.Z"}, {"^DECT", "IIQD.Z"}, {"^DVOL", "VIND.Z"},
    {"^DVOT", "VIQD.Z"}, {"^NHIN", "FINH.Z"}, {"^NHIQ", "FIQH.Z"}, {"^NLON", "FINL.Z"}, {"^NLOQ", "FIQL.Z"},
    {"^TICK", "TICK.Z"}, {"^TICT", "TRQT.Z"}, {"^TRIN", "TRIN.Z"}, {"^UVOL", "VINA.Z"}, {"^UVOT", "VIQA.Z"},
};

// Reads and drops n values of type T. The type must match what was stored, since its width decides
// where the next field begins.
template <class T> void Skip(CArchive& ar, int n = 1)
{
    for (int i = 0; i < n; ++i) {
        T unused{};
        ar >> unused;
    }
}

float ReadFloat(CArchive& ar)
{
    return ReadDoubleAsFloat(ar);
}

// Versions before 11 hold the quote time as a CTime; version 11 streams the CTimeEx itself.
CTimeEx ReadTime(CArchive& ar)
{
    CTime t;
    ar >> t;
    return CTimeEx(t);
}
} // namespace

void CInvestment::SerializeTransactions(CArchive& ar, int count)
{
    Transactions.InvalidateSummaries();
    if (ar.IsStoring()) {
        for (int i = 0; i < count; ++i) Transactions.GetTransaction(i)->Serialize(ar);
        return;
    }
    Transactions.RemoveAllTransactions();
    Transactions.ReserveTransactions(count);
    for (int i = 0; i < count; ++i) {
        TTransaction t;
        t.Serialize(ar);
        // A single transaction with no shares, price, commission or fees stands for an empty list.
        // It is dropped only after being read, so the archive is already past it.
        if (t.Shares == 0 && t.Price == 0 && t.Commission == 0 && t.Fees == 0 && count == 1) {
            Transactions.RemoveAllTransactions();
            break;
        }
        // Fills in a missing trade point from the trade-system parameters, so a loader whose
        // version stores these must read them before the transactions.
        if (t.TradePoint == -1 && t.Action >= kActionBuyLong && t.Action <= kActionCoverShort)
            t.TradePoint = TradeSysParams.GetDefaultTradePoint(t.Action);
        Transactions.AddTransaction(t);
    }
}

void CInvestment::LoadAlerts(CArchive& ar, int count)
{
    CSingleLock lock(&Lock, TRUE);
    TPriceAlert* alerts = count > 0 ? new TPriceAlert[count] : nullptr;
    // The investment owns the array before anything is read into it, so an exception from the
    // archive does not leak it.
    ReplaceAlerts(alerts, count);
    for (int i = 0; i < count; ++i) {
        Alerts[i].Serialize(ar);
        Alerts[i].Id = m_NextAlertId++;
    }
}

// The order of the fields is the file format and must match LoadV9toV11. Both counts go out ahead
// of their lists, and the lock keeps AlertCount in step with the alerts written at the end.
void CInvestment::StoreV11(CArchive& ar)
{
    CSingleLock lock(&Lock, TRUE);
    const int transactionCount = Transactions.GetTransactionCount();
    ar << Kind << UseRealTimeNet;
    ar << PredictionFile << DataLocation << IndexMembership << Industry << Name << Summary << Symbol;
    ar << AskSize << AvgVolume << BidSize << EmployeeCount << ExtraValue << BarMinutes << AlertCount << Volume;
    ar << AskPrice << BidPrice << LastChange << NetChange << PercentChange << High << LastPrice << Low << Open;
    ar << SectorCode << transactionCount << SecurityType;
    ar << QuoteTime;
    ar << FractionMode << PriceDecimals;
    Contact.Serialize(ar);
    LastQuote.Serialize(ar);
    TradeSysParams.Serialize(ar);
    SerializeTransactions(ar, transactionCount);
    for (int i = 0; i < AlertCount; ++i) Alerts[i].Serialize(ar);
}

void CInvestment::LoadV9toV11(CArchive& ar, int version)
{
    ar >> Kind >> UseRealTimeNet;
    ar >> PredictionFile >> DataLocation >> IndexMembership >> Industry >> Name >> Summary >> Symbol;
    int alertCount = 0;
    ar >> AskSize >> AvgVolume >> BidSize >> EmployeeCount >> ExtraValue >> BarMinutes >> alertCount >> Volume;
    // Checked before LoadAlerts allocates an array of this size.
    CheckArchiveCount(ar, alertCount, kAlertMinBytes, "CInvestment");
    ar >> AskPrice >> BidPrice >> LastChange >> NetChange >> PercentChange >> High;
    // Versions 9 and 10 keep the time here, between High and LastPrice; version 11 has it after
    // SecurityType.
    if (version < 11) QuoteTime = ReadTime(ar);
    ar >> LastPrice >> Low >> Open;
    int transactionCount = 0;
    ar >> SectorCode >> transactionCount >> SecurityType;
    CheckArchiveCount(ar, transactionCount, kTransactionMinBytes, "CInvestment");
    if (version == 11) ar >> QuoteTime;
    if (version >= 10) {
        ar >> FractionMode >> PriceDecimals;
    } else {
        // Version 9 has no price format, so it gets the same values a new investment starts with.
        FractionMode = 5;
        PriceDecimals = 2;
    }
    Contact.Serialize(ar);
    LastQuote.Serialize(ar);
    // The levels are not in the record; they are worked out from the quote just read.
    UpdateSupportResistance();
    TradeSysParams.Serialize(ar);
    SerializeTransactions(ar, transactionCount);
    LoadAlerts(ar, alertCount);
    if (Summary == "Not Available\r\n") Summary = "Summary Not Available\r\n";
}

// The seven prices of versions 2 to 8, stored as doubles.
void CInvestment::LoadOldPrices(CArchive& ar)
{
    // The order of this list is the stored order. Version 1 has no LastChange and reads its prices
    // separately.
    for (float* price : {&LastPrice, &PercentChange, &NetChange, &LastChange, &Open, &High, &Low})
        *price = ReadFloat(ar);
}

void CInvestment::LoadV5toV8(CArchive& ar, int version)
{
    ar >> Symbol >> DataLocation >> PredictionFile >> Name >> Summary;
    QuoteTime = ReadTime(ar);
    Skip<double>(ar);
    ar >> AskSize;
    Skip<double>(ar);
    ar >> BidSize;
    LoadOldPrices(ar);
    int transactionCount = 0, alertCount = 0;
    ar >> Volume >> transactionCount >> alertCount >> AvgVolume >> ExtraValue >> Kind;
    CheckArchiveCount(ar, transactionCount, kTransactionMinBytes, "CInvestment");
    CheckArchiveCount(ar, alertCount, kAlertMinBytes, "CInvestment");
    Skip<int>(ar);
    ar >> SecurityType >> SectorCode;
    Skip<double>(ar, 3);
    ar >> BarMinutes;
    Skip<int>(ar, 2);
    ar >> UseRealTimeNet;
    Skip<int>(ar);
    if (version >= 6) {
        ar >> Industry >> IndexMembership >> EmployeeCount;
    } else {
        Industry.Empty();
        IndexMembership.Empty();
        EmployeeCount = 0;
    }
    // Needs Symbol and DataLocation, both read above; it may rename the data file and change the
    // two fields.
    if (version <= 7) MigrateBreadthSymbol();
    if (version >= 6)
        Contact.Serialize(ar);
    else
        Contact.Clear();
    LastQuote.Serialize(ar);
    UpdateSupportResistance();
    // Versions 5 to 7 hold no trade-system parameters, so those already in the investment stay and
    // supply the default trade points.
    if (version >= 8) TradeSysParams.Serialize(ar);
    SerializeTransactions(ar, transactionCount);
    LoadAlerts(ar, alertCount);
}

void CInvestment::LoadV1toV4(CArchive& ar, int version)
{
    ar >> Symbol >> DataLocation >> PredictionFile >> Name >> Summary;
    QuoteTime = ReadTime(ar);
    int transactionCount = 0, alertCount = 0;
    if (version == 1) {
        LastPrice = ReadFloat(ar);
        PercentChange = ReadFloat(ar);
        NetChange = ReadFloat(ar);
        Open = ReadFloat(ar);
        High = ReadFloat(ar);
        Low = ReadFloat(ar);
        ar >> Volume >> SecurityType >> transactionCount >> alertCount;
        Skip<double>(ar, 2);
        Skip<int>(ar, 4);
        Kind = 0;
    } else {
        AskPrice = ReadFloat(ar);
        // Version 2 stores the ask size as a double, versions 3 and 4 as an int.
        if (version == 2)
            AskSize = ReadDoubleAsInt(ar);
        else
            ar >> AskSize;
        Skip<double>(ar);
        ar >> BidSize;
        LoadOldPrices(ar);
        ar >> Volume >> SecurityType >> transactionCount >> alertCount;
        Skip<double>(ar, 2);
        Skip<int>(ar);
        ar >> AvgVolume >> Kind;
        Skip<int>(ar);
    }
    CheckArchiveCount(ar, transactionCount, kTransactionMinBytes, "CInvestment");
    CheckArchiveCount(ar, alertCount, kAlertMinBytes, "CInvestment");
    // Versions 1 to 4 do not carry these, so they are cleared rather than left from before the
    // load.
    UseRealTimeNet = SectorCode = BarMinutes = 0;
    Contact.Clear();
    if (version == 4) {
        LastQuote.Serialize(ar);
        UpdateSupportResistance();
    }
    SerializeTransactions(ar, transactionCount);
    LoadAlerts(ar, alertCount);
}

namespace {

// The folder with every link resolved; empty when it cannot be resolved.
std::string RealFolder(const CString& folder)
{
    // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&free)> real(realpath(folder.GetString(), nullptr), &free);
    return real ? std::string(real.get()) : std::string();
}

// A path read from a portfolio file may name any file: the program renames one only when it is an
// absolute path without "." or ".." parts whose folder, links resolved, lies in its data folder.
bool IsOwnDataFile(const CString& path)
{
    const CString normal = qx::NormalizePath(path);
    if (normal.IsEmpty() || normal[0] != '/') return false;
    for (const CString& part : qx::SplitPath(normal))
        if (part == "." || part == "..") return false;
    if (qx::PathFileName(normal).IsEmpty()) return false;
    const std::string root = RealFolder(GetProgramDataFolder());
    // The folder is resolved, not the file, because the new name does not exist yet when it is
    // checked.
    const std::string folder = RealFolder(qx::PathFolder(normal));
    // The added slash keeps out folders that merely begin alike: with root /data, /data/x passes
    // and /database does not.
    return !root.empty() && !folder.empty() &&
           (folder == root || folder.compare(0, root.size() + 1, root + "/") == 0);
}

} // namespace

// Moves a breadth index from its old symbol to the new one. The symbol changes in any case, while
// DataLocation follows only if a file exists under the new name.
void CInvestment::MigrateBreadthSymbol()
{
    for (const TBreadthSymbol& s : kBreadthSymbols) {
        if (Symbol != s.Old) continue;
        const CString oldPath = DataLocation;
        CString newPath = DataLocation;
        // For example, /d/^TICK.dat becomes /d/TICK.Z.dat.
        newPath.Replace(s.Old, s.New);
        Symbol = s.New;
        // The new path only once the data file is there; a failed rename keeps the old file.
        if (newPath != oldPath) {
            CFileStatus status;
            // Renames only when the old file exists and the new name is free, so an existing file
            // is not overwritten.
            if (CFile::GetStatus(oldPath, status) && !CFile::GetStatus(newPath, status) &&
                IsOwnDataFile(oldPath) && IsOwnDataFile(newPath))
                RenameFile(oldPath, newPath, TRUE);
            if (CFile::GetStatus(newPath, status)) DataLocation = newPath;
        }
        return;
    }
}

void CInvestment::FinishLoading(int version)
{
    if (version >= 5) {
        // The prior close is not stored: a last price of 50.25 with a change of 0.75 gives 49.50.
        PriorClose = LastPrice - LastChange;
        SymbolChanged = 0;
        if (UseRealTimeNet == 1 && !RealTimeNet) CreateRealTimeNet();
    }
    // Taken here because MigrateBreadthSymbol may have changed the symbol during the load.
    SymbolLength = Symbol.GetLength();
    GetMarket();
    UpdateEstimatedVolume();
    UpdatePriceFormat();
    if (version < 11) CleanLoadedValues();
    // Must follow LoadAlerts, since it converts the alerts that were just read.
    if (version <= 8) MigrateFirstFormAlerts();
}

// The version leads the record and picks the loader; storing always writes the current one.
// Loading holds Lock throughout, so code that takes the lock does not see a half-filled
// investment. Values derived from the record are set last, in FinishLoading.
void CInvestment::Serialize(CArchive& ar)
{
    int version = kInvestmentVersion;
    SerializeRangedInt(ar, version, TRange<int>(1, kInvestmentVersion), 1, "CInvestment");
    if (ar.IsStoring()) {
        StoreV11(ar);
        return;
    }
    CSingleLock lock(&Lock, TRUE);
    if (version >= 9)
        LoadV9toV11(ar, version);
    else if (version >= 5)
        LoadV5toV8(ar, version);
    else
        LoadV1toV4(ar, version);
    LinkTradeSysParams();
    FinishLoading(version);
}

// Turns the -1 that marks a missing value into 0. The price changes are left out, since -1 is a
// real value for them.
void CInvestment::CleanLoadedValues()
{
    if (MarketCap == -1.0 || std::isnan(MarketCap)) MarketCap = 0;
    for (int* v : {&AskSize, &AvgVolume, &BidSize, &QuoteCountA, &Reserved4, &TradeVolume, &Volume})
        if (*v == -1) *v = 0;
    for (float* v : {&Week52High, &Week52Low, &AskPrice, &Reserved2, &Beta, &BidPrice, &Dividend, &High, &LastPrice,
                     &Low, &Open, &PERatio, &PrevLastPrice, &Reserved3, &PriorClose})
        if (*v == -1.0f) *v = 0;
    // NaN compares unequal to everything, itself included, so it needs its own test.
    if (Yield == -1.0f || std::isnan(Yield)) Yield = 0;
}
