// The download's tests: recording stand-ins for the retrieval server and the loader in the
// in-process factory table, the loader filling the real Data object from a series the test sets
// per path, and a report sink whose calls arrive on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "fetchdesk/DownloadController.h"
#include "foundation/system/tests/EngineStubs.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/tests/Pump.h"
#include "platform/core/Bstr.h"
#include "platform/core/ComModule.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/ingestor/Data.h"

namespace dltest {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The dates a loader finds in a file; specialized marks data the portal cannot bring up to date.
struct Series {
    std::vector<LONGLONG> Dates;
    int Specialized = 0;
    int IntervalMinutes = 0; // intraday bars when above 0
};

struct LoadCall {
    std::string Path;
    int Entries = 0;
    CIQFeedData* Client = nullptr;
};

struct FetchCall {
    int Entries = 0;
    SHORT Provider = -1;
    std::string Path;
    std::string Symbol;
    LONGLONG End = 0;
    LONGLONG Expected = 0;
    LONGLONG BarInterval = 0;
    bool PathExisted = false;
};

struct MergeCall {
    std::string MergePath;
    std::string DataPath;
    bool MergeFileExisted = false;
};

// What the fakes of every controller share: the series per path, the calls in order, and what a
// retrieval or a merge does. Calls come from the controllers' workers.
class World {
public:
    World() { Current() = this; }
    ~World() { Current() = nullptr; }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    static World*& Current()
    {
        static World* world = nullptr;
        return world;
    }

    void SetSeries(const std::string& path, Series series)
    {
        std::lock_guard hold(m_lock);
        m_series[path] = std::move(series);
    }
    void RemoveSeries(const std::string& path)
    {
        std::lock_guard hold(m_lock);
        m_series.erase(path);
    }
    bool FindSeries(const std::string& path, Series& series) const
    {
        std::lock_guard hold(m_lock);
        const auto found = m_series.find(path);
        if (found == m_series.end()) return false;
        series = found->second;
        return true;
    }

    std::vector<LoadCall> Loads() const
    {
        std::lock_guard hold(m_lock);
        return m_loads;
    }
    std::vector<FetchCall> Fetches() const
    {
        std::lock_guard hold(m_lock);
        return m_fetches;
    }
    std::vector<MergeCall> Merges() const
    {
        std::lock_guard hold(m_lock);
        return m_merges;
    }
    std::vector<std::pair<SHORT, CIQFeedData*>> Attached() const
    {
        std::lock_guard hold(m_lock);
        return m_attached;
    }

    void NoteLoad(const LoadCall& call)
    {
        std::lock_guard hold(m_lock);
        m_loads.push_back(call);
    }
    void NoteFetch(const FetchCall& call)
    {
        std::lock_guard hold(m_lock);
        m_fetches.push_back(call);
    }
    void NoteMerge(const MergeCall& call)
    {
        std::lock_guard hold(m_lock);
        m_merges.push_back(call);
    }
    void NoteAttach(SHORT provider, CIQFeedData* client)
    {
        std::lock_guard hold(m_lock);
        m_attached.emplace_back(provider, client);
    }

    // Run on the worker; the retrieval answers E_FAIL and the merge fails unless a test says more.
    std::function<HRESULT(const FetchCall&)> OnRetrieve;
    std::function<LONG(const MergeCall&)> OnMerge;
    std::function<void(const LoadCall&)> OnLoad;

private:
    mutable std::mutex m_lock;
    std::map<std::string, Series> m_series;
    std::vector<LoadCall> m_loads;
    std::vector<FetchCall> m_fetches;
    std::vector<MergeCall> m_merges;
    std::vector<std::pair<SHORT, CIQFeedData*>> m_attached;
};

inline std::string FromBstr(BSTR text)
{
    return text ? std::string(CString(text).GetString()) : std::string();
}

// The retrieval server: records each request, and runs the world's retrieval and merge.
class FakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    ~FakeFetchlink() override
    {
        for (CIQFeedData* client : m_clients)
            client->Release();
    }

    STDMETHODIMP Initialize(CWnd*, LONG entries, SHORT provider, BSTR path,
                            stFetchlinkUpdateParams* params) override
    {
        m_request = FetchCall{};
        m_request.Entries = static_cast<int>(entries);
        m_request.Provider = provider;
        m_request.Path = FromBstr(path);
        m_request.PathExisted = std::filesystem::exists(m_request.Path);
        if (params) {
            m_request.Symbol = params->m_strSymbol.GetString();
            m_request.End = params->m_EndTime.GetTime();
            m_request.Expected = params->m_ExpectedTime.GetTime();
            m_request.BarInterval = params->m_BarInterval.GetTotalSeconds();
        }
        World::Current()->NoteFetch(m_request);
        return S_OK;
    }
    STDMETHODIMP RetrieveDataNow() override
    {
        World* world = World::Current();
        return world->OnRetrieve ? world->OnRetrieve(m_request) : E_FAIL;
    }
    STDMETHODIMP get_Version(double* version) override
    {
        *version = 3.47;
        return S_OK;
    }
    STDMETHODIMP MergeDataFiles(CCOMContainer* container, BSTR mergePath, LONG* success) override
    {
        MergeCall call;
        call.MergePath = FromBstr(mergePath);
        call.MergeFileExisted = std::filesystem::exists(call.MergePath);
        CComBSTR dataPath;
        if (container && container->m_pData) container->m_pData->get_DataPath(&dataPath);
        call.DataPath = FromBstr(dataPath.m_str);
        World* world = World::Current();
        world->NoteMerge(call);
        *success = world->OnMerge ? world->OnMerge(call) : 0;
        return *success ? S_OK : E_FAIL;
    }
    STDMETHODIMP AttachDataProviderPtr(SHORT provider, CIQFeedData* client) override
    {
        // The server keeps the client it is lent, as the real one does.
        if (client) {
            client->AddRef();
            m_clients.push_back(client);
        }
        World::Current()->NoteAttach(provider, client);
        return S_OK;
    }

private:
    FetchCall m_request;
    std::vector<CIQFeedData*> m_clients;
};

// The loader: the last entries (as many as the Data object was initialised for, all for 0) of
// the series set for the Data object's path; E_FAIL for a path without one.
class FakeIngestor : public CComEarlyBoundObject<IIngestor> {
public:
    STDMETHODIMP GetFinancialData(int, CCOMContainer* container, stConnectionParams*, CIQFeedData* client,
                                  SHORT) override
    {
        IData* data = container ? container->m_pData : nullptr;
        if (!data) return E_POINTER;
        CComBSTR path;
        data->get_DataPath(&path);
        int wanted = 0;
        data->get_Entries(&wanted);
        const LoadCall call{FromBstr(path.m_str), wanted, client};
        World* world = World::Current();
        world->NoteLoad(call);
        if (world->OnLoad) world->OnLoad(call);
        Series series;
        if (!world->FindSeries(call.Path, series) || series.Dates.empty()) return E_FAIL;
        const int n = wanted > 0 ? std::min<int>(wanted, static_cast<int>(series.Dates.size()))
                                 : static_cast<int>(series.Dates.size());
        data->put_Entries(n);
        if (data->CreateMemory(n) != S_OK) return E_FAIL;
        const size_t first = series.Dates.size() - static_cast<size_t>(n);
        for (int i = 0; i < n; ++i) {
            const LONGLONG date = series.Dates[first + static_cast<size_t>(i)];
            data->SetDPos(i, &date, &date, 100.0, 100.0, 101.0, 99.0, 1000.0, 0.0, nullptr, 0);
        }
        data->put_SpecializedData(series.Specialized);
        data->put_IsIntradayData(series.IntervalMinutes > 0 ? 1 : 0);
        data->put_IntervalPeriod(series.IntervalMinutes);
        return S_OK;
    }
    STDMETHODIMP get_Version(double* version) override
    {
        *version = 3.4;
        return S_OK;
    }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsMetaStockData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_UsingAdjClose(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShowMessages(LONG) override { return S_OK; }
    STDMETHODIMP put_ValidateData(LONG) override { return S_OK; }
};

// Puts the fakes and the real Data object into the in-process factory table, so that every
// document and controller of the test program is made with them.
void InstallFakeServers();
void RemoveFakeServers();

// A day at local midnight.
inline LONGLONG Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return CTime(year, month, day, hour, minute, second).GetTime();
}

// `count` dates `step` days apart ending on last, oldest first.
inline std::vector<LONGLONG> Back(LONGLONG last, int count, int step)
{
    std::vector<LONGLONG> days;
    for (CTime d(last); static_cast<int>(days.size()) < count; d -= CTimeSpan(step, 0, 0, 0))
        days.insert(days.begin(), d.GetTime());
    return days;
}

// The list view as a download sees it: each call runs on the test's thread, where it is noted;
// the end of the download arrives as UM_DOWNLOADDONE at its window.
class RecordingReport : public CWnd, public IDownloadReport {
public:
    RecordingReport()
    {
        EXPECT_TRUE(CreateMessageWindow());
        m_thread = GetCurrentThreadId();
    }
    ~RecordingReport() override { DestroyWindow(); }

    void SetRowText(int row, int column, const CString& text) override
    {
        Note("text " + std::to_string(row) + " " + std::to_string(column) + " " + text.GetString());
    }
    void SetRowImage(int row, int image) override
    {
        Note("image " + std::to_string(row) + " " + std::to_string(image));
    }
    void ScrollToRow(int row) override { Note("scroll " + std::to_string(row)); }
    void SetProgressRange(int low, int high) override
    {
        Note("range " + std::to_string(low) + " " + std::to_string(high));
    }
    void SetProgressPos(int pos) override { Note("pos " + std::to_string(pos)); }
    void SetStatusCaption(const CString& text) override { Note(std::string("caption ") + text.GetString()); }
    int ShowMessage(const CString& text, UINT type) override
    {
        return static_cast<int>(QxRunOnWindowThread(m_hWnd, [&]() -> LRESULT {
            Record(std::string("box ") + text.GetString());
            return AfxMessageBox(text, type);
        }));
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_DOWNLOADDONE) {
            m_done.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // Serves the test's thread until the download started last has posted its end (which no
    // handler has seen before the wait serves it).
    bool WaitDone(CDownloadController& controller)
    {
        const size_t before = m_done.size();
        return PumpUntil([&] { return m_done.size() > before && !controller.IsDownloading(); });
    }
    const std::vector<std::pair<WPARAM, LPARAM>>& Done() const { return m_done; }
    const std::vector<std::string>& Events() const { return m_events; }
    // The events that begin with the prefix.
    std::vector<std::string> EventsOf(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& e : m_events)
            if (e.rfind(prefix, 0) == 0) found.push_back(e);
        return found;
    }
    // The last image each row was given, -1 for none.
    std::vector<int> Images(int rows) const
    {
        std::vector<int> images(static_cast<size_t>(rows), -1);
        for (const std::string& e : m_events) {
            int row = 0, image = 0;
            if (std::sscanf(e.c_str(), "image %d %d", &row, &image) == 2 && row >= 0 && row < rows)
                images[static_cast<size_t>(row)] = image;
        }
        return images;
    }
    bool AllOnTestThread() const { return m_offThread == 0; }

private:
    void Note(const std::string& event)
    {
        QxRunOnWindowThread(m_hWnd, [&]() -> LRESULT {
            Record(event);
            return 0;
        });
    }
    void Record(const std::string& event)
    {
        if (GetCurrentThreadId() != m_thread) ++m_offThread;
        m_events.push_back(event);
    }

    DWORD m_thread = 0;
    int m_offThread = 0;
    std::vector<std::string> m_events;
    std::vector<std::pair<WPARAM, LPARAM>> m_done;
};

} // namespace dltest
