/*
 * Reads and writes prediction files and templates, using one routine for both directions so that
 * the section order cannot drift apart. Header and template flag come first, then the ticker book,
 * the fundamental data, the genetics engine and the trade-system section; a file that is no
 * template ends with the document's genetic info. Failure takes two routes: a refused header or
 * section version returns 0, while a missing or failing engine throws, so a caller must handle
 * both. The smaller readers follow just the start of that order to recognise a template or find
 * the data file's location.
 */
#include "app/core/PredictionFile.h"

#include "app/core/ZEVADoc.h"
#include "foundation/files/FileHeader.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"

namespace {

constexpr int kArchiveBufferSize = 4096;
// The least number of price entries a trade system of each type works on.
constexpr int kLeastEntriesMA = 450;
constexpr int kLeastEntriesGN = 200;

CString LoadText(UINT id)
{
    // A text longer than 1023 characters is cut to fit; an id without a string gives an empty
    // text.
    char buffer[1024] = {};
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

void ShowFileMessage(UINT id, BOOL withSupportAddress)
{
    CString text = LoadText(id);
    if (withSupportAddress) text += GetSupportContact();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, id);
}

// An engine that failed its section: the generic archive error naming the section.
void CheckSection(HRESULT hr, const char* section)
{
    // Any result but S_OK counts as failure, so an engine answering S_FALSE also ends the load or
    // save.
    if (hr != S_OK) AfxThrowArchiveException(CArchiveException::genericException, section);
}

// Turns a null pointer into an exception, so the section code can chain a call straight onto the
// result.
template <class T> T* Require(T* engine)
{
    if (!engine) throw COleException(E_POINTER);
    return engine;
}

// The version 1 trade-system rows: the type and the few parameters the old form kept.
void LoadTradeSystemSectionV1(CArchive& ar, int& type, TTradeSysParams& params)
{
    // The ignored values must still be read: skipping one would leave the archive at the wrong
    // place for the engine's section that follows. Parameters the old form lacks keep what the
    // caller put into params beforehand.
    int entries = 0, posAllowed = 0, ignoredInt = 0;
    double costPerTrade = 0, startingValue = 0, optimizationRatio = 0, ignoredDouble = 0;
    ar >> type >> entries >> costPerTrade >> startingValue >> optimizationRatio >> posAllowed;
    ar >> ignoredInt >> ignoredInt >> ignoredDouble >> ignoredDouble >> ignoredInt;
    params.TrainingEntries = entries;
    params.CostPerTrade = static_cast<float>(costPerTrade);
    params.StartingValue = static_cast<float>(startingValue);
    params.OptimizationRatio = optimizationRatio;
    params.PosAllowed = posAllowed;
}

} // namespace

int SerializePredictionFile(CArchive& ar, double& fileVersion, int& templateFlag, short dataProvider,
                            int tradeSystemType, CCOMContainer* container, TTradeSysParams& params,
                            CZEVADoc* doc)
{
    // On a load both are results. The flag starts at 0 because a file of the oldest version never
    // sets it.
    if (ar.IsLoading()) {
        fileVersion = kPredictionFileVersion;
        templateFlag = 0;
    }
    char signature[kPredictionFileSignatureLength];
    std::copy_n(kPredictionFileSignature, kPredictionFileSignatureLength, signature);
    const int header = SerializeFileHeader(
        ar, fileVersion, TRange<double>(kPredictionFileOldestVersion, kPredictionFileVersion), signature,
        kPredictionFileSignatureLength, 0, "CZEVADoc");
    if (header == kArchiveTagShortRead || header == kArchiveTagWrongTag) {
        ShowFileMessage(kMsgNotAPredictionFile, TRUE);
        return 0;
    }
    if (header == kArchiveTagBadVersion) {
        ShowFileMessage(
            fileVersion < kPredictionFileOldestVersion ? kMsgOlderFileVersion : kMsgNewerFileVersion, FALSE);
        return 0;
    }
    // The document is told only once the header has passed; a refused file returns earlier, before
    // any engine has been touched.
    if (doc && ar.IsLoading()) doc->NoteFileHeaderAccepted();

    if (ar.IsStoring()) {
        ar << templateFlag;
    } else {
        int flag = 0;
        ar >> flag;
        // A 3.01 file carries the int but is never a template.
        if (fileVersion > kPredictionFileOldestVersion) templateFlag = flag;
    }
    // A template has one more int here, its version. IsTemplateFile reads it at this same place,
    // directly after the flag, so nothing may be put between them.
    if (templateFlag == 1) {
        int version = kTemplateVersion;
        SerializeRangedInt(ar, version, TRange<int>(kTemplateVersion, kTemplateVersion), 1, "Template");
    }

    Require(container);
    ITickerbook* tickerbook = Require(container->m_pTickerbook);
    CheckSection(tickerbook->Serialize(&ar), "CTickerbook Base");
    // Set after the section, so that on a load the caller's provider prevails over one the ticker
    // book may have read.
    tickerbook->put_DataProvider(dataProvider);

    CheckSection(Require(container->m_pFundamentalData)->Serialize(&ar), "CFundamentalData Base");

    // Held to the end of the scope: an archive error inside the section passes through the call.
    ComPtr<IGenetics> genetics;
    if (Require(container->m_pGeneticNN)->QueryInterface(IID_IGenetics, genetics.GetVoidAddressOf()) !=
            S_OK ||
        !genetics)
        throw COleException(E_NOINTERFACE);
    CheckSection(genetics->Serialize(&ar), "CPredictionSystem Base");

    // Copies the ticker book's scaling method to the genetic engine. This has to wait until both
    // sections are read, or the genetics section could overwrite it again.
    if (ar.IsLoading()) {
        int scaling = 0;
        const HRESULT read = tickerbook->get_ScalingMethod(&scaling);
        if (FAILED(read)) throw COleException(read);
        container->m_pGeneticNN->put_ScalingMethod(scaling);
    }

    if (!SerializeTradeSystemSection(ar, tradeSystemType, container, params, doc)) return 0;
    // A template stops before this, and without a document the genetic info is neither written nor
    // read.
    if (templateFlag == 0 && doc) doc->SerializeGeneticInfo(ar);
    return 1;
}

int SerializeTradeSystemSection(CArchive& ar, int tradeSystemType, CCOMContainer* container,
                                TTradeSysParams& params, CZEVADoc* doc)
{
    // A store writes this current version; a load replaces it with the file's own, which selects
    // the layout read below.
    int version = kTradeSystemSectionVersion;
    if (SerializeRangedInt(ar, version, TRange<int>(1, kTradeSystemSectionVersion), 1, "Trade System") != 0)
        return 0;
    Require(container);

    // The engine's own parameters are what is written, and what an old section starts from.
    TTradeSysParams* engineParams = nullptr;
    // The caller's params are overwritten even on a store, so a changed parameter must have
    // reached the engine before saving, or it is not written.
    if (container->m_pTradeSystemBase &&
        container->m_pTradeSystemBase->get_TradeSystemParams(&engineParams) == S_OK && engineParams)
        params = *engineParams;
    else
        params = TTradeSysParams();

    int type = tradeSystemType;
    if (ar.IsStoring()) {
        ar << type;
    } else if (version == 1) {
        LoadTradeSystemSectionV1(ar, type, params);
    } else {
        ar >> type;
    }
    if (version >= 2) params.Serialize(ar);

    if (ar.IsStoring()) {
        CheckSection(Require(container->m_pTradeSystemBase)->Serialize(&ar), "CTradeSystem Base");
        return 1;
    }

    // A type outside the known range is pulled to the nearer end instead of refusing the file:
    // anything below MA loads as MA, anything above GN as GN.
    type = type < kTradeSystemTypeMA   ? kTradeSystemTypeMA
           : type > kTradeSystemTypeGN ? kTradeSystemTypeGN
                                       : type;
    // The engine has to suit the file's type before it reads its section, so its pointer is
    // fetched from the container only after this call. Without a document nothing is created, and
    // the container must already hold an engine or Require throws.
    if (doc) doc->CreateTradeSystem(type, 1, 0);
    ITradeSystemBase* engine = Require(container->m_pTradeSystemBase);
    CheckSection(engine->Serialize(&ar), "CTradeSystem Base");

    engineParams = nullptr;
    if (engine->get_TradeSystemParams(&engineParams) == S_OK && engineParams) {
        // Raises too small a count in both the engine's parameters and the caller's copy. An MA
        // file with 300 training entries comes out with 450, while a GN file with 300 keeps them
        // and one with 150 gets 200.
        const int least = type == kTradeSystemTypeMA ? kLeastEntriesMA : kLeastEntriesGN;
        if (engineParams->TrainingEntries < least) engineParams->TrainingEntries = least;
        if (params.TrainingEntries < least) params.TrainingEntries = least;
        params.SetRankWeightsFrom(*engineParams);
    }
    // Comes last, so that the document and the main view meet an engine whose section is read and
    // whose entry count is already raised.
    if (doc) {
        doc->InitializeTradeSystem();
        if (CZEVAProgMngr* manager = doc->GetProgramManager())
            manager->SendToMainView(UM_ENGINESLINKED, static_cast<WPARAM>(tradeSystemType), 0);
    }
    return 1;
}

// Answers the stored flag itself, or 0 when the file cannot be opened exclusively, ends early or
// has any version but the current one. The template version is written only for a flag of 1.
int IsTemplateFile(const CString& path, int* pTemplateVersion)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive)) return 0;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        double version = kPredictionFileVersion;
        char signature[kPredictionFileSignatureLength];
        std::copy_n(kPredictionFileSignature, kPredictionFileSignatureLength, signature);
        if (SerializeFileHeader(ar, version, TRange<double>(kPredictionFileVersion, kPredictionFileVersion),
                                signature, kPredictionFileSignatureLength, 0, "CZEVADoc") != 0)
            return 0;
        int flag = 0;
        ar >> flag;
        if (flag == 1 && pTemplateVersion) ar >> *pTemplateVersion;
        return flag;
    } catch (const CException&) {
        // A header cut short is no template.
        return 0;
    }
}

// Reads no further than the ticker book, the first engine section, so the other engines are not
// needed. A refused header, a template or a failing book all give an empty text.
CString ReadAssociatedDataFile(CArchive& ar, const std::function<ITickerbook*()>& makeSecurityData)
{
    try {
        double version = kPredictionFileVersion;
        char signature[kPredictionFileSignatureLength];
        std::copy_n(kPredictionFileSignature, kPredictionFileSignatureLength, signature);
        if (SerializeFileHeader(ar, version,
                                TRange<double>(kPredictionFileOldestVersion, kPredictionFileVersion),
                                signature, kPredictionFileSignatureLength, 0, "CZEVADoc") != 0)
            return CString();
        int flag = 0;
        ar >> flag;
        if (version > kPredictionFileOldestVersion && flag == 1) return CString();
        ComPtr<ITickerbook> book;
        // Attach takes over the returned reference without adding one, so the callback must hand
        // out a reference that may be released here.
        if (makeSecurityData) book.Attach(makeSecurityData());
        if (!book || book->Serialize(&ar) != S_OK) return CString();
        BSTR location = nullptr;
        if (book->get_DataFileLoc(&location) != S_OK) location = nullptr;
        // The text is copied before the BSTR is freed; SysFreeString accepts null, so a book
        // without a location needs no special case.
        CString text(location ? location : "");
        SysFreeString(location);
        return text;
    } catch (...) {
        // Damaged bytes name no data file.
        return CString();
    }
}

CString ReadAssociatedDataFile(const CString& path, const std::function<ITickerbook*()>& makeSecurityData)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive)) return CString();
    // The overload called here catches its own errors; this handler covers the archive built
    // around it.
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        return ReadAssociatedDataFile(ar, makeSecurityData);
    } catch (...) {
        return CString();
    }
}

// On return params holds the engine's parameters, as the trade-system section copies them there
// before writing.
int SaveTemplateFile(const CString& path, short dataProvider, int tradeSystemType, CCOMContainer* container,
                     TTradeSysParams& params)
{
    try {
        return WriteFileReplacing(
                   path,
                   [&](CFile& file) {
                       // With bNoFlushOnDelete the destructor writes nothing after an exception.
                       // The explicit Close therefore has to write the buffered rest, and an error
                       // doing so still reaches the handler below.
                       CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, kArchiveBufferSize);
                       double version = kPredictionFileVersion;
                       int templateFlag = 1;
                       if (!SerializePredictionFile(ar, version, templateFlag, dataProvider, tradeSystemType,
                                                    container, params, nullptr))
                           return false;
                       ar.Close();
                       return true;
                   })
                   ? 1
                   : 0;
    } catch (const CException&) {
        // The partial file is gone with the writer's temporary file; the old one is as it was.
        return 0;
    }
}
