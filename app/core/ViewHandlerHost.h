// What the view handler needs of the application: the program's portfolio and the view history.
#pragma once

#include "platform/core/String.h"

class CPortfolio;

class IViewHandlerHost {
public:
    virtual ~IViewHandlerHost() = default;
    // The program's one portfolio; null while there is none.
    virtual CPortfolio* GetPortfolio() = 0;
    // Records a header text with a time stamp when it differs from the last one recorded.
    virtual void RecordViewHistory(const CString& header) = 0;
};
