/*
 * Builds an exception from each of five causes and a name and compares the whole error text, which
 * pins both the wording and the place of the name in the sentence.
 */
#include "platform/core/ArchiveException.h"

#include <gtest/gtest.h>

namespace {

// The text in the place of the file name opens the sentence that the cause's message ends.
TEST(CArchiveException, MessageContinuesTheTextInThePlaceOfTheFileName)
{
    const struct {
        int cause;
        // Goes into the text unchanged, line breaks included; a null name is replaced by "an
        // unnamed file".
        const char* name;
        const char* text;
    } cases[] = {
        {CArchiveException::badSchema, "\nFound v6 instead\n\nError: The file",
         "\nFound v6 instead\n\nError: The file contains an incorrect schema."},
        {CArchiveException::badClass, "Error: The file", "Error: The file contains an unexpected object."},
        {CArchiveException::badIndex, "p.zvn", "p.zvn has an incorrect format."},
        {CArchiveException::endOfFile, "p.zvn",
         "An unexpected end of file was encountered while reading p.zvn."},
        {CArchiveException::genericException, nullptr,
         "An unexpected error occurred while reading an unnamed file."},
    };
    for (const auto& c : cases) {
        const CArchiveException e(c.cause, c.name);
        EXPECT_EQ(e.GetErrorText(), c.text);
    }
}

} // namespace
