// What the main frame asks of the rest of the main program: the application object, the main view
// with its training driver, the prediction-file document and the portfolio. The application, the
// view and the document implement it; the frame holds it by pointer and never owns it.
#pragma once

#include "platform/core/String.h"

class CCOMContainer;
class CPortfolio;
class CWnd;
class CZEVAProgMngr;

class IMainFrameHost {
public:
    virtual ~IMainFrameHost() = default;

    // ---- the application
    // TRUE while an operation holds the application busy.
    virtual BOOL IsAppBusy() = 0;
    // The application's name, the frame's title.
    virtual CString GetAppName() = 0;
    // TRUE when training was started automatically at start-up.
    virtual BOOL IsAutoRun() = 0;
    virtual CZEVAProgMngr* GetProgramManager() = 0;

    // ---- the main view and its training driver
    // Null while the view does not exist.
    virtual CWnd* GetMainView() = 0;
    // Either system trains (pending requests not counted).
    virtual BOOL IsTraining() = 0;
    // Asks the prediction system's training to stop, forced; returns at once.
    virtual void StopTraining() = 0;

    // ---- the prediction-file document
    virtual BOOL HasDocument() = 0;
    virtual BOOL IsDocumentModified() = 0;
    virtual void SetDocumentModified(BOOL modified) = 0;
    // FALSE when the user cancels.
    virtual BOOL SaveModified() = 0;
    // Writes the file to its own path without asking.
    virtual void SaveSilently() = 0;
    // The document's engines (the security data among them); null without a document.
    virtual CCOMContainer* GetDocumentContainer() = 0;

    // ---- the portfolio file
    // Empty for a new portfolio.
    virtual CString GetPortfolioFilePath() = 0;
    // Only when modified: saves under the name, the stored path when the name is empty, or a name
    // asked for when both are; then clears the modified flag when asked.
    virtual void SavePortfolioFile(const CString& name, BOOL clearModified) = 0;
    virtual void SetPortfolioModified(BOOL modified) = 0;

    // ---- the portfolio
    virtual BOOL IsPortfolioModified() = 0;
    // Freezes the current alert states.
    virtual void LatchPortfolioAlerts() = 0;
    virtual BOOL PortfolioHasInvestments() = 0;
    // Every group runs its closing step on its investments.
    virtual void PreparePortfolioClose() = 0;
};

// The portfolio's closing step, for the hosts: every group closes the windows of all its
// investments.
void PreparePortfolioClose(CPortfolio& portfolio);
