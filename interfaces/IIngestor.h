// IIngestor: the loader. Its methods arrive with its server.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_IIngestor = QX_GUID("{F25BB2DB-CA1C-4798-BBDB-31EE3F760E5E}");

struct IIngestor : IDispatch {
    QX_INTERFACE_IID(IID_IIngestor)
};
