// Test helpers: the bytes a storing archive writes, a loading archive over given bytes, and the
// archive exception a call throws.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/MemFile.h"

inline std::vector<BYTE> StoredBytes(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Keeps the file alive for as long as the archive reads from it.
class LoadingArchive {
public:
    explicit LoadingArchive(const std::vector<BYTE>& bytes)
    {
        m_file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        m_file.SeekToBegin();
        m_archive = std::make_unique<CArchive>(&m_file, CArchive::load);
    }
    CArchive& operator*() { return *m_archive; }
    // Bytes the archive has not consumed yet.
    ULONGLONG Remaining()
    {
        m_archive->Flush();
        return m_file.GetLength() - m_file.GetPosition();
    }

private:
    CMemFile m_file;
    std::unique_ptr<CArchive> m_archive;
};

// The archive exception the call throws; a call that throws none fails the test.
template <class F> CArchiveException CatchArchive(F&& f)
{
    try {
        f();
    } catch (const CArchiveException& e) {
        return e;
    }
    ADD_FAILURE() << "no archive exception";
    return CArchiveException();
}
