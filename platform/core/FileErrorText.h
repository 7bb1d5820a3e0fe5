// Shared by the file and archive exceptions: the message of a cause, taken from the exception's
// own table, with the file's name in the place of %1.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/String.h"

namespace qx_error_detail {

// A cause outside the table takes the generic message at index 1.
template <size_t N>
CString CauseText(const std::array<const char*, N>& messages, int cause, const CString& fileName)
{
    const size_t index = cause >= 0 && cause < static_cast<int>(N) ? static_cast<size_t>(cause) : 1;
    CString text(messages[index]);
    text.Replace("%1", fileName.IsEmpty() ? "an unnamed file" : fileName.GetString());
    return text;
}

} // namespace qx_error_detail
