// The portfolio the main program keeps open beside the prediction file: the portfolio model with
// what an open file needs — its path, a modified mark, the recently used portfolio files, a
// backup copy on saving and recovery from it on opening — and the commands that open the
// prediction file of one of its investments in the document.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"
#include "platform/module/RecentFileList.h"
#include "portfolio/Portfolio.h"

class CArchive;
class CCmdUI;

// The prediction-file document as the portfolio document uses it.
class IPredictionDocument {
public:
    virtual ~IPredictionDocument() = default;
    virtual BOOL IsModified() = 0;
    virtual void SetModifiedFlag(BOOL modified) = 0;
    // The file the document was read from; empty for a new document.
    virtual CString GetOpenPath() = 0;
    virtual CString GetPathName() = 0;
    virtual void SetPathName(const CString& path, BOOL addToRecentList) = 0;
    // The framework's save command: asks for a name when none is known.
    virtual BOOL DoFileSave() = 0;
    virtual BOOL OnSaveDocument(const CString& path) = 0;
    virtual BOOL OnOpenDocument(const CString& path) = 0;
    // The open file's trade-system parameters; null when the document keeps none.
    virtual const TTradeSysParams* GetOpenTradeSysParams() { return nullptr; }
};

// What the portfolio document needs of the program's windows.
class IPortfolioDocumentHost {
public:
    virtual ~IPortfolioDocumentHost() = default;
    // The main view's window; null until it exists. Asked from the delayed-notice thread too.
    virtual HWND GetMainViewWindow() = 0;
    // The portfolio part of the main frame's title; empty clears it.
    virtual void SetPortfolioTitle(const CString& title) = 0;
    // The save dialog for a portfolio file; FALSE on Cancel.
    virtual BOOL AskSavePortfolioPath(CString& path) = 0;
    // Null while there is none.
    virtual IPredictionDocument* GetPredictionDocument() = 0;
    // The main view trains through the portfolio's files.
    virtual BOOL IsPortfolioTrainingRun() = 0;
    // The open dialog for a portfolio file, starting in the folder; FALSE on Cancel.
    virtual BOOL AskOpenPortfolioPath(const CString& initialFolder, CString& path)
    {
        (void)initialFolder;
        (void)path;
        return FALSE;
    }
};

// The portfolio list view's new-portfolio wizard, as the portfolio document uses it.
class INewPortfolioWizard {
public:
    virtual ~INewPortfolioWizard() = default;
    // Runs the wizard: the new portfolio once the user finished it, null when not.
    virtual std::unique_ptr<CPortfolio> RunNewPortfolioWizard() = 0;
    // The view shows this portfolio from now on.
    virtual void SetViewPortfolio(CPortfolio* portfolio) = 0;
};

// The first of the nine recent-portfolio menu commands.
#define ID_FILE_MRU_PORTFOLIO1 32811

class QX_MODULE_LOCAL CPortfolioDocument : public CPortfolio {
public:
    static constexpr int kRecentPortfolios = 9;

    // Becomes the process-wide portfolio document.
    explicit CPortfolioDocument(IPortfolioDocumentHost* host = nullptr);
    ~CPortfolioDocument() override;
    CPortfolioDocument(const CPortfolioDocument&) = delete;
    CPortfolioDocument& operator=(const CPortfolioDocument&) = delete;

    void SetHost(IPortfolioDocumentHost* host) { m_pHost = host; }
    // The portfolio list view's wizard; null while the view has none.
    void SetNewPortfolioWizard(INewPortfolioWizard* wizard) { m_pWizard = wizard; }

    // Writing clears the modified mark.
    void Serialize(CArchive& ar);
    void SetModified(int modified) { m_bModified = modified ? 1 : 0; }
    int IsModified() const { return m_bModified; }
    const CString& GetPortfolioPath() const { return m_strPortfolioPath; }
    void SetPath(const CString& path, int addToRecentList);
    int GetCreateBackup() const { return m_bCreateBackup; }

    void AddToRecentList(const CString& path);
    // index -1: the entry equal to the path; another index: that entry.
    void RemoveFromRecentList(const CString& path, int index);
    void AddCurrentToRecentAndNotify();
    // The list as the profile holds it.
    std::vector<CString> GetRecentPortfolios();

    // 1 when the portfolio was read (from the file or, for a damaged file, from its backup).
    int OpenPortfolio(const CString& path);
    // index: the menu command minus ID_FILE_MRU_PORTFOLIO1. An entry that no longer opens leaves
    // the list.
    int OpenRecentPortfolio(int index);
    // Asks for a portfolio file and opens it; 1 when one was opened.
    int OpenPortfolioWithDialog();
    // The portfolio list view's wizard makes a new portfolio, which is saved where the user says
    // and becomes the open one; 1 when it did.
    int NewPortfolioFromWizard();
    // The recent-portfolio items of the File menu's recent-portfolio submenu, at the command's place.
    void UpdateRecentPortfolioMenu(CCmdUI* pCmdUI);
    // An empty path saves to the portfolio's own path, or asks for one. A portfolio is never
    // written as ".nnb". automatic: a failure goes to the current group's log instead of a box.
    int SavePortfolio(const CString& path, BOOL automatic = FALSE);
    int SaveIfModified(const CString& path, int clearMark, BOOL automatic = FALSE);
    int SaveToCurrentPath(BOOL automatic = FALSE);
    int SaveLatchingAlerts(const CString& path, int latchAlerts);

    void SaveModifiedPredictionFile();
    int OpenPredictionFile(const CString& path);
    int OpenFirstPredictionFile();
    int OpenLastPredictionFile();
    int OpenNextPredictionFile();
    int OpenPreviousPredictionFile();
    int OpenCurrentPredictionFile();

private:
    HWND ViewWindow() const;
    void ShowMessage(const CString& text) const;
    void ReportSaveFailure(const CString& path, const CString& cause, BOOL automatic);
    // Reads the file; empty on success, else the error.
    CString ReadPortfolio(const CString& path);
    bool RecoverFromBackup(const CString& path);
    void StartDelayedNotice();
    void StopDelayedNotice();
    int OpenUnlessOpen(const CString& path);

    IPortfolioDocumentHost* m_pHost = nullptr;
    INewPortfolioWizard* m_pWizard = nullptr;
    std::recursive_mutex m_recentLock;
    CRecentFileList m_recentList;
    // The menu's own text of the first recent item, shown while the list is empty, is taken once.
    bool m_bMenuTextTaken = false;
    int m_bCreateBackup = 1;
    int m_bModified = 0;
    CString m_strPortfolioPath;

    std::mutex m_noticeLock;
    std::condition_variable m_noticeWake;
    bool m_bStopNotice = false;
    std::thread m_noticeThread;
};

// The program's portfolio document; null while there is none.
QX_MODULE_LOCAL CPortfolioDocument* GetPortfolioDocument();
