// The skinned dialog with the built static-text module, as a deliverable meets it: registered with
// the registrar and made by class identifier through the library's host class. The control is
// reached only through its dispatch properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ControlAppearance.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/QXMessageBox.h"
#include "uilib/testing/BuiltControlsTestKit.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

using namespace builtcontrols;

class BuiltStaticsTest : public BuiltModulesTest {
protected:
    BuiltStaticsTest() : BuiltModulesTest({"QXStatic.so"}) {}
};

// A plain label, a web link and a line, each once on a panel and once on the dialog's face.
class CStaticsDialog : public CQXDialog {
public:
    CStaticsDialog() : CQXDialog("Statics", 0, nullptr, nullptr, 0) {}
    ~CStaticsDialog() override
    {
        // The window goes while the member controls still exist, since members are destroyed after
        // this body has run. Leaving it to the base destructor would tear down the child windows
        // after their C++ objects were gone.
        if (GetSafeHwnd()) DestroyWindow();
    }
    // kKinds is the count of the kinds before it. It sizes both arrays and bounds the loops, so a
    // new kind belongs ahead of it.
    enum { kPlain, kLink, kLine, kKinds };
    bool Make()
    {
        QxDialogTemplate t;
        t.style = WS_POPUP;
        t.cx = 340;
        t.cy = 280;
        if (!CreateIndirect(t, nullptr)) return false;
        bool made = true;
        UINT id = 1;
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < kKinds; ++k) {
                // Side 0 is the left column and side 1 the right, 160 further along. For side 1
                // and k 2 the rectangle is (170, 90, 320, 120), and the control gets id 6.
                const CRect r(10 + 160 * side, 10 + 40 * k, 160 + 160 * side, 40 + 40 * k);
                // The &= keeps going after a failure, so the remaining controls are still
                // attempted and Make reports false at the end.
                made &= At(side, k).Create("Label", WS_CHILD | WS_VISIBLE, r, this, id++) != 0;
            }
        // These inherited lists tell the dialog where a static stands. The colour scheme test
        // relies on them: the same kind of static is expected in different colours depending on
        // its list. They hold plain pointers into this object's arrays.
        for (int k = 0; k < kKinds; ++k) {
            m_StaticsOnPanel.push_back(&m_panel[k]);
            m_StaticsOnFace.push_back(&m_face[k]);
        }
        return made;
    }
    // Any side other than 0 means the dialog's face. The kind is not range-checked and must be
    // below kKinds.
    CQXStaticCtrl& At(int side, int kind) { return side == 0 ? m_panel[kind] : m_face[kind]; }
    CQXStaticCtrl m_panel[kKinds], m_face[kKinds];
};

} // namespace

TEST_F(BuiltStaticsTest, TheHostMakesTheBuiltStaticByClassIdentifier)
{
    // Stand-ins went to the group, button, check box, radio and slider only.
    EXPECT_EQ(m_nStandIns, 5);
    CStaticsDialog d;
    ASSERT_TRUE(d.Make());
    CQXStaticCtrl& s = d.m_face[CStaticsDialog::kPlain];
    ASSERT_TRUE(IsBuilt(&s));
    // The control's own reset values (a stand-in answers zeros).
    EXPECT_EQ(Get<SHORT>(&s, DISPID_QXSTATIC_BorderWidth, VT_I2), 1);
    EXPECT_EQ(Get<SHORT>(&s, DISPID_QXSTATIC_BorderRadiusUpper, VT_I2), 7);
    EXPECT_EQ(Get<SHORT>(&s, DISPID_QXSTATIC_BorderRadiusLower, VT_I2), 7);
    EXPECT_EQ(Get<SHORT>(&s, DISPID_QXSTATIC_DoubleBorderGapWidth, VT_I2), 2);
    EXPECT_EQ(Get<SHORT>(&s, DISPID_QXSTATIC_LineWidth, VT_I2), 1);
    EXPECT_TRUE(Get<BOOL>(&s, DISPID_QXSTATIC_Transparent, VT_BOOL));
    EXPECT_EQ(GetText(&s, DISPID_QXSTATIC_FontName), "Microsoft Sans Serif");
    EXPECT_EQ(Get<LONG>(&s, DISPID_QXSTATIC_FontWeight, VT_I4), 700);

    // The window name became the caption; the host's put replaces it and an empty one clears it,
    // the window text following each time.
    EXPECT_EQ(GetText(&s, DISPID_CAPTION), "Label");
    s.SetCaption("Net asset value");
    EXPECT_EQ(GetText(&s, DISPID_CAPTION), "Net asset value");
    EXPECT_EQ(WindowText(&s), "Net asset value");
    s.SetCaption("");
    EXPECT_EQ(GetText(&s, DISPID_CAPTION), "");
    EXPECT_EQ(WindowText(&s), "");
    // The other statics keep theirs.
    EXPECT_EQ(GetText(&d.m_panel[CStaticsDialog::kPlain], DISPID_CAPTION), "Label");
}

TEST_F(BuiltStaticsTest, TheFontPropertiesReadBackThroughTheHost)
{
    CStaticsDialog d;
    ASSERT_TRUE(d.Make());
    CQXStaticCtrl& s = d.m_face[CStaticsDialog::kPlain];
    ASSERT_TRUE(IsBuilt(&s));
    // Values are held as LONG whatever their property type; vt decides how one is cast when put
    // and which type is asked for when read.
    const struct {
        DISPID id;
        VARTYPE vt;
        LONG value;
    } numbers[] = {
        {DISPID_QXSTATIC_FontClipPrecision, VT_I4, 2},  {DISPID_QXSTATIC_FontEscapement, VT_I4, 900},
        {DISPID_QXSTATIC_FontHeight, VT_I4, 21},        {DISPID_QXSTATIC_FontItalic, VT_BOOL, TRUE},
        {DISPID_QXSTATIC_FontOrientation, VT_I4, 900},  {DISPID_QXSTATIC_FontPitch, VT_UI1, 0x31},
        {DISPID_QXSTATIC_FontPrecision, VT_I4, 4},      {DISPID_QXSTATIC_FontQuality, VT_I4, 5},
        {DISPID_QXSTATIC_FontStrikeOut, VT_BOOL, TRUE}, {DISPID_QXSTATIC_FontUnderline, VT_BOOL, TRUE},
        {DISPID_QXSTATIC_FontWeight, VT_I4, 300},       {DISPID_QXSTATIC_FontWidth, VT_I4, 7},
    };
    // The whole table is written before any of it is read back, so a put that disturbed another
    // font property would show up in the second loop. The casts give the argument the C++ type
    // that goes with its VARTYPE.
    for (const auto& p : numbers)
        if (p.vt == VT_UI1)
            s.SetProperty(p.id, VT_UI1, static_cast<BYTE>(p.value));
        else if (p.vt == VT_BOOL)
            s.SetProperty(p.id, VT_BOOL, static_cast<BOOL>(p.value));
        else
            s.SetProperty(p.id, VT_I4, p.value);
    s.SetProperty(DISPID_QXSTATIC_FontName, VT_BSTR, "Courier New");
    for (const auto& p : numbers) {
        SCOPED_TRACE(testing::Message() << "dispid " << p.id);
        // Flags are compared as zero or non-zero, because a true value need not be the number 1
        // once it has passed through a variant.
        if (p.vt == VT_UI1)
            EXPECT_EQ(Get<BYTE>(&s, p.id, VT_UI1), p.value);
        else if (p.vt == VT_BOOL)
            EXPECT_EQ(Get<BOOL>(&s, p.id, VT_BOOL) != FALSE, p.value != 0);
        else
            EXPECT_EQ(Get<LONG>(&s, p.id, VT_I4), p.value);
    }
    EXPECT_EQ(GetText(&s, DISPID_QXSTATIC_FontName), "Courier New");
    // Clearing a flag reads back cleared.
    s.SetProperty(DISPID_QXSTATIC_FontItalic, VT_BOOL, FALSE);
    EXPECT_FALSE(Get<BOOL>(&s, DISPID_QXSTATIC_FontItalic, VT_BOOL));
    // The neighbour's font is its own.
    EXPECT_EQ(GetText(&d.m_panel[CStaticsDialog::kPlain], DISPID_QXSTATIC_FontName), "Microsoft Sans Serif");

    // The dialog copies a font's description into the static's properties.
    LOGFONT lf{};
    // A negative height asks for character height rather than cell height, so the sign has to
    // survive the copy. The zeroed LOGFONT leaves italic off, which is checked as well.
    lf.lfHeight = -17;
    lf.lfWeight = 600;
    lf.lfUnderline = TRUE;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    // This panel static still has its reset font, as the check above on its face name showed, so
    // Arial and weight 600 can only have come from the copy.
    CQXStaticCtrl& other = d.m_panel[CStaticsDialog::kPlain];
    d.CopyFontToStatic(&other, &font);
    EXPECT_EQ(GetText(&other, DISPID_QXSTATIC_FontName), "Arial");
    EXPECT_EQ(Get<LONG>(&other, DISPID_QXSTATIC_FontHeight, VT_I4), -17);
    EXPECT_EQ(Get<LONG>(&other, DISPID_QXSTATIC_FontWeight, VT_I4), 600);
    EXPECT_TRUE(Get<BOOL>(&other, DISPID_QXSTATIC_FontUnderline, VT_BOOL));
    EXPECT_FALSE(Get<BOOL>(&other, DISPID_QXSTATIC_FontItalic, VT_BOOL));
}

TEST_F(BuiltStaticsTest, TheSchemeColoursTheStaticsByWhereTheyStandAndWhatTheyAre)
{
    // The settings are stored before the dialog exists, so they are in place whenever it builds
    // its scheme.
    SetSetting("UseBaseColor", 1);
    SetSetting("BaseColor", RGB(200, 60, 40));
    CStaticsDialog d;
    ASSERT_TRUE(d.Make());
    // The first colour marks statics the scheme should repaint: one that was missed would still
    // read (1, 2, 3). The link colour is expected to survive as a foreground, so it gets a value
    // of its own.
    const COLORREF away = RGB(1, 2, 3), linkColour = RGB(0, 0, 230);
    for (int side = 0; side < 2; ++side) {
        // The link and line flags are set before the scheme is applied, because the expected
        // foreground depends on them.
        d.At(side, CStaticsDialog::kLink).SetProperty(DISPID_QXSTATIC_WebLink, VT_BOOL, TRUE);
        d.At(side, CStaticsDialog::kLine).SetProperty(DISPID_QXSTATIC_Line, VT_BOOL, TRUE);
        for (int k = 0; k < CStaticsDialog::kKinds; ++k) {
            CQXStaticCtrl& c = d.At(side, k);
            ASSERT_TRUE(IsBuilt(&c));
            c.SetProperty(DISPID_BACKCOLOR, VT_UI4, away);
            c.SetProperty(DISPID_FORECOLOR, VT_UI4, k == CStaticsDialog::kLink ? linkColour : away);
        }
    }
    d.ApplyColorScheme();
    const CColorScheme& s = d.GetScheme();
    // The line on the panel is expected in Base and the one on the face in Dark; with equal
    // colours those two rows could not be told apart.
    ASSERT_NE(s.Base, s.Dark);
    // The side decides the background: Base on the panel, Lightest on the face. The kind decides
    // the foreground: plain text takes Accent and a link keeps its own. A line on the panel gets
    // Base for both colours and so blends into its background.
    const struct {
        int side;
        int kind;
        COLORREF back, fore;
    } expect[] = {
        {0, CStaticsDialog::kPlain, s.Base, s.Accent},      {0, CStaticsDialog::kLink, s.Base, linkColour},
        {0, CStaticsDialog::kLine, s.Base, s.Base},         {1, CStaticsDialog::kPlain, s.Lightest, s.Accent},
        {1, CStaticsDialog::kLink, s.Lightest, linkColour}, {1, CStaticsDialog::kLine, s.Lightest, s.Dark},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(testing::Message() << "side " << e.side << " kind " << e.kind);
        CQXStaticCtrl& c = d.At(e.side, e.kind);
        EXPECT_EQ(Get<OLE_COLOR>(&c, DISPID_BACKCOLOR, VT_UI4), e.back);
        EXPECT_EQ(Get<OLE_COLOR>(&c, DISPID_FORECOLOR, VT_UI4), e.fore);
    }
}

TEST_F(BuiltStaticsTest, TheMessageBoxTextAreaHoldsTheWholeMessageAsTheStaticDrawsIt)
{
    const struct {
        const char* message;
        // The number of separate pieces of text expected to be drawn. A message wrapped at a place
        // without a line break would give more pieces and fail the count.
        size_t lines;
    } cases[] = {
        {"Send the order to buy 100 MSFT at 75.00?", 1},
        {"The data file was changed by another program.\nReload it now?", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CQXMessageBox box(nullptr, c.message, "Order ticket", MB_YESNO | QXMB_SILENT, 0, 0);
        // These outlive the modal loop because the hook fills them by reference while the box is
        // open and the checks run after it has closed.
        std::vector<QxTextOutRecord> drawn;
        HWND textWindow = nullptr;
        RECT client{};
        // DoModal blocks, so the inspection happens in this hook. It must finish by sending a
        // command that closes the box, or the call would not return.
        QxSetModalHook([&](HWND w) {
            // The text control is the child that draws the message's first line.
            const QxTextOutHook previous =
                QxSetTextOutHook([&](const QxTextOutRecord& r) { drawn.push_back(r); });
            // RDW_UPDATENOW paints before the call returns, so the records are complete when the
            // previous text hook is put back. The children are included, so other controls' text
            // is recorded too.
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            QxSetTextOutHook(previous);
            for (HWND child = GetWindow(w, GW_CHILD); child && !textWindow;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                // Children without a permanent CWnd give null and are skipped. The text control is
                // the first child whose caption property equals the whole message.
                CWnd* control = CWnd::FromHandlePermanent(child);
                if (control && GetText(control, DISPID_CAPTION) == CString(c.message)) textWindow = child;
            }
            // The size has to be taken here, while the window still exists; by the time the checks
            // run, the box is gone.
            if (textWindow) GetClientRect(textWindow, &client);
            SendMessage(w, WM_COMMAND, IDYES, 0);
        });
        EXPECT_EQ(box.DoModal(), IDYES);
        // The hook refers to locals of this pass, so it is removed before they go out of scope and
        // before an assertion can leave the test.
        QxSetModalHook({});
        ASSERT_NE(textWindow, nullptr) << "the built static holds the message";
        // Every line of the message is drawn whole, inside the control.
        std::vector<std::string> lines;
        for (const QxTextOutRecord& r : drawn) {
            // Keeps only text that occurs in the message, which drops, for instance, a drawn
            // "Order ticket" title. Empty text needs its own check because an empty string is
            // found in any string.
            if (std::string(c.message).find(r.text.str()) == std::string::npos || r.text.IsEmpty()) continue;
            lines.push_back(r.text.str());
            EXPECT_LE(r.bounds.right, client.right) << r.text.str();
            EXPECT_LE(r.bounds.bottom, client.bottom) << r.text.str();
        }
        // The shadow pass may draw each line twice.
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        // Removing neighbours handles A A B B but not A B A B, where the second pass follows the
        // whole first one. Sorting makes that A A B B, and the second removal leaves two lines.
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        EXPECT_EQ(lines.size(), c.lines) << ::testing::PrintToString(lines);
    }
}

TEST_F(BuiltStaticsTest, TheProgramsLabelsFitWhereTheirTemplatesPutThem)
{
    // Labels of the programs' template-laid dialogs (8-point dialog font), each at its template
    // size in dialog units; the host gives them their caption and face as the dialogs do.
    const struct {
        const char* caption;
        int cx, cy;
        bool multiline;
    } cases[] = {
        {"Setting up a file is very easy.  Simply click on the \"Create New ZEVA File\" button "
         "located at the far left of the Toolbar.",
         244, 20, true},
        {"Once opened, type in a Stock Symbol and click the Finish button to use the Default "
         "settings.  You can change these settings later on once you are familiar with them.\n\n"
         "Click OK to open the \"Create New ZEVA File\" dialog or Cancel to Quit.",
         244, 60, true},
        {"Stock Symbol:", 57, 10, false},
        {"All rights reserved.\nCopyright (C) Quarvex Technologies 1999-2027", 178, 30, true},
        {"Company:    Quarvex Technologies", 178, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        CQXDialog d("Labels", 0, nullptr, nullptr, 0);
        QxDialogTemplate t;
        // DS_SETFONT makes the face and point size below count. Dialog units are derived from that
        // font, so it also determines the pixel size of the label.
        t.style = WS_POPUP | DS_SETFONT;
        t.fontFace = "MS Sans Serif";
        t.pointSize = 8;
        // The extra 16 units leave a margin of 8 on either side of the label. For the 57 by 10
        // caption the dialog is 73 by 26 and the label covers (8, 8, 65, 18).
        t.cx = c.cx + 16;
        t.cy = c.cy + 16;
        ASSERT_TRUE(d.CreateIndirect(t, nullptr));
        CRect r(8, 8, 8 + c.cx, 8 + c.cy);
        // Converts dialog units to pixels with this dialog's font, so it has to follow
        // CreateIndirect and precede the label's creation.
        d.MapDialogRect(&r);
        CQXStaticCtrl label;
        ASSERT_TRUE(label.Create(c.caption, WS_CHILD | WS_VISIBLE, r, &d, 1));
        ASSERT_TRUE(IsBuilt(&label));
        ApplyQXControlFaces(&d);
        if (c.multiline) label.SetProperty(DISPID_QXSTATIC_Multiline, VT_BOOL, TRUE);
        // A hidden window would not paint. Showing it and letting pending messages run first keeps
        // those earlier paints out of the records taken below.
        d.ShowWindow(SW_SHOW);
        PumpUntilIdle();

        std::vector<QxTextOutRecord> drawn;
        const QxTextOutHook previous =
            QxSetTextOutHook([&](const QxTextOutRecord& rec) { drawn.push_back(rec); });
        label.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        QxSetTextOutHook(previous);
        CRect client;
        label.GetClientRect(&client);
        // Every word is drawn, and every line lies inside the control (the control draws a first line
        // one pixel above its top on purpose).
        std::string words;
        for (const QxTextOutRecord& rec : drawn) {
            if (rec.text.IsEmpty() || std::string(c.caption).find(rec.text.str()) == std::string::npos)
                continue;
            // Text already collected is not added again, so a second drawing pass leaves the
            // result unchanged. The pieces are joined in drawing order, which therefore has to
            // follow the caption.
            if (words.find(rec.text.str()) == std::string::npos) words += rec.text.str() + " ";
            EXPECT_GE(rec.bounds.left, client.left) << rec.text.str();
            EXPECT_LE(rec.bounds.right, client.right) << rec.text.str();
            EXPECT_LE(rec.bounds.bottom, client.bottom) << rec.text.str();
        }
        std::string expected = c.caption;
        std::replace(expected.begin(), expected.end(), '\n', ' ');
        auto squeeze = [](std::string s) {
            std::string out;
            for (char ch : s)
                if (ch != ' ') out += ch;
            return out;
        };
        EXPECT_EQ(squeeze(words), squeeze(expected));
        label.DestroyWindow();
        d.DestroyWindow();
    }
}

TEST_F(BuiltStaticsTest, TheHostGivesTheDialogFaceOnlyWhereTheFontIsStillTheControlsOwn)
{
    // What the dialog set before the caption: nothing, a heavier weight, another size, another face.
    const struct {
        const char* what;
        // Zero means nothing is changed before the caption is set. Otherwise a non-null name is
        // put as a string, and without one the number is put as a LONG.
        DISPID preset;
        LONG number;
        const char* name;
        const char* face;
        LONG height, weight;
    } cases[] = {
        {"the reset font", 0, 0, nullptr, "Arial", -11, FW_NORMAL},
        {"a heavier title", DISPID_QXSTATIC_FontWeight, 900, nullptr, "Arial", -11, 900},
        {"its own size", DISPID_QXSTATIC_FontHeight, 21, nullptr, "Microsoft Sans Serif", 21, 700},
        {"its own face", DISPID_QXSTATIC_FontName, 0, "Courier New", "Courier New", 15, 700},
    };
    CStaticsDialog d;
    ASSERT_TRUE(d.Make());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQXStaticCtrl& s = d.m_face[CStaticsDialog::kPlain];
        ASSERT_TRUE(IsBuilt(&s));
        // One dialog serves all the cases, so the reset font is put back first. Without this the
        // Arial left by the first case would count as a font chosen by the dialog in the next.
        s.SetProperty(DISPID_QXSTATIC_FontName, VT_BSTR, "Microsoft Sans Serif");
        s.SetProperty(DISPID_QXSTATIC_FontHeight, VT_I4, 15L);
        s.SetProperty(DISPID_QXSTATIC_FontWeight, VT_I4, 700L);
        if (c.name)
            s.SetProperty(c.preset, VT_BSTR, c.name);
        else if (c.preset)
            s.SetProperty(c.preset, VT_I4, c.number);
        // The presets must already be in place, because this call decides from the control's
        // current font what to replace. The caption is expected to change in every case, whatever
        // happens to the font.
        SetQXControlCaption(&s, "Net asset value", "Arial");
        EXPECT_EQ(GetText(&s, DISPID_CAPTION), "Net asset value");
        EXPECT_EQ(GetText(&s, DISPID_QXSTATIC_FontName), c.face);
        EXPECT_EQ(Get<LONG>(&s, DISPID_QXSTATIC_FontHeight, VT_I4), c.height);
        EXPECT_EQ(Get<LONG>(&s, DISPID_QXSTATIC_FontWeight, VT_I4), c.weight);
    }
}
