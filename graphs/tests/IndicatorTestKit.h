// What the indicator window's tests share: a host window with the owner-drawn tab control that
// hands its tab faces to the window, the registered loader server with stand-ins for the dialog
// controls, and price files cut from the shared S&P 500 data.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphs/IndicatorWndsCtrl.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/ComTestSupport.h"
#include "uilib/TabCtrlExt.h"

namespace indicatortest {

// The S&P 500's daily prices: 5104 entries with every column.
std::string SharedPriceFile();
// A copy of its first `entries` rows (with the header) in the folder, named name.
std::string CutPriceFile(const comtest::TempDir& dir, const std::string& name, int entries);

class CIndicatorHost : public CWnd {
public:
    BOOL Make();
    CTabCtrlExt m_Tab;
    CIndicatorWndsCtrl* m_pCtrl = nullptr;

protected:
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// A fresh store with the loader server registered, the dialog controls as stand-ins, and a tab
// window hosted in input mode (or input mode 0) on a record of its own.
class IndicatorWindowTest : public comtest::RegisteredModulesTest {
protected:
    IndicatorWindowTest() : RegisteredModulesTest({"Ingestor.so"}) {}
    void SetUp() override;
    void TearDown() override;
    // Creates the window on the record; false when it could not be made.
    bool MakeWindow(int inputMode = 1, CCOMContainer* hostContainer = nullptr);
    // Loads a price file into the window's series through the analysis page.
    bool Load(const std::string& path);

    TTupleInfo<float> m_Record;
    CIndicatorHost m_Host;
    std::unique_ptr<CIndicatorWndsCtrl> m_pCtrl;
    comtest::TempDir m_Dir;
};

} // namespace indicatortest
