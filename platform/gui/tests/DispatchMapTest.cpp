/*
 * Checks that qxdisp::Guard turns exceptions thrown in a callback into HRESULTs, and that dispatch
 * exceptions keep their code, text and help context.
 */
#include "platform/gui/DispatchMap.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(DispatchMap, GuardTurnsFailuresIntoTheirCodes)
{
    EXCEPINFO info{};
    EXPECT_EQ(qxdisp::Guard(&info, [] { return S_OK; }), S_OK);
    EXPECT_EQ(
        qxdisp::Guard(&info, []() -> HRESULT { AfxThrowOleDispatchException(0, "Value is out of range"); }),
        DISP_E_EXCEPTION);
    // Thrown with code 0, the failure still needs a failing scode, so E_FAIL stands in.
    EXPECT_EQ(info.scode, E_FAIL);
    EXPECT_EQ(CString(info.bstrDescription), "Value is out of range");
    // The test owns the description string and must free it before info is reset below, which
    // would drop the pointer.
    SysFreeString(info.bstrDescription);

    info = EXCEPINFO{};
    EXPECT_EQ(qxdisp::Guard(&info, []() -> HRESULT { throw std::runtime_error("x"); }), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_FAIL);
    EXPECT_EQ(qxdisp::Guard(nullptr, []() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(qxdisp::Guard(nullptr, []() -> HRESULT { AfxThrowOleDispatchException(0, "no info to fill"); }),
              E_FAIL); // without an EXCEPINFO the code itself
}

TEST(DispatchMap, DispatchExceptionsDescribeThemselves)
{
    try {
        AfxThrowOleDispatchException(7, "Cannot set the property", 12);
        // Reached only if the throw returns; without it the test would pass unchecked.
        FAIL();
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 7);
        EXPECT_EQ(e.m_dwHelpContext, 12u);
        EXPECT_EQ(e.GetErrorText(), "Cannot set the property");
    }
}
