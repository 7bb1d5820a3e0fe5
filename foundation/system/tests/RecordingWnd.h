// A message-only window of the test thread that records the application messages it receives
// and answers them through a handler the test sets.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/HangGuard.h"

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const RecordedMessage&) const = default;
};

class CRecordingWnd : public CWnd {
public:
    using Handler = std::function<LRESULT(UINT, WPARAM, LPARAM)>;

    CRecordingWnd() { CreateMessageWindow("recorder"); }
    ~CRecordingWnd() override { DestroyWindow(); }

    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    std::vector<RecordedMessage> Messages() const
    {
        std::lock_guard lk(m_mu);
        return m_messages;
    }
    // The recorded messages with this number.
    std::vector<RecordedMessage> Messages(UINT message) const
    {
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : Messages())
            if (m.message == message) out.push_back(m);
        return out;
    }
    void Clear()
    {
        std::lock_guard lk(m_mu);
        m_messages.clear();
    }
    // Serves messages until the predicate holds; false after the limit.
    static bool WaitFor(const std::function<bool()>& predicate, DWORD limitMs = qxtest::kHangGuardMs)
    {
        return WaitServingSentMessages(
            [&] {
                PumpUntilIdle();
                return predicate();
            },
            5, limitMs);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message < WM_APP) return CWnd::WindowProc(message, wParam, lParam);
        {
            std::lock_guard lk(m_mu);
            m_messages.push_back({message, wParam, lParam});
        }
        return m_handler ? m_handler(message, wParam, lParam) : 0;
    }

private:
    mutable std::mutex m_mu;
    std::vector<RecordedMessage> m_messages;
    Handler m_handler;
};
