// CEditDataProcessing: the page "Data Processing" of the open prediction file. It edits the base
// smoothing period and type of the input indicator set and the training range (by slider, by the
// program's automatic adjustment, or by "Auto Find", which looks for the start whose recent prices
// lie nearest the middle of the range's price band). The range's closes and their smoothed line are
// drawn in a separate graph window. It also downloads the data file afresh and starts the data
// retrieval program.
#pragma once

#include <memory>
#include <vector>

#include "servers/zevaconfig/DataProcessingMath.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "servers/zevaconfig/InteractiveGraphDlg.h"

class CComboBox;
class CEdit;

// Whether "Perform Full Download Now" may move the file away: a regular file (not a link) whose
// type is csv or dat.
BOOL IsReplaceableDataFile(const CString& path);
// The data retrieval program of an install: Fetchdesk in the install's program folder when it is
// an executable file there; otherwise the updater's registered path (QXAUFile1, optionally
// followed by ";" and a name) with its file name replaced by Fetchdesk, accepted only when it
// resolves inside the program folder to an executable regular file. Empty when neither holds.
CString LocateFetchdesk(const CString& programFolder, const CString& registeredPath);

class CEditDataProcessing : public CEditConfigBase {
public:
    static constexpr int kLabelCount = 16;
    static constexpr int kFlashCount = 20;
    static constexpr UINT kFlashPauseMs = 120;
    static constexpr int kRatioCountdown = 300;
    static constexpr int kGraphInset = 5;

    explicit CEditDataProcessing(CWnd* parent = nullptr);
    ~CEditDataProcessing() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void AutoFind();
    // The ratio of the current range into m_dCenteredRatio and m_nRatioSign.
    void ComputeCenteredRatio();
    // The ratio, and the graph when its window is open.
    void RedrawGraph();
    void ToggleGraph();
    void PerformFullDownload();
    void StartFetchdesk();
    // The slider events.
    void OnPeriodMoved(long position);
    void OnPeriodStopSliding();
    void OnRangeMoved(long position);
    void OnRangeStopSliding();

    // Where Init looks for the data retrieval program; empty: the install's program folder.
    static void SetProgramFolderForTesting(const CString& folder);

    int m_nSmoothingPeriod = 1;
    int m_nSmoothingType = -1;
    int m_nEntries = 0;
    const float* m_pCloses = nullptr;   // the security's, not owned
    const LONGLONG* m_pDates = nullptr; // the security's, not owned
    std::vector<float> m_Smoothed;
    int m_nRangeStart = 0;
    dataprocessing::TSliderBounds m_SliderBounds;
    double m_dCenteredRatio = 0.0;
    int m_nRatioSign = 0;
    dataprocessing::TCenteredRatio m_Ratio;
    std::unique_ptr<CInteractiveGraphDlg> m_pGraphDlg;
    CString m_strProgramPath;
    int m_nGraphDraws = 0; // the graph's redraws, for the tests

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXButtonCtrl m_GraphButton;
    CQXButtonCtrl m_AutoFindButton;
    CQXButtonCtrl m_DownloadButton;
    CQXButtonCtrl m_FetchdeskButton;
    CQXGroupCtrl m_Group;
    CQXGroupCtrl m_SmoothingGroup;
    CQXSliderCtrl m_PeriodSlider;
    CQXSliderCtrl m_RangeSlider;
    CQXCheckCtrl m_AutoAdjust;
    CQXStaticCtrl m_Labels[kLabelCount];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGraphClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGraphResized(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPeriodTextChanged();
    afx_msg void OnPeriodTextLeft();
    afx_msg void OnTypeChanged();
    afx_msg void OnDestroy();
    void OnAutoAdjustClicked();
    void OnDefaultClicked();
    void OnGraphClicked();
    void OnAutoFindClicked();
    void OnDownloadClicked();
    void OnFetchdeskClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CQXStaticCtrl& Label(UINT id);
    CEdit* PeriodEdit();
    CComboBox* TypeList();
    void LoadPriceArrays();
    void ShowPeriod();
    void SetPeriod(int period);
    void ShowRange();
    void MoveRangeStart(int start);
    void UpdateRangeControls();
    // A date of the series by style 0, "na" for an index outside it.
    CString EntryDate(int index) const;
    void DrawGraph();
    void DrawValues(CDC& dc, const CRect& area, const float* values, int count, double low, double high,
                    COLORREF color) const;
    void DrawLevels(CDC& dc, const CRect& area, double low, double high) const;
    void DrawRatioText(CDC& dc, const CRect& area) const;
    BOOL CloseGraph();
};
