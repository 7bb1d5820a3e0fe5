/*
 * Drives documents, templates, frames, bars and the application object through window messages and
 * reads the results from counters, pixels and recorded message boxes. Small subclasses serve as
 * probes: NoteDoc, NoteView and NoteFrame are made by a CSingleDocTemplate or by hand, and
 * commands and update handlers reach them through the message maps. NoteDoc::living is shared by
 * the tests and tells whether closing a frame also ended its document. Frames made with new are
 * never deleted by the tests; destroying the window ends them. Modal dialogs are answered by a
 * hook that must be set before the dialog opens and removed afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/core/Archive.h"
#include "platform/core/FileException.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

// The two commands NoteFrame's message map knows. Where the tests need a command that no map here
// handles, they use 0x8103.
constexpr UINT kIdAlpha = 0x8101;
constexpr UINT kIdBeta = 0x8102;

// A document of one number and one name; storing fails on request, half-way through.
class NoteDoc : public CDocument {
    DECLARE_DYNCREATE(NoteDoc)
public:
    int number = 0;
    CString name;
    bool failWhileStoring = false;
    // Counts documents made on the stack as well as those made by a template, so a check for zero
    // needs the local ones to be gone.
    static int living;
    NoteDoc() { ++living; }
    ~NoteDoc() override { --living; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << number;
            // The number is already in the archive at this point, so the failure comes with part
            // of the data written.
            if (failWhileStoring) AfxThrowFileException(CFileException::diskFull, 0, "note");
            ar << name;
        } else {
            // Loading must read in the order of storing, number before name, since the archive is
            // read as one plain sequence.
            ar >> number >> name;
        }
    }
    // The template keeps one document object for one file after another, so the old content has to
    // be emptied here. Without this, number would still be 7 after a new document is asked for.
    void DeleteContents() override
    {
        number = 0;
        name.Empty();
    }
};
int NoteDoc::living = 0;
// The template is given only the runtime class and makes the object through it, which needs the
// default constructor.
IMPLEMENT_DYNCREATE(NoteDoc, CDocument)

class NoteView : public CView {
    DECLARE_DYNCREATE(NoteView)
public:
    int initialUpdates = 0;
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        // One plain colour over the whole client area, so a single blue pixel proves that the view
        // was drawn there.
        dc->FillSolidRect(&r, RGB(0, 0, 255));
    }
};
IMPLEMENT_DYNCREATE(NoteView, CView)

// A frame whose update handlers disable command kIdAlpha and name pane kIdBeta.
class NoteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(NoteFrame)
public:
    int alphaRuns = 0;
    void OnAlpha() { ++alphaRuns; }
    void OnUpdateAlpha(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateBeta(CCmdUI* ui) { ui->SetText("beta"); }
    // The body is empty, but the map entry gives Beta a command handler. That is what keeps its
    // menu item and button enabled, as OnUpdateBeta only sets a text.
    void OnBeta() {}
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(NoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(NoteFrame, CFrameWnd)
ON_COMMAND(kIdAlpha, &NoteFrame::OnAlpha)
ON_UPDATE_COMMAND_UI(kIdAlpha, &NoteFrame::OnUpdateAlpha)
ON_UPDATE_COMMAND_UI(kIdBeta, &NoteFrame::OnUpdateBeta)
ON_COMMAND(kIdBeta, &NoteFrame::OnBeta)
END_MESSAGE_MAP()

std::string TempPath(const char* leaf)
{
    // The process id keeps test programs that run at the same time from sharing a file.
    return std::string(testing::TempDir()) + "/frame-" + std::to_string(getpid()) + "-" + leaf;
}

// A file that cannot be opened gives an empty string, the same as an empty file. A caller that
// compares contents must first make sure that it got something.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Framework, TemplateOpensTheDocumentInAFrameWithItsView)
{
    const std::string path = TempPath("open.note");
    {
        // The block ends this document before the template makes its own; otherwise the count of
        // living documents could not reach zero at the end.
        NoteDoc doc;
        doc.number = 42;
        doc.name = "forty-two";
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                            RUNTIME_CLASS(NoteView));
    auto* doc = dynamic_cast<NoteDoc*>(tmpl.OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->number, 42);
    EXPECT_STREQ(doc->name, "forty-two");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_STREQ(doc->GetPathName(), path.c_str());
    ASSERT_EQ(doc->Views().size(), 1u);
    auto* view = dynamic_cast<NoteView*>(doc->Views().front());
    ASSERT_NE(view, nullptr);
    // Exactly one: opening a file into a fresh frame must not send the first update twice.
    EXPECT_EQ(view->initialUpdates, 1);
    CFrameWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    CString title;
    frame->GetWindowText(title);
    EXPECT_NE(title.Find(doc->GetTitle()), -1) << "the frame shows the document's name";

    // The view fills the client area and draws there.
    CRect client, inView;
    frame->GetClientRect(&client);
    view->GetClientRect(&inView);
    EXPECT_EQ(inView.Size(), client.Size());
    PumpUntilIdle();
    const WindowPicture picture = Snapshot(frame->m_hWnd);
    // The picture starts at the window's outer corner, caption included, so the client centre goes
    // by way of screen coordinates. A centre at (210, 130) on the screen, in a window at (10, 10),
    // is read at (200, 120).
    POINT centre{client.Width() / 2, client.Height() / 2};
    frame->ClientToScreen(&centre);
    RECT outer{};
    frame->GetWindowRect(&outer);
    EXPECT_EQ(picture.at(centre.x - outer.left, centre.y - outer.top), RGB(0, 0, 255));

    // The same template reuses its one document and frame for the next file.
    doc->number = 7;
    // A null path asks for a new, empty document, and the pointer must be the same as before.
    EXPECT_EQ(tmpl.OpenDocumentFile(nullptr), doc);
    EXPECT_EQ(doc->number, 0) << "a new document starts empty";
    EXPECT_EQ(view->GetParentFrame(), frame);

    frame->SendMessage(WM_CLOSE);
    PumpUntilIdle();
    EXPECT_EQ(NoteDoc::living, 0) << "closing the frame closes its document";
    EXPECT_EQ(tmpl.GetDocument(), nullptr);
    std::remove(path.c_str());
}

TEST(Framework, AFileThatCannotBeOpenedLeavesNoDocumentOrFrame)
{
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                            RUNTIME_CLASS(NoteView));
    EXPECT_EQ(tmpl.OpenDocumentFile(TempPath("missing.note").c_str()), nullptr);
    PumpUntilIdle();
    EXPECT_EQ(NoteDoc::living, 0);
    EXPECT_EQ(tmpl.GetDocument(), nullptr);
}

// A view whose window refuses to be made, as a view does when a control it hosts is missing.
class RefusingView : public CView {
    DECLARE_DYNCREATE(RefusingView)
public:
    // Static, because the test never gets a pointer to the view: the template makes it and it is
    // gone before OpenDocumentFile returns null to the caller.
    static int made;
    static int deleted;
    RefusingView() { ++made; }
    ~RefusingView() override { ++deleted; }
    void OnDraw(CDC*) override {}

protected:
    // Answering WM_CREATE with -1 makes the window's creation fail and destroys the window. The
    // view is deleted on that path, so the code that asked for the window must not delete it
    // again.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
int RefusingView::made = 0;
int RefusingView::deleted = 0;
IMPLEMENT_DYNCREATE(RefusingView, CView)
BEGIN_MESSAGE_MAP(RefusingView, CView)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Framework, AViewThatCannotBeMadeIsDeletedOnceAndTakesItsFrameAndDocumentAlong)
{
    // The counts outlive a test, so they start from zero here, also when the test is repeated in
    // one process.
    RefusingView::made = RefusingView::deleted = 0;
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                            RUNTIME_CLASS(RefusingView));
    EXPECT_EQ(tmpl.OpenDocumentFile(nullptr), nullptr);
    PumpUntilIdle();
    EXPECT_EQ(RefusingView::made, 1);
    EXPECT_EQ(RefusingView::deleted, 1) << "the view's own end deletes it; nobody deletes it again";
    EXPECT_EQ(NoteDoc::living, 0);
    EXPECT_EQ(tmpl.GetDocument(), nullptr);
}

TEST(Framework, AFailedSaveLeavesThePreviousFileWhole)
{
    const std::string path = TempPath("save.note");
    NoteDoc doc;
    doc.number = 1;
    doc.name = "first";
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const std::string before = Contents(path);
    // Guards the comparison below: two empty strings would be equal as well and would prove
    // nothing.
    ASSERT_FALSE(before.empty());

    doc.number = 2;
    doc.name = "second";
    doc.SetModifiedFlag();
    doc.failWhileStoring = true;
    // The exception thrown in Serialize has to end as a FALSE result here and must not reach the
    // caller.
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(Contents(path), before) << "a save that fails half-way must not touch the file";
    EXPECT_TRUE(doc.IsModified()) << "the changes are still unsaved";

    doc.failWhileStoring = false;
    // This time the file cannot even be created. The failure must leave the document usable: the
    // DoSave that follows still writes number 2 and clears the modified flag.
    EXPECT_FALSE(doc.OnSaveDocument((TempPath("no-such-folder") + "/x.note").c_str()));
    ASSERT_TRUE(doc.DoSave(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    NoteDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_EQ(back.number, 2);
    EXPECT_STREQ(back.name, "second");
    std::remove(path.c_str());
}

// A frame with a status bar whose first part is owner-drawn.
class PaintedFrame : public CFrameWnd {
public:
    int drawn = 0;
    // The value that SB_SETTEXT was given for the part, handed back to the parent as itemData.
    LPARAM drawnData = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            ++drawn;
            drawnData = static_cast<LPARAM>(item->itemData);
            CDC* dc = CDC::FromHandle(item->hDC);
            dc->FillSolidRect(&item->rcItem, RGB(255, 0, 0));
            // The message does not go on to the base class, so the red fill is all that is drawn
            // for the part.
            return TRUE;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Framework, StatusBarPartsTextColourAndOwnerDrawnPart)
{
    auto* frame = new PaintedFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    CRect client, barRect;
    frame->GetClientRect(&client);
    bar.GetWindowRect(&barRect);
    // GetWindowRect gives screen coordinates; they must be turned into the frame's before they are
    // compared with its client area.
    frame->ScreenToClient(&barRect);
    EXPECT_EQ(barRect.bottom, client.bottom) << "the bar sits along the bottom";
    EXPECT_EQ(barRect.Width(), client.Width());
    EXPECT_GT(barRect.Height(), 10);

    // The right ends of the parts, with -1 for the end of the bar: the parts run from 0 to 100,
    // from 100 to 250 and from 250 on.
    const int edges[] = {100, 250, -1};
    ASSERT_TRUE(bar.SendMessage(SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    RECT part{};
    ASSERT_TRUE(bar.SendMessage(SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part)));
    EXPECT_EQ(part.right, 250);
    // The part begins a little after 100, since a gap is left between two parts. The pixel at x =
    // 102 is read from this gap further down.
    EXPECT_GT(part.left, 100);
    ASSERT_TRUE(bar.SendMessage(SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part)));
    EXPECT_LE(part.right, barRect.Width()) << "the last part runs to the end (before the grip)";
    // Three parts have the indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(bar.SendMessage(SB_GETRECT, 3, reinterpret_cast<LPARAM>(&part)));

    EXPECT_TRUE(bar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>("middle")));
    char text[32] = {};
    // The low word is the length without the terminator, 6 for "middle"; the high word holds the
    // drawing type and is masked off.
    EXPECT_EQ(LOWORD(bar.SendMessage(SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text))), 6);
    EXPECT_STREQ(text, "middle");
    EXPECT_STREQ(bar.GetPaneText(1), "middle");
    EXPECT_FALSE(bar.SendMessage(SB_SETTEXT, 9, reinterpret_cast<LPARAM>("none")));
    // With SBT_OWNERDRAW the last argument is no string but a plain value, which must reach the
    // parent's WM_DRAWITEM unchanged.
    EXPECT_TRUE(bar.SendMessage(SB_SETTEXT, 0 | SBT_OWNERDRAW, 0x5A5A));
    // The answer is the colour used before; CLR_DEFAULT means that none had been set.
    EXPECT_EQ(bar.SendMessage(SB_SETBKCOLOR, 0, RGB(0, 128, 0)), static_cast<LRESULT>(CLR_DEFAULT));

    PumpUntilIdle();
    const WindowPicture picture = Snapshot(bar.m_hWnd);
    // Not an exact count, since a part is drawn anew with every paint.
    EXPECT_GE(frame->drawn, 1);
    EXPECT_EQ(frame->drawnData, 0x5A5A);
    const int midY = picture.height() / 2;
    EXPECT_EQ(picture.at(50, midY), RGB(255, 0, 0)) << "the owner-drawn part is the parent's drawing";
    // The background colour shows between the parts' frames; the middle part shows its text.
    EXPECT_EQ(picture.at(102, 1), RGB(0, 128, 0));
    int textPixels = 0;
    // The area stays inside the middle part, clear of its frame. A pixel that is neither the
    // background nor one of the two edge colours counts as text, so the check does not depend on
    // the font's exact shapes.
    for (int x = 106; x < 245; ++x) {
        for (int y = 3; y < picture.height() - 3; ++y) {
            const COLORREF c = picture.at(x, y);
            if (c != RGB(0, 128, 0) && c != GetSysColor(COLOR_BTNSHADOW) &&
                c != GetSysColor(COLOR_BTNHIGHLIGHT))
                ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 20) << "the middle part's text is drawn";
    frame->DestroyWindow();
    PumpUntilIdle();
}

TEST(Framework, IdlePassUpdatesStatusPanesThroughTheFrame)
{
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    // The position in this array is the pane's index: 0 the separator, 1 Beta, 2 Alpha.
    const UINT indicators[] = {ID_SEPARATOR, kIdBeta, kIdAlpha};
    ASSERT_TRUE(bar.SetIndicators(indicators, 3));
    bar.SetPaneText(1, "old");
    // Called directly, since no application loop runs in this test that would make the idle pass.
    QxIdleUpdateCmdUI();
    EXPECT_STREQ(bar.GetPaneText(1), "beta") << "the update handler named the pane";
    EXPECT_TRUE(bar.GetPaneStyle(2) & SBPS_DISABLED) << "the update handler disabled the pane";
    EXPECT_FALSE(bar.GetPaneStyle(0) & SBPS_DISABLED) << "a separator pane is left alone";
    EXPECT_EQ(bar.CommandToIndex(kIdAlpha), 2);
    // An id without a pane gives -1, which must not be used as an index.
    EXPECT_EQ(bar.CommandToIndex(0x1234), -1);
    frame->SetMessageText("Ready");
    EXPECT_STREQ(bar.GetPaneText(0), "Ready");

    // Commands reach the frame's map through the routing.
    frame->SendMessage(WM_COMMAND, kIdAlpha, 0);
    // The command runs although OnUpdateAlpha disables it: a WM_COMMAND sent straight to the frame
    // is not held back by the state the bars show.
    EXPECT_EQ(frame->alphaRuns, 1);
    frame->DestroyWindow();
    PumpUntilIdle();
}

TEST(Framework, MenuItemsWithoutHandlersAreGreyedBeforeThePopupShows)
{
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, kIdAlpha, "Alpha"); // handled, but its update disables it
    AppendMenu(popup, MF_STRING, kIdBeta, "Beta");   // a command handler: stays enabled
    AppendMenu(popup, MF_STRING, 0x8103, "Gamma");   // no handler: greyed
    // Sends what a menu sends just before it opens, so the items are updated without a popup on
    // the screen.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_TRUE(GetMenuState(popup, kIdAlpha, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(popup, kIdBeta, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, 0x8103, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(popup);
    frame->DestroyWindow();
    PumpUntilIdle();
}

} // namespace

namespace {

// A strip of three 16×15 images: black, dark grey and black squares on white.
HBITMAP ThreeImages()
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CBitmap strip;
    // Without initial bits the content is undefined, so the white fill has to cover the whole
    // strip before the squares are drawn.
    strip.CreateBitmap(48, 15, 1, 32, nullptr);
    CBitmap* old = screen.SelectObject(&strip);
    screen.FillSolidRect(0, 0, 48, 15, RGB(255, 255, 255));
    // The squares cover x from 3 to 12, 19 to 28 and 35 to 44, so the centre of each 16-pixel
    // image is black. The tests read the buttons at their centres.
    for (int i = 0; i < 3; ++i)
        screen.FillSolidRect(i * 16 + 3, 3, 10, 9, RGB(0, 0, 0));
    // The bitmap must leave the device context first, as a bitmap can be selected into only one at
    // a time.
    screen.SelectObject(old);
    // Detach gives up ownership, so the strip's destructor leaves the bitmap alone and the handle
    // goes to the caller.
    return static_cast<HBITMAP>(strip.Detach());
}

TEST(Framework, ToolBarButtonsUpdateHideAndSendCommands)
{
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT buttons[] = {kIdAlpha, ID_SEPARATOR, kIdBeta, 0x8103};
    ASSERT_TRUE(tools.SetButtons(buttons, 4));
    // The separator uses no image, so three images serve the three real buttons among the four
    // items.
    tools.SetBitmap(ThreeImages());
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    auto* view = new NoteView;
    // The id AFX_IDW_PANE_FIRST marks the view as the pane that gets the room left by the bars;
    // its own 10 by 10 size is replaced by RecalcLayout.
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                             AFX_IDW_PANE_FIRST));
    frame->RecalcLayout();

    // The bars take the top and bottom; the view the rest.
    CRect client, top, bottom, pane;
    frame->GetClientRect(&client);
    tools.GetWindowRect(&top);
    status.GetWindowRect(&bottom);
    view->GetWindowRect(&pane);
    frame->ScreenToClient(&top);
    frame->ScreenToClient(&bottom);
    frame->ScreenToClient(&pane);
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(pane.top, top.bottom);
    EXPECT_EQ(pane.bottom, bottom.top);
    EXPECT_EQ(bottom.bottom, client.bottom);

    // The idle pass: Alpha's update handler disables it, Gamma has no handler at all.
    QxIdleUpdateCmdUI();
    EXPECT_FALSE(tools.SendMessage(TB_ISBUTTONENABLED, kIdAlpha));
    EXPECT_TRUE(tools.SendMessage(TB_ISBUTTONENABLED, kIdBeta));
    EXPECT_FALSE(tools.SendMessage(TB_ISBUTTONENABLED, 0x8103));

    // A click on a disabled button sends nothing; on an enabled one its command.
    RECT alpha{}, beta{}, gamma{};
    // Indexes count the separator: 0 is Alpha, 1 the separator, 2 Beta and 3 the command without a
    // handler.
    tools.GetItemRect(0, &alpha);
    tools.GetItemRect(2, &beta);
    tools.GetItemRect(3, &gamma);
    POINT at{(alpha.left + alpha.right) / 2, (alpha.top + alpha.bottom) / 2};
    tools.ClientToScreen(&at);
    Click(at);
    EXPECT_EQ(frame->alphaRuns, 0);
    // This lasts only until the next idle update, in which OnUpdateAlpha would disable the button
    // again. So no such pass may come between this line and the click.
    tools.SendMessage(TB_ENABLEBUTTON, kIdAlpha, TRUE);
    Click(at);
    EXPECT_EQ(frame->alphaRuns, 1);

    // Hiding a button closes the gap: those after it move left by its width.
    ASSERT_TRUE(tools.SendMessage(TB_HIDEBUTTON, kIdBeta, TRUE));
    EXPECT_TRUE(tools.SendMessage(TB_ISBUTTONHIDDEN, kIdBeta));
    RECT moved{};
    tools.GetItemRect(3, &moved);
    // The variables beta and gamma still hold the places from before the hiding, so they serve as
    // the reference here and after the button is shown again.
    EXPECT_EQ(moved.left, beta.left);
    EXPECT_EQ(moved.right - moved.left, gamma.right - gamma.left);
    ASSERT_TRUE(tools.SendMessage(TB_HIDEBUTTON, kIdBeta, FALSE));
    tools.GetItemRect(3, &moved);
    EXPECT_EQ(moved.left, gamma.left);
    EXPECT_FALSE(tools.SendMessage(TB_HIDEBUTTON, 0x9999, TRUE)) << "no such button";

    // The enabled button draws its image; the disabled one only an embossed shape.
    tools.SendMessage(TB_ENABLEBUTTON, kIdAlpha, TRUE);
    PumpUntilIdle();
    const WindowPicture picture = Snapshot(tools.m_hWnd);
    // Item rectangles are used as picture coordinates without a shift, unlike the frame's client
    // centre in the template test, where the caption has to be allowed for.
    const auto centreOf = [&](const RECT& r) {
        return picture.at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    EXPECT_EQ(centreOf(alpha), RGB(0, 0, 0));
    // This button has been disabled since the idle pass. Its image is black like the others, so
    // the shadow colour can only come from the disabled way of drawing.
    EXPECT_EQ(centreOf(gamma), GetSysColor(COLOR_BTNSHADOW));
    Snapshot(frame->m_hWnd);
    frame->DestroyWindow();
    PumpUntilIdle();
}

// Docked on a side, a bar stacks its buttons top to bottom, its separators across, and is as wide
// as a button.
TEST(Framework, AHiddenFrameLaysOutItsBarsForWhenItIsShown)
{
    auto* frame = new NoteFrame;
    // WS_VISIBLE is left out, so the layout below runs while the frame is still hidden.
    ASSERT_TRUE(frame->Create(nullptr, "Hidden", WS_OVERLAPPEDWINDOW, CRect(10, 10, 410, 310)));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(frame));
    const UINT buttons[] = {kIdAlpha, kIdBeta};
    ASSERT_TRUE(tools.SetButtons(buttons, 2));
    // A child of a hidden window counts as not visible in IsWindowVisible, even with its own
    // WS_VISIBLE style. The layout must therefore go by the bar's style; otherwise the bar would
    // get no room until some later layout.
    frame->RecalcLayout();
    CRect bar;
    tools.GetWindowRect(&bar);
    EXPECT_GT(bar.Height(), 0) << "the bar is visible once the frame is";
    frame->ShowWindow(SW_SHOW);
    EXPECT_TRUE(tools.IsWindowVisible());
    frame->DestroyWindow();
}

TEST(Framework, AToolBarDockedOnASideStacksItsButtonsTopToBottom)
{
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 310)));
    CToolBar left, right;
    // The two bars differ in their extras, a border on the left one and a grip on the right one,
    // so the loop below checks the stacking with both.
    ASSERT_TRUE(left.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT));
    ASSERT_TRUE(right.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT | CBRS_GRIPPER));
    const UINT buttons[] = {kIdAlpha, ID_SEPARATOR, kIdBeta, 0x8103};
    for (CToolBar* bar : {&left, &right}) {
        ASSERT_TRUE(bar->SetButtons(buttons, 4));
        // ThreeImages is called once for each bar, so the two bars do not share one bitmap handle.
        bar->SetBitmap(ThreeImages());
    }
    frame->RecalcLayout();
    PumpUntilIdle();
    CRect client;
    frame->GetClientRect(&client);
    // The 16 by 15 image with 7 pixels added each way: 16 + 7 = 23 and 15 + 7 = 22.
    const SIZE button{23, 22};

    for (CToolBar* bar : {&left, &right}) {
        SCOPED_TRACE(bar == &left ? "left" : "right");
        // These places are taken before any button is hidden and stay the reference for the rest
        // of the loop.
        RECT r[4]{};
        for (int i = 0; i < 4; ++i)
            bar->GetItemRect(i, &r[i]);
        // One column, each item directly below the one before.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r[i].left, r[0].left) << i;
            EXPECT_EQ(r[i].right - r[i].left, button.cx) << i;
            if (i > 0) {
                EXPECT_EQ(r[i].top, r[i - 1].bottom) << i;
            }
        }
        EXPECT_EQ(r[0].bottom - r[0].top, button.cy);
        EXPECT_LT(r[1].bottom - r[1].top, button.cy) << "a separator takes a thin band";
        EXPECT_GT(r[1].bottom - r[1].top, 0);

        // The bar is one button wide (with its borders) and holds the whole stack.
        CRect place;
        bar->GetWindowRect(&place);
        frame->ScreenToClient(&place);
        // The first argument asks for the stretched size and the second, FALSE, for the upright
        // form. Only the width is compared here, as the height of a docked bar comes from the
        // client area.
        EXPECT_EQ(place.Width(), bar->CalcFixedLayout(TRUE, FALSE).cx);
        EXPECT_GE(place.Width(), r[0].right);
        // Less than two buttons, 46 pixels, so there cannot be a second column.
        EXPECT_LT(place.Width(), 2 * button.cx);
        EXPECT_EQ(place.top, client.top);
        EXPECT_EQ(place.bottom, client.bottom);
        // Unstretched, the height follows the buttons: it must reach the bottom of the last one
        // and may add fewer than 8 pixels for the border.
        const CSize fitted = bar->CalcFixedLayout(FALSE, FALSE);
        EXPECT_EQ(fitted.cx, place.Width());
        EXPECT_GE(fitted.cy, r[3].bottom);
        EXPECT_LT(fitted.cy, r[3].bottom + 8);

        // Beta's image shows inside the bar; the separator is a line across the bar.
        const WindowPicture picture = Snapshot(bar->m_hWnd);
        EXPECT_EQ(picture.at((r[2].left + r[2].right) / 2, (r[2].top + r[2].bottom) / 2), RGB(0, 0, 0));
        // The line is two pixels high, shadow above highlight, around the middle of the band. A
        // band from 22 to 30 would have the shadow at 25 and the highlight at 26.
        const int line = (r[1].top + r[1].bottom) / 2 - 1;
        EXPECT_EQ(picture.at(r[1].left + 4, line), GetSysColor(COLOR_BTNSHADOW));
        // The same colour near both ends shows that the line runs across the bar and is not an
        // upright one.
        EXPECT_EQ(picture.at(r[1].right - 4, line), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(picture.at(r[1].left + 4, line + 1), GetSysColor(COLOR_BTNHIGHLIGHT));

        // Hiding a button closes the gap upwards.
        ASSERT_TRUE(bar->SendMessage(TB_HIDEBUTTON, kIdBeta, TRUE));
        RECT moved{};
        bar->GetItemRect(3, &moved);
        EXPECT_EQ(moved.top, r[2].top);
        EXPECT_EQ(moved.left, r[3].left);
    }
    CRect leftPlace, rightPlace;
    left.GetWindowRect(&leftPlace);
    right.GetWindowRect(&rightPlace);
    frame->ScreenToClient(&leftPlace);
    frame->ScreenToClient(&rightPlace);
    EXPECT_EQ(leftPlace.left, client.left);
    EXPECT_EQ(rightPlace.right, client.right);
    // The grip runs across the top, above the first button.
    RECT first{};
    right.GetItemRect(0, &first);
    // The first button has to leave room for the grip above it, and the pixel read below at y = 2
    // lies in that room.
    EXPECT_GT(first.top, 5);
    const WindowPicture gripped = Snapshot(right.m_hWnd);
    EXPECT_EQ(gripped.at(first.right - 4, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
    frame->DestroyWindow();
    PumpUntilIdle();
}

} // namespace

// ---- the application object with frames -------------------------------------------------------------------

#include "platform/gui/CommonDialogs.h"
#include "platform/module/App.h"
#include "platform/module/Profile.h"

namespace {

// An application whose first idle pass notes the tool bar's state and closes the main frame.
class LoopApp : public CWinApp {
public:
    // Not owned, and used in OnIdle without a check for null, so it must be set before Run.
    CToolBar* tools = nullptr;
    int passes = 0;
    // -1 means not read yet. OnIdle tests alphaEnabled for this, so the states are noted and the
    // close is posted only once.
    LRESULT alphaEnabled = -1, gammaEnabled = -1;
    BOOL OnIdle(LONG lCount) override
    {
        // The base class comes first, because its pass updates the buttons; read before it, they
        // would still be enabled.
        const BOOL more = CWinApp::OnIdle(lCount);
        if (++passes > 1000) PostQuitMessage(99); // never hang the test
        if (lCount == 0 && alphaEnabled < 0) {
            alphaEnabled = tools->SendMessage(TB_ISBUTTONENABLED, kIdAlpha);
            gammaEnabled = tools->SendMessage(TB_ISBUTTONENABLED, 0x8103);
            // Posted rather than sent, so that the frame is not destroyed while OnIdle is still
            // running.
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return more;
    }
};

// The module's own state (registry key, application) as it was before the test.
class FrameworkApp : public ::testing::Test {
protected:
    // A copy by value, taken before the test makes its CWinApp. Those objects are locals of the
    // tests, so the state must not go on pointing to one of them after the test.
    void SetUp() override { m_saved = *AfxGetStaticModuleState(); }
    void TearDown() override
    {
        // The tests' hooks can hold references to local variables of the test, so none may stay in
        // place after it.
        QxSetModalHook({});
        *AfxGetStaticModuleState() = m_saved;
        PumpUntilIdle();
    }
    AFX_MODULE_STATE m_saved;
};

} // namespace

TEST_F(FrameworkApp, RunUpdatesTheBarsWhenIdleAndEndsWhenTheMainFrameIsGone)
{
    LoopApp app;
    CToolBar tools;
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Loop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    ASSERT_TRUE(tools.Create(frame));
    const UINT buttons[] = {kIdAlpha, kIdBeta, 0x8103};
    ASSERT_TRUE(tools.SetButtons(buttons, 3));
    // Enabled before the loop starts, so the FALSE found later is the work of the idle pass.
    ASSERT_TRUE(tools.SendMessage(TB_ISBUTTONENABLED, kIdAlpha));
    app.tools = &tools;
    app.m_pMainWnd = frame;
    // The frame object does not outlive its window, so the handle is kept to ask about the window
    // after Run.
    const HWND hwnd = frame->m_hWnd;
    // 0 is the code of a normal end; 99 would mean that OnIdle stopped the loop at its limit of
    // 1000 passes.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.alphaEnabled, FALSE) << "its update handler disabled it";
    EXPECT_EQ(app.gammaEnabled, FALSE) << "no handler at all";
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_LT(app.passes, 1000);
}

TEST_F(FrameworkApp, ClosingAModifiedDocumentAsksFirst)
{
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                            RUNTIME_CLASS(NoteView));
    // Only the difference counts here, so a document left from elsewhere would not disturb the
    // check.
    const int before = NoteDoc::living;
    CDocument* doc = tmpl.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // Kept as a handle, which can still be asked about once the frame is gone.
    const HWND frame = doc->Views().front()->GetParentFrame()->m_hWnd;
    doc->SetModifiedFlag();
    {
        // The recorder answers the box with the given button, so nobody has to press one.
        ScopedMessageBoxRecorder boxes({IDCANCEL});
        SendMessage(frame, WM_CLOSE, 0, 0);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        // The low four bits of the type hold the set of buttons; icon and other flags lie above
        // them and are masked off.
        EXPECT_EQ(boxes.Calls()[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_TRUE(IsWindow(frame)) << "cancelled: nothing closes";
        EXPECT_EQ(NoteDoc::living, before + 1);
    }
    {
        // No closes the frame and drops the changes, and the box must appear once again because
        // cancelling left the document modified.
        ScopedMessageBoxRecorder boxes({IDNO});
        SendMessage(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(boxes.Calls().size(), 1u);
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_EQ(NoteDoc::living, before);
    }
}

TEST_F(FrameworkApp, SaveAsAsksForTheNameAndRemembersTheFile)
{
    CWinApp app;
    app.SetRegistryKey("Quarvex Tech");
    // Sets up the recent file list for four entries; m_pRecentFileList is read through its pointer
    // below, so this call has to come first.
    app.LoadStdProfileSettings(4);
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                            RUNTIME_CLASS(NoteView));
    auto* doc = dynamic_cast<NoteDoc*>(tmpl.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->number = 7;
    const HWND frame = doc->Views().front()->GetParentFrame()->m_hWnd;

    // Cancelled: no file, no name.
    QxSetModalHook([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    // The command returns only when the dialog has ended, and it is the hook that ends it.
    SendMessage(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    EXPECT_TRUE(doc->GetPathName().IsEmpty());

    const std::string path = TempPath("saved-as.note");
    // The name must be free: a file left by an earlier run could bring up a question about
    // overwriting.
    std::remove(path.c_str());
    QxSetModalHook([&](HWND d) {
        // edt1 is the id of the dialog's file name box, so this stands for typing the path.
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    SendMessage(frame, WM_COMMAND, ID_FILE_SAVE, 0); // a new document has no name yet: Save asks too
    EXPECT_EQ(doc->GetPathName().str(), path);
    NoteDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(path.c_str()));
    EXPECT_EQ(reread.number, 7);
    // The list holds the normalised path, while the document keeps it as typed. TempPath can give
    // "/tmp//frame-1-x", which the list holds as "/tmp/frame-1-x".
    EXPECT_EQ((*app.m_pRecentFileList)[0].str(), std::filesystem::path(path).lexically_normal().string());
    DestroyWindow(frame);
    std::remove(path.c_str());
}

TEST_F(FrameworkApp, RecentFilesFillTheFileMenuAndOpenThroughTheApplication)
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    const std::string first = TempPath("first.note"), second = TempPath("second & more.note");
    // The current directory belongs to the whole process, so the old one is kept in cwd and
    // restored at the end.
    ASSERT_EQ(chdir(first.substr(0, first.rfind('/')).c_str()), 0); // the menu shows names only
    for (const auto& [path, number] : {std::pair{first, 1}, std::pair{second, 2}}) {
        NoteDoc doc;
        doc.number = number;
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CWinApp app;
    app.SetRegistryKey("Quarvex Tech");
    app.LoadStdProfileSettings(4);
    // The list starts empty, also in a program that ran the other tests before.
    while (!(*app.m_pRecentFileList)[0].IsEmpty())
        app.m_pRecentFileList->Remove(0);
    // The template is handed over to the application; the test does not delete it.
    app.AddDocTemplate(new CSingleDocTemplate(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                                              RUNTIME_CLASS(NoteView)));
    // Added before first is opened, because each file goes to the front of the list. The menu then
    // shows first as 1 and second as 2.
    app.AddToRecentFileList(second.c_str());
    auto* doc = dynamic_cast<NoteDoc*>(app.OpenDocumentFile(first.c_str()));
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = doc->Views().front()->GetParentFrame();

    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    AppendMenu(file, MF_STRING, ID_APP_EXIT, "E&xit");
    // Reads the items by position, so it shows their order as well and would reveal an item too
    // many.
    const auto texts = [&] {
        std::vector<std::string> all;
        for (int i = 0; i < GetMenuItemCount(file); ++i) {
            char text[128] = {};
            GetMenuString(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            all.push_back(text);
        }
        return all;
    };
    // The one item with ID_FILE_MRU_FILE1 is replaced by an item for each recent file, which makes
    // three items with Exit.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    std::string secondShown = second.substr(second.rfind('/') + 1);
    secondShown.replace(secondShown.find('&'), 1, "&&"); // shown, not an access key
    EXPECT_EQ(texts(), (std::vector<std::string>{"&1 " + first.substr(first.rfind('/') + 1),
                                                 "&2 " + secondShown, "E&xit"}));
    // The ids run on from ID_FILE_MRU_FILE1, and the command's distance from it tells which file
    // is meant.
    EXPECT_EQ(GetMenuItemID(file, 1), static_cast<UINT>(ID_FILE_MRU_FILE1 + 1));
    EXPECT_FALSE(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED);
    // Updated again, the items are not doubled.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);

    // The second entry's command reaches the application through the frame and opens that file.
    frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1, 0);
    // Asks the template for its present document, so the check does not rest on the old pointer
    // still being right after another file was opened.
    doc =
        dynamic_cast<NoteDoc*>(dynamic_cast<CSingleDocTemplate*>(app.DocTemplates().front())->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->number, 2);
    // Opening the second entry moved it to the front.
    EXPECT_EQ((*app.m_pRecentFileList)[0].str(), std::filesystem::path(second).lexically_normal().string());

    // An empty list shows the item as it was, greyed.
    while (!(*app.m_pRecentFileList)[0].IsEmpty())
        app.m_pRecentFileList->Remove(0);
    // The menu update goes through the frame of the document that is open now.
    frame = doc->Views().front()->GetParentFrame();
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Recent File", "E&xit"}));
    EXPECT_TRUE(GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED);
    DestroyMenu(file);
    frame->DestroyWindow();
    PumpUntilIdle();
    ASSERT_EQ(chdir(cwd), 0);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

#include "platform/gui/CommonControls.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/tests/DialogsResource.h"

namespace {

class FormNoteView : public CFormView {
    DECLARE_DYNCREATE(FormNoteView)
public:
    // The template makes the view without arguments, so the dialog resource has to be chosen here.
    FormNoteView() : CFormView(IDD_FORM) {}
    // The direction of each exchange in order: FALSE from member to control, TRUE from control to
    // member. It shows how often data moved as well as which way.
    std::vector<BOOL> exchanges;
    int check = 1;
    void DoDataExchange(CDataExchange* pDX) override
    {
        exchanges.push_back(pDX->m_bSaveAndValidate);
        if (pDX->m_bSaveAndValidate)
            check = IsDlgButtonChecked(m_hWnd, IDC_CHECK);
        else
            CheckDlgButton(m_hWnd, IDC_CHECK, check);
    }
};
IMPLEMENT_DYNCREATE(FormNoteView, CFormView)

} // namespace

TEST(Framework, FormViewShowsItsTemplatesControlsInTheFrame)
{
    CSingleDocTemplate tmpl(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                            RUNTIME_CLASS(FormNoteView));
    CDocument* doc = tmpl.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    auto* form = dynamic_cast<FormNoteView*>(doc->Views().front());
    ASSERT_NE(form, nullptr);
    CFrameWnd* frame = form->GetParentFrame();
    EXPECT_EQ(frame->GetActiveView(), form);
    EXPECT_EQ(form->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    const auto style = static_cast<DWORD>(GetWindowLongPtr(form->m_hWnd, GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_CAPTION) << "the template's caption and frame are left out";
    ASSERT_NE(GetDlgItem(form->m_hWnd, IDC_CHECK), nullptr);
    // The template's 220 x 140 units at 6 x 13 base units.
    EXPECT_EQ(form->GetTemplateSize(), CSize(330, 228));

    // The first update fills the controls from the members; a later one reads them back.
    EXPECT_EQ(form->exchanges, std::vector<BOOL>{FALSE});
    EXPECT_EQ(IsDlgButtonChecked(form->m_hWnd, IDC_CHECK), 1u);
    CheckDlgButton(form->m_hWnd, IDC_CHECK, 0);
    // Without an argument UpdateData saves, so the cleared box replaces the 1 in check.
    EXPECT_TRUE(form->UpdateData());
    EXPECT_EQ(form->check, 0);

    // The form fills the frame's client area and paints a dialog's background.
    CRect client, pane;
    frame->GetClientRect(&client);
    form->GetClientRect(&pane);
    EXPECT_EQ(pane.Size(), client.Size());
    PumpUntilIdle();
    const WindowPicture picture = Snapshot(form->m_hWnd);
    // Close to the lower right corner, away from the controls, so the colour is that of the form's
    // background.
    EXPECT_EQ(picture.at(pane.right - 3, pane.bottom - 3), GetSysColor(COLOR_BTNFACE));
    frame->DestroyWindow();
    PumpUntilIdle();
}

// A tool bar with CBRS_TOOLTIPS shows the tip part of the command string ("prompt\ntip") of the
// button under the pointer, after the tip's delay; none for a command without a tip part.
TEST(Framework, AToolBarWithTipsShowsTheTipOfTheButtonUnderThePointer)
{
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Tips", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    const UINT buttons[] = {ID_CMD_FIRST, ID_SEPARATOR, ID_CMD_SECOND};
    ASSERT_TRUE(tools.SetButtons(buttons, 3));
    // The command strings are looked up in this module's resources, so without them there would be
    // no text for a tip.
    tools.SetStringModule(AfxFindResourceHandle());
    frame->RecalcLayout();
    PumpUntilIdle();
    // Finds the tip window by its class among the top-level windows. The callback keeps returning
    // TRUE, so the last match wins; null means that there is none.
    const auto tip = [] {
        HWND found = nullptr;
        EnumWindows(
            [](HWND h, LPARAM p) {
                char cls[64] = {};
                GetClassName(h, cls, sizeof cls);
                if (std::string(cls) == TOOLTIPS_CLASS) *reinterpret_cast<HWND*>(p) = h;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    };
    // The screen point in the middle of an item, as the mouse helpers take screen coordinates.
    const auto centre = [&](int index) {
        RECT r{};
        tools.GetItemRect(index, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(tools.m_hWnd, &p);
        return p;
    };
    MouseMove(centre(0));
    const HWND t = tip();
    ASSERT_NE(t, nullptr) << "the pointer over the bar made its tip window";
    EXPECT_FALSE(IsWindowVisible(t)) << "not before the delay";
    // Sent by hand, so the test need not wait for the real delay.
    SendMessage(t, WM_TIMER, 1, 0); // the initial delay's timer
    EXPECT_TRUE(IsWindowVisible(t));
    char text[80] = {};
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // The control copies the text into this buffer, which has to be set before the message is
    // sent.
    ti.lpszText = text;
    ASSERT_TRUE(SendMessage(t, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_STREQ(text, "First Thing");
    RECT shown{};
    GetWindowRect(t, &shown);
    EXPECT_GT(shown.top, centre(0).y) << "below the pointer";
    MouseMove(centre(2));
    SendMessage(t, WM_TIMER, 1, 0);
    EXPECT_FALSE(IsWindowVisible(t)) << "Second thing has no tip part";
    MouseMove(centre(0));
    SendMessage(t, WM_TIMER, 1, 0);
    EXPECT_TRUE(IsWindowVisible(t));
    MouseDown(centre(0));
    EXPECT_FALSE(IsWindowVisible(t)) << "a press ends the tip";
    MouseUp(centre(0));
    frame->DestroyWindow();
    PumpUntilIdle();
    EXPECT_FALSE(IsWindow(t)) << "the tip goes with its bar";
}

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include "platform/gui/WindowLayer_p.h"

namespace {

// A frame that names Alpha and Beta for the customisation dialog and records the notifications.
class NamingFrame : public CFrameWnd {
public:
    // Every notification in order of arrival; the tests compare the whole sequence.
    std::vector<UINT> codes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            // Every notification starts with the NMHDR part, so hdr.code can be read at once. The
            // other fields are touched only after the code has shown that they are there.
            auto* n = reinterpret_cast<NMTOOLBAR*>(lParam);
            codes.push_back(n->hdr.code);
            if (n->hdr.code == TBN_GETBUTTONINFO) {
                const char* name = n->tbButton.idCommand == static_cast<int>(kIdAlpha)  ? "Alpha"
                                   : n->tbButton.idCommand == static_cast<int>(kIdBeta) ? "Beta"
                                                                                        : nullptr;
                // No name for any other command; the dialog then makes up its own, "Command 33027"
                // for 0x8103.
                if (!name) return FALSE;
                // Writes at most cchText characters with the terminator, so a name that is too
                // long is cut.
                snprintf(n->pszText, static_cast<size_t>(n->cchText), "%s", name);
                return TRUE;
            }
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

QListWidget* CustomizeList(HWND dialog)
{
    // The dialog is a Qt widget behind its window handle; the result is null if it holds no list.
    return qxwin::Layer().Entry(dialog)->widget->findChild<QListWidget*>();
}

} // namespace

TEST(Framework, CustomizeDialogShowsAndHidesButtonsAndTellsTheParent)
{
    auto* frame = new NamingFrame;
    ASSERT_TRUE(
        frame->Create(nullptr, "Customize", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(frame));
    const UINT buttons[] = {kIdAlpha, ID_SEPARATOR, kIdBeta, 0x8103};
    ASSERT_TRUE(tools.SetButtons(buttons, 4));
    // Hidden beforehand, so the list must show it without a tick.
    tools.SendMessage(TB_HIDEBUTTON, 0x8103, TRUE);

    // The list: the buttons without the separator, named by the parent, ticked when shown.
    std::vector<std::pair<std::string, bool>> listed;
    QxSetModalHook([&](HWND d) {
        QListWidget* list = CustomizeList(d);
        ASSERT_NE(list, nullptr);
        // Rows are not button indexes: the separator is left out, so Beta is item 2 on the bar but
        // row 1 here.
        for (int i = 0; i < list->count(); ++i)
            listed.emplace_back(list->item(i)->text().toStdString(),
                                list->item(i)->checkState() == Qt::Checked);
        list->item(1)->setCheckState(Qt::Unchecked); // Beta off
        list->item(2)->setCheckState(Qt::Checked);   // the unnamed one on
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    // Returns only after the hook has closed the dialog, so listed is filled by then.
    tools.SendMessage(TB_CUSTOMIZE, 0, 0);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{
                          {"Alpha", true}, {"Beta", true}, {"Command " + std::to_string(0x8103), false}}));
    EXPECT_FALSE(tools.SendMessage(TB_ISBUTTONHIDDEN, kIdAlpha));
    EXPECT_TRUE(tools.SendMessage(TB_ISBUTTONHIDDEN, kIdBeta));
    EXPECT_FALSE(tools.SendMessage(TB_ISBUTTONHIDDEN, 0x8103));
    // The parent is asked for a name once for each of the three listed buttons. Two buttons
    // change, yet there is a single TBN_TOOLBARCHANGE, and the begin and end codes enclose
    // everything.
    EXPECT_EQ(frame->codes, (std::vector<UINT>{TBN_BEGINADJUST, TBN_GETBUTTONINFO, TBN_GETBUTTONINFO,
                                               TBN_GETBUTTONINFO, TBN_TOOLBARCHANGE, TBN_ENDADJUST}));

    // Reset ticks every button and tells the parent; Cancel then changes nothing.
    frame->codes.clear();
    QxSetModalHook([&](HWND d) {
        QListWidget* list = CustomizeList(d);
        qxwin::Layer()
            .Entry(d)
            ->widget->findChild<QDialogButtonBox*>()
            ->button(QDialogButtonBox::Reset)
            ->click();
        // Reset sets only the ticks in the dialog; the bar itself would change with OK.
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    tools.SendMessage(TB_CUSTOMIZE, 0, 0);
    EXPECT_TRUE(tools.SendMessage(TB_ISBUTTONHIDDEN, kIdBeta)) << "cancelled";
    // No TBN_TOOLBARCHANGE this time, because Cancel applied nothing.
    EXPECT_EQ(frame->codes, (std::vector<UINT>{TBN_BEGINADJUST, TBN_GETBUTTONINFO, TBN_GETBUTTONINFO,
                                               TBN_GETBUTTONINFO, TBN_RESET, TBN_ENDADJUST}));
    // The hook refers to locals of this test, and no fixture removes it here.
    QxSetModalHook({});
    frame->DestroyWindow();
    PumpUntilIdle();
}

TEST(Framework, TheCustomizeDialogsKeyboardStartsInItsListAndTabGoesRoundItsButtons)
{
    auto* frame = new NamingFrame;
    ASSERT_TRUE(
        frame->Create(nullptr, "Customize", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 210)));
    CToolBar tools;
    ASSERT_TRUE(tools.Create(frame));
    const UINT buttons[] = {kIdAlpha, kIdBeta};
    ASSERT_TRUE(tools.SetButtons(buttons, 2));
    std::vector<std::string> walked;
    QxSetModalHook([&](HWND d) {
        QListWidget* list = CustomizeList(d);
        // Checked before the first key, since the walk below counts its steps from the list.
        EXPECT_EQ(QApplication::focusWidget(), list);
        // Tab goes on through the buttons and comes round to the list; Shift+Tab goes back.
        for (int i = 0; i < 4; ++i) {
            qxtest::KeyPressInFocus(Qt::Key_Tab, "\t");
            QWidget* at = QApplication::focusWidget();
            const auto* button = qobject_cast<QPushButton*>(at);
            // The text's & marks an access key and is taken out, so a button is compared by its
            // plain name.
            walked.push_back(at == list ? "list"
                             : button   ? button->text().remove('&').toStdString()
                                        : "other");
        }
        qxtest::KeyPressInFocus(Qt::Key_Backtab, {}, Qt::ShiftModifier);
        const auto* back = qobject_cast<QPushButton*>(QApplication::focusWidget());
        walked.push_back(back ? back->text().remove('&').toStdString() : "other");
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    tools.SendMessage(TB_CUSTOMIZE, 0, 0);
    QxSetModalHook({});
    // The iterators below go three entries in, so the size has to be certain first.
    ASSERT_EQ(walked.size(), 5u);
    std::vector<std::string> buttonsMet(walked.begin(), walked.begin() + 3);
    // Sorted, because the order of the buttons in the row can differ with the desktop's style;
    // only the set has to match.
    std::sort(buttonsMet.begin(), buttonsMet.end());
    EXPECT_EQ(buttonsMet, (std::vector<std::string>{"Cancel", "OK", "Reset"})) << "each button once";
    EXPECT_EQ(walked[3], "list") << "after the buttons, the list again";
    EXPECT_EQ(walked[4], walked[2]) << "Shift+Tab goes back to the last button";
    frame->DestroyWindow();
    PumpUntilIdle();
}

TEST_F(FrameworkApp, ANewDocumentAtStartMakesTheMainWindow)
{
    const std::string path = TempPath("start.note");
    {
        NoteDoc doc;
        doc.number = 3;
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    // A new application in each round, so the second starts without a main window as well. The
    // first round expects the empty document's 0, the second the file's 3.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "a file named" : "no file");
        CWinApp app;
        app.AddDocTemplate(new CSingleDocTemplate(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                                                  RUNTIME_CLASS(NoteView)));
        CCommandLineInfo info;
        app.ParseCommandLine(info, open ? std::vector<CString>{path.c_str()} : std::vector<CString>{});
        ASSERT_TRUE(app.ProcessShellCommand(info));
        auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr) << "the template's first frame is the main window";
        auto* doc = dynamic_cast<NoteDoc*>(frame->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->number, open ? 3 : 0);
        frame->DestroyWindow();
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        // Destroying the main window posts WM_QUIT. It must be taken out of the queue, or the next
        // loop to run would end at once.
        MSG quit{};
        EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            << "the program's loop would end";
    }
    std::remove(path.c_str());
}

TEST_F(FrameworkApp, OpenAsksForTheFileThroughTheFileDialog)
{
    const std::string path = TempPath("opened.note");
    {
        NoteDoc doc;
        doc.number = 11;
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    }
    CWinApp app;
    app.AddDocTemplate(new CSingleDocTemplate(0x7F00, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                                              RUNTIME_CLASS(NoteView)));
    const auto typeInto = [](const std::string& typed) {
        // The path is captured by value, since the hook runs after typeInto has returned.
        QxSetModalHook([typed](HWND d) {
            SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
            SendMessage(d, WM_COMMAND, IDOK, 0);
        });
    };
    // A file that is not there is refused in the dialog, which the test then leaves.
    {
        ScopedMessageBoxRecorder boxes;
        typeInto(path + ".missing");
        // TRUE means that the command was handled, not that a file was opened.
        EXPECT_TRUE(app.OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(app.m_pMainWnd, nullptr) << "nothing opened";
    }
    typeInto(path);
    EXPECT_TRUE(app.OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr, nullptr));
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<NoteDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->number, 11);
    // Compared as paths, so a doubled slash from TempPath makes no difference.
    EXPECT_EQ(std::filesystem::path(doc->GetPathName().str()), std::filesystem::path(path));
    frame->DestroyWindow();
    std::remove(path.c_str());
}

TEST(Framework, ActivateFrameShowsAHiddenFrameAndRestoresAMinimisedOne)
{
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Activate", WS_OVERLAPPEDWINDOW, CRect(10, 10, 410, 210)));
    ASSERT_FALSE(frame->IsWindowVisible());
    // Without an argument the frame chooses by its state: it is shown when hidden and restored
    // when minimised. A given command, such as SW_MAXIMIZE below, is carried out as it is.
    frame->ActivateFrame();
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(GetForegroundWindow(), frame->m_hWnd);
    frame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(frame->IsIconic());
    frame->ActivateFrame();
    EXPECT_FALSE(frame->IsIconic());
    frame->ActivateFrame(SW_MAXIMIZE);
    EXPECT_TRUE(frame->IsZoomed());
    frame->DestroyWindow();
    PumpUntilIdle();
}

#include "platform/core/tests/ProcessTestSupport.h"

TEST_F(FrameworkApp, HelpCommandsOpenTheFramesPageOfTheProgramsHelp)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("framehelp-" + std::to_string(getpid()));
    fs::create_directories(root / "Prog");
    // The pages lie in a folder named like the help file without its ending: Prog.chm leads to
    // Prog. The .chm file itself is not needed and is never made.
    qxtest::WriteFile((root / "Prog" / "index.html").string(), "index");
    qxtest::WriteFile((root / "Prog" / std::to_string(HID_BASE_RESOURCE + 7).append(".html")).string(),
                      "frame");
    const std::string opener = (root / "opener").string();
    qxtest::WriteRecordingScript(opener);
    // Names the program that is started with the page. The script only records its arguments, so
    // no browser opens.
    setenv("QX_OPENER", opener.c_str(), 1);

    CWinApp app;
    app.m_strHelpFilePath = (root / "Prog.chm").string().c_str();
    // Set again after each change of m_strHelpFilePath, as a plain pointer would still refer to
    // the old text.
    app.m_pszHelpFilePath = app.m_strHelpFilePath;
    auto* frame = new NoteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Help", WS_OVERLAPPEDWINDOW, CRect(10, 10, 410, 210)));
    // The frame's help page is HID_BASE_RESOURCE plus this id, the number in the name of the page
    // written above.
    frame->m_nIDHelp = 7;
    const auto opened = [&](UINT command) {
        // Removes the previous call's record, so the wait below cannot be satisfied by it.
        fs::remove(opener + ".argc");
        frame->SendMessage(WM_COMMAND, command, 0);
        // The opener is a process of its own and may write its record after SendMessage has
        // returned.
        EXPECT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
        const auto args = qxtest::RecordedArgs(opener);
        return args.empty() ? std::string() : fs::path(args.front()).filename().string();
    };
    EXPECT_EQ(opened(ID_HELP), std::to_string(HID_BASE_RESOURCE + 7) + ".html");
    EXPECT_EQ(opened(ID_HELP_FINDER), "index.html");

    ScopedMessageBoxRecorder boxes;
    // Pages that are there but cannot be opened are no missing help: the page is named.
    setenv("QX_OPENER", (root / "no-such-opener").string().c_str(), 1);
    frame->SendMessage(WM_COMMAND, ID_HELP_FINDER, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text.str(), "The help page could not be opened:\n" +
                                               (root / "Prog" / "index.html").string() +
                                               "\nThe desktop's opener (xdg-open) did not start.\nOpen the "
                                               "page in your web browser.");
    setenv("QX_OPENER", opener.c_str(), 1);

    // A program without help pages says so.
    app.m_strHelpFilePath = (root / "None.chm").string().c_str();
    app.m_pszHelpFilePath = app.m_strHelpFilePath;
    // There is no folder None, so this time pages are missing and not merely the opener.
    frame->SendMessage(WM_COMMAND, ID_HELP, 0);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text.str(), "No help is available for this item.");
    frame->DestroyWindow();
    // The environment belongs to the whole process, so later tests must not find the script there.
    unsetenv("QX_OPENER");
    fs::remove_all(root);
}
