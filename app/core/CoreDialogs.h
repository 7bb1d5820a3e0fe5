// The main program's seam to its dialogs: the new-file wizard, the first-training dialog and the
// file dialogs the core opens. The program installs the windowed dialogs; tests install scripted
// ones. Until the wizard's pages exist the built-in dialogs are stand-ins: the wizard asks only
// for a price file, the first-training dialog answers as a user who declines.
#pragma once

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"
#include "portfolio/ContactInst.h"

class CWnd;
class CZEVAProgMngr;
struct TEmailSettings;
struct TPredictionFileRequest;

// What the new-file wizard hands back: the new file's engines (its own container) and the
// settings that have no engine yet.
class CNewZEVAFileData {
public:
    // The trade settings start as a new parameter record's.
    CNewZEVAFileData();
    virtual ~CNewZEVAFileData();
    CNewZEVAFileData(const CNewZEVAFileData&) = delete;
    CNewZEVAFileData& operator=(const CNewZEVAFileData&) = delete;

    // The offline mode from the settings alone; creates the prediction system and the
    // security-data object into Engines (each retried once after the creation-error handling),
    // links the application's data provider to the new security-data object and the prediction
    // system to the container, takes the indicator sets and applies the setup defaults; a request
    // names the security and its interval. FALSE when either object could not be made.
    BOOL CreateEngines(CZEVAProgMngr* programManager, CCOMContainer* applicationEngines,
                       const TPredictionFileRequest* request = nullptr);
    // The engines and the record take the stored setup defaults (section "SetupDefaults"): the
    // training type and interval (unless a request gave them), the optimiser's switches, ranges
    // and genetic parameters, the input indicators and the trade settings. A negative cost or a
    // starting value below 250 is corrected and stored again at once.
    void ApplySetupDefaults(BOOL withTrainingType = TRUE);
    // Writes the choices back to "SetupDefaults" (all but InstantConfiguration), each scaled
    // value truncated toward zero.
    void SaveDefaults();
    // Every prediction-system and trade-system parameter from the three answers of the instant
    // configuration: training speed 0 (ultra fast) to 3 (slow), investor 0 day, 1 short-term,
    // 2 long-term trader, risk 0 low to 2 high.
    void ApplyInstantConfiguration(int trainingSpeed, int investorType, int riskType);
    // The security of a price file: symbol and interval from its name, the file as data location.
    // FALSE when the name holds no symbol or the container has no security-data object.
    BOOL TakePriceFile(const CString& path);

    BOOL Offline = FALSE;
    CCOMContainer Engines;
    // The application's own engines CreateEngines was given (the signed-in data provider); not owned.
    CCOMContainer* ApplicationEngines = nullptr;
    BOOL CustomData = FALSE;     // 1: the user picks his own data file
    BOOL CreateTemplate = FALSE; // 1: the result is a template file
    CString FetchedDataFile;     // a data file the wizard already downloaded; may be empty
    CString IndicatorWindowsText;
    CContactInst Contact;
    // The security-data object's input and output indicator sets; not owned.
    TIndicatorSettings* InputIndicators = nullptr;
    TIndicatorSettings* OutputIndicators = nullptr;
    BOOL InstantConfigApplied = FALSE;
    int TrainingSpeed = 2;
    int InvestorType = 1;
    int RiskType = 1;
    int TradeSystem = 1; // 0 moving averages, 1 networks

    float StartingValue;
    float CostPerTrade;
    double OptimizationRatio;
    int OptimizeIndicators;
    int BuyPoint;
    int SellPoint;
    int ShortPoint;
    int CoverPoint;
    int PosAllowed;
    int MaxOpenPos;
    double LongVolThresh;
    double ShortVolThresh;
    int AvgVolInterval;
    int UnlimitedVol;
    int UseMaxTradeValue;
    float MaxTradeValue;

    CCoInitializer ComInit{TRUE, COINIT_APARTMENTTHREADED};
};

class ICoreDialogs {
public:
    virtual ~ICoreDialogs() = default;
    // The new-file wizard over data (request may be null); IDOK when the record is complete and
    // its engines exist, anything else when the user gave up.
    virtual INT_PTR RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest* request,
                                     CWnd* parent, CNewZEVAFileData& data) = 0;
    // The offer to start the first training of a new user's first file: IDOK to start.
    virtual INT_PTR RunStartTrainingDialog(CWnd* parent) = 0;
    // A new user's first run: the offer to train the trade system too (IDOK to start), what to do
    // next, and the getting-started wizard (IDOK to make a first file). Until those dialogs exist
    // each answers IDCANCEL.
    virtual INT_PTR RunStartSignalTrainingDialog(CWnd* parent)
    {
        (void)parent;
        return IDCANCEL;
    }
    virtual INT_PTR RunWhatsNextDialog(CWnd* parent)
    {
        (void)parent;
        return IDCANCEL;
    }
    virtual INT_PTR RunGettingStartedDialog(CWnd* parent)
    {
        (void)parent;
        return IDCANCEL;
    }
    // The data provider's information, shown once; until it exists: closed at once (IDCANCEL).
    virtual INT_PTR RunDataProviderInfoDialog(CWnd* parent)
    {
        (void)parent;
        return IDCANCEL;
    }
    // A file-open (open TRUE) or file-save dialog: the default extension, the proposed name, the
    // filter ("description|pattern|...||") and the OFN_ flags. TRUE with the chosen path.
    virtual BOOL ChooseFile(BOOL open, LPCSTR defaultExtension, const CString& proposal, LPCSTR filter,
                            DWORD flags, CWnd* parent, CString& chosen) = 0;
    // The about box with the program manager, modal. Until the about dialog exists: a message box
    // with the program's name and version.
    virtual INT_PTR RunAboutDialog(CZEVAProgMngr* programManager, CWnd* parent);
    // The support dialog, modal: mode 0 reports a problem, 1 makes a suggestion; it sends by SMTP
    // with the program manager's settings. Until the support dialog exists: the mail of the mode
    // in the user's mail program (ComposeSupportMail), IDOK when that started.
    virtual INT_PTR RunSupportDialog(int mode, CZEVAProgMngr* programManager, CWnd* parent);
    // How a missing price-data file is to be found: 1 download, 2 browse. Until the choices
    // dialog exists the answer is browse, so the user can still locate the file.
    virtual INT_PTR RunChoicesDialog(CWnd* parent)
    {
        (void)parent;
        return 2;
    }
    // What IQFeed adds, with a button to the subscription page at the address (empty: the
    // sign-up page of the web links), modal.
    virtual INT_PTR ShowIQFeedDataInfo(const CString& address, CWnd* parent);
    // The program-error dialog over the report, from which the user mails it to support (with
    // the e-mail settings, which never go into the text) and chooses a restart: TRUE to restart.
    // flags: kErrorReportPreviousRun for the last run's crash report. Until the dialog exists the
    // report is written to the user's state folder, a box names the file, and there is no restart.
    virtual BOOL RunProgramErrorDialog(const CString& report, const TEmailSettings* email,
                                       const CString& supportAddress, UINT flags, CWnd* parent);
};

// The built-in dialogs: the file dialogs are the library's; the wizard asks for a price file,
// makes the engines and takes symbol, interval and location from the file's name, without a
// template, for the data at hand, with the network trade system and the default trade settings;
// the first-training dialog answers cancel.
class CStandInCoreDialogs : public ICoreDialogs {
public:
    INT_PTR RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest* request, CWnd* parent,
                             CNewZEVAFileData& data) override;
    INT_PTR RunStartTrainingDialog(CWnd*) override { return IDCANCEL; }
    BOOL ChooseFile(BOOL open, LPCSTR defaultExtension, const CString& proposal, LPCSTR filter, DWORD flags,
                    CWnd* parent, CString& chosen) override;
};

// A new mail in the user's mail program: mode 0 to the support address with the subject
// "Customer Support", 1 to the suggestion address with "Submit a Suggestion". TRUE when the
// program started; otherwise error (when given) says why.
BOOL ComposeSupportMail(int mode, CString* error = nullptr);

// The filter of the dialogs that pick a price-data file.
extern const char* const kPriceFileFilter;

// The dialogs every caller uses; null brings back the built-in ones. Answers the previous dialogs
// (null for the built-in ones).
ICoreDialogs* SetCoreDialogs(ICoreDialogs* dialogs);
ICoreDialogs& GetCoreDialogs();
