// The loader's own dialogs: naming the columns of a data file that has no header, and picking the
// record of a MetaStock folder when neither the symbol nor the path finds one.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CMetaStockReader;
struct TMetaStockRecord;

// The templates and their controls.
constexpr UINT IDD_CUSTOM_DATA_FORMAT = 200;
constexpr UINT IDD_METASTOCK_RECORDS = 204;
constexpr UINT IDC_METASTOCK_RECORDS = 215;
constexpr UINT IDC_METASTOCK_CANCEL = 6022;
constexpr UINT IDC_METASTOCK_OK = 6127;

class CCustomDataFormatDlg : public CQXDialog {
public:
    static constexpr int kColumns = 6;
    // The column lists and the sample texts under them, column by column.
    static constexpr UINT kListIds[kColumns] = {201, 202, 203, 206, 207, 208};
    static constexpr UINT kSampleIds[kColumns] = {209, 210, 211, 212, 213, 214};
    // The index of "None" in every list; the others are the column type codes Date (0) to Volume (5).
    static constexpr int kNone = 6;

    explicit CCustomDataFormatDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The caller sets the samples before DoModal and reads the choices after IDOK; -1: none chosen.
    int m_nColumnType[kColumns];
    CString m_strSample[kColumns];
};

class CMetaStockRecSelectorDlg : public CQXDialog {
public:
    // The reader must outlive the dialog; its table is read, never changed.
    explicit CMetaStockRecSelectorDlg(CMetaStockReader* reader, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // OK's check: the selected row, or the user's consent to end with none. Ends the dialog with
    // IDOK, or returns leaving it open.
    void OnOKHook();
    // Enter runs the same check as the OK button.
    void OnOK() override;

    // The index of the chosen table record; -1 when none was chosen.
    int m_nSelectedRecord = -1;
    CListCtrl m_Records;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_OK;
    CMetaStockReader* m_pReader;
    TMetaStockRecord* m_pRecords = nullptr;
    int m_nRecordCount = 0;

protected:
    afx_msg void OnDblClkRecords(NMHDR* header, LRESULT* result);
    afx_msg void OnGetDispInfoRecords(NMHDR* header, LRESULT* result);
    void OnClickOK();
    void OnClickCancel();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CString CellText(int item, int column) const;
};
