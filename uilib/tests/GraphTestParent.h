// The parent window the graph-window tests share: it records the mouse reports (id and point,
// read when the report is handled), the popup menus it is asked to prepare and the commands it
// receives.
#pragma once

#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

class CGraphTestParent : public CWnd {
public:
    std::vector<WPARAM> reportIds;
    std::vector<POINT> reportPoints;
    std::vector<LPARAM> prepared;
    std::vector<UINT> commands;

protected:
    LRESULT OnMouseReport(WPARAM wParam, LPARAM lParam)
    {
        reportIds.push_back(wParam);
        reportPoints.push_back(*reinterpret_cast<const POINT*>(lParam));
        return 0;
    }
    LRESULT OnPrepare(WPARAM wParam, LPARAM lParam)
    {
        if (wParam) prepared.push_back(lParam);
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
