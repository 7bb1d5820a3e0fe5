/*
 * Checks how a file error is turned into a cause and a message. System error numbers and errno
 * values are mapped to the causes of CFileException, and the cause and file name then give the
 * text. The system number is kept in the exception beside the cause, since one generic cause needs
 * it to choose a better message.
 */
#include "platform/core/FileException.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(CFileException, MessagesNameTheFile)
{
    // A null file name is replaced by "an unnamed file", and 99, which is no known cause, gets the
    // text for unknown errors.
    const struct {
        int cause;
        const char* file;
        const char* text;
    } cases[] = {
        {CFileException::fileNotFound, "/d/a.csv", "/d/a.csv was not found."},
        {CFileException::sharingViolation, "x", "A sharing violation occurred while accessing x."},
        {CFileException::accessDenied, nullptr, "Access to an unnamed file was denied."},
        {CFileException::endOfFile, "f", "An attempt was made to access f past its end."},
        {99, "f", "An unknown error occurred while accessing f."},
    };
    for (const auto& c : cases) {
        const CFileException e(c.cause, -1, c.file);
        EXPECT_EQ(e.GetErrorText(), c.text);
        EXPECT_STREQ(e.what(), c.text);
    }
}

TEST(CFileException, OsErrorsAndErrnoMapToCauses)
{
    // Several numbers have a cause of their own; 87 has none and must fall back to
    // genericException.
    const struct {
        LONG osError;
        int cause;
    } osCases[] = {
        {0, CFileException::none},
        {2, CFileException::fileNotFound},
        {3, CFileException::badPath},
        {4, CFileException::tooManyOpenFiles},
        {5, CFileException::accessDenied},
        {6, CFileException::invalidFile},
        {32, CFileException::sharingViolation},
        {33, CFileException::lockViolation},
        {38, CFileException::endOfFile},
        {112, CFileException::diskFull},
        {87, CFileException::genericException},
    };
    for (const auto& c : osCases)
        EXPECT_EQ(CFileException::OsErrorToException(c.osError), c.cause) << c.osError;
    // Different errno values may share a cause: a full disk (ENOSPC) and a used-up quota (EDQUOT)
    // both give diskFull. EWOULDBLOCK is what a non-blocking lock reports when another holder is
    // in the way, hence the sharing violation.
    const struct {
        int err;
        int cause;
    } errnoCases[] = {
        {ENOENT, CFileException::fileNotFound},          {EACCES, CFileException::accessDenied},
        {EMFILE, CFileException::tooManyOpenFiles},      {ENOSPC, CFileException::diskFull},
        {EWOULDBLOCK, CFileException::sharingViolation}, {EDQUOT, CFileException::diskFull},
    };
    for (const auto& c : errnoCases)
        EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
}

TEST(CFileException, AWriteRefusedForSizeSaysWhy)
{
    // The file-size limit has no cause of its own; its system text names it.
    const CFileException tooLarge(CFileException::ErrnoToException(EFBIG),
                                  static_cast<LONG>(Win32ErrorFromErrno(EFBIG)), "/d/a.zvn");
    EXPECT_EQ(tooLarge.GetErrorText(),
              "The file size exceeds the limit allowed and cannot be saved: /d/a.zvn.");
    const CFileException full(CFileException::ErrnoToException(ENOSPC),
                              static_cast<LONG>(Win32ErrorFromErrno(ENOSPC)), "/d/a.zvn");
    // Here the cause has a text of its own, so the system number does not change the message.
    EXPECT_EQ(full.GetErrorText(), "Disk full while accessing /d/a.zvn.");
    // Another generic error keeps the generic message.
    EXPECT_EQ(CFileException(CFileException::genericException, 87, "f").GetErrorText(),
              "An unknown error occurred while accessing f.");
}

TEST(CFileException, ThrowOsErrorKeepsTheNumber)
{
    // Catching the base class shows that handlers written for CException receive file errors too,
    // and that the cast gets the full type back.
    try {
        CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, "f.dat");
    } catch (const CException& base) {
        const auto* e = dynamic_cast<const CFileException*>(&base);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
        // ERROR_SHARING_VIOLATION is 32; the number must survive beside the cause derived from it.
        EXPECT_EQ(e->m_lOsError, 32);
        EXPECT_EQ(e->m_strFileName, "f.dat");
    }
}

} // namespace
