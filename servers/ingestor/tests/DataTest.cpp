/*
 * Runs CData price-series objects through their COM-style methods and checks the results, the out
 * values and the arrays behind the pointers. A series goes through a fixed order: Initialize picks
 * a float or double holder, the security type picks the arrays, CreateMemory allocates them, and
 * SetDPos or SetFPos stores bars. From there, input and output flags, CreateDataMemory,
 * AssignDataMemory and NormalizeDataValues copy the newest bars into working arrays and scale
 * them. The helpers at the top wrap reference counting, initialization and typed array access for
 * the tests. Two fixtures add registry-stored conversion factors and a filled source object for
 * SetTo.
 */
#include "servers/ingestor/Data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/data/DataTable.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TestData.h"
#include "platform/core/tests/TempRegistry.h"
#include "servers/ingestor/CsvPriceFile.h"

namespace {

// One Data object for a test, released at the end.
class DataRef {
public:
    // Takes one reference that the destructor gives back. Copying is deleted because two wrappers
    // around one pointer would release that single reference twice.
    DataRef() : m_p(new CData) { m_p->AddRef(); }
    ~DataRef() { m_p->Release(); }
    DataRef(const DataRef&) = delete;
    DataRef& operator=(const DataRef&) = delete;
    CData* operator->() const { return m_p; }
    CData* get() const { return m_p; }

private:
    CData* m_p;
};

// A holder with the object in its IData slot, holding a reference of its own.
void PutData(CCOMContainer& container, CData* data)
{
    data->AddRef();
    container.m_pData = data;
}

// Type code 10 selects the float holder and 11 the double one; -1 leaves the choice to the first
// DataHolder request. A non-zero interval also passes TRUE for the flag after it. The ASSERT only
// leaves this helper, not the calling test, so a test goes on after a failed Initialize with the
// failure recorded.
void Init(CData* d, int type, int entries, const char* symbol = "ABC", int interval = 0)
{
    CComBSTR data("/data/ABC.csv"), file("/data/file.zeva"), sym(symbol);
    ASSERT_EQ(d->Initialize(type, entries, interval, interval != 0, data, file, sym), S_OK);
}

// Reads an array through a pointer to a getter member. The getter hands back an untyped pointer,
// so T must match the holder: double for type code 11, float for 10. A series without that array
// gives nullptr with S_OK, so the result has to be checked before indexing.
template <class T> T* Array(HRESULT (CData::*getter)(void**), CData* d)
{
    void* p = nullptr;
    EXPECT_EQ((d->*getter)(&p), S_OK);
    return static_cast<T*>(p);
}

int Entries(CData* d)
{
    // Starts at -1 because get_Entries can answer S_OK without writing anything, as it does for an
    // unusable type code.
    int n = -1;
    EXPECT_EQ(d->get_Entries(&n), S_OK);
    return n;
}

// Seconds since the epoch for local midnight of a calendar day. struct tm counts years from 1900
// and months from 0, so Day(2010, 1, 5) sets tm_year 110 and tm_mon 0. The -1 lets mktime work out
// daylight saving time itself.
LONGLONG Day(int y, int m, int dd)
{
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = dd;
    t.tm_isdst = -1;
    return mktime(&t);
}

// A series of n bars: close 100 + i, open = close - 1, high = close + 2, low = close - 2.
void Fill(CData* d, int n, double volume = 1000)
{
    for (int i = 0; i < n; ++i) {
        const LONGLONG date = Day(2010, 1, 1) + i * 86400LL;
        const double c = 100 + i;
        // The prices go in as close, open, high, low, not in the usual open-first order, then
        // volume and open interest. Bar 3 is stored as 103, 102, 105, 101 with volume 1003 by
        // default.
        ASSERT_EQ(d->SetDPos(i, &date, nullptr, c, c - 1, c + 2, c - 2, volume + i, 0, nullptr, 0), S_OK);
    }
}

TEST(Data, HolderFollowsTheDataTypeCode)
{
    DataRef d;
    // A non-null start value, so that the nullptr expected next must have been written by
    // DataHolder.
    void* holder = reinterpret_cast<void*>(1);
    // Asking for the wrong type is not an error: the result is S_OK and the holder comes back
    // null. Callers have to test the pointer. Before Initialize the object answers to code 11.
    EXPECT_EQ(d->DataHolder(10, &holder), S_OK);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(d->DataHolder(11, &holder), S_OK);
    ASSERT_NE(holder, nullptr);

    // Initialize with the other code swaps the roles: the double request now gets null and the
    // float holder carries the 50 entries.
    Init(d.get(), 10, 50);
    EXPECT_EQ(d->DataHolder(11, &holder), S_OK);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(d->DataHolder(10, &holder), S_OK);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(static_cast<TDataHolder<float>*>(holder)->m_nEntries, 50);

    // Code -1: the first request chooses.
    DataRef e;
    Init(e.get(), -1, 5);
    EXPECT_EQ(e->DataHolder(10, &holder), S_OK);
    EXPECT_NE(holder, nullptr);
    // The float request above settled the open choice, so a later double request is turned down
    // like on an object initialized with code 10.
    EXPECT_EQ(e->DataHolder(11, &holder), S_OK);
    EXPECT_EQ(holder, nullptr);
}

TEST(Data, UnusableTypeCodeTouchesNothing)
{
    DataRef d;
    Init(d.get(), 12, 50);
    // 77 is a marker: get_Entries and get_HasTime return S_OK yet leave it in place, while
    // get_HasClose overwrites it with 0. S_OK alone therefore does not prove that an out value was
    // written.
    int n = 77;
    EXPECT_EQ(d->get_Entries(&n), S_OK);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(d->get_HasTime(&n), S_OK);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(d->get_HasClose(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d->CreateMemory(10), S_FALSE);
    EXPECT_EQ(d->SetDPos(0, nullptr, nullptr, 1, 1, 1, 1, 1, 0, nullptr, 0), S_FALSE);
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(d->get_ClosePtr(&p), S_OK);
    EXPECT_EQ(p, nullptr);
    // Neither TRUE nor FALSE, so the first answer must have been written. VolumeIsEmpty reports
    // TRUE and IsMutualFund FALSE when there is no usable holder.
    BOOL flag = 5;
    EXPECT_EQ(d->VolumeIsEmpty(&flag), S_OK);
    EXPECT_EQ(flag, TRUE);
    EXPECT_EQ(d->IsMutualFund(&flag), S_OK);
    EXPECT_EQ(flag, FALSE);
    // Here the result does tell: S_FALSE, and the caller's value survives.
    LONGLONG last = 42;
    EXPECT_EQ(d->LastDate(&last), S_FALSE);
    EXPECT_EQ(last, 42);
}

TEST(Data, SetDPosStoresOnlyInsideTheEntries)
{
    DataRef d;
    Init(d.get(), 11, 4);
    ASSERT_EQ(d->CreateMemory(4), S_OK);
    const LONGLONG date = Day(2010, 1, 5);
    // Valid positions run from 0 to entries - 1, so with 4 entries 3 is the last one accepted and
    // 4 the first refused, although spare elements lie behind it.
    struct Case {
        int pos;
        HRESULT hr;
    } cases[] = {{-1, S_FALSE}, {0, S_OK}, {3, S_OK}, {4, S_FALSE}, {135, S_FALSE}};
    // Each accepted position stores close 10 + pos, which gives the 10 at index 0 and the 13 at
    // index 3 checked below.
    for (const Case& c : cases)
        EXPECT_EQ(d->SetDPos(c.pos, &date, nullptr, 10 + c.pos, 1, 2, 3, 4, 0, nullptr, 0), c.hr) << c.pos;
    const double* close = Array<double>(&CData::get_ClosePtr, d.get());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close[0], 10);
    EXPECT_EQ(close[3], 13);
    EXPECT_EQ(close[4], 0); // the spare entries stay untouched
    LONGLONG* dates = nullptr;
    ASSERT_EQ(d->get_DatesPtr(&dates), S_OK);
    EXPECT_EQ(dates[3], date);

    // With fewer entries than the arrays hold, the first position past the entries is refused too.
    ASSERT_EQ(d->put_Entries(3), S_OK);
    // Position 3 was accepted a moment ago; only the lowered count makes it invalid now.
    EXPECT_EQ(d->SetDPos(3, &date, nullptr, 99, 1, 2, 3, 4, 0, nullptr, 0), S_FALSE);
    EXPECT_EQ(d->SetDPos(2, &date, nullptr, 12, 1, 2, 3, 4, 0, nullptr, 0), S_OK);
    close = Array<double>(&CData::get_ClosePtr, d.get());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close[2], 12);
    // Still the 13 from the first loop, which shows that the refused 99 never reached the array
    // and that lowering the count did not clear the old element.
    EXPECT_EQ(close[3], 13);

    // A float holder takes SetFPos the same way.
    DataRef f;
    Init(f.get(), 10, 2);
    ASSERT_EQ(f->CreateMemory(2), S_OK);
    EXPECT_EQ(f->SetFPos(1, &date, &date, 7.5f, 1, 2, 3, 4, 0, nullptr, 0), S_OK);
    EXPECT_EQ(f->SetFPos(2, &date, &date, 7.5f, 1, 2, 3, 4, 0, nullptr, 0), S_FALSE);
    EXPECT_EQ(Array<float>(&CData::get_ClosePtr, f.get())[1], 7.5f);
}

TEST(Data, EntryCountNeverPassesTheArrays)
{
    DataRef d;
    Init(d.get(), 11, 10);
    // No arrays yet: the count is accepted and bounds the next allocation.
    EXPECT_EQ(d->put_Entries(6), S_OK);
    // The request for 100 is cut to the count of 6 set just before, so the count and the
    // allocation agree.
    ASSERT_EQ(d->CreateMemory(100), S_OK);
    EXPECT_EQ(Entries(d.get()), 6);
    EXPECT_EQ(d->GetAllocatedEntries(), 6);
    // 7 is above the 6 allocated entries. The call is refused as a whole and the count stays at 6
    // instead of being clamped.
    EXPECT_EQ(d->put_Entries(7), S_FALSE);
    EXPECT_EQ(Entries(d.get()), 6);
    // Lowering to 3 leaves the arrays alone, so going back up to 6 is allowed: the limit is the
    // allocated count, not the current one.
    EXPECT_EQ(d->put_Entries(3), S_OK);
    EXPECT_EQ(d->put_Entries(6), S_OK);
    EXPECT_EQ(d->SetDPos(5, nullptr, nullptr, 1, 1, 1, 1, 1, 0, nullptr, 0), S_OK);
    EXPECT_EQ(d->SetDPos(6, nullptr, nullptr, 1, 1, 1, 1, 1, 0, nullptr, 0), S_FALSE);
}

TEST(Data, CreateMemoryKeepsTheSmallerCountAndTheSpareEntries)
{
    DataRef d;
    Init(d.get(), 11, 400);
    // CreateMemory takes the smaller of its argument and the current count: min(500, 400) = 400.
    ASSERT_EQ(d->CreateMemory(500), S_OK);
    EXPECT_EQ(Entries(d.get()), 400);
    EXPECT_EQ(d->GetAllocatedEntries(), 400);
    double* close = Array<double>(&CData::get_ClosePtr, d.get());
    ASSERT_NE(close, nullptr);
    // The arrays are longer than the count says: 400 entries plus 135 spare ones make 535
    // elements, so 534 is the last index. The neighbour read next is 0 because new arrays start
    // out zeroed.
    close[534] = 1; // the last spare element exists
    EXPECT_EQ(close[533], 0);

    // Now the argument is the smaller one, so the count itself drops from 400 to 100.
    ASSERT_EQ(d->CreateMemory(100), S_OK);
    EXPECT_EQ(Entries(d.get()), 100);
    // A count of 0 is answered with S_FALSE, but it still has an effect: the count becomes 0 and
    // the close array is gone.
    EXPECT_EQ(d->CreateMemory(0), S_FALSE);
    EXPECT_EQ(Entries(d.get()), 0);
    EXPECT_EQ(Array<double>(&CData::get_ClosePtr, d.get()), nullptr);
}

TEST(Data, CreateMemoryMakesTheArraysOfTheSecurityType)
{
    // Dates, times and close exist for each listed type. Types 1 and 7 get nothing more, types 0,
    // 2 and 4 add open, high, low and volume, and type 3 adds open interest on top.
    struct Case {
        int type;
        bool prices; // open, high, low, volume
        bool openInterest;
    } cases[] = {{0, true, false}, {1, false, false}, {2, true, false},
                 {3, true, true},  {4, true, false},  {7, false, false}};
    for (const Case& c : cases) {
        DataRef d;
        Init(d.get(), 11, 5);
        // Has to come before CreateMemory, which reads the type to decide which arrays to make.
        d->put_SecurityType(c.type);
        ASSERT_EQ(d->CreateMemory(5), S_OK);
        LONGLONG* dates = nullptr;
        LONGLONG* times = nullptr;
        d->get_DatesPtr(&dates);
        d->get_TimePtr(&times);
        EXPECT_NE(dates, nullptr) << c.type;
        EXPECT_NE(times, nullptr) << c.type;
        EXPECT_NE(Array<double>(&CData::get_ClosePtr, d.get()), nullptr) << c.type;
        // The four getters share one signature, so they fit in one braced list. The arrays behind
        // them are expected to exist together or not at all.
        for (auto getter :
             {&CData::get_OpenPtr, &CData::get_HighPtr, &CData::get_LowPtr, &CData::get_VolumePtr})
            EXPECT_EQ(Array<double>(getter, d.get()) != nullptr, c.prices) << c.type;
        EXPECT_EQ(Array<double>(&CData::get_OpenInterestPtr, d.get()) != nullptr, c.openInterest) << c.type;
    }
}

class DataConversion : public ::testing::Test {
protected:
    // A member, so it is in place before a test body stores its first value and stays until the
    // test has ended.
    TempRegistry registry;

    // Writes one text value under the per-user key where CData looks for conversion factors. Tests
    // call it before Init, because the factor is loaded when the symbol is set.
    void Store(const char* name, const char* text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quarvex Tech\\ZEVA\\Data", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value includes the terminating null, so "2.5" is stored as 4 bytes.
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(strlen(text) + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(DataConversion, FactorMultipliesPricesButNotVolume)
{
    Store("ABC:ConversionFactor", "0.5");
    DataRef d;
    Init(d.get(), 10, 3);
    EXPECT_EQ(d->GetConversionFactor(), 0.5);
    // The factor is applied while a bar is being stored, so the arrays already hold converted
    // prices: close 10 * 0.5 = 5, open 8 * 0.5 = 4. Volume 1000 goes in unchanged. A factor of 0.5
    // is exact in binary, which allows exact comparison.
    ASSERT_EQ(d->CreateMemory(3), S_OK);
    ASSERT_EQ(d->SetFPos(0, nullptr, nullptr, 10, 8, 12, 6, 1000, 0, nullptr, 0), S_OK);
    EXPECT_EQ(Array<float>(&CData::get_ClosePtr, d.get())[0], 5.0f);
    EXPECT_EQ(Array<float>(&CData::get_OpenPtr, d.get())[0], 4.0f);
    EXPECT_EQ(Array<float>(&CData::get_HighPtr, d.get())[0], 6.0f);
    EXPECT_EQ(Array<float>(&CData::get_LowPtr, d.get())[0], 3.0f);
    EXPECT_EQ(Array<float>(&CData::get_VolumePtr, d.get())[0], 1000.0f);
}

TEST_F(DataConversion, FactorIsNamedBySymbolAndInterval)
{
    Store("ABC:ConversionFactor", "2.5");
    Store("ABC~5:ConversionFactor", "0.25");
    Store("NEG:ConversionFactor", "-2");
    Store("ZERO:ConversionFactor", "0");
    Store("TEXT:ConversionFactor", "abc");
    Store("EMPTY:ConversionFactor", "");
    // The value name is the symbol, with ~ and the interval added when the interval is not 0. ABC
    // at interval 15 has no value of its own and gets 1.0, not the 2.5 stored for plain ABC.
    // Negative, zero, non-numeric, empty and absent values also give 1.0. The lower-case abc finds
    // 2.5 because registry value names ignore case.
    struct Case {
        const char* symbol;
        int interval;
        double factor;
    } cases[] = {{"ABC", 0, 2.5},  {"ABC", 5, 0.25},  {"ABC", 15, 1.0}, {"NEG", 0, 1.0}, {"ZERO", 0, 1.0},
                 {"TEXT", 0, 1.0}, {"EMPTY", 0, 1.0}, {"XYZ", 0, 1.0},  {"abc", 0, 2.5}};
    for (const Case& c : cases) {
        DataRef d;
        Init(d.get(), 11, 1, c.symbol, c.interval);
        EXPECT_EQ(d->GetConversionFactor(), c.factor) << c.symbol << '~' << c.interval;
    }

    // Setting the symbol reloads it.
    DataRef d;
    Init(d.get(), 11, 1, "XYZ");
    EXPECT_EQ(d->GetConversionFactor(), 1.0);
    // Goes through the property instead of Initialize, with ABC's 2.5 already stored.
    d->put_StockSymbol(CComBSTR("ABC"));
    EXPECT_EQ(d->GetConversionFactor(), 2.5);
}

TEST(Data, SecurityTypeFromTheFlags)
{
    // No close gives 7, whatever else is set. A close alone gives 1. A close with only some of the
    // other series gives 0, even when the extra one is open interest. All four prices give 0, or 3
    // with open interest. A current type of 2 survives all four prices but gives way to 3 once
    // open interest is present.
    struct Case {
        int close, open, high, low, volume, openInterest;
        int current;
        int expected;
    } cases[] = {
        {1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 3},
        {1, 1, 1, 1, 1, 0, 2, 2}, {1, 1, 1, 1, 1, 1, 2, 3}, {1, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0},
        {0, 1, 1, 1, 1, 0, 0, 7}, {0, 0, 0, 0, 0, 0, 4, 7},
    };
    for (const Case& c : cases) {
        DataRef d;
        Init(d.get(), 11, 1, "ABC");
        d->put_HasClose(c.close);
        d->put_HasOpen(c.open);
        d->put_HasHigh(c.high);
        d->put_HasLow(c.low);
        d->put_HasVolume(c.volume);
        d->put_HasOpenInterest(c.openInterest);
        // Set last before the calculation because the current type is an input to it: the rows
        // with 2 here end differently from the same flags with 0.
        d->put_SecurityType(c.current);
        ASSERT_EQ(d->CalculateSecurityType(), S_OK);
        int type = -1;
        d->get_SecurityType(&type);
        EXPECT_EQ(type, c.expected) << c.close << c.open << c.high << c.low << c.volume << c.openInterest;
    }
}

TEST(Data, SymbolDecidesTheSecurityTypeBeforeTheFlags)
{
    // The same four price flags are set for each symbol and would give type 0, as they do for ABC.
    // Only the symbol can make the 2 and the 4.
    struct Case {
        const char* symbol;
        int expected;
    } cases[] = {{"ABC", 0}, {"^GSPC", 2}, {"EUR/USD", 4}};
    for (const Case& c : cases) {
        DataRef d;
        Init(d.get(), 11, 1, c.symbol);
        for (auto put : {&CData::put_HasClose, &CData::put_HasOpen, &CData::put_HasHigh, &CData::put_HasLow})
            (d.get()->*put)(1);
        ASSERT_EQ(d->CalculateSecurityType(), S_OK);
        int type = -1;
        d->get_SecurityType(&type);
        EXPECT_EQ(type, c.expected) << c.symbol;
    }
}

TEST(Data, SecurityTypeFromTheFormatCode)
{
    // The rows show how column numbers turn into flags: 0 date, 6 time, 4 close, 1 open, 5 volume,
    // 9 open interest. Column 8 counts as a close too, since a row with 8 and without 4 still has
    // one. Numbers work with or without the Col ending, and a tab separates as well as a comma.
    // Rows with 6 or 7 are marked specialized. Without a close, or with an empty code, the type is
    // 7.
    struct Case {
        const char* code;
        int type;
        int hasDate, hasTime, hasClose, hasOpen, hasVolume, hasOpenInterest, specialized;
    } cases[] = {
        {"0Col,6Col,4Col", 1, 1, 1, 1, 0, 0, 0, 1},
        {"0Col,1Col,2Col,3Col,4Col,5Col", 0, 1, 0, 1, 1, 1, 0, 0},
        {"0Col,1Col,2Col,3Col,4Col,5Col,9Col", 3, 1, 0, 1, 1, 1, 1, 0},
        {"0Col,1Col,2Col,3Col,8Col", 0, 1, 0, 1, 1, 0, 0, 0},
        {"0Col,7Col,4Col,5Col", 0, 1, 0, 1, 0, 1, 0, 1},
        {"0,1,2,3,4,5", 0, 1, 0, 1, 1, 1, 0, 0},
        {"0\t4", 1, 1, 0, 1, 0, 0, 0, 0},
        {"0Col,1Col,12Col,10Col,11Col", 7, 1, 0, 0, 1, 0, 0, 0},
        {"", 7, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DataRef d;
        Init(d.get(), 11, 1);
        d->put_HasVolume(1); // cleared by the code
        // Must follow Init, because Initialize empties the format code.
        d->put_FormatCode(CComBSTR(c.code));
        ASSERT_EQ(d->CalculateSecurityTypeFromCode(), S_OK);
        int v = -1;
        d->get_SecurityType(&v);
        EXPECT_EQ(v, c.type) << c.code;
        d->get_HasDate(&v);
        EXPECT_EQ(v, c.hasDate) << c.code;
        d->get_HasTime(&v);
        EXPECT_EQ(v, c.hasTime) << c.code;
        d->get_HasClose(&v);
        EXPECT_EQ(v, c.hasClose) << c.code;
        d->get_HasOpen(&v);
        EXPECT_EQ(v, c.hasOpen) << c.code;
        d->get_HasVolume(&v);
        EXPECT_EQ(v, c.hasVolume) << c.code;
        d->get_HasOpenInterest(&v);
        EXPECT_EQ(v, c.hasOpenInterest) << c.code;
        d->get_SpecializedData(&v);
        EXPECT_EQ(v, c.specialized) << c.code;
    }
}

TEST(Data, ColumnFormatReadsLeadingIntegers)
{
    // An empty field between two separators is skipped, so "0Col,,4Col" gives 0 and 4, but an
    // empty first field yields nothing at all. The last code has 17 fields and only 15 are stored.
    struct Case {
        const char* code;
        std::vector<int> types;
    } cases[] = {
        {"0Col,2Col,12Col,12Col", {0, 2, 12, 12}},
        {"0,1,2,3,4,5", {0, 1, 2, 3, 4, 5}},
        {"0Col,,4Col", {0, 4}},
        {",4Col", {}},
        {"0,1,2,3,4,5,6,7,8,9,10,11,12,12,12,12,12", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12}},
    };
    for (const Case& c : cases) {
        DataRef d;
        // Works without Init: LoadColumnFormat needs only the format code.
        d->put_FormatCode(CComBSTR(c.code));
        int types[16];
        // The caller can't learn the number of columns from the result, so -1 marks unused slots.
        // The slot after the last expected type must still be -1, and with 16 slots there is one
        // left over even for the 15-column limit.
        std::fill(std::begin(types), std::end(types), -1);
        ASSERT_EQ(d->LoadColumnFormat(types), S_OK);
        EXPECT_EQ(std::vector<int>(types, types + c.types.size()), c.types) << c.code;
        EXPECT_EQ(types[c.types.size()], -1) << c.code;
    }
}

TEST(Data, VolumeIsEmptyBelowOnePercent)
{
    // The limit is entries / 100 in whole numbers, but at least 1. With 1000 entries it is 10, so
    // 9 non-zero volumes count as empty and 10 do not. 199 / 100 is 1, so one volume is enough;
    // 200 / 100 is 2, so one is too few. With 50 entries the quotient is 0, yet a series without a
    // single volume is still empty.
    struct Case {
        int entries;
        int nonZero;
        BOOL empty;
    } cases[] = {{1000, 9, TRUE}, {1000, 10, FALSE}, {50, 0, TRUE},
                 {50, 1, FALSE},  {199, 1, FALSE},   {200, 1, TRUE}};
    for (const Case& c : cases) {
        DataRef d;
        Init(d.get(), 11, c.entries);
        ASSERT_EQ(d->CreateMemory(c.entries), S_OK);
        // Spreads the non-zero volumes over the series. 7 shares no factor with the entry counts
        // used here, so the positions do not collide and exactly nonZero elements are set.
        for (int i = 0; i < c.nonZero; ++i)
            d->SetDPos(i * 7 % c.entries, nullptr, nullptr, 1, 1, 1, 1, 100, 0, nullptr, 0);
        BOOL empty = -1;
        ASSERT_EQ(d->VolumeIsEmpty(&empty), S_OK);
        EXPECT_EQ(empty, c.empty) << c.entries << '/' << c.nonZero;
    }
    DataRef none;
    Init(none.get(), 11, 10);
    // Must precede CreateMemory, so that type 1 leaves the volume array out; a missing array
    // counts as empty.
    none->put_SecurityType(1); // no volume array
    ASSERT_EQ(none->CreateMemory(10), S_OK);
    BOOL empty = FALSE;
    none->VolumeIsEmpty(&empty);
    EXPECT_TRUE(empty);
}

TEST(Data, CheckAndCleanVolumeDropsAnEmptyVolume)
{
    DataRef d;
    Init(d.get(), 11, 10);
    ASSERT_EQ(d->CreateMemory(10), S_OK);
    // The new volume array is all zeros and so counts as empty. The flag is raised first to show
    // that the clean-up lowers it along with freeing the array.
    d->put_HasVolume(1);
    ASSERT_EQ(d->CheckAndCleanVolume(), S_OK);
    EXPECT_EQ(Array<double>(&CData::get_VolumePtr, d.get()), nullptr);
    int has = -1;
    d->get_HasVolume(&has);
    EXPECT_EQ(has, 0);
}

TEST(Data, MutualFundHasOneValuePerBar)
{
    // Builds a 40-bar series and returns the IsMutualFund answer. It uses EXPECT inside because
    // the ASSERT macros need a function that returns void.
    auto fund = [](int type, bool sameValues, bool keepVolume) {
        DataRef d;
        Init(d.get(), 11, 40);
        d->put_SecurityType(type);
        EXPECT_EQ(d->CreateMemory(40), S_OK);
        for (int i = 0; i < 40; ++i) {
            const double c = 10 + i;
            // Bars past the first 30 are not looked at.
            const double other = sameValues || i >= 30 ? c : c + 1;
            d->SetDPos(i, nullptr, nullptr, c, other, other, other, 0, 0, nullptr, 0);
        }
        // A volume array alone makes the answer FALSE, even though the volumes stored above are
        // all 0. It has to be removed before the comparison of prices can decide.
        if (!keepVolume) d->DeleteVolume();
        BOOL result = -1;
        EXPECT_EQ(d->IsMutualFund(&result), S_OK);
        return result;
    };
    // Type 1 has no open, high or low arrays, so the differing values passed for them are not kept
    // and cannot count against it.
    EXPECT_EQ(fund(1, false, true), TRUE); // close only
    EXPECT_EQ(fund(0, true, true), FALSE); // a volume array
    EXPECT_EQ(fund(0, true, false), TRUE); // every price equals the close
    EXPECT_EQ(fund(0, false, false), FALSE);
    EXPECT_EQ(fund(3, true, false), FALSE); // open interest
}

TEST(Data, LastDateTakesTheLaterEndInFull)
{
    // Larger than 2147483647, the highest signed 32-bit value, so a cut to 32 bits anywhere on the
    // way would show.
    const LONGLONG after2038 = 4102444800LL; // 2100-01-01
    DataRef d;
    Init(d.get(), 11, 3);
    LONGLONG last = -1;
    ASSERT_EQ(d->LastDate(&last), S_OK);
    // With a usable holder but no arrays, LastDate writes 0 and returns S_OK, unlike the unusable
    // type code, where it returns S_FALSE and writes nothing.
    EXPECT_EQ(last, 0); // no arrays
    ASSERT_EQ(d->CreateMemory(3), S_OK);
    const LONGLONG dates[] = {after2038 - 2 * 86400, after2038 - 86400, after2038};
    for (int i = 0; i < 3; ++i)
        d->SetDPos(i, &dates[i], nullptr, 1, 1, 1, 1, 1, 0, nullptr, 0);
    // Removes the time array so that LastDate falls back on the dates; the bars above were stored
    // without times.
    d->DeleteTime();
    ASSERT_EQ(d->LastDate(&last), S_OK);
    EXPECT_EQ(last, after2038);
    // The newest date now sits at index 0. The answer stays the same only because LastDate
    // compares the first and the last entry instead of trusting the order.
    ASSERT_EQ(d->ReverseOrder(), S_OK);
    ASSERT_EQ(d->LastDate(&last), S_OK);
    EXPECT_EQ(last, after2038);

    // Times win over dates when there are times.
    DataRef t;
    Init(t.get(), 10, 2, "ABC", 5);
    ASSERT_EQ(t->CreateMemory(2), S_OK);
    // Both bars share one date and differ only in time, 9 and 10 hours after midnight, so the
    // expected bar2 can only come from the times.
    const LONGLONG day = Day(2010, 1, 5), bar1 = day + 9 * 3600, bar2 = day + 10 * 3600;
    t->SetFPos(0, &day, &bar1, 1, 1, 1, 1, 1, 0, nullptr, 0);
    t->SetFPos(1, &day, &bar2, 1, 1, 1, 1, 1, 0, nullptr, 0);
    ASSERT_EQ(t->LastDate(&last), S_OK);
    EXPECT_EQ(last, bar2);
}

TEST(Data, ReverseOrderFlipsTheDataSeries)
{
    DataRef d;
    Init(d.get(), 11, 3);
    // Type 3 is what gives the series an open interest array to reverse.
    d->put_SecurityType(3);
    ASSERT_EQ(d->CreateMemory(3), S_OK);
    for (int i = 0; i < 3; ++i) {
        const LONGLONG date = i + 1, time = 10 + i;
        // Each series gets its own range of numbers, so mixed-up arrays would show. After the
        // reversal index 0 holds bar 2 (date 3, time 12, close 2), and open interest at index 2 is
        // bar 0's 50.
        d->SetDPos(i, &date, &time, i, 10 + i, 20 + i, 30 + i, 40 + i, 50 + i, nullptr, 0);
    }
    ASSERT_EQ(d->ReverseOrder(), S_OK);
    LONGLONG *dates = nullptr, *times = nullptr;
    d->get_DatesPtr(&dates);
    d->get_TimePtr(&times);
    EXPECT_EQ(dates[0], 3);
    EXPECT_EQ(times[0], 12);
    EXPECT_EQ(Array<double>(&CData::get_ClosePtr, d.get())[0], 2);
    EXPECT_EQ(Array<double>(&CData::get_OpenInterestPtr, d.get())[2], 50);
    // Only the 3 entries are turned, not the whole allocation. Otherwise the bars would move
    // behind the spare elements, out of reach of the count.
    EXPECT_EQ(Array<double>(&CData::get_ClosePtr, d.get())[3], 0); // spare entries stay
}

TEST(Data, CleanUpFindsTimesAndFreesUnflaggedSeries)
{
    DataRef d;
    Init(d.get(), 11, 3);
    ASSERT_EQ(d->CreateMemory(3), S_OK);
    for (int i = 0; i < 3; ++i) {
        const LONGLONG date = Day(2010, 1, 5), time = date + 3600 * (10 + i);
        d->SetDPos(i, &date, &time, 1, 1, 1, 1, 1, 0, nullptr, 0);
    }
    // Only date and close are flagged. HasTime is left unset on purpose: CleanUp works it out from
    // the stored times. Open and volume hold values but have no flag, so their arrays are freed.
    d->put_HasDate(1);
    d->put_HasClose(1);
    ASSERT_EQ(d->CleanUp(), S_OK);
    int has = 0;
    d->get_HasTime(&has);
    EXPECT_EQ(has, 1);
    LONGLONG* times = nullptr;
    d->get_TimePtr(&times);
    EXPECT_NE(times, nullptr);
    EXPECT_NE(Array<double>(&CData::get_ClosePtr, d.get()), nullptr);
    EXPECT_EQ(Array<double>(&CData::get_OpenPtr, d.get()), nullptr);
    EXPECT_EQ(Array<double>(&CData::get_VolumePtr, d.get()), nullptr);

    // One zero time among the probed ones: no times.
    DataRef z;
    Init(z.get(), 11, 3);
    ASSERT_EQ(z->CreateMemory(3), S_OK);
    const LONGLONG some = 5;
    // Fills position 0 only. The times at 1 and 2 stay 0 from the allocation, and that is enough
    // for CleanUp to clear HasTime and free the array.
    z->SetDPos(0, &some, &some, 1, 1, 1, 1, 1, 0, nullptr, 0);
    z->put_HasDate(1);
    ASSERT_EQ(z->CleanUp(), S_OK);
    z->get_HasTime(&has);
    EXPECT_EQ(has, 0);
    // times still holds the non-null pointer of the first object, so the null must come from this
    // call.
    z->get_TimePtr(&times);
    EXPECT_EQ(times, nullptr);
}

TEST(Data, AssignDataMemoryCopiesTheLastManagedEntries)
{
    DataRef d;
    Init(d.get(), 11, 10);
    ASSERT_EQ(d->CreateMemory(10), S_OK);
    Fill(d.get(), 10);
    // The flags are in the order close, open, high, low, volume and decide which working arrays
    // CreateDataMemory makes, so they are set before it.
    d->SetInputFlags(1, 1, 1, 1, 1);
    d->SetOutputFlags(1, 0, 0, 0, 1);
    ASSERT_EQ(d->CreateDataMemory(4), S_OK);
    int managed = 0;
    d->get_MngdDataEntries(&managed);
    EXPECT_EQ(managed, 4);
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    const double* in = Array<double>(&CData::get_InputClosePtr, d.get());
    const double* out = Array<double>(&CData::get_OutputClosePtr, d.get());
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // The copy starts at entry 10 - 4 = 6, so the working arrays hold bars 6 to 9: closes 106 to
    // 109, first high 106 + 2 = 108, last volume 1009. The output open was not flagged and has no
    // array.
    EXPECT_EQ(in[0], 106);
    EXPECT_EQ(in[3], 109);
    EXPECT_EQ(out[3], 109);
    EXPECT_EQ(Array<double>(&CData::get_InputHighPtr, d.get())[0], 108);
    EXPECT_EQ(Array<double>(&CData::get_OutputVolumePtr, d.get())[3], 1009);
    EXPECT_EQ(Array<double>(&CData::get_OutputOpenPtr, d.get()), nullptr);
    int has = 0;
    d->get_HasVolume(&has);
    EXPECT_EQ(has, 1);
}

TEST(Data, AssignDataMemoryNeverReadsBeforeTheFirstEntry)
{
    DataRef d;
    Init(d.get(), 11, 10);
    ASSERT_EQ(d->CreateMemory(10), S_OK);
    Fill(d.get(), 10);
    d->SetInputFlags(1, 0, 0, 0, 0);
    ASSERT_EQ(d->CreateDataMemory(10), S_OK);
    // With 10 managed entries and only 4 left, counting back from the end would start at 4 - 10 =
    // -6. The copy has to begin at 0 instead and take 4 bars; the working elements after them stay
    // 0.
    ASSERT_EQ(d->put_Entries(4), S_OK); // now fewer entries than managed ones
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    const double* in = Array<double>(&CData::get_InputClosePtr, d.get());
    EXPECT_EQ(in[0], 100);
    EXPECT_EQ(in[3], 103);
    EXPECT_EQ(in[4], 0);
}

TEST(Data, CreateDataMemoryForAnotherCountRemakesTheArrays)
{
    DataRef d;
    Init(d.get(), 11, 30);
    ASSERT_EQ(d->CreateMemory(30), S_OK);
    Fill(d.get(), 30);
    d->SetInputFlags(1, 1, 1, 1, 1);
    d->SetOutputFlags(1, 1, 1, 1, 1);
    ASSERT_EQ(d->CreateDataMemory(5), S_OK);
    // Growing from 5 to 20 needs new arrays, since index 19 does not exist in the old ones. Bars
    // 10 to 29 are copied, so the last low is 129 - 2 = 127 and the last volume 1029.
    ASSERT_EQ(d->CreateDataMemory(20), S_OK);
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    EXPECT_EQ(Array<double>(&CData::get_InputLowPtr, d.get())[19], 127);
    EXPECT_EQ(Array<double>(&CData::get_OutputVolumePtr, d.get())[19], 1029);

    // The same count keeps the arrays where they are.
    void* before = Array<void>(&CData::get_InputOpenPtr, d.get());
    ASSERT_EQ(d->CreateDataMemory(20), S_OK);
    EXPECT_EQ(Array<void>(&CData::get_InputOpenPtr, d.get()), before);
    // More than the entries is held at the entries.
    ASSERT_EQ(d->CreateDataMemory(99), S_OK);
    int managed = 0;
    d->get_MngdDataEntries(&managed);
    EXPECT_EQ(managed, 30);
}

TEST(Data, NormalizeUsesOnePriceRangeFromLowsAndHighs)
{
    DataRef d;
    Init(d.get(), 11, 10);
    ASSERT_EQ(d->CreateMemory(10), S_OK);
    Fill(d.get(), 10); // lows 98..107, highs 102..111
    d->put_ScalingMethod(0);
    // Lows and highs are both among the inputs. The output has only the close, yet it is scaled
    // with the same range.
    d->SetInputFlags(1, 1, 1, 1, 0);
    d->SetOutputFlags(1, 0, 0, 0, 0);
    ASSERT_EQ(d->CreateDataMemory(10), S_OK);
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    ASSERT_EQ(d->NormalizeDataValues(), S_OK);

    void* p = nullptr;
    d->get_CloseInputScaler(&p);
    const auto* close = static_cast<const TSeriesStats<double>*>(p);
    // The close is scaled with the range of the whole price group, 98 to 111, not its own 100 to
    // 109. This keeps the four price series comparable after scaling.
    EXPECT_EQ(close->m_SourceMin, 98);
    EXPECT_EQ(close->m_SourceMax, 111);
    d->get_OpenInputScaler(&p);
    EXPECT_EQ(static_cast<const TSeriesStats<double>*>(p)->m_SourceMin, 98); // opens lie inside
    // The lowest low and the highest high reach the ends of the input target.
    EXPECT_NEAR(Array<double>(&CData::get_InputLowPtr, d.get())[0], -0.9, 1e-9);
    EXPECT_NEAR(Array<double>(&CData::get_InputHighPtr, d.get())[9], 0.9, 1e-9);
    // Inputs are scaled to -0.9..0.9 and outputs to 0.1..0.9. The first close is 100, which lies 2
    // above the minimum in a range of 13, hence 0.1 + 0.8 * 2 / 13.
    EXPECT_NEAR(Array<double>(&CData::get_OutputClosePtr, d.get())[0], 0.1 + 0.8 * 2 / 13, 1e-9);

    // Method 5 hands the scaler the logarithms of the bounds.
    DataRef l;
    Init(l.get(), 11, 10);
    ASSERT_EQ(l->CreateMemory(10), S_OK);
    Fill(l.get(), 10);
    // No scaling method is set on this object, so it uses 5, the value a new object starts with.
    l->SetInputFlags(1, 0, 1, 1, 0);
    ASSERT_EQ(l->CreateDataMemory(10), S_OK);
    ASSERT_EQ(l->AssignDataMemory(), S_OK);
    // Copies the raw highs now, because NormalizeDataValues overwrites the working arrays in
    // place.
    std::vector<double> expected(Array<double>(&CData::get_InputHighPtr, l.get()),
                                 Array<double>(&CData::get_InputHighPtr, l.get()) + 10);
    TSeriesStats<double> reference;
    reference.SetSourceRange(std::log(98.0), std::log(111.0));
    reference.ScaleData(expected.data(), 10, 5, -0.9, 0.9);
    ASSERT_EQ(l->NormalizeDataValues(), S_OK);
    const double* high = Array<double>(&CData::get_InputHighPtr, l.get());
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(high[i], expected[i]) << i;
}

TEST(Data, NormalizeWithABrokenBarMeasuresEachSeries)
{
    DataRef d;
    Init(d.get(), 11, 5);
    ASSERT_EQ(d->CreateMemory(5), S_OK);
    Fill(d.get(), 5);
    // A close of 150 with a high of 104 lies outside the lows and highs, so a range built from
    // those would not cover it. Each series is then measured on its own: the closes 100, 101, 150,
    // 103, 104 give 100 to 150.
    d->SetDPos(2, nullptr, nullptr, 150, 101, 104, 100, 1000, 0, nullptr, 0); // close above high
    d->put_ScalingMethod(0);
    d->SetInputFlags(1, 0, 1, 1, 0);
    ASSERT_EQ(d->CreateDataMemory(5), S_OK);
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    ASSERT_EQ(d->NormalizeDataValues(), S_OK);
    void* p = nullptr;
    d->get_CloseInputScaler(&p);
    const auto* close = static_cast<const TSeriesStats<double>*>(p);
    EXPECT_EQ(close->m_ValueRange.m_Min, 100);
    EXPECT_EQ(close->m_ValueRange.m_Max, 150);
}

TEST(Data, LogarithmicScalingWithALowOfZeroStaysFinite)
{
    DataRef d;
    Init(d.get(), 11, 10);
    ASSERT_EQ(d->CreateMemory(10), S_OK);
    Fill(d.get(), 10);
    // The bar is in order (low 0, open and close 101, high 104), so the shared range is still used
    // and its lower bound would be 0. Method 5 takes logarithms, and the logarithm of 0 is minus
    // infinity, which would spread to the whole price group. The values must come out finite all
    // the same.
    d->SetDPos(4, nullptr, nullptr, 101, 101, 104, 0, 1000, 0, nullptr, 0); // no low recorded
    d->put_ScalingMethod(5);
    d->SetInputFlags(1, 1, 1, 1, 0);
    d->SetOutputFlags(1, 1, 1, 1, 0);
    ASSERT_EQ(d->CreateDataMemory(10), S_OK);
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    ASSERT_EQ(d->NormalizeDataValues(), S_OK);
    for (auto get : {&CData::get_InputClosePtr, &CData::get_InputOpenPtr, &CData::get_InputHighPtr,
                     &CData::get_InputLowPtr, &CData::get_OutputClosePtr, &CData::get_OutputOpenPtr,
                     &CData::get_OutputHighPtr, &CData::get_OutputLowPtr}) {
        const double* values = Array<double>(get, d.get());
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(std::isfinite(values[i])) << i;
    }
}

TEST(Data, OutputScalersFollowCloseVolumeOpenHighLow)
{
    DataRef d;
    Init(d.get(), 11, 10);
    ASSERT_EQ(d->CreateMemory(10), S_OK);
    Fill(d.get(), 10);
    d->put_ScalingMethod(0);
    d->SetInputFlags(1, 0, 1, 1, 0);
    // Positions count only the flagged series, in the order close, volume, open, high, low. With
    // close, high and volume flagged, 0 is close, 1 is volume, and high moves up to 2 because open
    // is missing.
    d->SetOutputFlags(1, 0, 1, 0, 1); // close, high, volume
    ASSERT_EQ(d->CreateDataMemory(10), S_OK);
    ASSERT_EQ(d->AssignDataMemory(), S_OK);
    ASSERT_EQ(d->NormalizeDataValues(), S_OK);

    void* p = nullptr;
    ASSERT_EQ(d->get_OutputScaler(0, &p), S_OK);
    const auto* s0 = static_cast<const TSeriesStats<double>*>(p);
    EXPECT_EQ(s0->m_Method, 0);
    EXPECT_EQ(s0->m_SourceMin, 98);
    ASSERT_EQ(d->get_OutputScaler(1, &p), S_OK);
    const auto* s1 = static_cast<const TSeriesStats<double>*>(p);
    // Volume does not follow the scaling method 0 set above; its record has method 4 and a source
    // range in logarithms. Volume 1000 lands on 0.1 and 1009 on 0.9, so the target width is 0.8.
    EXPECT_EQ(s1->m_Method, 4); // the volume's logarithmic record
    EXPECT_NEAR(s1->m_SourceMin, std::log(1000.0), 1e-9);
    EXPECT_NEAR(s1->m_SourceMax, std::log(1009.0), 1e-9);
    EXPECT_NEAR(s1->m_TargetWidth, 0.8, 1e-12);
    ASSERT_EQ(d->get_OutputScaler(2, &p), S_OK);
    const auto* s2 = static_cast<const TSeriesStats<double>*>(p);
    EXPECT_EQ(s2->m_SourceMax, 111); // high

    const double* volume = Array<double>(&CData::get_OutputVolumePtr, d.get());
    EXPECT_NEAR(volume[0], 0.1, 1e-9);
    EXPECT_NEAR(volume[9], 0.9, 1e-9);

    // Just outside the valid positions, which run from 0 to 4.
    for (int pos : {-1, 5})
        EXPECT_EQ(d->get_OutputScaler(pos, &p), E_INVALIDARG) << pos;
}

TEST(Data, ScalerPutCopiesTheRecordButNotItsComputeFlag)
{
    DataRef d;
    Init(d.get(), 10, 1);
    TSeriesStats<float> mine;
    mine.m_Method = 3;
    // The held record starts with this flag at 1. The put copies the method and the range but must
    // leave the flag, so it is still 1 afterwards.
    mine.m_ComputeCentre = 0;
    mine.m_ValueRange.SetRange(1, 2);
    ASSERT_EQ(d->put_CloseOutputScaler(&mine), S_OK);
    void* p = nullptr;
    d->get_CloseOutputScaler(&p);
    const auto* held = static_cast<const TSeriesStats<float>*>(p);
    // The object keeps its own copy, so the caller's record may be a local variable that goes
    // away.
    EXPECT_NE(held, &mine);
    EXPECT_EQ(held->m_Method, 3);
    EXPECT_EQ(held->m_ValueRange.m_Max, 2);
    EXPECT_EQ(held->m_ComputeCentre, 1);
    EXPECT_EQ(d->put_CloseOutputScaler(nullptr), E_POINTER);
    EXPECT_EQ(d->get_Entries(nullptr), E_POINTER);
}

TEST(Data, ClearMemoryResetsTheScalerRanges)
{
    DataRef d;
    Init(d.get(), 11, 1);
    void* p = nullptr;
    d->get_VolumeInputScaler(&p);
    // Writes straight into the record held by the object. ClearMemory resets it in place, so p
    // stays usable: the range becomes unset, while the method 2 is kept.
    static_cast<TSeriesStats<double>*>(p)->m_ValueRange.SetRange(3, 4);
    static_cast<TSeriesStats<double>*>(p)->m_Method = 2;
    ASSERT_EQ(d->ClearMemory(), S_OK);
    EXPECT_TRUE(static_cast<TSeriesStats<double>*>(p)->m_ValueRange.IsUnset());
    EXPECT_EQ(static_cast<TSeriesStats<double>*>(p)->m_Method, 2);
}

TEST(Data, StripedPathIsTheFileName)
{
    // The name is what follows the last separator, and both slashes count, even mixed in one path.
    // A path ending in a slash gives an empty name with S_OK.
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"C:\\Data\\XYZ~5.csv", "XYZ~5.csv"},
                 {"/data/SPY.csv", "SPY.csv"},
                 {"C:\\Data/odd\\SPY.csv", "SPY.csv"},
                 {"SPY.csv", "SPY.csv"},
                 {"/data/", ""}};
    DataRef d;
    for (const Case& c : cases) {
        CComBSTR out;
        ASSERT_EQ(d->StripedPath(CComBSTR(c.path), &out), S_OK) << c.path;
        EXPECT_STREQ(out.m_str, c.name) << c.path;
    }
    // An empty path is answered with S_FALSE and no string is handed out, so there is nothing to
    // free.
    BSTR untouched = nullptr;
    EXPECT_EQ(d->StripedPath(CComBSTR(""), &untouched), S_FALSE);
    EXPECT_EQ(untouched, nullptr);
}

TEST(Data, PropertiesAndVersion)
{
    DataRef d;
    double version = 0;
    ASSERT_EQ(d->get_Version(&version), S_OK);
    EXPECT_EQ(version, 3.4);
    int v = -1;
    d->get_ScalingMethod(&v);
    EXPECT_EQ(v, 5);
    d->get_UseAdjClose(&v);
    EXPECT_EQ(v, 1);
    d->get_Initialized(&v);
    EXPECT_EQ(v, 0);
    Init(d.get(), 11, 1);
    d->get_Initialized(&v);
    EXPECT_EQ(v, 1);
    // Set after the first Init so that the second one has something to empty. Code that needs a
    // format code must set it after Initialize.
    d->put_FormatCode(CComBSTR("0Col"));
    Init(d.get(), 11, 1);
    CComBSTR code;
    d->get_FormatCode(&code);
    EXPECT_EQ(code.Length(), 0u); // Initialize empties it

    DISPID id = 0;
    // Lower case on purpose: names are looked up without regard to case.
    const char* name = "setfpos";
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 85);
    EXPECT_EQ(std::size(kDataDispatchNames), 85u);
    // The ids follow the table order from 1 to 85 without gaps, so an entry inserted in the middle
    // would shift the ids that callers use.
    for (size_t i = 0; i < std::size(kDataDispatchNames); ++i)
        EXPECT_EQ(kDataDispatchNames[i].id, static_cast<DISPID>(i + 1)) << kDataDispatchNames[i].name;
}

// ---- SetTo ---------------------------------------------------------------------------------------

class DataSetTo : public ::testing::Test {
protected:
    DataRef source;
    DataRef target;
    // Declared last and so destroyed first, before the fixture gives up its own references to the
    // two objects.
    CCOMContainer container;

    void SetUp() override
    {
        // Comes first because Initialize resets part of what is set below, such as the format
        // code. The interval of 15 differs from those the target objects are given.
        Init(source.get(), 11, 6, "SRC", 15);
        source->put_SecurityType(3);
        ASSERT_EQ(source->CreateMemory(6), S_OK);
        for (int i = 0; i < 6; ++i) {
            const LONGLONG date = Day(2012, 3, 1) + i * 86400LL, time = date + 36000;
            // Bar i has close 50 + i, open 49 + i, high 52 + i, low 48 + i, volume 700 + i and
            // open interest 9000 + i, with a time 10 hours after its date.
            source->SetDPos(i, &date, &time, 50 + i, 49 + i, 52 + i, 48 + i, 700 + i, 9000 + i, nullptr, 0);
        }
        source->put_HasClose(1);
        source->put_HasOpenInterest(1);
        source->SetInputFlags(1, 1, 0, 0, 0);
        source->SetOutputFlags(1, 0, 0, 0, 1);
        // 3 managed entries out of 6, so the working arrays hold bars 3 to 5.
        ASSERT_EQ(source->CreateDataMemory(3), S_OK);
        ASSERT_EQ(source->AssignDataMemory(), S_OK);
        // The settings from here on mostly differ from those of a fresh object, for example method
        // 2 instead of 5 and UseAdjClose 0 instead of 1. That makes it visible which of them SetTo
        // carries over and which it leaves.
        source->put_ScalingMethod(2);
        source->put_DataProvider(4);
        source->put_Error(1);
        source->put_UseAdjClose(0);
        source->put_IsIntradayData(1);
        source->put_FormatCode(CComBSTR("0Col,4Col"));
        source->put_SpecializedData(1);
        source->put_IsMetaStockData(1);
        void* p = nullptr;
        source->get_LowOutputScaler(&p);
        static_cast<TSeriesStats<double>*>(p)->m_Method = 3;
        source->get_OutputScaler(4, &p);
        static_cast<TSeriesStats<double>*>(p)->m_TargetA = 0.25;
        PutData(container, source.get());
    }
};

TEST_F(DataSetTo, CopiesTheSeriesAndItsDescription)
{
    // A different symbol, interval and entry count, so that old values left behind would be
    // noticed.
    Init(target.get(), 11, 1, "OLD", 0);
    ASSERT_EQ(target->SetTo(&container), S_OK);

    EXPECT_EQ(Entries(target.get()), 6);
    int v = -1;
    target->get_MngdDataEntries(&v);
    EXPECT_EQ(v, 3);
    target->get_Initialized(&v);
    EXPECT_EQ(v, 1);
    target->get_ScalingMethod(&v);
    EXPECT_EQ(v, 2);
    target->get_SecurityType(&v);
    EXPECT_EQ(v, 3);
    target->get_HasOpenInterest(&v);
    EXPECT_EQ(v, 1);
    BOOL f[5];
    target->GetOutputFlags(&f[0], &f[1], &f[2], &f[3], &f[4]);
    EXPECT_EQ(f[4], 1);
    CComBSTR symbol, dataPath;
    target->get_StockSymbol(&symbol);
    target->get_DataPath(&dataPath);
    EXPECT_STREQ(symbol.m_str, "SRC");
    EXPECT_STREQ(dataPath.m_str, "/data/ABC.csv");

    const double* oi = Array<double>(&CData::get_OpenInterestPtr, target.get());
    ASSERT_NE(oi, nullptr);
    EXPECT_EQ(oi[0], 9000);
    EXPECT_EQ(oi[5], 9005);
    LONGLONG* times = nullptr;
    target->get_TimePtr(&times);
    EXPECT_EQ(times[5], Day(2012, 3, 1) + 5 * 86400LL + 36000);
    // Working arrays are copied as well: index 2 is bar 5 with open 49 + 5 = 54, and index 0 of
    // the output volume is bar 3 with 703.
    EXPECT_EQ(Array<double>(&CData::get_InputOpenPtr, target.get())[2], 54);
    EXPECT_EQ(Array<double>(&CData::get_OutputVolumePtr, target.get())[0], 703);
    // The target must have arrays of its own. Shared ones would be freed or changed under the
    // other object.
    EXPECT_NE(Array<double>(&CData::get_ClosePtr, target.get()),
              Array<double>(&CData::get_ClosePtr, source.get()));

    void* p = nullptr;
    target->get_LowOutputScaler(&p);
    EXPECT_EQ(static_cast<TSeriesStats<double>*>(p)->m_Method, 3);
    target->get_OutputScaler(4, &p);
    EXPECT_EQ(static_cast<TSeriesStats<double>*>(p)->m_TargetA, 0.25);
}

TEST_F(DataSetTo, LeavesTheLoadersDescriptionAlone)
{
    // Its own interval of 30 must survive, not be replaced by the source's 15. The format code is
    // set after Init, which would empty it.
    Init(target.get(), 11, 1, "OLD", 30);
    target->put_FormatCode(CComBSTR("0Col,1Col"));
    ASSERT_EQ(target->SetTo(&container), S_OK);
    int v = -1;
    // Each row names a property that SetTo does not copy, with the value the target had before the
    // call. The source holds other values for most of them, such as provider 4 and error 1.
    struct Case {
        HRESULT (CData::*get)(int*);
        int expected;
        const char* name;
    } cases[] = {
        {&CData::get_DataProvider, 0, "DataProvider"},
        {&CData::get_Error, 0, "Error"},
        {&CData::get_UseAdjClose, 1, "UseAdjClose"},
        {&CData::get_IntervalPeriod, 30, "IntervalPeriod"},
        {&CData::get_IsIntradayData, 1, "IsIntradayData"},
        {&CData::get_SpecializedData, 0, "SpecializedData"},
        {&CData::get_IsMetaStockData, 0, "IsMetaStockData"},
    };
    for (const Case& c : cases) {
        (target.get()->*c.get)(&v);
        EXPECT_EQ(v, c.expected) << c.name;
    }
    CComBSTR code;
    target->get_FormatCode(&code);
    EXPECT_STREQ(code.m_str, "0Col,1Col");
}

TEST_F(DataSetTo, EmptyContainerOrOtherHolderType)
{
    CCOMContainer empty;
    // An empty container and a null one are both answered with S_FALSE, so there is nothing to
    // copy but no failure either.
    EXPECT_EQ(target->SetTo(&empty), S_FALSE);
    EXPECT_EQ(target->SetTo(nullptr), S_FALSE);

    // A float object asks for a float holder, which the source does not use: only the
    // description is copied, the series stays its own (empty) one.
    Init(target.get(), 10, 1, "OLD");
    ASSERT_EQ(target->SetTo(&container), S_OK);
    CComBSTR symbol;
    target->get_StockSymbol(&symbol);
    EXPECT_STREQ(symbol.m_str, "SRC");
    // The count stays at the target's own 1. The close array checked next exists although this
    // test never calls CreateMemory, and it holds 0.
    EXPECT_EQ(Entries(target.get()), 1);
    const float* close = Array<float>(&CData::get_ClosePtr, target.get());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close[0], 0.0f);

    // The object itself as the source changes nothing.
    CCOMContainer self;
    PutData(self, source.get());
    // Source and target are the same object here, so clearing the target before copying would
    // destroy the data to be copied.
    EXPECT_EQ(source->SetTo(&self), S_OK);
    EXPECT_EQ(Entries(source.get()), 6);
}

// ---- the shared price file -------------------------------------------------------------------

TEST(Data, SharedPriceFileFillsTheSeries)
{
    ZEVA_REQUIRE_PRICE_DATA();
    CDataTable table;
    const std::string path = std::string(ZEVA_TESTDATA) + "/prices/SP500.csv";
    ASSERT_EQ(table.LoadFile(path.c_str()), 1);
    int types[7];
    for (int i = 0; i < 7; ++i)
        types[i] = ClassifyDataColumnName(table.m_ColumnNames[i]);

    DataRef d;
    Init(d.get(), 11, table.m_nLineCount, "SP500");
    d->put_FormatCode(CComBSTR(MakeFormatCode(types, 7)));
    // Before CreateMemory, because the type found from the columns decides which arrays are made.
    ASSERT_EQ(d->CalculateSecurityTypeFromCode(), S_OK);
    int type = -1;
    d->get_SecurityType(&type);
    EXPECT_EQ(type, 0);
    ASSERT_EQ(d->CreateMemory(table.m_nLineCount), S_OK);
    for (int i = 0; i < table.m_nLineCount; ++i) {
        double v[7] = {};
        for (int c = 1; c < 7; ++c)
            v[c] = std::atof(table.GetField(i, c));
        const LONGLONG date = ReadDateTimeText(table.GetField(i, 0));
        // The columns are reordered for SetDPos: 4 is the close, 1 to 3 are open, high and low,
        // and 6 is the volume. Column 5 is read but not stored. No time is passed, which is why
        // CleanUp later drops the time array.
        ASSERT_EQ(d->SetDPos(i, &date, nullptr, v[4], v[1], v[2], v[3], v[6], 0, nullptr, 0), S_OK) << i;
    }
    EXPECT_EQ(Entries(d.get()), 5105);
    ASSERT_EQ(d->CleanUp(), S_OK); // daily bars: no times
    // A non-null start value, so that the expected null must have been written.
    LONGLONG* times = reinterpret_cast<LONGLONG*>(1);
    d->get_TimePtr(&times);
    EXPECT_EQ(times, nullptr);
    LONGLONG last = 0;
    ASSERT_EQ(d->LastDate(&last), S_OK);
    EXPECT_EQ(last, Day(2020, 4, 17));
    // The last of the 5105 entries, at index 5104.
    EXPECT_EQ(Array<double>(&CData::get_ClosePtr, d.get())[5104], 2874.560059);
    BOOL empty = TRUE;
    d->VolumeIsEmpty(&empty);
    EXPECT_FALSE(empty);
}

} // namespace
