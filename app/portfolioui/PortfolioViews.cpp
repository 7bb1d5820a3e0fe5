// The portfolio list's custom views: the views box above the list, switching views and the
// column selector behind "Customize...".
#include "app/portfolioui/ColumnSelectorDlg.h"
#include "app/portfolioui/PortfoliosView.h"
#include "platform/module/Profile.h"

// Lists the stored views and puts "Edit Views..." last, a position that OnViewSelected and
// SelectViewEntry rely on. Default views are made only when the box stays empty and DVsCreated is
// 0.
void CPortfoliosView::FillViewsBox()
{
    if (!m_Combo.GetSafeHwnd()) return;
    m_ColumnLayout.FillSetComboBox(&m_Combo, FALSE);
    if (m_Combo.GetCount() == 0 && GetProfileInt(kSettingsKey, "DVsCreated", 0) == 0) {
        CreateDefaultColumnSets();
        // The default views are stored now: the box lists them.
        FillViewsBox();
        return;
    }
    m_Combo.AddString(kEditViewsEntry);
}

void CPortfoliosView::OnViewSelected()
{
    if (m_List.GetSafeHwnd()) m_List.SetFocus();
    const int selected = m_Combo.GetCurSel();
    if (selected < 0) return;
    if (selected == m_Combo.GetCount() - 1) {
        CustomizeViews();
        return;
    }
    CString name;
    m_Combo.GetLBText(selected, name);
    m_strColumnSet = name;
    // The view named by LastCustView was the last one applied, so picking it again needs no
    // reload.
    if (name == GetProfileString(kViewKey, "LastCustView", "")) return;
    if (!m_ColumnLayout.Load(name, FALSE)) return;
    m_ColumnLayout.BuildVisibleIndexMap();
    WriteProfileString(kViewKey, "LastCustView", name);
    RebuildColumns();
    RefreshList();
}

void CPortfoliosView::SelectViewEntry()
{
    const int entry = m_strColumnSet.IsEmpty() ? -1 : m_Combo.FindStringExact(-1, m_strColumnSet);
    // The last entry is "Edit Views...", never a view.
    m_Combo.SetCurSel(entry >= 0 && entry < m_Combo.GetCount() - 1 ? entry : -1);
}

// Opens the column selector with the current view's name. A cancel returns FALSE and puts the box
// back on that view, since the pick that led here left it on "Edit Views...".
BOOL CPortfoliosView::CustomizeViews()
{
    CColumnSelectorDlg dialog(m_ColumnLayout, this);
    dialog.m_strViewName = m_strColumnSet;
    const INT_PTR result = m_ColumnSelectorRunner ? m_ColumnSelectorRunner(dialog) : dialog.DoModal();
    if (result != IDOK) {
        SelectViewEntry();
        return FALSE;
    }
    FillViewsBox();
    m_strColumnSet = dialog.m_strViewName;
    WriteProfileString(kViewKey, "LastCustView", m_strColumnSet);
    SelectViewEntry();
    // The name the dialog left is not among the refilled entries, so no view counts as the current
    // one.
    if (m_Combo.GetCurSel() < 0) {
        m_strColumnSet.Empty();
        m_Combo.SetWindowText("");
    }
    m_ColumnLayout.BuildVisibleIndexMap();
    RebuildColumns();
    m_ColumnLayout.Save(m_strColumnSet, TRUE, FALSE);
    RefreshList();
    return TRUE;
}
