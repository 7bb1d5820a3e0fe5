// CInteractiveGraphDlg: the resizable window in which the data processing page shows the training
// range's closes and their smoothed line. It holds one interactive graph that fills it; the page
// draws into the graph's picture. The owner hears of every resize (UM_GRAPHDLGRESIZED) and of the
// close (UM_GRAPHDLGCLOSED), after which it deletes the dialog.
#pragma once

#include "platform/gui/Dialog.h"
#include "uilib/InteractiveGraphWnd.h"

class CInteractiveGraphDlg : public CDialog {
public:
    // The smallest window, frame included.
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 100;

    CInteractiveGraphDlg();
    ~CInteractiveGraphDlg() override;

    // Creates and shows the dialog as a child of the owner; TRUE when it was created.
    BOOL Create(CWnd* owner);

    CInteractiveGraphWnd m_Graph;
    CWnd* m_pOwner = nullptr;
    CSize m_FirstClientSize{0, 0};
    BOOL m_bFirstSizeRecorded = FALSE;
    // The sizing grid.
    int m_nStepWidth = 1;
    int m_nStepHeight = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CSize m_LastClientSize{0, 0};
};
