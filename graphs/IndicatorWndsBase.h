// The indicator selection window's selection pages: the catalogue of the nineteen indicators a
// prediction system may take as inputs (one table that the pages, the summation rows and the
// analysis all read), the rules that tie a selection to the available data and to the raw inputs
// an indicator needs, the common page base and the six category pages.
#pragma once

#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/SpinCtrlExt.h"

class CTabCtrlExt;

constexpr int kIndicatorCoefCount = 19;
// The two moving averages and the oscillator between them.
constexpr int kIndMA2 = 44, kIndMA3 = 45, kIndMAOscillator = 46;
// The periods the page spins and the analysis work with: the first 200 entries feed the longest
// averages, and an analysis needs at least 100 outputs after them.
constexpr int kIndicatorLeadIn = 200;
constexpr int kIndicatorMinOutputs = 100;

// The block of correlation coefficients the tab window owns and shares with every page. A
// coefficient of exactly 0.0 has not been computed.
struct TIndicatorCoefs {
    double Coef[kIndicatorCoefCount] = {};
    // AVAILABLE_CLOSE, _OPEN, _HIGH, _LOW, _VOLUME of the loaded data (the low 16 bits count).
    int DataMask = 0;
    int SecurityType = 7;
    int PageIndex = 0;
};

// The image bases of the categories in the summation page's state images.
enum eIndicatorCategory : int {
    kCategoryMovingAvg = 0,
    kCategoryMomentum = 3,
    kCategoryTrend = 5,
    kCategoryVolatility = 7,
    kCategorySupport = 9,
    kCategoryRawData = 11,
};

struct TIndicatorCatalogueEntry {
    int Number;
    int Page; // 1..6
    UINT ControlId;
    const char* Caption;
    int Slot; // its coefficient, and the order of the table
    UINT TextId;
    WORD RawInputs; // AVAILABLE_* raw columns a selection in input mode also selects
    const char* SummationName;
    const char* Type;
    const char* ValuesUsed;
    int ImageBase;
};

// In slot order, which is also the order of the summation rows.
extern const TIndicatorCatalogueEntry kIndicatorCatalogue[kIndicatorCoefCount];
const TIndicatorCatalogueEntry* FindCatalogueEntry(int number);
// The record flag of a raw column bit (AVAILABLE_HIGH gives 111), -1 for another bit.
int RawFlagOfColumn(WORD column);

// Limits the record's selection to the catalogue and recomputes the raw flags from what remains:
// High, Low and Volume count only when a kept indicator needs them.
void RestrictToCatalogue(TTupleInfo<float>& record);
// TRUE when the input mode is 0, else when every data column the needed mask names is available.
BOOL HasNeededColumns(WORD available, WORD needed, int inputMode);
// "na" for exactly 0.0, else "%+0.5f".
CString FormatCoefficient(double value);
void ShowDependencyMessage(const CString& name);
// The automatic choice among three coefficients: the index (0..2) of the first one equal to the
// smallest magnitude (a tie goes to the later one when the minimum is formed); -1 when all three
// are 0.0. *minimum receives the chosen value.
int ChooseSmallestMagnitude(double a, double b, double c, double* minimum);

// A hosted control's Boolean and text properties; a control that fails a call is left as it is.
BOOL GetControlCheck(CWnd& control);
void SetControlCheck(CWnd& control, BOOL on);
void SetControlEnabled(CWnd& control, BOOL on);
void SetControlCaption(CWnd& control, const CString& text);
void SetStaticTransparent(CQXStaticCtrl& control, BOOL on);
// Places a page in the tab's display area in the parent's coordinates, shrunk by 2 on every side
// and moved down 3 pixels.
void PlaceInTabArea(CWnd& page, CTabCtrlExt* tab, CWnd* parent);

// What every page has: the host tab, the shared coefficients, the tab window's engines, the
// parent and the record it edits.
class CIndicatorWndsBase : public CQXDialog {
public:
    CIndicatorWndsBase(const CString& name, UINT templateId);
    ~CIndicatorWndsBase() override;

    // Stores the pointers, creates the modeless page and places it in the tab's display area.
    BOOL CreatePage(UINT dialogId, CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container,
                    CWnd* parent);
    virtual BOOL Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent) = 0;
    // Mode 1: record to controls and coefficient texts; any other: controls to record.
    virtual void TransferSettings(TTupleInfo<float>* record, int mode) = 0;
    virtual void EnableByData() {}
    virtual void AutoSelect() {}

    TTupleInfo<float>* GetRecord() const { return m_pRecord; }
    int GetInputMode() const { return m_pRecord ? m_pRecord->InputMode : 0; }

protected:
    // The page's indicators in catalogue order.
    int CatalogueOf(int page, const TIndicatorCatalogueEntry* entries[4]) const;
    void WriteCoefficient(CQXStaticCtrl& text, int slot);
    // The loaded series: null without data.
    IData* GetData() const;
    int GetEntries() const;
    const float* GetClose() const;
    // "Days" becomes "Bars" for intraday data.
    void RelabelDays(CQXStaticCtrl& days);
    // Availability of one indicator of a page whose control is given.
    void ApplyAvailability(const TIndicatorCatalogueEntry& entry, CWnd& control);
    // The spin's display text as a whole number of the edit.
    static int ReadEditNumber(CWnd& edit);

    CTabCtrlExt* m_pTab = nullptr;
    TIndicatorCoefs* m_pCoefs = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    CWnd* m_pParent = nullptr;
    TTupleInfo<float>* m_pRecord = nullptr;
};

// Pages 2 to 5: three exclusive indicators, each a radio button that toggles.
class CIndicatorWndsRadioPage : public CIndicatorWndsBase {
public:
    CIndicatorWndsRadioPage(const CString& name, UINT templateId, int page);

    BOOL Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent) override;
    void TransferSettings(TTupleInfo<float>* record, int mode) override;
    void EnableByData() override;
    void AutoSelect() override;
    // The click of an indicator's radio button.
    void ToggleIndicator(int number);

    CQXRadioCtrl m_Radio[3];
    CQXStaticCtrl m_Coef[3];
    CQXStaticCtrl m_CoefCaption;
    CQXGroupCtrl m_Group;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnRadioClicked(UINT id);
    DECLARE_EVENTSINK_MAP()
    // The three coefficients in the automatic choice's order: the entries' indexes.
    virtual void ChoiceOrder(int order[3]) const { order[0] = 0, order[1] = 1, order[2] = 2; }
    // Extra steps of pages with a period.
    virtual void CreateExtras() {}
    virtual void TransferExtras(int /*mode*/) {}

    int m_nPage;
    const TIndicatorCatalogueEntry* m_pEntries[4] = {};
};

// Page 1: the 2nd and 3rd moving averages with their periods and kinds, and their oscillator.
class CIndicatorWnds1 : public CIndicatorWndsBase {
public:
    CIndicatorWnds1();

    BOOL Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent) override;
    void TransferSettings(TTupleInfo<float>* record, int mode) override;
    void AutoSelect() override;

    void OnOscillatorClicked();
    void OnMA2Clicked();
    void OnMA3Clicked();
    void OnTypeChanged(UINT id);
    void OnSpinChanged(CSpinCtrlExt* spin, int step);
    void RecomputeCoefficients();

    CQXCheckCtrl m_Oscillator, m_MA2, m_MA3;
    CQXStaticCtrl m_OscCoef, m_MA2Coef, m_MA3Coef;
    CQXStaticCtrl m_CoefCaption, m_Days, m_TypeCaption;
    CQXGroupCtrl m_Group;
    CEdit m_MA2Period, m_MA3Period;
    CSpinCtrlExt m_MA2Spin, m_MA3Spin;
    CComboBox m_MA2Type, m_MA3Type;
    // The periods last written to the edits.
    int m_nLastMA2Period = 0;
    int m_nLastMA3Period = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMA2TypeChanged() { OnTypeChanged(m_MA2Type.GetDlgCtrlID()); }
    afx_msg void OnMA3TypeChanged() { OnTypeChanged(m_MA3Type.GetDlgCtrlID()); }
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void WriteCoefficients();
    void SetPeriod(CSpinCtrlExt& spin, int value);
};

class CIndicatorWnds2 : public CIndicatorWndsRadioPage {
public:
    CIndicatorWnds2();
};

class CIndicatorWnds3 : public CIndicatorWndsRadioPage {
public:
    CIndicatorWnds3();
};

// Pages 4 and 5: a period spin whose steps recompute one coefficient at once.
class CIndicatorWndsPeriodPage : public CIndicatorWndsRadioPage {
public:
    CIndicatorWndsPeriodPage(const CString& name, UINT templateId, int page);

    // UDN_DELTAPOS of the period spin; always lets the step happen.
    void OnPeriodDeltaPos(NMHDR* header, LRESULT* result);

    CEdit m_Period;
    CSpinButtonCtrl m_Spin;
    CQXStaticCtrl m_Days;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void CreateExtras() override;
    void TransferExtras(int mode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int& PeriodField() const;
    // The page's live coefficient over a new period.
    virtual void RecomputeLive(int period) = 0;
    UINT m_nPeriodId, m_nSpinId;
    int m_nMinPeriod;
};

class CIndicatorWnds4 : public CIndicatorWndsPeriodPage {
public:
    CIndicatorWnds4();

protected:
    void RecomputeLive(int period) override;
};

class CIndicatorWnds5 : public CIndicatorWndsPeriodPage {
public:
    CIndicatorWnds5();

protected:
    void RecomputeLive(int period) override;
    // Relative Strength Index, Bollinger Bands %B, Stochastic Oscillator.
    void ChoiceOrder(int order[3]) const override { order[0] = 1, order[1] = 0, order[2] = 2; }
};

// Page 6: the raw columns; a column the selected indicators need cannot be unchecked.
class CIndicatorWnds6 : public CIndicatorWndsBase {
public:
    CIndicatorWnds6();

    BOOL Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent) override;
    void TransferSettings(TTupleInfo<float>* record, int mode) override;
    void EnableByData() override;
    void OnRawClicked(int number);

    // Open, Volume, High, Low (catalogue order).
    CQXCheckCtrl m_Check[4];
    CQXStaticCtrl m_Coef[4];
    CQXStaticCtrl m_CoefCaption, m_CoefCaption2;
    CQXGroupCtrl m_Group;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCheckClicked(UINT id);
    DECLARE_EVENTSINK_MAP()

private:
    const TIndicatorCatalogueEntry* m_pEntries[4] = {};
};
