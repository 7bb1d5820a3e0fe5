/*
 * Loads one price file through a pair of COM objects and keeps the file's status, so that a later
 * check can tell whether the file was rewritten. Load creates the objects on demand, notes the
 * status, prepares the Data object and lets the Ingestor fill it through this container. The
 * getters then read directly from the Data object and give zero or FALSE while there is none. The
 * status record can also be archived in a fixed layout, where reading has to follow the order of
 * writing.
 */
#include "foundation/data/PriceDataFile.h"

#include <strings.h>

#include <cstring>

#include "foundation/files/FileHeader.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/system/ServerCreation.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Bstr.h"
#include "platform/core/File.h"

// ---- file status ----------------------------------------------------------------------------------

CFileStatusExt& CFileStatusExt::ReadFromFile(const CString& path)
{
    CFileStatus status;
    // Only the base part is assigned, so m_dwExtra1 and m_dwExtra2 keep their values.
    if (!path.IsEmpty() && CFile::GetStatus(path, status)) static_cast<CFileStatus&>(*this) = status;
    return *this;
}

bool CFileStatusExt::operator==(const CFileStatusExt& other) const
{
    return m_ctime == other.m_ctime && m_mtime == other.m_mtime && m_size == other.m_size &&
           m_strFullName == other.m_strFullName;
}

BOOL CFileStatusExt::IsSameFile(const CFileStatus& other) const
{
    // The folder plays no part: a file moved elsewhere with its time and size intact still counts
    // as the same.
    return strcasecmp(GetFileNameFromPath(m_strFullName), GetFileNameFromPath(other.m_strFullName)) == 0 &&
           m_mtime == other.m_mtime && m_size == other.m_size;
}

BOOL CFileStatusExt::IsValid() const
{
    return !m_strFullName.IsEmpty() && m_size > 0 && m_ctime.GetTime() > 0 && m_mtime.GetTime() > 0;
}

BOOL CFileStatusExt::HasChanged(const CString& path, BOOL takeOver)
{
    CFileStatus current;
    // With a valid record an unreadable file or empty path gives FALSE, otherwise TRUE. The record
    // stays untouched here even with takeOver.
    if (path.IsEmpty() || !CFile::GetStatus(path, current)) return !IsValid();
    const BOOL changed = !IsSameFile(current);
    // Only the value 1 takes the new status over; another nonzero value does not.
    if (changed && takeOver == 1) static_cast<CFileStatus&>(*this) = current;
    return changed;
}

void CFileStatusExt::Empty()
{
    *this = CFileStatusExt();
}

void CFileStatusExt::Serialize(CArchive& ar)
{
    int version = 1;
    SerializeRangedInt(ar, version, TRange<int>(1, 1), 1, "CFileStatusExt");
    if (ar.IsStoring()) {
        ar << static_cast<LONGLONG>(m_ctime.GetTime()) << static_cast<LONGLONG>(m_mtime.GetTime())
           << static_cast<LONGLONG>(m_atime.GetTime()) << m_size << m_attribute;
        // The whole buffer is written whatever the name's length, which keeps the record's size
        // constant.
        ar.Write(m_szFullName, sizeof(m_szFullName));
        return;
    }
    LONGLONG created = 0, modified = 0, accessed = 0;
    ar >> created >> modified >> accessed >> m_size >> m_attribute;
    // On a short name field the exception leaves size and attribute already replaced, while the
    // three times still hold their former values.
    if (ar.Read(m_szFullName, sizeof(m_szFullName)) != sizeof(m_szFullName))
        AfxThrowArchiveException(CArchiveException::endOfFile, "CFileStatusExt");
    // The stored bytes need not contain a terminator, and the assignment to the CString below
    // reads up to one.
    m_szFullName[sizeof(m_szFullName) - 1] = 0;
    m_strFullName = m_szFullName;
    m_ctime = CTime(created);
    m_mtime = CTime(modified);
    m_atime = CTime(accessed);
}

// ---- the holder -----------------------------------------------------------------------------------

CPriceDataFile::CPriceDataFile() : m_CoInitializer(COINIT_APARTMENTTHREADED, TRUE) {}

CPriceDataFile::~CPriceDataFile()
{
    // The interfaces must be released before COM is uninitialized, hence the explicit call instead
    // of leaving it to the base class, whose destructor runs later.
    ReleaseAll();
    m_CoInitializer.Uninitialize();
}

BOOL CPriceDataFile::CreateServers()
{
    if (m_pIngestor && m_pData) return TRUE;
    // A failed creation goes to the creation-error handler, which may set things right (COM, a
    // lost registration) and ask for one more try.
    auto create = [this](REFCLSID clsid, REFIID iid, IUnknown** slot) {
        return SUCCEEDED(CreateServerInstance(clsid, iid, reinterpret_cast<void**>(slot), "Ingestor.dll",
                                              "\"Ingestor\"", &m_CoInitializer));
    };
    // Each pointer is checked separately, so a call after a partial failure creates only what is
    // still absent.
    if (!m_pData && !create(CLSID_Data, IID_IData, reinterpret_cast<IUnknown**>(&m_pData))) return FALSE;
    if (!m_pIngestor && !create(CLSID_Ingestor, IID_IIngestor, reinterpret_cast<IUnknown**>(&m_pIngestor)))
        return FALSE;
    return TRUE;
}

BOOL CPriceDataFile::Load(stConnectionParams* connectionParams, int dataType, const CString& path,
                          const CString& symbol, int entries)
{
    if (!CreateServers()) return FALSE;
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return FALSE;
    // The status is taken before the bars are read, so a write that lands during the load shows up
    // as a change at the next HasChanged.
    static_cast<CFileStatus&>(m_FileStatus) = status;
    CComBSTR bstrPath(path), bstrSymbol(symbol);
    if (m_pData->Initialize(dataType, entries, 0, FALSE, bstrPath, bstrPath, bstrSymbol) != S_OK)
        return FALSE;
    const HRESULT hr = m_pIngestor->GetFinancialData(dataType, this, connectionParams, nullptr, -1);
    // Failure codes become exceptions; a success code other than S_OK, such as S_FALSE, returns
    // FALSE instead.
    if (FAILED(hr)) throw com_error(hr);
    return hr == S_OK;
}

int CPriceDataFile::GetEntries() const
{
    int entries = 0;
    if (m_pData) m_pData->get_Entries(&entries);
    return entries;
}

BOOL CPriceDataFile::HasTimeValues() const
{
    LONGLONG* times = nullptr;
    if (m_pData) m_pData->get_TimePtr(&times);
    return times != nullptr;
}

BOOL CPriceDataFile::GetLastDate(LONGLONG& lastDate) const
{
    int entries = 0;
    if (m_pData && SUCCEEDED(m_pData->get_Entries(&entries)) && entries >= 1 &&
        SUCCEEDED(m_pData->LastDate(&lastDate)))
        return TRUE;
    // Also reached when LastDate itself fails, so the caller gets 0 with every FALSE.
    lastDate = 0;
    return FALSE;
}

BOOL CPriceDataFile::GetLastClose(float& close, LONGLONG& barTime) const
{
    close = 0;
    barTime = 0;
    int entries = 0;
    void* closes = nullptr;
    if (!m_pData || FAILED(m_pData->get_Entries(&entries)) || entries < 1 ||
        FAILED(m_pData->get_ClosePtr(&closes)) || !closes)
        return FALSE;
    LONGLONG* times = nullptr;
    // Without a time series the dates stand in, and barTime is then a date. With neither, the last
    // element is used and barTime stays 0.
    if (FAILED(m_pData->get_TimePtr(&times)) || !times) m_pData->get_DatesPtr(&times);
    // Either order: the later of the two ends.
    const int last = times && times[0] > times[entries - 1] ? 0 : entries - 1;
    // The cast fixes the element type; closes loaded as doubles would be misread here.
    close = static_cast<const float*>(closes)[last];
    if (times) barTime = times[last];
    return TRUE;
}
