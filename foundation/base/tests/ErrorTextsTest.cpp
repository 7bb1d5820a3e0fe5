#include "foundation/base/ErrorTexts.h"

#include <gtest/gtest.h>

#include "platform/core/FileException.h"
#include "platform/net/InternetSession.h"
#include "platform/net/tests/LoopbackFtpServer.h"

namespace {

TEST(ErrorTexts, CodesOfEachKind)
{
    struct Case {
        int kind;
        DWORD code;
        const char* text;
    };
    const Case cases[] = {
        {ERRORKIND_HTTP, 404,
         "The server has not found anything matching\nthe requested URI (Uniform Resource Identifier)"},
        {ERRORKIND_HTTP, 418, "An unspecified HTTP error occurred"},
        {ERRORKIND_SOCKET, 10060, "Attempt to connect timed out without establishing a connection"},
        {ERRORKIND_SOCKET, 11004,
         "The requested name is valid, but no data of the\nrequested type was found"},
        {ERRORKIND_SOCKET, 4, "An unspecified connection error occurred"},
        {ERRORKIND_WININET, 12002, "The request has timed out."},
        {ERRORKIND_ARCHIVE, 3, "Reached end of file while reading an object"},
        {ERRORKIND_FILE, 13, "The disk is full"},
        {ERRORKIND_FILE, 99, "An unspecified file exception error occurred"},
        {7, 12345, "An unspecified error occurred"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetErrorCodeText(c.kind, c.code), c.text) << c.kind << " " << c.code;
    // Without a row of its own a code takes the platform's description.
    EXPECT_EQ(GetErrorCodeText(ERRORKIND_WININET, ERROR_INTERNET_CANNOT_CONNECT),
              QxInternetErrorText(ERROR_INTERNET_CANNOT_CONNECT));
}

TEST(ErrorTexts, SystemAndExceptionTextsAreEmptiedFirst)
{
    CString text = "stale";
    EXPECT_FALSE(GetSystemErrorText(0, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(GetSystemErrorText(10061, text));
    EXPECT_FALSE(text.IsEmpty());
    text = "stale";
    EXPECT_FALSE(GetExceptionText(nullptr, text));
    EXPECT_TRUE(text.IsEmpty());
    const CFileException e(CFileException::fileNotFound, 2, "quotes.csv");
    EXPECT_TRUE(GetExceptionText(&e, text));
    EXPECT_EQ(text, e.GetErrorText());
}

TEST(ErrorTexts, ExtendedInternetErrorGivesTheServersLastReply)
{
    qxtest::LoopbackFtpServer ftp;
    ASSERT_NE(ftp.Port(), 0u);
    CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_DIRECT);
    std::unique_ptr<CFtpConnection> c(
        session.GetFtpConnection("127.0.0.1", "user", "pass", static_cast<INTERNET_PORT>(ftp.Port())));
    CFtpFileFind find(c.get());
    ASSERT_FALSE(find.FindFile("absent.txt"));
    const CString text = GetErrorCodeText(ERRORKIND_WININET, ERROR_INTERNET_EXTENDED_ERROR);
    EXPECT_EQ(text.Left(3), "550");
}

} // namespace
