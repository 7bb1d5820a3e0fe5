// The late-bound side of ITickerbook: names, dispatch ids and Invoke by id.
#include <gtest/gtest.h>

#include "foundation/system/DispatchTable.h"
#include "platform/core/Dispatch.h"

#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

class TickerbookDispatch : public TickerbookFixture {
protected:
    DISPID Id(const char* name)
    {
        DISPID id = DISPID_UNKNOWN;
        char* names[] = {const_cast<char*>(name)};
        EXPECT_EQ(m_book->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << name;
        return id;
    }
    static VARIANT ByRef(VARTYPE vt, void* target)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BYREF | vt;
        v.byref = target;
        return v;
    }
    static VARIANT Address(void* p)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_PTR;
        v.byref = p;
        return v;
    }
};

} // namespace

TEST_F(TickerbookDispatch, IdsRunFromOneInSlotOrderWithGetAndPutSharing)
{
    ASSERT_NE(Create(), nullptr);
    // Dispatch ids as callers that were built against the type library know them.
    const struct {
        const char* name;
        DISPID id;
    } known[] = {{"Version", 1},
                 {"dllFilePath", 2},
                 {"Serialize", 3},
                 {"SecurityType", 8},
                 {"StockSymbol", 14},
                 {"GetIndicatorSet", 25},
                 {"LoadData", 30},
                 {"DataProvider", 36},
                 {"CleanUp", 39},
                 {"UseAdjClose", 53},
                 {"GetQuote", 54},
                 {"AutoSelectTrainingPeriod", 61},
                 {"Clear", 78},
                 {"QuoteInterval", 81},
                 {"DeleteData", 89},
                 {"WatchingSymbolsCount", 91},
                 {"watchingsymbolscount", 91}};
    for (const auto& k : known)
        EXPECT_EQ(Id(k.name), k.id) << k.name;

    char unknown[] = "NoSuchMember";
    char version[] = "Version";
    char* names[] = {version, unknown};
    DISPID ids[2] = {};
    EXPECT_EQ(m_book->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    CComVariant result;
    EXPECT_EQ(DispatchInvoke(m_book.get(), 92, DISPATCH_PROPERTYGET, &result), DISP_E_MEMBERNOTFOUND);
}

TEST_F(TickerbookDispatch, PropertiesGetAndPutByIdAsThroughTheTable)
{
    ASSERT_NE(Create(), nullptr);
    double version = 0;
    ASSERT_EQ(DispatchGetProperty(m_book.get(), DISPID_TICKERBOOK_Version, VT_R8, &version), S_OK);
    EXPECT_EQ(version, 3.63);

    EXPECT_EQ(DispatchPutProperty(m_book.get(), DISPID_TICKERBOOK_SecurityType, CComVariant(SHORT{-7})),
              S_OK);
    SHORT type = 0;
    m_book->get_SecurityType(&type);
    EXPECT_EQ(type, -7);
    // A value that needs converting: text to a number, as automation converts it.
    EXPECT_EQ(DispatchPutProperty(m_book.get(), DISPID_TICKERBOOK_RequestedEntries, CComVariant("900")),
              S_OK);
    EXPECT_EQ(GetInt(&ITickerbook::get_RequestedEntries), 900);

    EXPECT_EQ(DispatchPutProperty(m_book.get(), DISPID_TICKERBOOK_StockSymbol, CComVariant("IBM")), S_OK);
    BSTR symbol = nullptr;
    ASSERT_EQ(DispatchGetProperty(m_book.get(), DISPID_TICKERBOOK_StockSymbol, VT_BSTR, &symbol), S_OK);
    EXPECT_STREQ(symbol, "IBM");
    SysFreeString(symbol);

    // The put sign-extends; the get answers the value back.
    EXPECT_EQ(DispatchPutProperty(m_book.get(), DISPID_TICKERBOOK_QuoteInterval, CComVariant(-60)), S_OK);
    EXPECT_EQ(Imp().QuoteInterval, -60);
    LONG interval = 0;
    ASSERT_EQ(DispatchGetProperty(m_book.get(), DISPID_TICKERBOOK_QuoteInterval, VT_I4, &interval), S_OK);
    EXPECT_EQ(interval, -60);

    // A get-only property has no put, and a put needs its value.
    EXPECT_EQ(DispatchPutProperty(m_book.get(), DISPID_TICKERBOOK_Version, CComVariant(1.0)),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_Notes, DISPATCH_PROPERTYPUT, nullptr),
              DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(TickerbookDispatch, MethodsTakeAddressesAndAnswerOutValues)
{
    ASSERT_NE(Create(), nullptr);
    const std::string path = PriceFile("IBM.csv", 1000);
    ASSERT_EQ(DispatchPutProperty(m_book.get(), DISPID_TICKERBOOK_DataFileLoc, CComVariant(path.c_str())),
              S_OK);
    EXPECT_EQ(m_synaptorData->dataFileLoc, path);

    // LoadData(type, container, code): the container's address (null here), the code answered
    // as the result.
    const VARIANT load[] = {CComVariant(DATA_TYPE_FLOAT), Address(nullptr)};
    CComVariant code;
    ASSERT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_LoadData, DISPATCH_METHOD, &code, load, 2),
              S_OK);
    EXPECT_EQ(code.vt, VT_I4);
    EXPECT_EQ(code.lVal, TICKERBOOK_LOADED);
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 750);

    // Arrays come out as addresses, the same through both names.
    void* viaTable = nullptr;
    void* direct = nullptr;
    m_book->get_InputClose(&direct);
    ASSERT_EQ(DispatchGetProperty(m_book.get(), DISPID_TICKERBOOK_InputClosePtr, VT_PTR, &viaTable), S_OK);
    EXPECT_NE(viaTable, nullptr);
    EXPECT_EQ(viaTable, direct);

    // An indexed get: the set's selector, then the count.
    const VARIANT input[] = {CComVariant(1)};
    CComVariant count;
    ASSERT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_IndicatorSetCount, DISPATCH_PROPERTYGET, &count,
                             input, 1),
              S_OK);
    int expected = -1;
    m_book->get_IndicatorSetCount(1, &expected);
    EXPECT_EQ(count.lVal, expected);

    // The time of the last entry as a 64-bit value.
    LONGLONG last = 0;
    m_book->get_LastDate(&last);
    CComVariant lastDate;
    ASSERT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_LastDate, DISPATCH_PROPERTYGET, &lastDate),
              S_OK);
    EXPECT_EQ(lastDate.vt, VT_I8);
    EXPECT_EQ(lastDate.llVal, last);

    // Out values passed by reference, the last one among them too.
    double ratio = 0;
    LONG success = -1;
    const VARIANT centred[] = {ByRef(VT_R8, &ratio), ByRef(VT_I4, &success)};
    ASSERT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_GetCenteredRatio, DISPATCH_METHOD, nullptr,
                             centred, 2),
              S_OK);
    double directRatio = 0;
    LONG directSuccess = -1;
    m_book->GetCenteredRatio(&directRatio, &directSuccess);
    EXPECT_EQ(success, directSuccess);
    EXPECT_EQ(ratio, directRatio);

    // The set's own address, handed out and changed in place by the caller.
    void* set = nullptr;
    const VARIANT which[] = {CComVariant(0)};
    CComVariant setAddress;
    ASSERT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_GetIndicatorSet, DISPATCH_METHOD, &setAddress,
                             which, 1),
              S_OK);
    ASSERT_EQ(setAddress.vt, VT_PTR);
    set = setAddress.byref;
    EXPECT_EQ(set, &Imp().OutputSet);

    EXPECT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_Clear, DISPATCH_METHOD, nullptr), S_OK);
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 0);
}

TEST_F(TickerbookDispatch, BadCallsAreRefusedWithTheirDispatchErrors)
{
    ASSERT_NE(Create(), nullptr);
    // A member's failure arrives as an exception with its code.
    EXCEPINFO info{};
    EXPECT_EQ(
        DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_CleanUp, DISPATCH_METHOD, nullptr, nullptr, 0, &info),
        DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_NOTIMPL);

    const VARIANT tooMany[] = {CComVariant(1), CComVariant(2)};
    EXPECT_EQ(DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_Clear, DISPATCH_METHOD, nullptr, tooMany, 2),
              DISP_E_BADPARAMCOUNT);
    // An in parameter cannot be left out, only a trailing out one.
    CComVariant result;
    EXPECT_EQ(
        DispatchInvoke(m_book.get(), DISPID_TICKERBOOK_IndicatorSetCount, DISPATCH_PROPERTYGET, &result),
        DISP_E_BADPARAMCOUNT);

    // The argument that does not convert is named in the caller's numbering: last argument first.
    CComVariant text("not a number");
    double wrong = 0;
    VARIANT args[3] = {ByRef(VT_R8, &wrong), Address(nullptr), text}; // code, container, data type
    DISPPARAMS params{args, nullptr, 3, 0};
    UINT argError = 99;
    EXPECT_EQ(m_book->Invoke(DISPID_TICKERBOOK_LoadData, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                             nullptr, &argError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 2u);
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 0);

    // The data type now converts; the code is wanted as an int by reference.
    args[2] = CComVariant(DATA_TYPE_FLOAT);
    argError = 99;
    EXPECT_EQ(m_book->Invoke(DISPID_TICKERBOOK_LoadData, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                             nullptr, &argError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
}
