#include "app/portfolioui/MassSymbolImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "app/portfolioui/ArchivedTexts.h"
#include "foundation/files/FileHeader.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerCreation.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/Archive.h"
#include "platform/core/Bstr.h"
#include "platform/core/File.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int kMinImportWorkers = 5;
constexpr size_t kUsageBatch = 50;
constexpr int kAddFileBuffer = 4096;
constexpr int kSignatureLength = 9;
constexpr int kSignatureBuffer = 10;
constexpr double kFirstAddedVersion = 3.01;
constexpr double kLastAddedVersion = 3.02;
// Numbered names are tried up to this many before the copy is given up.
constexpr int kMaxNumberedNames = 100000;

// Copies the template into a descriptor opened by the claim; false on any read or write error.
bool CopyInto(int target, const CString& templateFile)
{
    const int source = ::open(templateFile.GetString(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; done < got && ok;) {
            const ssize_t put = ::write(target, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok) break;
    }
    ::close(source);
    return ok && ::fsync(target) == 0;
}

// A name the folder can hold: no separator, no control character, not "." or "..".
bool NamesAFileInside(const CString& name)
{
    const std::string& s = name.str();
    if (s.empty() || s == "." || s == "..") return false;
    return std::none_of(s.begin(), s.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

} // namespace

int CountMassImportWorkers(int items, int processors)
{
    return std::max(0, std::min(std::max(processors, kMinImportWorkers), items));
}

CString ClaimPredictionFileCopy(const CString& folder, const CString& symbol, const CString& templateFile)
{
    const CString name = MakeSymbolFileName(symbol);
    if (!NamesAFileInside(name)) return CString();
    for (int number = 0; number <= kMaxNumberedNames; ++number) {
        CString path;
        if (number == 0)
            path.Format("%s%s.zvn", folder.GetString(), name.GetString());
        else
            path.Format("%s%s[%i].zvn", folder.GetString(), name.GetString(), number);
        const int fd = ::open(path.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return CString();
        }
        const bool copied = CopyInto(fd, templateFile);
        const bool closed = ::close(fd) == 0;
        if (copied && closed) return path;
        ::unlink(path.GetString());
        return CString();
    }
    return CString();
}

void ImportMassSymbol(const TMassImportParams& params, CZEVAPortfolioInvestment& investment,
                      const CString& dataPath)
{
    const CString symbol = investment.GetSymbol();
    if (params.Template && params.Template != &investment) investment = *params.Template;
    investment.SetSymbol(symbol);

    int interval = 0;
    if (params.Template) ParseDataFileName(params.Template->DataLocation, nullptr, nullptr, &interval);
    investment.DataLocation = !dataPath.IsEmpty()
                                  ? dataPath
                                  : MatchFileNameCase(MakeDataFilePath(symbol, interval, params.DataFolder));
    investment.SecurityType = GetSecurityTypeFromSymbol(symbol);
    if (params.DownloadProfile)
        investment.UpdateCompanyProfile(static_cast<const TProxySettings*>(params.ProfileSource), 1, 0);

    if (!params.CreatePredictionFiles) return;
    const CString path = ClaimPredictionFileCopy(params.PredictionFileFolder, symbol, params.TemplateFile);
    if (path.IsEmpty()) {
        investment.PredictionFile.Empty();
        return;
    }
    const CString olds[] = {"[SYMBOL]", "[DATALOC]"};
    const CString news[] = {symbol, investment.DataLocation};
    ReplaceArchivedTexts(path, olds, news, 2, TRUE, nullptr);
    investment.PredictionFile = path;
}

ITickerbook* MakeTickerbookObject()
{
    void* object = nullptr;
    if (FAILED(CreateServerInstance(CLSID_Tickerbook, IID_ITickerbook, &object, "Tickerbook.dll",
                                    "\"Tickerbook\"", nullptr)))
        return nullptr;
    return static_cast<ITickerbook*>(object);
}

BOOL AddMassPredictionFile(CZEVAPortfolioInvestment& investment, const SecurityDataMaker& makeBook)
{
    const CString path = investment.GetPredictionFile();
    if (path.IsEmpty()) return FALSE;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    CCoInitializer apartment(COINIT_APARTMENTTHREADED);
    ITickerbook* const book = makeBook ? makeBook() : MakeTickerbookObject();
    if (!book) return FALSE;
    struct Releaser {
        ITickerbook* p;
        ~Releaser() { p->Release(); }
    } release{book};

    CString symbol, name, notes, dataLocation;
    SHORT type = 0;
    int sector = 0;
    try {
        CArchive ar(&file, CArchive::load, kAddFileBuffer);
        char signature[kSignatureBuffer] = "ZEVAFile";
        double version = 0;
        const int header =
            SerializeFileHeader(ar, version, TRange<double>(kFirstAddedVersion, kLastAddedVersion), signature,
                                kSignatureLength, 0, path);
        if (header != 0) return FALSE;
        int templateFlag = 0;
        ar >> templateFlag;
        if (FAILED(book->Serialize(&ar))) return FALSE;
        const auto read = [](HRESULT hr, CComBSTR& text) {
            return SUCCEEDED(hr) && text.m_str
                       ? CString(text.m_str, static_cast<int>(SysStringLen(text.m_str)))
                       : CString();
        };
        CComBSTR text[4];
        symbol = read(book->get_StockSymbol(&text[0]), text[0]);
        name = read(book->get_SecuritysName(&text[1]), text[1]);
        notes = read(book->get_Notes(&text[2]), text[2]);
        dataLocation = read(book->get_DataFileLoc(&text[3]), text[3]);
        book->get_SecurityType(&type);
        book->get_Sector(&sector);
    } catch (...) {
        // A cut or unreadable file adds nothing.
        return FALSE;
    }
    investment.SetSymbol(symbol);
    investment.SetName(name);
    investment.SetNotes(notes);
    CSingleLock lock(&investment.Lock, TRUE);
    investment.DataLocation = dataLocation;
    investment.SecurityType = type;
    investment.SectorCode = sector;
    return TRUE;
}

std::vector<CString> MakeUsageSymbolBatches(const std::vector<CString>& symbols)
{
    std::vector<CString> batches;
    for (size_t first = 0; first < symbols.size(); first += kUsageBatch) {
        std::string text;
        const size_t end = std::min(symbols.size(), first + kUsageBatch);
        for (size_t i = first; i < end; ++i) {
            text += symbols[i].str();
            text += ',';
        }
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        while (!text.empty() && text.back() == ',')
            text.pop_back();
        if (!text.empty()) batches.emplace_back(text);
    }
    return batches;
}

CString TrimVersionText(const CString& version)
{
    std::string text = version.str();
    if (text.find('.') == std::string::npos) return version;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return CString(text);
}

// ---- the run's workers ---------------------------------------------------------------------------

CMassImportRun::CMassImportRun(int items, Step step, HWND notify)
    : m_nItems(std::max(0, items)), m_Step(std::move(step)), m_hNotify(notify)
{}

CMassImportRun::~CMassImportRun()
{
    RequestStop();
    Join();
}

int CMassImportRun::Start(int workers)
{
    const int count = std::max(0, std::min(workers, m_nItems - static_cast<int>(m_Workers.size())));
    m_nRunning.fetch_add(count);
    for (int i = 0; i < count; ++i)
        m_Workers.emplace_back([this] { WorkerLoop(); });
    return count;
}

void CMassImportRun::Join()
{
    for (std::thread& worker : m_Workers)
        if (worker.joinable()) worker.join();
}

void CMassImportRun::WorkerLoop()
{
    InstallExceptionTranslator("ZEVA.exe (Mass Symbol Import)");
    for (;;) {
        if (m_bStop.load()) break;
        const int item = m_nNext.fetch_add(1);
        if (item >= m_nItems) break;
        // A failing item keeps its investment as far as it got; the worker goes on.
        try {
            if (m_Step) m_Step(item);
        } catch (...) {
        }
        m_nProcessed.fetch_add(1);
        if (m_hNotify) ::PostMessage(m_hNotify, UM_IMPORTITEMDONE, static_cast<WPARAM>(item), 0);
    }
    if (m_nRunning.fetch_sub(1) == 1 && m_hNotify) ::PostMessage(m_hNotify, UM_DEFERREDUPDATE, 0, 0);
}
