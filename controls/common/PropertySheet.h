// The sheet the Properties verb opens: the control's pages in the order it lists them, its own
// page from the module's template and small pages of ours for the stock colour, font and picture
// pages. OK and Apply write every page's fields into the control.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "controls/common/PropertyPage.h"
#include "interfaces/_DQXCommon.h"

// One page of the sheet.
class IQXSheetPage {
public:
    virtual ~IQXSheetPage() = default;
    virtual CString Caption() const = 0;
    // The page as a child of the sheet at area (client coordinates of parent).
    virtual HWND Create(HWND parent, const RECT& area) = 0;
    virtual HRESULT Apply() = 0;
    // The page's window once made, else null.
    virtual HWND GetHwnd() const = 0;
};

// The module's own page: its dialog template and bound fields.
struct QXOwnPage {
    HINSTANCE instance;
    UINT dialogId;
    UINT captionId; // the string with the tab's caption
    std::vector<QXPageField> fields;
};

// The stock colour page: every colour property of the control's dispatch table, one chosen at a
// time, a new colour picked with the colour dialog.
class CQXStockColorPage : public IQXSheetPage {
public:
    CQXStockColorPage(IDispatch* control, std::span<const QXDispEntry> dispatch);
    CString Caption() const override { return "Colors"; }
    HWND Create(HWND parent, const RECT& area) override;
    HRESULT Apply() override;
    HWND GetHwnd() const override { return m_hWnd; }

    // The colour the page will write for a property (what the dialog would set).
    bool SetPendingColor(const char* property, OLE_COLOR color);
    std::vector<CString> PropertyNames() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void ShowSelected();
    ComPtr<IDispatch> m_control;
    std::vector<const QXDispEntry*> m_colors;
    std::map<DISPID, OLE_COLOR> m_pending;
    HWND m_hWnd = nullptr;
};

// The stock font page: face, size and style of the control's Font property.
class CQXStockFontPage : public IQXSheetPage {
public:
    explicit CQXStockFontPage(IDispatch* control);
    CString Caption() const override { return "Fonts"; }
    HWND Create(HWND parent, const RECT& area) override;
    HRESULT Apply() override;
    HWND GetHwnd() const override { return m_hWnd; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Load();
    ComPtr<IDispatch> m_control;
    ComPtr<IDispatch> m_font;
    HWND m_hWnd = nullptr;
};

// The stock picture page: shows whether the control's Picture is set and can clear it.
class CQXStockPicturePage : public IQXSheetPage {
public:
    explicit CQXStockPicturePage(IDispatch* control);
    CString Caption() const override { return "Pictures"; }
    HWND Create(HWND parent, const RECT& area) override;
    HRESULT Apply() override;
    HWND GetHwnd() const override { return m_hWnd; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    ComPtr<IDispatch> m_control;
    bool m_clear = false;
    HWND m_hWnd = nullptr;
};

// The pages for the control's page list: its own page for ownPageId, the stock pages for their
// CLSIDs; an unknown CLSID is left out.
std::vector<std::unique_ptr<IQXSheetPage>> MakeSheetPages(IDispatch* control,
                                                          std::span<const QXDispEntry> dispatch,
                                                          std::span<const CLSID> pageIds,
                                                          const CLSID& ownPageId, const QXOwnPage& own);

// Runs the sheet modally over owner; answers IDOK or IDCANCEL (-1 when it could not be shown).
INT_PTR ShowPropertySheet(HWND owner, const char* caption, std::vector<std::unique_ptr<IQXSheetPage>>& pages);

// The font object's dispatch ids.
inline constexpr DISPID QX_DISPID_FONT_NAME = 0;
inline constexpr DISPID QX_DISPID_FONT_SIZE = 2;
inline constexpr DISPID QX_DISPID_FONT_BOLD = 3;
inline constexpr DISPID QX_DISPID_FONT_ITALIC = 4;
inline constexpr DISPID QX_DISPID_FONT_UNDER = 5;
inline constexpr DISPID QX_DISPID_FONT_STRIKE = 6;
