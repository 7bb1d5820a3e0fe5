// CToolRetirementCalc: the retirement calculator tool. It shows the plan's form and, in its
// results window, the prompt to enter the plan; its calculation commands are not offered yet.
#pragma once

#include <memory>

#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/SimpleGraphWnd.h"

inline constexpr const char* kRetirementPrompt = "Enter Information to Analyze";

class CToolRetirementCalc : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3715;

    CToolRetirementCalc();
    ~CToolRetirementCalc() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Clears the results window and draws the text centred on one line in the prompt font.
    void ShowPrompt(const CString& text);

    int m_bCreated = 0;
    int m_bShownOnce = 0;
    int m_bResultShown = 0;
    CSimpleGraphWnd m_Results;
};
