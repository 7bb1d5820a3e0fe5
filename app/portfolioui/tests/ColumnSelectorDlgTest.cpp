#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/portfolioui/ColumnSelectorDlg.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "platform/gui/Dialogs.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kViewsKey = "Software\\Quarvex Tech\\ZEVA\\PortfolioViews";

std::vector<std::string> BoxTexts(CComboBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        texts.push_back(text.str());
    }
    return texts;
}

// Every subkey and value name below the views key, so a test sees what a step wrote or removed.
void Dump(const std::string& key, std::vector<std::string>& out)
{
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return;
    for (DWORD i = 0;; ++i) {
        char name[260] = {};
        DWORD chars = sizeof name;
        BYTE data[4096] = {};
        DWORD size = sizeof data;
        if (RegEnumValue(h, i, name, &chars, nullptr, nullptr, data, &size) != ERROR_SUCCESS) break;
        out.push_back(key + "|" + name + "=" + std::string(reinterpret_cast<char*>(data), size));
    }
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
        char name[260] = {};
        DWORD chars = sizeof name;
        if (RegEnumKeyEx(h, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subs.emplace_back(name);
    }
    RegCloseKey(h);
    for (const auto& s : subs)
        Dump(key + "\\" + s, out);
}

std::vector<std::string> Views()
{
    std::vector<std::string> out;
    Dump(kViewsKey, out);
    return out;
}

class CustomViews : public pvtest::ViewFixture {
protected:
    void SetUp() override
    {
        pvtest::ViewFixture::SetUp();
        QxSetModalHook([this](HWND d) {
            if (pvtest::AnswerMessageBox(d, m_messages, IDOK)) {
                return;
            } else if (auto* dialog = dynamic_cast<CColumnSelectorDlg*>(CWnd::FromHandlePermanent(d))) {
                if (m_inDialog) m_inDialog(*dialog);
            }
        });
    }
    void TearDown() override
    {
        QxSetModalHook({});
        pvtest::ViewFixture::TearDown();
    }
    // Selects the entry as the user does: the selection, then the box's notice.
    void Choose(int entry)
    {
        m_view->GetViewsBox().SetCurSel(entry);
        m_view->SendMessage(WM_COMMAND, MAKEWPARAM(CPortfoliosView::kComboId, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(m_view->GetViewsBox().GetSafeHwnd()));
    }
    CString BoxText()
    {
        CString text;
        m_view->GetViewsBox().GetWindowText(text);
        return text;
    }
    // Runs the real dialog over the view's layout; the body works in it while it is open.
    INT_PTR RunSelector(CColumnSetup& columns, CString viewName,
                        std::function<void(CColumnSelectorDlg&)> body)
    {
        m_inDialog = std::move(body);
        CColumnSelectorDlg dialog(columns, m_view.get());
        dialog.m_strViewName = viewName;
        const INT_PTR result = dialog.DoModal();
        m_inDialog = {};
        m_lastName = dialog.m_strViewName;
        return result;
    }

    pvtest::ScopedFakeQXControls m_controls;
    std::vector<std::string> m_messages;
    std::function<void(CColumnSelectorDlg&)> m_inDialog;
    CString m_lastName;
};

// ---- the views box ---------------------------------------------------------------------------------

TEST_F(CustomViews, TheBoxListsTheDefaultViewsOnceThenOnlyWhatIsStored)
{
    MakeView();
    std::vector<std::string> expected;
    for (const TPortfolioColumnSet& set : kDefaultColumnSets)
        expected.push_back(set.Name);
    std::vector<std::string> texts = BoxTexts(m_view->GetViewsBox());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), CPortfoliosView::kEditViewsEntry);
    texts.pop_back();
    std::sort(texts.begin(), texts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(BoxText(), kDefaultColumnSetName);

    // The views gone but made once already: they are not made again.
    m_view.reset();
    RegDeleteTree(HKEY_CURRENT_USER, kViewsKey);
    MakeView();
    EXPECT_EQ(BoxTexts(m_view->GetViewsBox()), std::vector<std::string>{CPortfoliosView::kEditViewsEntry});
}

TEST_F(CustomViews, SelectingAViewLoadsItOnceAndRemembersIt)
{
    MakeView();
    CComboBox& box = m_view->GetViewsBox();
    const int basic = box.FindStringExact(-1, kDefaultColumnSetName);
    const int other = box.FindStringExact(-1, kMarketWatchSetName);
    ASSERT_GE(basic, 0);
    ASSERT_GE(other, 0);
    // An unsaved change in the layout shows whether a selection reloads it.
    m_view->GetColumnLayout().GetShownFlags()[kColLastValue] = 0;
    Choose(basic);
    EXPECT_EQ(m_view->GetColumnLayout().GetShownFlags()[kColLastValue], 0);

    Choose(other);
    EXPECT_EQ(GetProfileString("PortfolioView", "LastCustView", ""), kMarketWatchSetName);
    EXPECT_EQ(m_view->GetCurrentColumnSet(), kMarketWatchSetName);
    CColumnSetup stored(m_view->GetColumnLayout());
    stored.SetRegistryKeys("PortfolioView", "PortfolioViews", "Software\\Quarvex Tech\\ZEVA\\");
    ASSERT_TRUE(stored.Load(kMarketWatchSetName, FALSE));
    EXPECT_EQ(m_view->GetColumnLayout().GetShownFlags(), stored.GetShownFlags());
}

TEST_F(CustomViews, CancelReselectsAndADeletedViewLeavesNoSelection)
{
    MakeView();
    CComboBox& box = m_view->GetViewsBox();
    m_view->SetColumnSelectorRunner([&](CColumnSelectorDlg&) {
        box.SetCurSel(-1);
        return static_cast<INT_PTR>(IDCANCEL);
    });
    EXPECT_FALSE(m_view->CustomizeViews());
    EXPECT_EQ(box.GetCurSel(), box.FindStringExact(-1, kDefaultColumnSetName));

    m_view->SetColumnSelectorRunner([&](CColumnSelectorDlg& dialog) {
        EXPECT_EQ(dialog.m_strViewName, kDefaultColumnSetName);
        EXPECT_TRUE(m_view->GetColumnLayout().DeleteSet(kDefaultColumnSetName));
        return static_cast<INT_PTR>(IDOK);
    });
    EXPECT_TRUE(m_view->CustomizeViews());
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(BoxText(), "");
    EXPECT_EQ(m_view->GetCurrentColumnSet(), "");
    EXPECT_EQ(box.FindStringExact(-1, kDefaultColumnSetName), CB_ERR);
}

// ---- the dialog ------------------------------------------------------------------------------------

TEST_F(CustomViews, AddAppendsInReverseAndRemoveKeepsTheOrder)
{
    MakeView();
    CColumnSetup& layout = m_view->GetColumnLayout();
    std::vector<int> available, showing;
    const INT_PTR result = RunSelector(layout, kDefaultColumnSetName, [&](CColumnSelectorDlg& d) {
        const std::vector<int> before = d.GetListIds(CColumnSelectorDlg::kShowing);
        const std::vector<int> pool = d.GetListIds(CColumnSelectorDlg::kAvailable);
        CListCtrlExt& from = d.GetList(CColumnSelectorDlg::kAvailable);
        for (int row : {0, 1, 2})
            from.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        d.OnAdd();
        showing = d.GetListIds(CColumnSelectorDlg::kShowing);
        EXPECT_EQ(std::vector<int>(showing.end() - 3, showing.end()),
                  (std::vector<int>{pool[2], pool[1], pool[0]}));

        // Two shown rows back: they close "Available" in their order.
        CListCtrlExt& to = d.GetList(CColumnSelectorDlg::kShowing);
        for (int i = 0; i < to.GetItemCount(); ++i)
            to.SetItemState(i, i == 0 || i == 2 ? LVIS_SELECTED : 0, LVIS_SELECTED);
        d.OnRemove();
        available = d.GetListIds(CColumnSelectorDlg::kAvailable);
        EXPECT_EQ(std::vector<int>(available.end() - 2, available.end()),
                  (std::vector<int>{before[0], before[2]}));
        EXPECT_TRUE(d.m_bChanged);
        d.m_strViewName = "Mine";
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    // The caller's layout shows what the list showed, in its order.
    layout.BuildVisibleIndexMap();
    std::vector<int> shownIds;
    for (size_t p = 2; p < layout.GetOrder().size() && layout.GetOrder()[p] >= 0; ++p)
        shownIds.push_back(layout.ConvertColumnIndex(layout.GetOrder()[p], CColumnSetup::kListToData, 0));
    std::vector<int> expected = showing;
    expected.erase(expected.begin() + 2);
    expected.erase(expected.begin());
    EXPECT_EQ(shownIds, expected);
}

TEST_F(CustomViews, MoveButtonsFollowTheSelectionAndADropMovesIntoPlace)
{
    MakeView();
    RunSelector(m_view->GetColumnLayout(), kDefaultColumnSetName, [&](CColumnSelectorDlg& d) {
        CListCtrlExt& shown = d.GetList(CColumnSelectorDlg::kShowing);
        const int last = shown.GetItemCount() - 1;
        ASSERT_GE(last, 2);
        struct Case {
            int row;
            bool up;
            bool down;
        };
        for (const Case& c : {Case{0, false, true}, Case{last, true, false}, Case{1, true, true}}) {
            for (int i = 0; i <= last; ++i)
                shown.SetItemState(i, i == c.row ? LVIS_SELECTED : 0, LVIS_SELECTED);
            d.UpdateMoveButtons();
            EXPECT_EQ(d.m_MoveUp.IsWindowEnabled() != FALSE, c.up) << c.row;
            EXPECT_EQ(d.m_MoveDown.IsWindowEnabled() != FALSE, c.down) << c.row;
            EXPECT_TRUE(d.m_Remove.IsWindowEnabled());
        }

        // A column dragged from "Available" onto the first shown row lands there.
        CListCtrlExt& pool = d.GetList(CColumnSelectorDlg::kAvailable);
        const int id = static_cast<int>(pool.GetItemData(3));
        pool.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
        d.Drop(CColumnSelectorDlg::kAvailable, CColumnSelectorDlg::kShowing, 0);
        const std::vector<int> ids = d.GetListIds(CColumnSelectorDlg::kShowing);
        ASSERT_EQ(static_cast<int>(ids.size()), last + 2);
        EXPECT_EQ(ids[0], id);
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(CustomViews, OKWithoutANameAsksAndStillHandsTheLayoutBack)
{
    MakeView();
    CColumnSetup& layout = m_view->GetColumnLayout();
    int asked = 0;
    int added = -1;
    const std::vector<std::string> before = Views();
    const INT_PTR result = RunSelector(layout, CString(), [&](CColumnSelectorDlg& d) {
        d.AskViewName = [&](CString&) {
            ++asked;
            return FALSE;
        };
        CListCtrlExt& pool = d.GetList(CColumnSelectorDlg::kAvailable);
        added = static_cast<int>(pool.GetItemData(0));
        pool.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        d.OnAdd();
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_lastName, "");
    EXPECT_EQ(layout.GetShownFlags()[static_cast<size_t>(added)], 1);
    EXPECT_EQ(Views(), before);
}

TEST_F(CustomViews, RefusedNamesStoreNothingAndDeleteRemovesOnlyThatView)
{
    MakeView();
    RunSelector(m_view->GetColumnLayout(), CString(), [&](CColumnSelectorDlg& d) {
        const std::vector<std::string> before = Views();
        for (const char* refused : {"", "   ", "a\\b", "tab\tname"}) {
            m_messages.clear();
            d.AskViewName = [refused](CString& name) {
                name = refused;
                return TRUE;
            };
            EXPECT_FALSE(d.OnSaveAs()) << refused;
            EXPECT_EQ(m_messages, std::vector<std::string>{CColumnSelectorDlg::kInvalidNameText}) << refused;
            EXPECT_EQ(Views(), before) << refused;
        }
        // A name is trimmed before it names a key.
        d.AskViewName = [](CString& name) {
            name = "  Mine  ";
            return TRUE;
        };
        ASSERT_TRUE(d.OnSaveAs());
        EXPECT_EQ(d.m_strViewName, "Mine");
        const std::vector<std::string> withMine = Views();
        EXPECT_GT(withMine.size(), before.size());

        ASSERT_TRUE(d.OnDeleteView());
        EXPECT_EQ(Views(), before);
        EXPECT_EQ(d.m_Views.GetCurSel(), -1);
        EXPECT_EQ(d.m_strViewName, "");
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(CustomViews, TheDialogCannotShrinkBelowItsFirstSizeAndKeepsItsPlace)
{
    MakeView();
    std::vector<BYTE> placement;
    EXPECT_FALSE(GetProfileBinary("Settings", "ColSelectorDlgPos", placement));
    MINMAXINFO info{};
    RunSelector(m_view->GetColumnLayout(), CString(), [&](CColumnSelectorDlg& d) {
        d.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(info.ptMinTrackSize.x, CColumnSelectorDlg::kDefaultWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, CColumnSelectorDlg::kDefaultHeight);
    EXPECT_EQ(info.ptMaxTrackSize.x, CColumnSelectorDlg::kDefaultWidth);
    ASSERT_TRUE(GetProfileBinary("Settings", "ColSelectorDlgPos", placement));
    EXPECT_EQ(placement.size(), 44u);
}

TEST_F(CustomViews, AMouseDragFromOneListToTheOtherAddsAndRemoves)
{
    MakeView();
    RunSelector(m_view->GetColumnLayout(), kDefaultColumnSetName, [&](CColumnSelectorDlg& d) {
        // Press on a row of one list, move over a row of the other, release.
        const auto drag = [&d](int fromList, int row, int toList, int onRow) {
            CListCtrlExt& from = d.GetList(fromList);
            for (int i = 0; i < from.GetItemCount(); ++i)
                from.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
            NMLISTVIEW begin{};
            begin.hdr.hwndFrom = from.GetSafeHwnd();
            begin.hdr.idFrom = static_cast<UINT_PTR>(from.GetDlgCtrlID());
            begin.hdr.code = LVN_BEGINDRAG;
            begin.iItem = row;
            d.SendMessage(WM_NOTIFY, begin.hdr.idFrom, reinterpret_cast<LPARAM>(&begin));
            CListCtrlExt& to = d.GetList(toList);
            CRect item;
            ASSERT_TRUE(to.GetItemRect(onRow, &item, LVIR_BOUNDS));
            CPoint at = item.CenterPoint();
            to.ClientToScreen(&at);
            d.ScreenToClient(&at);
            d.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        };
        CListCtrlExt& pool = d.GetList(CColumnSelectorDlg::kAvailable);
        const int id = static_cast<int>(pool.GetItemData(3));
        drag(CColumnSelectorDlg::kAvailable, 3, CColumnSelectorDlg::kShowing, 1);
        std::vector<int> shown = d.GetListIds(CColumnSelectorDlg::kShowing);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[1], id);
        EXPECT_NE(::GetCapture(), d.GetSafeHwnd());

        drag(CColumnSelectorDlg::kShowing, 1, CColumnSelectorDlg::kAvailable, 0);
        EXPECT_EQ(d.GetListIds(CColumnSelectorDlg::kAvailable).back(), id);
        EXPECT_EQ(d.GetListIds(CColumnSelectorDlg::kShowing).size(), shown.size() - 1);
        d.EndDialog(IDCANCEL);
    });
}

} // namespace
