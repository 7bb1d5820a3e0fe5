/*
 * Uses a standard OLE font object as the automation server to test how COleDispatchDriver holds
 * references, passes properties and reports failures. The first test follows the reference count
 * through copies, detaching and borrowing; the second calls members by id.
 */
#include "platform/gui/OleDispatchDriver.h"

#include <gtest/gtest.h>

#include "platform/gui/FontHolder.h"

namespace {

IDispatch* NewFontDispatch()
{
    IDispatch* disp = nullptr;
    OleCreateFontIndirect(nullptr, IID_IFontDisp, reinterpret_cast<void**>(&disp));
    return disp;
}

// Release answers the count that remains, so the pair reads it without changing it.
ULONG References(IUnknown* unknown)
{
    unknown->AddRef();
    return unknown->Release();
}

} // namespace

TEST(OleDispatchDriver, CopiesHoldTheirOwnReference)
{
    IDispatch* disp = NewFontDispatch();
    ASSERT_NE(disp, nullptr);
    disp->AddRef(); // the test's own
    {
        // The driver takes over the creation reference instead of adding one, so the count is 2
        // with the test's own.
        COleDispatchDriver first(disp);
        EXPECT_EQ(References(disp), 2u);
        {
            COleDispatchDriver copy(first);
            EXPECT_EQ(References(disp), 3u);
            COleDispatchDriver assigned;
            assigned = copy;
            EXPECT_EQ(References(disp), 4u);
        }
        EXPECT_EQ(References(disp), 2u);
        IDispatch* detached = first.DetachDispatch();
        EXPECT_EQ(detached, disp);
        EXPECT_EQ(first.m_lpDispatch, nullptr);
        // Detaching gave the reference up without releasing it; attaching it again lets the
        // destructor release it and brings the count to 1.
        first.AttachDispatch(detached);
    }
    EXPECT_EQ(References(disp), 1u);
    {
        COleDispatchDriver borrowed(disp, FALSE); // not released at its end
    }
    EXPECT_EQ(References(disp), 1u);
    disp->Release();
}

TEST(OleDispatchDriver, CallsByIdAndRaisesFailures)
{
    COleDispatchDriver font(NewFontDispatch());
    font.SetProperty(DISPID_FONT_NAME, VT_BSTR, "Arial");
    font.SetProperty(DISPID_FONT_WEIGHT, VT_I2, 700);
    BSTR name = nullptr; // the caller frees the string
    font.InvokeHelper(DISPID_FONT_NAME, DISPATCH_PROPERTYGET, VT_BSTR, &name, VTS_NONE);
    EXPECT_STREQ(name, "Arial");
    SysFreeString(name);
    short weight = 0;
    font.GetProperty(DISPID_FONT_WEIGHT, VT_I2, &weight);
    EXPECT_EQ(weight, 700);
    BOOL bold = FALSE;
    font.GetProperty(DISPID_FONT_BOLD, VT_BOOL, &bold);
    // Bold was not set directly; the font derives it from the weight of 700.
    EXPECT_TRUE(bold);

    EXPECT_THROW(font.GetProperty(4711, VT_I4, &weight), COleDispatchException); // no such member
    COleDispatchDriver none;
    // A driver with no object raises the same exception type as a failed call.
    EXPECT_THROW(none.SetProperty(DISPID_FONT_NAME, VT_BSTR, "Arial"), COleDispatchException);
    EXPECT_FALSE(none.CreateDispatch("{00000000-0000-0000-0000-00000000DEAD}"));
}
