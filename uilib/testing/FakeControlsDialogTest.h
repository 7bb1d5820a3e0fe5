// The fixture of tests that run the library's dialogs modally with the stand-ins of the suite's
// controls: COM on the thread, the stand-ins registered, and a run that hands the open dialog to
// the test (a dialog left open ends with IDCANCEL once its loop is idle).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Com.h"
#include "platform/gui/Dialogs.h"
#include "uilib/testing/FakeQXControls.h"

class FakeControlsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterFakeQXControls();
    }
    void TearDown() override
    {
        QxSetModalHook({});
        PumpUntilIdle();
        CoUninitialize();
    }
    // A left click on a dialog's control, which a stand-in answers with its Click event.
    static void ClickControl(CWnd* dialog, int id)
    {
        ::SendMessage(::GetDlgItem(dialog->m_hWnd, id), WM_LBUTTONUP, 0, 0);
    }
    template <class D> static INT_PTR RunModal(D& dialog, const std::function<void(D*)>& inside)
    {
        QxSetModalHook([&](HWND w) {
            if (auto* d = dynamic_cast<D*>(CWnd::FromHandlePermanent(w))) inside(d);
        });
        const INT_PTR answer = dialog.DoModal();
        QxSetModalHook({});
        return answer;
    }
};
