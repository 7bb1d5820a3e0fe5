#include "platform/core/Guid.h"

#include <gtest/gtest.h>

#include "platform/core/Com.h"

namespace {

constexpr GUID kSample = {0x0AAE13F2, 0x2C78, 0x4869, {0x85, 0x3F, 0x4B, 0xDF, 0x56, 0x82, 0xED, 0x2C}};

TEST(Guid, LiteralsParseAtCompileTime)
{
    static_assert(QX_GUID("{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}") == kSample);
    static_assert(QX_GUID("0aae13f2-2c78-4869-853f-4bdf5682ed2c") == kSample);
    static_assert(IID_IUnknown.Data4[0] == 0xC0 && IID_IUnknown.Data4[7] == 0x46 && IID_IUnknown.Data1 == 0);
    static_assert(IID_IClassFactory.Data1 == 1);
    static_assert(QX_GUID("{00000000-0000-0000-0000-000000000000}") == GUID_NULL);
    EXPECT_NE(IID_IUnknown, IID_IClassFactory);
}

TEST(Guid, FormatsTheBracedUpperCaseForm)
{
    EXPECT_EQ(GuidToString(kSample), "{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}");
    EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    char buf[GUID_STRING_CHARS];
    EXPECT_EQ(StringFromGUID2(kSample, buf, sizeof buf), 39);
    EXPECT_STREQ(buf, "{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}");
    char small[38];
    EXPECT_EQ(StringFromGUID2(kSample, small, sizeof small), 0);

    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
    EXPECT_STREQ(text, "{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}");
    CoTaskMemFree(text);
}

TEST(Guid, RoundTripsThroughText)
{
    const GUID cases[] = {kSample,
                          GUID_NULL,
                          IID_IUnknown,
                          {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                          {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}};
    for (const GUID& g : cases) {
        const CString text = GuidToString(g);
        GUID back{};
        ASSERT_TRUE(GuidFromString(text, &back)) << text.GetString();
        EXPECT_EQ(back, g) << text.GetString();
        IID iid{};
        EXPECT_EQ(IIDFromString(text, &iid), S_OK);
        EXPECT_EQ(iid, g);
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromString(text, &clsid), S_OK);
        EXPECT_EQ(clsid, g);
    }
    GUID lower{};
    ASSERT_TRUE(GuidFromString("{0aae13f2-2c78-4869-853f-4bdf5682ed2c}", &lower));
    EXPECT_EQ(lower, kSample);
}

TEST(Guid, RejectsMalformedText)
{
    const char* cases[] = {
        "",
        "{}",
        "0AAE13F2-2C78-4869-853F-4BDF5682ED2C",    // no braces
        "{0AAE13F2-2C78-4869-853F-4BDF5682ED2C",   // no closing brace
        "{0AAE13F2-2C78-4869-853F-4BDF5682ED2C}x", // trailing text
        "{0AAE13F2-2C78-4869-853F-4BDF5682ED2}",   // one digit short
        "{0AAE13F2-2C78-4869-853F-4BDF5682ED2CC}", // one digit too many
        "{0AAE13F2-2C78-4869-853F4BDF5682ED2C-}",  // dash misplaced
        "{0AAE13F2_2C78-4869-853F-4BDF5682ED2C}",  // wrong separator
        "{0AAE13G2-2C78-4869-853F-4BDF5682ED2C}",  // not hex
        "{ AAE13F2-2C78-4869-853F-4BDF5682ED2C}",  // space
        "{0AAE13F2-2C78-4869-853F-4BDF5682ED\0C}",
    };
    for (const char* text : cases) {
        GUID g = kSample;
        EXPECT_FALSE(GuidFromString(text, &g)) << text;
        EXPECT_EQ(g, kSample) << "changed on failure: " << text;
        EXPECT_EQ(IIDFromString(text, &g), E_INVALIDARG) << text;
    }
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString("{0AAE13F2-2C78-4869-853F-4BDF5682ED2}", &clsid), CO_E_CLASSSTRING);
}

TEST(Guid, NullTextIsTheNullGuid)
{
    GUID g = kSample;
    EXPECT_EQ(IIDFromString(nullptr, &g), S_OK);
    EXPECT_EQ(g, GUID_NULL);
}

TEST(Guid, OrdersAndHashesByValue)
{
    GUID a = kSample, b = kSample;
    b.Data4[7] ^= 1;
    EXPECT_TRUE(a < b || b < a);
    EXPECT_FALSE(a < a);
    EXPECT_EQ(std::hash<GUID>()(a), std::hash<GUID>()(kSample));
}

} // namespace
