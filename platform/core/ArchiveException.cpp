#include "platform/core/ArchiveException.h"

#include <array>

#include "platform/core/FileErrorText.h"

namespace {

// Message per cause; %1 stands for the file's name or the text in its place.
constexpr std::array<const char*, 8> kArchiveMessages = {
    "An unexpected error occurred while reading %1.",
    "An unexpected error occurred while reading %1.",
    "An attempt was made to write to %1 while it was being read.",
    "An unexpected end of file was encountered while reading %1.",
    "An attempt was made to read from %1 while it was being written.",
    "%1 has an incorrect format.",
    "%1 contains an unexpected object.",
    "%1 contains an incorrect schema.",
};

} // namespace

CString CArchiveException::GetErrorText() const
{
    return qx_error_detail::CauseText(kArchiveMessages, m_cause, m_strFileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR fileName)
{
    throw CArchiveException(cause, fileName);
}
