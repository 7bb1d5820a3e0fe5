// A listener that records what the updater's core reports and answers its questions from queues
// the test fills. Safe to call from the check thread and the size workers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "patchpilot/UpdaterListener.h"
#include "platform/core/MessageBoxHook.h"

namespace pptest {

class RecordingListener : public IUpdaterListener {
public:
    void ScanStarted(BOOL silent) override
    {
        std::lock_guard lk(m_mu);
        m_scanSilent.push_back(silent != FALSE);
    }
    void FillFileList(const std::vector<TUpdateFileInfo>& files) override
    {
        std::lock_guard lk(m_mu);
        m_rows = files;
        m_cells.clear();
        m_images.clear();
    }
    void ScanEnded() override {}
    void ProductChanged(int productCode) override
    {
        std::lock_guard lk(m_mu);
        m_productCodes.push_back(productCode);
    }
    void SetCellText(int row, int column, const CString& text) override
    {
        std::lock_guard lk(m_mu);
        m_cells[{row, column}] = text.GetString();
    }
    void SetRowImage(int row, int image) override
    {
        std::lock_guard lk(m_mu);
        m_images[row] = image;
    }
    void LastUpdateChecked() override
    {
        std::lock_guard lk(m_mu);
        ++m_lastUpdateChecks;
    }
    void AddTotalRow(const CString& label, const CString& size) override
    {
        std::lock_guard lk(m_mu);
        m_totalRows.emplace_back(label.GetString(), size.GetString());
    }
    void ShowProgress(int range) override
    {
        std::lock_guard lk(m_mu);
        m_progressRanges.push_back(range);
    }
    void SetProgressPos(int) override {}
    void ShowNotice(const CString& notice) override
    {
        std::lock_guard lk(m_mu);
        m_notices.emplace_back(notice.GetString());
    }
    void VersionsChecked() override
    {
        std::lock_guard lk(m_mu);
        ++m_versionsChecked;
        m_cv.notify_all();
    }
    int ShowMessage(const CString& text, UINT type) override
    {
        std::lock_guard lk(m_mu);
        m_messages.emplace_back(text.GetString());
        if ((type & 0xF) != MB_YESNO) return IDOK;
        if (m_answers.empty()) return IDNO;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    CString BrowseForFile(const CString& fileName, const CString& extension, const CString& filter) override
    {
        std::lock_guard lk(m_mu);
        m_browsed.push_back({fileName.GetString(), extension.GetString(), filter.GetString()});
        if (m_picks.empty()) return CString();
        const std::string pick = m_picks.front();
        m_picks.pop_front();
        return CString(pick.c_str());
    }
    void OpenWebsite(const CString& url) override
    {
        std::lock_guard lk(m_mu);
        m_websites.emplace_back(url.GetString());
    }

    // Waits (bounded) until the check has ended `count` times.
    bool WaitForVersionsChecked(int count = 1)
    {
        std::unique_lock lk(m_mu);
        return m_cv.wait_for(lk, std::chrono::seconds(60), [&] { return m_versionsChecked >= count; });
    }
    std::string Cell(int row, int column)
    {
        std::lock_guard lk(m_mu);
        const auto it = m_cells.find({row, column});
        return it == m_cells.end() ? std::string() : it->second;
    }

    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<bool> m_scanSilent;
    std::vector<TUpdateFileInfo> m_rows;
    std::map<std::pair<int, int>, std::string> m_cells;
    std::map<int, int> m_images;
    std::vector<std::pair<std::string, std::string>> m_totalRows;
    std::vector<int> m_progressRanges;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_websites;
    std::vector<int> m_productCodes;
    struct Browse {
        std::string fileName, extension, filter;
    };
    std::vector<Browse> m_browsed;
    int m_versionsChecked = 0;
    int m_lastUpdateChecks = 0;
    // Answers to yes/no questions (IDNO when empty) and paths the file dialog picks (cancel when empty).
    std::deque<int> m_answers;
    std::deque<std::string> m_picks;
};

} // namespace pptest
