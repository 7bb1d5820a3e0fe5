// Shared pieces of the data retrieval program's tests: a stand-in for the list view's window that
// records what the document posts to it, the file dialog answered from a script, and archives
// over bytes held in memory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fetchdesk/FetchdeskDoc.h"
#include "platform/core/Archive.h"
#include "platform/core/MemFile.h"
#include "platform/core/Messages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"

namespace fdtest {

// A message-only window standing for the list view; it keeps the numbers of the messages it was
// sent, also those a modal loop dispatched on the way.
class RecordingView {
public:
    RecordingView()
    {
        static const char* const name = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &RecordingView::Procedure;
            wc.lpszClassName = "FetchdeskTestView";
            RegisterClassEx(&wc);
            return "FetchdeskTestView";
        }();
        m_hwnd = CreateWindowEx(0, name, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        Seen().clear();
    }
    ~RecordingView() { DestroyWindow(m_hwnd); }
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;

    HWND Handle() const { return m_hwnd; }
    // Everything posted so far, in order, delivered first.
    std::vector<UINT> Messages() const
    {
        MSG msg{};
        while (PeekMessage(&msg, m_hwnd, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        return Seen();
    }

private:
    static std::vector<UINT>& Seen()
    {
        static std::vector<UINT> seen;
        return seen;
    }
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message >= WM_APP) Seen().push_back(message);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    HWND m_hwnd = nullptr;
};

// Answers the file dialogs one after the other: a name to type (empty: accept what the dialog
// proposes) or nullopt for Cancel. Notes the name each dialog proposed. Removes the hook at the end.
class ScriptedFileDialogs {
public:
    explicit ScriptedFileDialogs(std::vector<std::optional<std::string>> answers)
        : m_answers(std::move(answers))
    {
        QxSetModalHook([this](HWND d) { Answer(d); });
    }
    ~ScriptedFileDialogs() { QxSetModalHook({}); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    // The folder and the name each dialog started with.
    const std::vector<std::string>& Proposed() const { return m_proposed; }

private:
    void Answer(HWND d)
    {
        char buffer[4096] = {};
        SendMessage(d, CDM_GETFILEPATH, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        m_proposed.emplace_back(buffer);
        if (m_next >= m_answers.size() || !m_answers[m_next]) {
            ++m_next;
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        const std::string& typed = *m_answers[m_next++];
        if (!typed.empty()) SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    }

    std::vector<std::optional<std::string>> m_answers;
    size_t m_next = 0;
    std::vector<std::string> m_proposed;
};

// The document's entries as (symbol, location) pairs, in list order.
using Listed = std::vector<std::pair<std::string, std::string>>;
inline Listed ListedOf(const CFetchdeskDoc& doc)
{
    Listed listed;
    for (int i = 0; i < doc.GetEntryCount(); ++i)
        listed.emplace_back(doc.GetEntry(i)->Symbol.str(), doc.GetEntry(i)->DataFileLoc.str());
    return listed;
}

// The bytes a storing archive writes.
inline std::string StoredBytes(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const auto size = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    free(data);
    return bytes;
}

// Runs the load over a copy of the bytes.
inline void LoadBytes(const std::string& bytes, const std::function<void(CArchive&)>& load)
{
    std::string copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
}

inline std::string FromHex(const char* hex)
{
    std::string bytes;
    for (const char* p = hex; p[0] && p[1];) {
        if (*p == ' ' || *p == '\n') {
            ++p;
            continue;
        }
        bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return bytes;
}

} // namespace fdtest
