/*
 * Fills one settings record, assigns it to a second one and compares the copy member by member, so
 * a member that the assignment drops shows up as its own failure.
 */
#include "foundation/net/TEmailSettings.h"

#include <gtest/gtest.h>

namespace {

// The mail code works on copies of the program's record.
TEST(TEmailSettings, AssignmentCopiesEveryField)
{
    TEmailSettings a;
    a.EmailName = "Me";
    a.EmailAddress = "me@example.com";
    a.m_strUnused1 = "u1";
    a.EmailSMTPServer = "10.0.0.1";
    a.m_strUnused2 = "u2";
    a.m_strUnused3 = "u3";
    a.SMTPUserName = "user";
    a.SMTPPassword = "secret";
    a.m_nSecondPort = 995;
    a.EmailSMTPPort = 587;
    a.eMailingCellPhone = TRUE;
    a.SMTPRequiresAuth = TRUE;
    // Declared apart from the assignment on purpose of the test: "TEmailSettings b = a" would run
    // the copy constructor and leave operator= untried.
    TEmailSettings b;
    b = a;
    EXPECT_EQ(b.EmailName, "Me");
    EXPECT_EQ(b.EmailAddress, "me@example.com");
    EXPECT_EQ(b.m_strUnused1, "u1");
    EXPECT_EQ(b.EmailSMTPServer, "10.0.0.1");
    EXPECT_EQ(b.m_strUnused2, "u2");
    EXPECT_EQ(b.m_strUnused3, "u3");
    EXPECT_EQ(b.SMTPUserName, "user");
    EXPECT_EQ(b.SMTPPassword, "secret");
    EXPECT_EQ(b.m_nSecondPort, 995);
    EXPECT_EQ(b.EmailSMTPPort, 587);
    EXPECT_EQ(b.eMailingCellPhone, TRUE);
    EXPECT_EQ(b.SMTPRequiresAuth, TRUE);
}

} // namespace
