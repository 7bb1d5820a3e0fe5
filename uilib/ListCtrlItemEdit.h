// The one-line editor the extended list shows over an editable cell, and the combo box it places
// in cells. Both carry a process-unique identifier that their messages send whole, so a receiver
// holding several can tell them apart.
#pragma once

#include <cstdint>

#include "platform/gui/CommonControlObjects.h"

class CListCtrlExt;

class CListCtrlItemEdit : public CEdit {
public:
    CListCtrlItemEdit();
    ~CListCtrlItemEdit() override;

    // Creates the hidden editor as a child of the owner once; later calls only store the owner.
    BOOL Create(CListCtrlExt* owner);
    void SetEditRect(int left, int top, int right, int bottom) { m_rcEdit = CRect(left, top, right, bottom); }
    const CRect& GetEditRect() const { return m_rcEdit; }
    std::uint64_t GetIdentifier() const { return m_nIdentifier; }

protected:
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    std::uint64_t m_nIdentifier;
    CListCtrlExt* m_pOwner = nullptr;
    CRect m_rcEdit{0, 0, 0, 0};
};

class CComboBoxExt : public CComboBox {
public:
    CComboBoxExt();
    ~CComboBoxExt() override;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Shortens a path-like text to the combo's width, keeping its start and end.
    void CompactSelectionText(CString& text);
    void SetCompactText(BOOL on) { m_bCompactText = on; }
    const CString& GetSelectionText() const { return m_strSelection; }
    std::uint64_t GetIdentifier() const { return m_nIdentifier; }

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    std::uint64_t m_nIdentifier;
    BOOL m_bCompactText = FALSE;
    CString m_strSelection;
    BOOL m_bNotifying = FALSE;
};
