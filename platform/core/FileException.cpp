/*
 * Translates system error numbers into the causes of CFileException and causes into messages. An
 * errno value first becomes a Windows number, and a table search then gives the cause, so the
 * thrown exception carries both the cause and the Windows number. The text is built only when
 * GetErrorText is called.
 */
#include "platform/core/FileException.h"

#include <array>

#include "platform/core/FileErrorText.h"

namespace {

// Message per cause; %1 stands for the file's name.
constexpr std::array<const char*, 15> kFileMessages = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an incorrect path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An incorrect file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

// Windows errors without a cause of their own whose system text says more than the generic
// message; %1 stands for the file's name.
struct OsErrorText {
    LONG osError;
    const char* text;
};

// Read only for exceptions with the generic cause. A number that has a specific cause in
// kOsErrorCauses does not get here through ThrowOsError, so a row for it would have no effect
// there.
constexpr OsErrorText kOsErrorTexts[] = {
    {223, "The file size exceeds the limit allowed and cannot be saved: %1."}, // ERROR_FILE_TOO_LARGE
};

struct OsErrorCause {
    LONG osError;
    int cause;
};

// Several numbers can share one cause: 39 and 112 both become diskFull. The way back is therefore
// ambiguous, and code that needs the exact error must read m_lOsError.
constexpr OsErrorCause kOsErrorCauses[] = {
    {0, CFileException::none},
    {2, CFileException::fileNotFound},      // ERROR_FILE_NOT_FOUND
    {3, CFileException::badPath},           // ERROR_PATH_NOT_FOUND
    {4, CFileException::tooManyOpenFiles},  // ERROR_TOO_MANY_OPEN_FILES
    {5, CFileException::accessDenied},      // ERROR_ACCESS_DENIED
    {6, CFileException::invalidFile},       // ERROR_INVALID_HANDLE
    {15, CFileException::badPath},          // ERROR_INVALID_DRIVE
    {16, CFileException::removeCurrentDir}, // ERROR_CURRENT_DIRECTORY
    {18, CFileException::directoryFull},    // ERROR_NO_MORE_FILES
    {19, CFileException::accessDenied},     // ERROR_WRITE_PROTECT
    {25, CFileException::badSeek},          // ERROR_SEEK
    {29, CFileException::hardIO},           // ERROR_WRITE_FAULT
    {30, CFileException::hardIO},           // ERROR_READ_FAULT
    {31, CFileException::hardIO},           // ERROR_GEN_FAILURE
    {32, CFileException::sharingViolation}, // ERROR_SHARING_VIOLATION
    {33, CFileException::lockViolation},    // ERROR_LOCK_VIOLATION
    {36, CFileException::sharingViolation}, // ERROR_SHARING_BUFFER_EXCEEDED
    {38, CFileException::endOfFile},        // ERROR_HANDLE_EOF
    {39, CFileException::diskFull},         // ERROR_HANDLE_DISK_FULL
    {80, CFileException::accessDenied},     // ERROR_FILE_EXISTS
    {82, CFileException::accessDenied},     // ERROR_CANNOT_MAKE
    {112, CFileException::diskFull},        // ERROR_DISK_FULL
    {123, CFileException::badPath},         // ERROR_INVALID_NAME
    {131, CFileException::badSeek},         // ERROR_NEGATIVE_SEEK
    {132, CFileException::badSeek},         // ERROR_SEEK_ON_DEVICE
    {161, CFileException::badPath},         // ERROR_BAD_PATHNAME
    {183, CFileException::accessDenied},    // ERROR_ALREADY_EXISTS
    {206, CFileException::badPath},         // ERROR_FILENAME_EXCED_RANGE
};

} // namespace

CString CFileException::GetErrorText() const
{
    if (m_cause == genericException) {
        // Error 223 has no row in the cause table, becomes generic and finds its own text here.
        // The one-element array with cause 0 reuses the %1 replacement of CauseText; another cause
        // would send that function to index 1, which this array lacks.
        for (const OsErrorText& e : kOsErrorTexts)
            if (e.osError == m_lOsError)
                return qx_error_detail::CauseText(std::array<const char*, 1>{e.text}, 0, m_strFileName);
    }
    // The cause is the index into kFileMessages, so that table must keep the order of the enum:
    // diskFull is 13 and selects "Disk full while accessing %1."
    return qx_error_detail::CauseText(kFileMessages, m_cause, m_strFileName);
}

int CFileException::OsErrorToException(LONG osError)
{
    for (const OsErrorCause& e : kOsErrorCauses)
        if (e.osError == osError) return e.cause;
    // An unlisted number becomes the generic cause rather than none, so a failure is not reported
    // as "No error occurred."
    return genericException;
}

int CFileException::ErrnoToException(int err)
{
    return OsErrorToException(static_cast<LONG>(Win32ErrorFromErrno(err)));
}

// Derives the cause from the number, which keeps the two consistent. It does not set the last
// error; callers that want it set do so themselves.
void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName)
{
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::ThrowErrno(int err, LPCTSTR fileName)
{
    ThrowOsError(static_cast<LONG>(Win32ErrorFromErrno(err)), fileName);
}

// Takes cause and number as given, without checking that they belong together.
void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName)
{
    throw CFileException(cause, osError, fileName);
}
