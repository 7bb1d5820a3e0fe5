/*
 * Loads and stores CInvestment in every archive version from 1 to 11 and checks the fields, the
 * refusals and the exact bytes. Small helpers serialize the nested records (contact, quote,
 * parameters, transaction, alert), and the tests splice these into hand-written headers to imitate
 * older files. Load also insists that the reader uses up every byte, so a field read at the wrong
 * width or skipped is noticed. The later tests cover the renaming of an old symbol's price file,
 * which depends on the data folder set in the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "portfolio/Investment.h"
#include "platform/core/tests/FileTestSupport.h"

namespace {

std::vector<BYTE> Bytes(const std::function<void(CArchive&)>& f)
{
    return StoredBytes(f);
}

std::vector<BYTE> ContactBytes(const char* company)
{
    CContactInst c;
    c.CompanyName = company;
    c.Phone = 2125551234;
    return Bytes([&](CArchive& ar) { c.Serialize(ar); });
}

// The three prices are what tests vary; the symbol and time are fixed so that repeated calls give
// the same bytes.
std::vector<BYTE> QuoteBytes(float last, float high, float low)
{
    TFinancialQuote q;
    q.Symbol = CFinancialSymbol("ABC");
    q.Last = last;
    q.High = high;
    q.Low = low;
    q.QuoteTime.Set(CTimeEx(__time64_t(1700000000)));
    return Bytes([&](CArchive& ar) { q.Serialize(ar); });
}

std::vector<BYTE> ParamsBytes()
{
    TTradeSysParams p;
    return Bytes([&](CArchive& ar) { p.Serialize(ar); });
}

std::vector<BYTE> TransactionBytes(float shares, float price)
{
    TTransaction t;
    t.Shares = shares;
    t.Price = price;
    t.Date = CTime(1600000000);
    return Bytes([&](CArchive& ar) { t.Serialize(ar); });
}

std::vector<BYTE> AlertBytes(const TPriceAlert& a)
{
    // Serialize both loads and stores and so is not const; a const alert has to be copied before
    // it can be stored.
    TPriceAlert copy(a);
    return Bytes([&](CArchive& ar) { copy.Serialize(ar); });
}

void Raw(ByteWriter& w, const std::vector<BYTE>& b)
{
    w.Raw(b.data(), b.size());
}

void Load(CInvestment& inv, const std::vector<BYTE>& bytes)
{
    LoadingArchive ar(bytes);
    inv.Serialize(*ar);
    // Bytes left over mean the reader and the layout disagree. When Serialize throws, this line is
    // not reached, so the refusal tests can use Load as well.
    EXPECT_EQ(ar.Remaining(), 0u);
}

// The fixed fields of versions 5 to 8, up to the contact record.
ByteWriter V5Head(int version, const char* symbol, const std::string& location)
{
    // The version is a parameter because versions 5 to 8 share these fields; the caller appends
    // the records that differ between them.
    ByteWriter w;
    w.I(version).S(symbol).S(location).S("pred.zvn").S("Name").S("Summary").T(1700000000);
    // The 7 is the ask size that the tests look for after loading.
    w.D(0).I(7).D(0).I(8);
    w.D(10).D(0.01).D(0.1).D(0.05).D(9.9).D(10.5).D(9.5);
    // The 4 after the three zeros is the sector code.
    w.I(1000).I(1).I(1).I(500).I(3).I(0).I(0).I(0).I(4).D(0).D(0).D(0).I(0).I(0).I(0).I(0).I(0);
    // Industry, index membership and employee count exist from version 6 on; a version 5 load must
    // leave them empty or zero.
    if (version >= 6) w.S("Industry").S("S&P 500").I(120);
    return w;
}

} // namespace

TEST(InvestmentArchive, CurrentFormRoundTrip)
{
    CInvestment a;
    a.SetSymbol("ABC");
    a.Name = "Alpha";
    a.Summary = "Makes things";
    a.LastPrice = 10.5f;
    a.NetChange = 0.5f;
    a.Volume = 1234;
    a.SectorCode = 9;
    a.QuoteTime = CTimeEx(__time64_t(1700000000));
    a.QuoteTime.SetFraction(0.25);
    a.Contact.CompanyName = "Alpha Inc";
    a.Contact.Phone = 2125551234;
    TTransaction t;
    t.Shares = 100;
    t.Price = 9;
    a.Transactions.AddTransaction(t);
    // The same object is reused for the second transaction, so it keeps the price of 9 and changes
    // only action and share count.
    t.Action = kActionSellLong;
    t.Shares = 50;
    a.Transactions.AddTransaction(t);
    a.AppendAlert(TPriceAlert(kAlertLastPrice, 1, 0, 11.0f));
    const std::vector<BYTE> bytes = Bytes([&](CArchive& ar) { a.Serialize(ar); });

    CInvestment b;
    Load(b, bytes);
    EXPECT_EQ(b.Symbol, CString("ABC"));
    EXPECT_EQ(b.Name, CString("Alpha"));
    EXPECT_EQ(b.Summary, CString("Makes things"));
    EXPECT_FLOAT_EQ(b.LastPrice, 10.5f);
    EXPECT_EQ(b.Volume, 1234);
    EXPECT_EQ(b.SectorCode, 9);
    EXPECT_EQ(b.QuoteTime, a.QuoteTime);
    EXPECT_EQ(b.Contact.CompanyName, CString("Alpha Inc"));
    EXPECT_EQ(b.Contact.Phone, 2125551234);
    ASSERT_EQ(b.Transactions.GetTransactionCount(), 2);
    EXPECT_EQ(b.Transactions.GetTransaction(1)->Shares, 50);
    ASSERT_EQ(b.AlertCount, 1);
    EXPECT_FLOAT_EQ(b.GetAlert(0)->Value, 11.0f);
    // Stored again, the bytes are the same.
    // The quote record settles its derived fields on its first load; from then on the bytes repeat.
    const std::vector<BYTE> again = Bytes([&](CArchive& ar) { b.Serialize(ar); });
    // Only the length is compared at first, since the quote's derived fields may differ after one
    // load. The second store and load below must then repeat byte for byte.
    EXPECT_EQ(again.size(), bytes.size());
    CInvestment c;
    Load(c, again);
    EXPECT_EQ(Bytes([&](CArchive& ar) { c.Serialize(ar); }), again);
}

TEST(InvestmentArchive, VersionOutOfRangeIsRefused)
{
    // The values just outside the accepted range of 1 to 11. The archive holds nothing but the
    // version, so badSchema also shows that it is checked before any other field is read.
    for (int v : {0, 12}) {
        ByteWriter w;
        w.I(v);
        CInvestment inv;
        const CArchiveException e = CatchArchive([&] { Load(inv, w.Bytes()); });
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << v;
    }
}

TEST(InvestmentArchive, HugeAlertCountIsRefusedBeforeAllocating)
{
    ByteWriter w;
    // Starts as the current version does: kind, real-time flag and seven strings.
    w.I(11).I(0).I(0);
    for (int i = 0; i < 7; ++i) w.S("");
    // The seventh of these integers is the alert count, after the two volumes, two sizes and other
    // numbers. The archive ends right after them, so the count must be refused as it is read and
    // not when memory or bytes run out.
    w.I(0).I(0).I(0).I(0).I(0).I(0).I(0x7FFFFFFF).I(0);
    CInvestment inv;
    const CArchiveException e = CatchArchive([&] { Load(inv, w.Bytes()); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
}

TEST(InvestmentArchive, Version9ResetsThePriceFormatAndFixesTheSummary)
{
    for (int version : {9, 10}) {
        ByteWriter w;
        w.I(version).I(0).I(0);
        // The summary is the sixth string. The bare "Not Available" text gets the word "Summary"
        // put in front on loading.
        w.S("pred").S("loc").S("idx").S("ind").S("Name").S("Not Available\r\n").S("ABC");
        w.I(1).I(2).I(3).I(4).I(5).I(0).I(0).I(100);
        // In versions 9 and 10 the quote time sits between the high and the last price; version 11
        // moves it behind the security type and adds the fraction of a second.
        w.F(1).F(2).F(0.1f).F(0.2f).F(0.3f).F(11).T(1700000000).F(10).F(9).F(9.5f);
        w.I(9).I(0).I(0);
        // Only version 10 stores the price format, as mode 5 with 3 decimals.
        if (version == 10) w.I(5).I(3);
        Raw(w, ContactBytes("Co"));
        Raw(w, QuoteBytes(10, 11, 9));
        Raw(w, ParamsBytes());
        CInvestment inv;
        // Values that neither version should end with, so version 9 has to reset them to 5 and 2
        // actively instead of keeping what the object held.
        inv.FractionMode = 3;
        inv.PriceDecimals = 4;
        Load(inv, w.Bytes());
        EXPECT_EQ(inv.Summary, CString("Summary Not Available\r\n"));
        EXPECT_EQ(inv.FractionMode, 5);
        EXPECT_EQ(inv.PriceDecimals, version == 9 ? 2 : 3);
        EXPECT_EQ(inv.QuoteTime.GetTime().GetTime(), 1700000000);
        // The prior close is not stored here: it is the last price of 10 less the stored change of
        // 0.1.
        EXPECT_FLOAT_EQ(inv.PriorClose, 10 - 0.1f);
        EXPECT_NEAR(inv.Levels.Above[0], 10.1832f, 1e-4); // from the quote record
    }
}

TEST(InvestmentArchive, OldFormsContactQuoteAndParameters)
{
    for (int version : {5, 6, 7, 8}) {
        ByteWriter w = V5Head(version, "ABC", "/nowhere/ABC.csv");
        // The optional records follow the versions: a contact from 6 on, parameters only in 8, and
        // a quote in all four. Their order must match the reader's, since nothing in the archive
        // labels them.
        if (version >= 6) Raw(w, ContactBytes("Co"));
        Raw(w, QuoteBytes(10, 11, 9));
        if (version >= 8) Raw(w, ParamsBytes());
        Raw(w, TransactionBytes(100, 9));
        Raw(w, Bytes([&](CArchive& ar) {
            int v = 1;
            ar << v;
            // The first alert form holds a fixed set of six limits, with -1 for one that is not
            // set. Here only 9.5 and 0.05 are set, so loading has to produce exactly two alerts, a
            // price one and a percent one.
            for (double d : {9.5, -1.0, -1.0, 0.05, -1.0, -1.0}) ar << d;
            ar << 0 << 0;
        }));
        CInvestment inv;
        // Version 5 has no contact record, so the old name must be cleared by the load and not
        // survive from the object's earlier use.
        inv.Contact.CompanyName = "Before";
        Load(inv, w.Bytes());
        EXPECT_EQ(inv.Contact.CompanyName, CString(version >= 6 ? "Co" : "")) << version;
        EXPECT_EQ(inv.Industry, CString(version >= 6 ? "Industry" : ""));
        EXPECT_EQ(inv.EmployeeCount, version >= 6 ? 120 : 0);
        EXPECT_FLOAT_EQ(inv.LastPrice, 10);
        EXPECT_EQ(inv.AskSize, 7);
        EXPECT_EQ(inv.SectorCode, 4);
        EXPECT_EQ(inv.Transactions.GetTransactionCount(), 1);
        // The first-form alert became two.
        ASSERT_EQ(inv.AlertCount, 2);
        EXPECT_EQ(inv.GetAlert(0)->Variable, kAlertLastPrice);
        EXPECT_EQ(inv.GetAlert(0)->Condition, 3);
        EXPECT_FLOAT_EQ(inv.GetAlert(0)->Value, 9.5f);
        EXPECT_EQ(inv.GetAlert(1)->Variable, kAlertPercentChange);
        EXPECT_EQ(inv.GetAlert(1)->Condition, 1);
        EXPECT_FLOAT_EQ(inv.GetAlert(1)->Value, 0.05f);
        EXPECT_EQ(inv.GetAlert(1)->Action, 1);
        EXPECT_EQ(inv.GetAlert(0)->OldValues, nullptr);
    }
}

TEST(InvestmentArchive, Versions1To4)
{
    for (int version : {1, 2, 3, 4}) {
        ByteWriter w;
        w.I(version).S("ABC").S("loc").S("pred").S("Name").S("Sum").T(1700000000);
        // Version 1 has no bid and ask fields and a shorter run of prices, so it gets a layout of
        // its own.
        if (version == 1) {
            w.D(10).D(0.01).D(0.1).D(9.9).D(10.5).D(9.5);
            w.I(1000).I(0).I(1).I(0).D(0).D(0).I(0).I(0).I(0).I(-1);
        } else {
            w.D(10.25);
            if (version == 2)
                w.D(7.9);
            else
                w.I(7);
            w.D(0).I(8);
            w.D(10).D(0.01).D(0.1).D(0.05).D(9.9).D(10.5).D(9.5);
            // The leading -1 is the volume, which loading turns into 0.
            w.I(-1).I(0).I(1).I(0).D(0).D(0).I(0).I(500).I(0).I(0);
            if (version == 4) Raw(w, QuoteBytes(10, 11, 9));
        }
        Raw(w, TransactionBytes(0, 0)); // a lone empty transaction loads as none
        CInvestment inv;
        Load(inv, w.Bytes());
        EXPECT_EQ(inv.Symbol, CString("ABC")) << version;
        EXPECT_EQ(inv.Transactions.GetTransactionCount(), 0);
        if (version >= 2) {
            EXPECT_EQ(inv.AskSize, 7);
            EXPECT_EQ(inv.Volume, 0); // -1 cleaned
        }
        // The unary plus passes a plain value to the macro instead of a reference to the member.
        // Only version 4 carries a quote, so the others must leave the price at 0.
        EXPECT_EQ(+inv.LastQuote.Last, version == 4 ? 10.0f : 0.0f);
    }
}

// A fixture of an investment of the old breadth symbol whose price file is at the path.
std::vector<BYTE> BreadthFixture(const std::string& path)
{
    // Version 7 is followed by a contact, a quote, a transaction and an alert, without the
    // parameters record that version 8 adds.
    ByteWriter w = V5Head(7, "^TICT", path);
    Raw(w, ContactBytes(""));
    Raw(w, QuoteBytes(10, 11, 9));
    Raw(w, TransactionBytes(100, 9));
    Raw(w, AlertBytes(TPriceAlert(0, 0, 0, 1)));
    return w.Bytes();
}

// The program's data folder for one test, set through QX_DATA_DIR.
class DataFolderScope {
public:
    // Empties the folder and creates it again, so anything a test needs inside must be made after
    // this object. The earlier value of the variable is kept for the destructor.
    explicit DataFolderScope(const std::filesystem::path& folder) : m_folder(folder)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (const char* old = getenv("QX_DATA_DIR")) m_old = old;
        setenv("QX_DATA_DIR", (folder.string() + "/").c_str(), 1);
    }
    ~DataFolderScope()
    {
        // An earlier value that was set but empty counts as not set and is removed.
        if (m_old.empty())
            unsetenv("QX_DATA_DIR");
        else
            setenv("QX_DATA_DIR", m_old.c_str(), 1);
        std::filesystem::remove_all(m_folder);
    }

private:
    std::filesystem::path m_folder;
    std::string m_old;
};

TEST(InvestmentArchive, BreadthSymbolMigration)
{
    const qxtest::TempFolder temp;
    // Declared after the temporary folder and so destroyed before it: the variable is restored
    // while that folder object still exists.
    const DataFolderScope data(std::filesystem::path(temp.Path()));
    const std::filesystem::path dir = std::filesystem::path(temp.Path()) / "Data";
    std::filesystem::create_directories(dir);
    const std::string oldPath = (dir / "^TICT.csv").string();
    const std::string newPath = (dir / "TRQT.Z.csv").string();
    // The stream is a temporary and closes here, so the file is on disk before the load looks for
    // it. The three blocks below build on each other's files: the first leaves the new one behind
    // for the second.
    std::ofstream(oldPath) << "old";
    {
        CInvestment inv;
        Load(inv, BreadthFixture(oldPath));
        // The symbol is changed in all three cases; only the file and the stored path depend on
        // what is on disk.
        EXPECT_EQ(inv.Symbol, CString("TRQT.Z"));
        EXPECT_EQ(inv.DataLocation, CString(newPath.c_str()));
        EXPECT_TRUE(std::filesystem::exists(newPath));
        EXPECT_FALSE(std::filesystem::exists(oldPath));
    }
    // Both files there: nothing is renamed, and the new file is taken.
    std::ofstream(oldPath) << "old";
    {
        CInvestment inv;
        Load(inv, BreadthFixture(oldPath));
        EXPECT_EQ(inv.DataLocation, CString(newPath.c_str()));
        EXPECT_TRUE(std::filesystem::exists(oldPath));
    }
    // Neither file: the symbol changes, the old path stays.
    std::filesystem::remove_all(dir);
    {
        CInvestment inv;
        Load(inv, BreadthFixture(oldPath));
        EXPECT_EQ(inv.Symbol, CString("TRQT.Z"));
        EXPECT_EQ(inv.DataLocation, CString(oldPath.c_str()));
    }
}

// The path comes from the portfolio file: a file outside the program's data folder, reached by
// "..", by a link or named relative to wherever the program runs, is never renamed.
TEST(InvestmentArchive, BreadthSymbolMigrationRenamesOnlyInsideTheDataFolder)
{
    const qxtest::TempFolder folder;
    const std::filesystem::path temp = folder.Path();
    // The relative name is taken from the test's own folder, made the working one meanwhile.
    struct WorkingFolderScope {
        // The initializer runs before the constructor's body, so it saves the old working folder
        // before the change. The object is destroyed before the temporary folder, so the process
        // has left that folder by the time it goes.
        std::filesystem::path saved = std::filesystem::current_path();
        explicit WorkingFolderScope(const std::filesystem::path& to) { std::filesystem::current_path(to); }
        ~WorkingFolderScope() { std::filesystem::current_path(saved); }
    } working(temp);
    // Only this subfolder counts as the program's own; its siblings under the same temporary
    // folder stand for foreign places.
    const DataFolderScope data(temp / "inv_breadth_owned");
    const std::filesystem::path outside = temp / "inv_breadth_outside";
    std::filesystem::create_directories(outside);
    // The link's own path lies inside the data folder but its target does not, so comparing path
    // text alone would accept it.
    std::filesystem::create_directory_symlink(outside, temp / "inv_breadth_owned" / "Linked");
    const std::string relative = "inv_breadth_relative/^TICT.csv";
    std::filesystem::create_directories(std::filesystem::current_path() / "inv_breadth_relative");
    // One path for each way out: a plain outside path, one that starts with the data folder and
    // climbs out by "..", one through the link, and a relative one.
    const std::string paths[] = {
        (outside / "^TICT.csv").string(),
        (temp / "inv_breadth_owned" / ".." / "inv_breadth_outside" / "^TICT.csv").string(),
        (temp / "inv_breadth_owned" / "Linked" / "^TICT.csv").string(),
        relative,
    };
    for (const std::string& path : paths) {
        // The fixture stores the path as given, but the checks on disk need the full one, so a
        // relative path is joined to the working folder.
        const std::filesystem::path file = std::filesystem::path(path).is_relative()
                                               ? std::filesystem::current_path() / path
                                               : std::filesystem::path(path);
        std::ofstream(file) << "someone else's";
        CInvestment inv;
        Load(inv, BreadthFixture(path));
        EXPECT_EQ(inv.Symbol, CString("TRQT.Z")) << path;
        // The symbol still changes, while the stored path must stay exactly as it was, unresolved.
        EXPECT_EQ(inv.DataLocation, CString(path.c_str())) << path;
        EXPECT_TRUE(std::filesystem::exists(file)) << path;
        // Looks beside the old file for the new name, which catches a copy as well as a rename.
        EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "TRQT.Z.csv")) << path;
        // The first three paths reach the same file on disk, so each round must remove it for the
        // next to start afresh.
        std::filesystem::remove(file);
    }
}

TEST(InvestmentArchive, CurrentFormGoldenLayout)
{
    CInvestment inv;
    // Nearly every field gets a different value, so two fields swapped in the stored order would
    // change the bytes.
    inv.Kind = 0;
    inv.UseRealTimeNet = 0;
    inv.PredictionFile = "p.zvn";
    inv.DataLocation = "d.csv";
    inv.IndexMembership = "idx";
    inv.Industry = "ind";
    inv.Name = "N";
    inv.Summary = "S";
    inv.Symbol = "ABC";
    inv.AskSize = 1;
    inv.AvgVolume = 2;
    inv.BidSize = 3;
    inv.EmployeeCount = 4;
    inv.ExtraValue = 5;
    inv.BarMinutes = 6;
    inv.Volume = 8;
    inv.AskPrice = 1.5f;
    inv.BidPrice = 2.5f;
    inv.LastChange = 0.25f;
    inv.NetChange = 0.5f;
    inv.PercentChange = 0.125f;
    inv.High = 11;
    inv.LastPrice = 10;
    inv.Low = 9;
    inv.Open = 9.5f;
    inv.SectorCode = 9;
    inv.SecurityType = 0;
    inv.QuoteTime = CTimeEx(__time64_t(1700000000));
    inv.QuoteTime.SetFraction(0.5);
    inv.FractionMode = 5;
    inv.PriceDecimals = 3;
    inv.Contact.CompanyName = "Co";
    inv.LastQuote.Symbol = CFinancialSymbol("ABC");
    inv.LastQuote.Last = 10;
    TTransaction t;
    t.Shares = 10;
    t.Price = 9;
    inv.Transactions.AddTransaction(t);
    t.Action = kActionSellLong;
    inv.Transactions.AddTransaction(t);
    inv.AppendAlert(TPriceAlert(kAlertHigh, 0, 1, 12));

    ByteWriter golden;
    golden.I(11).I(0).I(0).S("p.zvn").S("d.csv").S("idx").S("ind").S("N").S("S").S("ABC");
    // The 1 before the volume of 8 is the alert count, stored far ahead of the alert itself.
    golden.I(1).I(2).I(3).I(4).I(5).I(6).I(1).I(8);
    golden.F(1.5f).F(2.5f).F(0.25f).F(0.5f).F(0.125f).F(11).F(10).F(9).F(9.5f);
    // Sector code 9, then the transaction count of 2 and security type 0. The time is split into
    // whole seconds and a separate fraction, 0.5, followed by the price format.
    golden.I(9).I(2).I(0).T(1700000000).D(0.5).I(5).I(3);
    Raw(golden, Bytes([&](CArchive& ar) { inv.Contact.Serialize(ar); }));
    // The quote is stored from a copy, so inv is not touched before its own bytes are taken at the
    // end.
    TFinancialQuote quote(inv.LastQuote);
    Raw(golden, Bytes([&](CArchive& ar) { quote.Serialize(ar); }));
    // The investment's parameters were never changed, so a default record gives the expected
    // bytes.
    Raw(golden, ParamsBytes());
    for (int i = 0; i < 2; ++i) {
        TTransaction copy = *inv.Transactions.GetTransaction(i);
        Raw(golden, Bytes([&](CArchive& ar) { copy.Serialize(ar); }));
    }
    // The alert closes the archive, led by a 3. Its value 12 comes first and the variable last;
    // the 1 and 0 between them are the third and second constructor arguments.
    golden.I(3).F(12).I(1).I(0).I(kAlertHigh);
    EXPECT_EQ(Bytes([&](CArchive& ar) { inv.Serialize(ar); }), golden.Bytes());
}
