// CNewStockSymbol: "Add Stock Symbols", where the user types symbols one after another. Each is
// appended to the list view's list with "?" for its date and the path of its future data file in
// the chosen data folder; the view takes the new rows into the document when the dialog ends.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CListCtrlExt;

class CNewStockSymbol : public CQXDialog {
public:
    // The list the rows go to; not owned.
    explicit CNewStockSymbol(CListCtrlExt* list, CWnd* parent = nullptr);
    // Modeless, from the program's own template (another module may number a template 402 too).
    BOOL Create(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    const CString& GetDataFolder() const { return m_strDataFolder; }

    CQXStaticCtrl m_SymbolLabel;
    CEdit m_SymbolEdit;
    CQXStaticCtrl m_LocationLabel;
    CQXStaticCtrl m_FolderText;
    CQXButtonCtrl m_Browse;
    CQXButtonCtrl m_Add;
    CQXButtonCtrl m_Cancel;

protected:
    void OnClickAdd();
    void OnOK() override;
    void OnClickBrowse();
    void OnClickCancel();
    DECLARE_EVENTSINK_MAP()

private:
    // The data folder, shortened to the width of its label.
    void ShowDataFolder();

    CListCtrlExt* m_pList;
    CString m_strDataFolder;
};
