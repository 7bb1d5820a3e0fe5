/*
 * Drives the frame that controls share through a small test control created in this process. Names
 * are resolved to dispatch ids, properties are saved to a bag or a memory block and loaded into
 * fresh controls, and setters are watched through a real window. A load is all or nothing: a set
 * that is too old, incomplete or of a wrong type leaves the defaults and is reported by
 * LastLoadSucceeded, not by the returned code. The remaining tests replace the message box, the
 * modal loop or the registry, so that dialogs and font settings can be checked without a user.
 */
#include "controls/common/ControlFrame.h"

#include <gtest/gtest.h>

#include "controls/common/tests/ControlTestKit.h"
#include "controls/common/tests/testcontrol/TestControlCtrl.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "uilib/ControlAppearance.h"

namespace {

// Creates the control through its dispatch interface and casts that pointer back to the class. The
// returned ComPtr needs a reference of its own, because d releases its one on return. The control
// is not initialised yet: the caller goes on with CtlInitNew or one of the loads. EXPECT_EQ is
// used since the ASSERT macros work only in functions returning void.
ComPtr<CQXTestCtlCtrl> NewControl()
{
    ComPtr<IDispatch> d;
    EXPECT_EQ(CreateComObject<CQXTestCtlCtrl>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()), S_OK);
    return ComPtr<CQXTestCtlCtrl>(static_cast<CQXTestCtlCtrl*>(d.Get()));
}

// Keeps the order of the bag's entries, so that a test can check the order in which the properties
// were written.
std::vector<CString> Names(const CQxPropertyBag& bag)
{
    std::vector<CString> names;
    for (const auto& e : bag.Entries())
        names.push_back(e.name);
    return names;
}

TEST(ControlFrame, AnswersNamesFromTheInterfaceTableThenTheDispatchMap)
{
    ComPtr<CQXTestCtlCtrl> control = NewControl();
    // One member answers to two names, with or without the space and in any case: "Show Colors"
    // and "showcolors" both give 1, "Fill Level" and "Level" both give 2. An unknown name must
    // also overwrite the id with DISPID_UNKNOWN, which is why id starts at 0 below.
    const struct {
        const char* name;
        HRESULT hr;
        DISPID id;
    } cases[] = {
        {"Show Colors", S_OK, 1},
        {"showcolors", S_OK, 1},
        {"Fill Level", S_OK, 2},
        {"Level", S_OK, 2},
        {"Caption", S_OK, DISPID_CAPTION},
        {"AboutBox", S_OK, DISPID_ABOUTBOX},
        {"Nothing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const auto& c : cases) {
        // GetIDsOfNames takes pointers to writable characters, so the literal is copied first. The
        // longest name here has 11 characters, well within the 32.
        char buffer[32];
        strcpy(buffer, c.name);
        char* names[] = {buffer};
        DISPID id = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    CLSID clsid{};
    EXPECT_EQ(control->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QXTestCtl);
    // Only the bits of the test control are compared; the frame may set others besides.
    EXPECT_EQ(control->GetMiscStatus() & kQXTestCtlMiscStatus, kQXTestCtlMiscStatus);
    const DWORD flags = control->GetControlFlags();
    EXPECT_EQ(flags & clipPaintDC, 0u);
    EXPECT_EQ(flags & (noFlickerActivate | canOptimizeDraw), noFlickerActivate | canOptimizeDraw);
}

TEST(ControlFrame, KeyedAndStreamedRoundTripsKeepEveryValue)
{
    ComPtr<CQXTestCtlCtrl> control = NewControl();
    ASSERT_EQ(control->CtlInitNew(), S_OK);
    control->SetText("Gauge");
    control->SetLevel(73);
    control->m_colors.SetShowColors(TRUE);
    // The checks below compare the texts of two controls, so what matters is that all three
    // entries survive, not which colours these items are read as.
    control->m_colors.SetColorsFromText("red;0x00FF00;blue");
    control->m_colors.SetPositionsFromText("0;0.25;1");
    control->m_colors.SetDirection(QXCOLORDIRECTION_TOPTOBOTTOM);

    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(control->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    const std::vector<CString> names = Names(*bag);
    // Guards the step back by six from the end of the vector just below.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(names.front(), "_Version");
    // The last six names belong to the test control itself. Whatever stands between them and
    // "_Version" comes from the layers beneath and is not pinned down here.
    const std::vector<CString> tail(names.end() - 6, names.end());
    const std::vector<CString> expected{"Show Colors",     "Color Default",   "Colors",
                                        "Color Positions", "Color Direction", "Level"};
    EXPECT_EQ(tail, expected);

    ComPtr<CQXTestCtlCtrl> keyed = NewControl();
    ASSERT_EQ(keyed->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_TRUE(keyed->LastLoadSucceeded());
    EXPECT_EQ(keyed->LoadedVersion(), kQXTestCtlIdentity.PropertyVersion());
    EXPECT_EQ(keyed->InternalGetText(), "Gauge");
    EXPECT_EQ(keyed->m_lLevel, 73);
    EXPECT_EQ(keyed->m_colors.GetColorsText(), control->m_colors.GetColorsText());
    EXPECT_EQ(keyed->m_colors.GetPositionsText(), control->m_colors.GetPositionsText());
    EXPECT_EQ(keyed->m_colors.m_eDirection, QXCOLORDIRECTION_TOPTOBOTTOM);
    EXPECT_TRUE(keyed->m_colors.m_bShowColors);

    // CtlSave hands over a memory block that the test has to free. The block stays locked during
    // the load and is freed before the values are checked, so the loading control must have copied
    // all it keeps.
    HGLOBAL block = nullptr;
    ASSERT_EQ(control->CtlSave(&block, TRUE), S_OK);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    ComPtr<CQXTestCtlCtrl> streamed = NewControl();
    ASSERT_EQ(streamed->CtlLoad(bytes, static_cast<ULONG>(GlobalSize(block))), S_OK);
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_TRUE(streamed->LastLoadSucceeded());
    EXPECT_EQ(streamed->m_lLevel, 73);
    EXPECT_EQ(streamed->m_colors.GetColorsText(), control->m_colors.GetColorsText());
}

TEST(ControlFrame, AnOldDamagedOrRaisingSetLoadsAsAllDefaults)
{
    // Each value set here differs from its default, 50, FALSE or an empty text, so a load that
    // stopped halfway would show in expectDefaults.
    ComPtr<CQXTestCtlCtrl> source = NewControl();
    ASSERT_EQ(source->CtlInitNew(), S_OK);
    source->SetText("Kept?");
    source->SetLevel(9);
    source->m_colors.SetShowColors(TRUE);
    const ComPtr<CQxPropertyBag> good = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(good.Get(), TRUE), S_OK);

    // The caption must be empty too, although "Kept?" can be read from each damaged bag: values
    // read before the failure are thrown away with the rest.
    const auto expectDefaults = [](CQXTestCtlCtrl& c, const char* what) {
        EXPECT_FALSE(c.LastLoadSucceeded()) << what;
        EXPECT_EQ(c.m_lLevel, 50) << what;
        EXPECT_FALSE(c.m_colors.m_bShowColors) << what;
        EXPECT_EQ(c.InternalGetText(), "") << what;
    };
    // Copies the good bag entry by entry, leaving out the one named by skip and replacing the
    // value of the one named by name. A null argument turns that change off, so each case differs
    // from a loadable set in just one entry.
    const auto copyBag = [&](const char* skip, const char* name, const CComVariant* value) {
        ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
        for (const auto& e : good->Entries()) {
            if (skip && e.name == skip) continue;
            CComVariant v = (name && e.name == name) ? *value : e.value;
            bag->Write(e.name.GetString(), &v);
        }
        return bag;
    };

    // The high word is the major version and the low word the minor one, so this is 3.6.
    const CComVariant older(static_cast<LONG>(0x00030006));
    const CComVariant wrongType("not a number");
    struct Case {
        const char* what;
        ComPtr<CQxPropertyBag> bag;
    };
    const Case cases[] = {
        {"older version", copyBag(nullptr, "_Version", &older)},
        {"missing value", copyBag("Level", nullptr, nullptr)},
        {"wrong type", copyBag(nullptr, "Color Direction", &wrongType)},
    };
    for (const auto& c : cases) {
        ComPtr<CQXTestCtlCtrl> target = NewControl();
        // Neither the default 50 nor the saved 9: a load that merely left the member alone would
        // be caught by the check for 50.
        target->m_lLevel = 99;
        // The damaged set still gives S_OK, so a caller that wants to know has to ask
        // LastLoadSucceeded.
        EXPECT_EQ(target->CtlLoadKeyed(c.bag.Get()), S_OK) << c.what;
        expectDefaults(*target, c.what);
    }
    ComPtr<CQXTestCtlCtrl> raising = NewControl();
    // The exception raised during the exchange must end inside CtlLoadKeyed, since nothing here
    // catches it. The bag itself is the good one, so the failure can only come from the raising.
    raising->m_bThrowOnExchange = true;
    raising->m_lLevel = 99;
    raising->CtlLoadKeyed(good.Get());
    raising->m_bThrowOnExchange = false;
    EXPECT_FALSE(raising->LastLoadSucceeded());
    EXPECT_EQ(raising->InternalGetText(), "");
}

TEST(ControlFrame, SettersChangeOnlyOnNewValuesAndAnswerTheSharedMessages)
{
    qxtest::ControlHost host;
    ComPtr<CQXTestCtlCtrl> control = NewControl();
    ASSERT_EQ(control->CtlInitNew(), S_OK);
    const RECT r{4, 4, 84, 34};
    HWND hwnd = nullptr;
    ASSERT_EQ(control->CtlCreateWindow(host.hwnd, &r, 42, WS_CHILD | WS_VISIBLE, &hwnd), S_OK);
    int parentPaints = 0;
    qxtest::CountParentPaints(host, parentPaints);
    // Clears what initialising and creating the window may have set, so that the next checks see
    // the effect of SetLevel alone.
    control->SetModifiedFlag(FALSE);
    control->SetLevel(50); // the stored value: nothing changes
    EXPECT_FALSE(control->IsModified());
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    control->SetLevel(51);
    EXPECT_TRUE(control->IsModified());
    EXPECT_EQ(control->m_lLevel, 51);
    EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, FALSE));
    EXPECT_EQ(parentPaints, 0); // an opaque control leaves its parent alone

    EXPECT_EQ(::SendMessage(hwnd, WM_ERASEBKGND, 0, 0), TRUE);
    EXPECT_EQ(::SendMessage(hwnd, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS);
    int id = 0;
    // Query 1 writes the control's id, the 42 given at window creation, through the pointer and
    // answers 1. A query it does not know, such as 2, answers 0, and so a null pointer does no
    // harm there.
    EXPECT_EQ(::SendMessage(hwnd, UM_QUERYVALUE, 1, reinterpret_cast<LPARAM>(&id)), 1);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(::SendMessage(hwnd, UM_QUERYVALUE, 2, 0), 0);
    control->CtlClose();

    ComPtr<CQXTestCtlCtrl> clear = NewControl();
    // Set before the window exists, because the extended style checked below is wanted from its
    // creation on.
    clear->m_bTransparent = TRUE;
    ASSERT_EQ(clear->CtlInitNew(), S_OK);
    HWND clearWnd = nullptr;
    ASSERT_EQ(clear->CtlCreateWindow(host.hwnd, &r, 43, WS_CHILD | WS_VISIBLE, &clearWnd), S_OK);
    EXPECT_NE(static_cast<DWORD>(::GetWindowLong(clearWnd, GWL_EXSTYLE)) & WS_EX_TRANSPARENT, 0u);
    // Lets the paints caused by creating the window run out first. Otherwise they would be counted
    // as if SetLevel had caused them.
    PumpUntilIdle();
    parentPaints = 0;
    clear->SetModifiedFlag(FALSE);
    clear->SetLevel(50);
    EXPECT_EQ(parentPaints, 0);
    clear->SetLevel(10);
    EXPECT_TRUE(clear->IsModified());
    EXPECT_EQ(parentPaints, 1); // the parent under it is repainted at once
    // The counting handler refers to parentPaints, which is declared after host and so ends before
    // it. Messages sent while the host window is torn down must no longer reach the handler.
    host.onMessage = nullptr;
    clear->CtlClose();
}

// Saves the control into a new bag and gives back the version written there, or -1 if the entry is
// not a long integer.
LONG SavedVersion(CQXTestCtlCtrl& control)
{
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    EXPECT_EQ(control.CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    CComVariant v;
    // The type set before the read tells the bag which type the caller wants.
    v.vt = VT_I4;
    EXPECT_EQ(bag->Read("_Version", &v, nullptr), S_OK);
    return v.vt == VT_I4 ? v.lVal : -1;
}

TEST(ControlFrame, RunModeSavesKeepTheLoadedVersionUnlessAlwaysConverting)
{
    ComPtr<CQXTestCtlCtrl> source = NewControl();
    ASSERT_EQ(source->CtlInitNew(), S_OK);
    const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
    ASSERT_EQ(source->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
    // Version 4.0 is above the control's own and still loads, whereas the older 3.6 in the test
    // before is turned down.
    CComVariant newer(static_cast<LONG>(0x00040000));
    bag->Write("_Version", &newer);

    ComPtr<CQXTestCtlCtrl> control = NewControl();
    ASSERT_EQ(control->CtlLoadKeyed(bag.Get()), S_OK);
    EXPECT_TRUE(control->LastLoadSucceeded());
    EXPECT_EQ(control->LoadedVersion(), 0x00040000u);
    // Without a container the control is in run mode: the loaded version is written back.
    EXPECT_EQ(SavedVersion(*control), 0x00040000);
    control->m_bAlwaysConvert = TRUE;
    // With the switch on, the save writes the control's own version instead of the 4.0 it was
    // loaded with.
    EXPECT_EQ(SavedVersion(*control), static_cast<LONG>(kQXTestCtlIdentity.PropertyVersion()));
}

TEST(ControlFrame, TheAboutBoxAndThePropertiesVerb)
{
    ComPtr<CQXTestCtlCtrl> control = NewControl();
    ASSERT_EQ(control->CtlInitNew(), S_OK);
    MessageBoxCall seen;
    // Stands in for the message box: it records the call and answers as if OK had been pressed, so
    // Invoke returns without a user.
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        seen = call;
        return IDOK;
    });
    DISPPARAMS none{};
    EXPECT_EQ(
        control->Invoke(DISPID_ABOUTBOX, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
        S_OK);
    // The hook holds a reference to the local seen, so it has to go before the test ends.
    SetMessageBoxHook({});
    EXPECT_EQ(seen.caption, "About QXTestCtl Control");
    EXPECT_EQ(seen.text, "QX Test Ctrl\nVersion 3.07");

    // The sheet writes its pages through the control's own dispatch interface.
    const CLSID ids[] = {CLSID_QXTestCtlPropPage, CLSID_StockColorPage};
    // Binds the edit box 1000 to the property "Caption", which the sheet reads to fill the box and
    // writes on OK.
    const QXOwnPage own{AfxGetResourceHandle(), 100, 100, {{1000, "Caption", QXPageFieldKind::Text}}};
    control->SetText("Before");
    std::string shown;
    // Runs with the sheet's window in place of the user: it notes what the edit box shows, types a
    // new text and presses OK. A failed ASSERT_NE leaves only this lambda, not the test.
    QxSetModalHook([&](HWND sheet) {
        // The edit box 1000 of the control's own page, somewhere under the sheet.
        HWND edit = nullptr;
        // EnumChildWindows also visits children of children, so the box is found inside its page.
        // The callback has to be a plain function pointer and cannot capture, hence the result
        // travels through the LPARAM. Returning FALSE ends the search at the first match.
        EnumChildWindows(
            sheet,
            [](HWND child, LPARAM found) -> BOOL {
                if (GetDlgCtrlID(child) != 1000) return TRUE;
                *reinterpret_cast<HWND*>(found) = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&edit));
        ASSERT_NE(edit, nullptr);
        char text[64] = {};
        GetWindowText(edit, text, sizeof text);
        shown = text;
        SetWindowText(edit, "After");
        SendMessage(sheet, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(control->ShowProperties(nullptr, ids, own), IDOK);
    QxSetModalHook({});
    // The first check shows that the page was filled from the control, the second that OK wrote
    // the edited text back.
    EXPECT_EQ(shown, "Before");
    EXPECT_EQ(control->InternalGetText(), "After");
}

TEST(ControlFrame, TheSettingsForceTheFontCharacterSetAndWeightOnEveryLoad)
{
    // A character set of 0 switches the whole setting off, and -1 marks that case. With custom
    // controls on, the weight stays 400 although 300 is configured. With them off, the configured
    // 300 is used, and a configured 0 becomes 700.
    const struct {
        DWORD custom, charSet, weight;
        SHORT wantCharSet, wantWeight;
    } cases[] = {
        {1, 0, 300, -1, -1}, // no character set: the font is left alone
        {1, 2, 300, 2, 400},
        {0, 204, 300, 204, 300},
        {0, 204, 0, 204, 700},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case has its own registry. The values must be written
        // before the control is created and initialised, because the font is adjusted during the
        // load.
        TempRegistry registry;
        CRegKeyExt reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "UseCustomControls", c.custom, TRUE));
        ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "FontCharSet", c.charSet, TRUE));
        ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "FontWeight", c.weight, TRUE));
        ComPtr<CQXTestCtlCtrl> control = NewControl();
        ASSERT_EQ(control->CtlInitNew(), S_OK);
        IFont* font = control->InternalGetFont().m_pFont;
        ASSERT_NE(font, nullptr);
        SHORT charSet = 0, weight = 0;
        font->get_Charset(&charSet);
        font->get_Weight(&weight);
        // The font keeps character set 0 and weight 400 here, so there is no forced value to look
        // for after a reload.
        if (c.wantCharSet < 0) {
            EXPECT_EQ(charSet, 0) << c.charSet;
            EXPECT_EQ(weight, 400) << c.charSet;
            continue;
        }
        EXPECT_EQ(charSet, c.wantCharSet) << c.charSet;
        EXPECT_EQ(weight, c.wantWeight) << c.charSet;

        // A saved and reloaded control gets it again.
        const ComPtr<CQxPropertyBag> bag = CQxPropertyBag::Create();
        // Puts the character set back before saving. The value found in the copy can then come
        // only from the settings applied on load, not from the bag.
        font->put_Charset(0);
        ASSERT_EQ(control->CtlSaveKeyed(bag.Get(), TRUE), S_OK);
        ComPtr<CQXTestCtlCtrl> copy = NewControl();
        ASSERT_EQ(copy->CtlLoadKeyed(bag.Get()), S_OK);
        copy->InternalGetFont().m_pFont->get_Charset(&charSet);
        EXPECT_EQ(charSet, c.wantCharSet) << c.charSet;
    }
}

// The test control with the frame's caption font in reach.
class CCaptionFontCtl : public CQXTestCtlCtrl {
public:
    using CQXControlFrame::SelectCaptionFont;
};

TEST(ControlFrame, ACaptionFontOutsideFiveToFiftyPixelsIsDrawnFourteenHigh)
{
    // 90000 stands for 9 points. At 96 dots per inch that is 12 pixels, inside the range, so the
    // stock font is used as it is. 40 points make about 53 pixels and 2 points about 3, both
    // outside, so the caption is drawn 14 high.
    const struct {
        LONGLONG size; // points, in ten-thousandths
        LONG height;   // the caption's, or 0 for the stock font's own
    } cases[] = {{90000, 0}, {400000, 14}, {20000, 14}};
    for (const auto& c : cases) {
        ComPtr<IDispatch> d;
        ASSERT_EQ(CreateComObject<CCaptionFontCtl>(nullptr, nullptr, IID_IDispatch, d.GetVoidAddressOf()),
                  S_OK);
        // A plain pointer without a reference of its own: d keeps the control alive until the end
        // of this pass.
        auto* control = static_cast<CCaptionFontCtl*>(d.Get());
        ASSERT_EQ(control->CtlInitNew(), S_OK);
        CY size{};
        size.int64 = c.size;
        ASSERT_NE(control->InternalGetFont().m_pFont, nullptr);
        control->InternalGetFont().m_pFont->put_Size(size);
        // Read after put_Size, so it holds the height the stock font has at the size under test.
        LOGFONT stock{};
        ASSERT_TRUE(control->InternalGetFont().GetLogFont(&stock));
        qxtest::MemoryCanvas canvas(20, 20);
        CDC* dc = CDC::FromHandle(canvas.dc());
        // Owned by the caller because a substitute font has to stay alive while it is selected
        // into dc, after SelectCaptionFont has returned. It stays empty when the stock font is
        // used.
        CFont fallback;
        control->SelectCaptionFont(dc, fallback);
        LOGFONT drawn{};
        ASSERT_NE(dc->GetCurrentFont(), nullptr);
        ASSERT_TRUE(dc->GetCurrentFont()->GetLogFont(&drawn));
        // A negative lfHeight gives the character height and a positive one the cell height, so
        // only the sizes are compared.
        EXPECT_EQ(std::abs(drawn.lfHeight), c.height ? c.height : std::abs(stock.lfHeight)) << c.size;
        EXPECT_EQ(fallback.GetSafeHandle() != nullptr, c.height != 0) << c.size;
        // Takes the caption font out of the device context before fallback is destroyed, since a
        // font must not be deleted while selected. The temporary wrapper from FromHandle is
        // dropped next, before the canvas goes.
        dc->SelectStockObject(SYSTEM_FONT);
        CDC::DeleteTempMap();
    }
}

} // namespace
