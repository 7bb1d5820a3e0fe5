/*
 * Checks that a slider's values survive a save and a load, that its property page writes edits
 * back, and that the built module registers and serves the control through COM. The persistence
 * tests set values on one slider, save it to a property bag or a memory block, load that into a
 * freshly made slider and compare the two. Between save and load a test may alter the bag, to
 * imitate data of an earlier version or data with an entry missing. The module test reaches the
 * control through IDispatch alone, after registration has succeeded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "controls/common/tests/ControlTestKit.h"
#include "controls/slider/QXSliderCtrl.h"
#include "controls/slider/tests/SliderTestKit.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/Dialogs.h"

namespace {

using namespace slidertest;

// An absent name gives an empty variant, which a caller can't tell from an entry stored empty;
// HasEntry answers that question.
CComVariant Saved(const CQxPropertyBag& bag, const char* name)
{
    for (const auto& e : bag.Entries())
        if (e.name == name) return e.value;
    return CComVariant();
}

bool HasEntry(const CQxPropertyBag& bag, const char* name)
{
    for (const auto& e : bag.Entries())
        if (e.name == name) return true;
    return false;
}

TEST(SliderPersistence, StripColoursAreStoredUnderEachOthersNamesAndComeBack)
{
    ComPtr<CQXSliderCtrl> slider = NewSlider();
    slider->SetColorUpper(RGB(255, 0, 0));
    slider->SetColorLower(RGB(0, 0, 255));
    slider->SetColorMiddle(RGB(0, 255, 0));
    slider->SetSelectionSlider(TRUE);
    slider->SetPos2(80);
    slider->SetPos(30);
    slider->SetFormatString("%0.2f");
    // FALSE differs from what a new slider has, so the TRUE read from the copy below shows that
    // the load did not carry this value over.
    slider->SetTransparent(FALSE);
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(slider->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    // The names are crossed in the bag: red, set as the upper colour, is found under "Color
    // Lower", and blue under "Color Upper". Loading crosses them again, so the copy's getters
    // answer as the source's did.
    CComVariant lower = Saved(*bag, "Color Lower"), upper = Saved(*bag, "Color Upper");
    ASSERT_EQ(lower.ChangeType(VT_UI4), S_OK);
    ASSERT_EQ(upper.ChangeType(VT_UI4), S_OK);
    EXPECT_EQ(lower.ulVal, RGB(255, 0, 0));
    EXPECT_EQ(upper.ulVal, RGB(0, 0, 255));
    EXPECT_FALSE(HasEntry(*bag, "Transparent"));
    EXPECT_FALSE(HasEntry(*bag, "Buddy"));

    ComPtr<CQXSliderCtrl> copy = NewSlider();
    ASSERT_EQ(copy->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_EQ(copy->GetColorUpper(), RGB(255, 0, 0));
    EXPECT_EQ(copy->GetColorLower(), RGB(0, 0, 255));
    EXPECT_EQ(copy->GetColorMiddle(), RGB(0, 255, 0));
    EXPECT_TRUE(copy->GetSelectionSlider());
    EXPECT_EQ(copy->GetPos(), 30);
    EXPECT_EQ(copy->GetPos2(), 80);
    CComBSTR format;
    // Attach takes over the string the getter returned, and the wrapper frees it; assigning it
    // would make a copy and leak the original.
    format.Attach(copy->GetFormatString());
    EXPECT_STREQ(format, "%0.2f");
    EXPECT_TRUE(copy->GetTransparent()); // not persisted: a reloaded slider is transparent

    // The streamed form keeps them too.
    HGLOBAL block = nullptr;
    // The save hands back a global block that belongs to the test: it stays locked while the load
    // reads it and is freed afterwards.
    ASSERT_EQ(slider->CtlSave(&block, TRUE), S_OK);
    ComPtr<CQXSliderCtrl> streamed = NewSlider();
    ASSERT_EQ(
        streamed->CtlLoad(static_cast<const BYTE*>(GlobalLock(block)), static_cast<ULONG>(GlobalSize(block))),
        S_OK);
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(streamed->GetColorUpper(), RGB(255, 0, 0));
    EXPECT_EQ(streamed->GetPos2(), 80);
}

TEST(SliderPersistence, VersionOneDataLeavesTheSelectionValuesAsTheyWere)
{
    ComPtr<CQXSliderCtrl> source = NewSlider();
    source->SetSelectionSlider(TRUE);
    source->SetPos2(5);
    source->SetColorMiddle(RGB(1, 2, 3));
    source->SetRangeMax(40);
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    // Major version 1 in the high word and minor 0 in the low word. The selection entries stay in
    // the bag, so only the version number can keep the load from taking them.
    CComVariant v1(static_cast<LONG>(0x00010000));
    bag->Write("_Version", &v1);

    ComPtr<CQXSliderCtrl> loaded = NewSlider();
    ASSERT_EQ(loaded->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_FALSE(loaded->GetSelectionSlider());
    // The stored value is read, not the reported one: it keeps the 100 of a new slider, although
    // the source saved 5 and the loaded maximum is 40.
    EXPECT_EQ(loaded->StoredPos2(), 100);
    EXPECT_EQ(loaded->GetColorMiddle(), 0u);
    EXPECT_EQ(loaded->GetRangeMax(), 40); // the 1.0 values are read
}

TEST(SliderPersistence, MissingValuesTakeTheirDefaultsWithoutAReset)
{
    ComPtr<CQXSliderCtrl> source = NewSlider();
    source->SetTicFreq(25);
    source->SetPos(60);
    const ComPtr<CQxPropertyBag> full = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(full.Get(), TRUE), S_OK);
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    // Copies every entry but one into a second bag. Write takes a non-const pointer, hence the
    // local copy of each value.
    for (const auto& e : full->Entries()) {
        if (e.name == "Tic Freq") continue;
        CComVariant value = e.value;
        bag->Write(e.name.GetString(), &value);
    }
    ComPtr<CQXSliderCtrl> loaded = NewSlider();
    ASSERT_EQ(loaded->CtlLoadKeyed(bag.Get()), S_OK);
    // The source had 25, so 10 can only be the default.
    EXPECT_EQ(loaded->GetTicFreq(), 10);
    EXPECT_EQ(loaded->GetPos(), 60); // the rest is kept, not reset
}

using qxtest::EditThroughSheet;

TEST(SliderPage, ThePositionFieldReachesPos)
{
    ComPtr<CQXSliderCtrl> slider = NewSlider();
    slider->SetPos(25);
    INT_PTR result = 0;
    // The sheet is run with new texts for three fields, keyed by control id; the returned map
    // holds what the fields showed before the edit. The new position 40 fits the new maximum 80,
    // so both are kept as typed.
    const auto shown = EditThroughSheet([&] { return slider->ShowPropertyPages(nullptr); },
                                        {{1000, "40"}, {1001, "80"}, {1004, "5"}}, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown.at(1000), "25");
    EXPECT_EQ(shown.at(1001), "100");
    EXPECT_EQ(shown.at(1004), "10");
    EXPECT_EQ(slider->GetPos(), 40);
    EXPECT_EQ(slider->GetRangeMax(), 80);
    EXPECT_EQ(slider->GetTicFreq(), 5);
}

// Members are destroyed in reverse order, so the COM scope ends before the registry object. A
// control held in a test body is released before either.
class SliderModule : public ::testing::Test {
protected:
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
};

TEST_F(SliderModule, IsRegisteredAndCreatedByClsid)
{
    const std::string module = ZEVA_BINARY_DIR "/lib/zeva/QXSlider.so";
    const comtest::RunResult r = comtest::Registrar({"/s", module});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string key = "CLSID\\" + GuidToString(CLSID_QXSlider).str();
    EXPECT_EQ(comtest::ReadClassesKeyValue(key), "QXSlider Control");
    // The expected path is resolved through canonical, since the registered one has no symbolic
    // links or relative parts.
    EXPECT_EQ(comtest::ReadClassesKeyValue(key + "\\InprocServer32"),
              std::filesystem::canonical(module).string());
    EXPECT_EQ(comtest::ReadClassesKeyValue("QXSLIDER.QXSliderCtrl.1\\CLSID"),
              GuidToString(CLSID_QXSlider).str());

    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(CLSID_QXSlider, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(control.GetAddressOf())),
              S_OK);
    // Bound by name through the interface table, set and read by dispatch id.
    char name[] = "Range Max";
    char* names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(control->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_QXSLIDER_RangeMax);
    CComVariant max(static_cast<LONG>(250));
    EXPECT_EQ(DispatchInvoke(control.Get(), DISPID_QXSLIDER_RangeMax, DISPATCH_PROPERTYPUT, nullptr, &max, 1),
              S_OK);
    // 300 lies above the maximum of 250 set just before. The put still succeeds and the get
    // answers 250: a position out of range is limited, not refused.
    CComVariant pos(static_cast<LONG>(300));
    EXPECT_EQ(DispatchInvoke(control.Get(), DISPID_QXSLIDER_Pos, DISPATCH_PROPERTYPUT, nullptr, &pos, 1),
              S_OK);
    CComVariant result;
    EXPECT_EQ(DispatchInvoke(control.Get(), DISPID_QXSLIDER_Pos, DISPATCH_PROPERTYGET, &result), S_OK);
    ASSERT_EQ(result.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(result.lVal, 250);
    comtest::ExpectVersionAndNiceName(module, 2.06, "QX Slider Ctrl");
}

} // namespace
