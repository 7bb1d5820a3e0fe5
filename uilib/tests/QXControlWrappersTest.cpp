/*
 * Drives the host classes for the QX controls against fake controls registered with COM, and reads
 * back from the fake what reached it. The fixture starts COM, registers the fakes and creates a
 * parent window; Make then places a host in that window, and CFakeQXControl::FromWindow finds the
 * fake behind the host's window handle. Most checks compare the property puts that the fake
 * recorded. Revoking a class changes state that outlives a single test, so TearDown registers the
 * fakes again.
 */
#include "uilib/QXControlWrappers.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/OleDispatchDriver.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

class QXControlWrappers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterFakeQXControls();
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        PumpUntilIdle();
        // Some tests revoke a class, so the full set is registered again while COM is still
        // initialised.
        QxRegisterFakeQXControls();
        CoUninitialize();
    }
    // The caller owns the host. Locals of a test body are destroyed before TearDown runs, so the
    // hosts go while m_parent still has its window.
    template <class T> std::unique_ptr<T> Make(UINT id, LPCSTR text = "")
    {
        auto w = std::make_unique<T>();
        EXPECT_TRUE(w->Create(nullptr, text, WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 30), &m_parent, id))
            << T::GetControlClsid().Data1;
        return w;
    }
    CWnd m_parent;
};

template <class T> bool AnswersAFont(T& w)
{
    IDispatch* font = nullptr;
    w.GetProperty(DISPID_FONT, VT_DISPATCH, &font);
    // Takes over the reference that GetProperty handed out and releases it on return; without it
    // the font object would leak.
    COleDispatchDriver holder(font);
    return font != nullptr;
}

} // namespace

TEST_F(QXControlWrappers, EachHostPlacesItsControlByClassIdentifier)
{
    auto button = Make<CQXButtonCtrl>(1);
    auto check = Make<CQXCheckCtrl>(2);
    auto radio = Make<CQXRadioCtrl>(3);
    auto slider = Make<CQXSliderCtrl>(4);
    auto group = Make<CQXGroupCtrl>(5);
    auto label = Make<CQXStaticCtrl>(6);
    const struct {
        CWnd* host;
        const CLSID* clsid;
    } cases[] = {{button.get(), &CLSID_QXButton}, {check.get(), &CLSID_QXCheck},
                 {radio.get(), &CLSID_QXRadio},   {slider.get(), &CLSID_QXSlider},
                 {group.get(), &CLSID_QXGroup},   {label.get(), &CLSID_QXStatic}};
    for (const auto& c : cases) {
        CFakeQXControl* control = CFakeQXControl::FromWindow(c.host->GetSafeHwnd());
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(IsEqualGUID(*control->m_identity.clsid, *c.clsid));
        // Looking the child up by its id must give back the very host object, not some other
        // wrapper for the same window.
        EXPECT_EQ(m_parent.GetDlgItem(c.host->GetDlgCtrlID()), c.host);
    }
    EXPECT_TRUE(AnswersAFont(*button));
    EXPECT_TRUE(AnswersAFont(*check));
    EXPECT_TRUE(AnswersAFont(*radio));
    EXPECT_TRUE(AnswersAFont(*slider));
    EXPECT_TRUE(AnswersAFont(*group));
}

TEST_F(QXControlWrappers, TheStaticSetsItsTextsByDispatchId)
{
    auto label = Make<CQXStaticCtrl>(7, "first");
    CFakeQXControl* control = CFakeQXControl::FromWindow(label->GetSafeHwnd());
    label->SetCaption("Price");
    label->SetToolTipText("tip");
    label->SetWebAddress("https://example.org/");
    CString caption;
    label->GetWindowText(caption);
    EXPECT_STREQ(caption.GetString(), "Price");
    // An empty caption has to replace the old text rather than count as nothing to set; otherwise
    // "Price" would still be read back.
    label->SetCaption("");
    label->GetWindowText(caption);
    EXPECT_TRUE(caption.IsEmpty());
    ASSERT_EQ(control->PutsOf(DISPID_QXSTATIC_ToolTipText).size(), 1u);
    EXPECT_STREQ(control->PutsOf(DISPID_QXSTATIC_ToolTipText)[0].bstrVal, "tip");
    EXPECT_STREQ(control->PutsOf(DISPID_QXSTATIC_WebAddress)[0].bstrVal, "https://example.org/");
}

TEST_F(QXControlWrappers, TheSliderTakesItsBuddysWindowHandle)
{
    auto slider = Make<CQXSliderCtrl>(8);
    CFakeQXControl* control = CFakeQXControl::FromWindow(slider->GetSafeHwnd());
    slider->SetBuddy(&m_parent);
    // Clearing the buddy is a put of its own with a null pointer, not a skipped call, hence two
    // puts for two calls.
    slider->SetBuddy(nullptr);
    const auto puts = control->PutsOf(DISPID_QXSLIDER_Buddy);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].vt, VT_PTR);
    EXPECT_EQ(puts[0].byref, static_cast<void*>(m_parent.GetSafeHwnd()));
    EXPECT_EQ(puts[1].byref, nullptr);
}

TEST_F(QXControlWrappers, AControlThatIsNotRegisteredFailsCreate)
{
    // Takes away the class this host needs; Create must then return FALSE and leave no window
    // handle behind.
    QxRevokeFakeQXControl(CLSID_QXCheck);
    CQXCheckCtrl check;
    EXPECT_FALSE(check.Create(nullptr, "x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_parent, 9));
    EXPECT_EQ(check.GetSafeHwnd(), nullptr);
}

TEST_F(QXControlWrappers, StandInsFillOnlyTheControlsNothingServes)
{
    EXPECT_EQ(QxRegisterMissingQXControls(), 0); // every class already answers
    QxRevokeFakeQXControl(CLSID_QXSlider);
    QxRevokeFakeQXControl(CLSID_QXRadio);
    // The result counts the classes that had to be filled in: the two just revoked, not those
    // still served.
    EXPECT_EQ(QxRegisterMissingQXControls(), 2);
    auto slider = Make<CQXSliderCtrl>(10);
    EXPECT_NE(CFakeQXControl::FromWindow(slider->GetSafeHwnd()), nullptr);
}

TEST_F(QXControlWrappers, AMemberTheControlLacksRaisesTheDispatchException)
{
    auto button = Make<CQXButtonCtrl>(10);
    // The button has no member with this id, and the host passes the control's failure on as an
    // exception instead of dropping it.
    EXPECT_THROW(button->SetProperty(DISPID_QXCHECK_KeepColorsInSync + 100, VT_BOOL, TRUE),
                 COleDispatchException);
}
