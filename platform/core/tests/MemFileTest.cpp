/*
 * Checks how an in-memory file grows, seeks, shortens and hands over its storage. Cases that
 * compare the whole result take the bytes out through one helper, which empties the file. The last
 * two cases attach a stack array, once as a fixed block and once with a growth size.
 */
#include "platform/core/MemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The length has to be read before Detach, which leaves the file with length 0. The detached block
// belongs to the caller and is released with std::free.
std::string Take(CMemFile& file)
{
    const auto length = static_cast<size_t>(file.GetLength());
    std::unique_ptr<BYTE, decltype(&std::free)> block(file.Detach(), &std::free);
    return std::string(reinterpret_cast<const char*>(block.get()), length);
}

TEST(CMemFile, GrowsAndFillsGapsWithZeros)
{
    CMemFile file(4);
    file.Write("abcdef", 6);
    // Three past the end of 6 is 9. Writing one byte there makes the length 10 and zeroes bytes 6
    // to 8.
    EXPECT_EQ(file.Seek(3, CFile::end), 9u);
    file.Write("Z", 1);
    EXPECT_EQ(file.GetLength(), 10u);
    file.SeekToBegin();
    char buffer[20] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
    EXPECT_EQ(std::string(buffer, 10), std::string("abcdef\0\0\0Z", 10));
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
    EXPECT_EQ(Take(file), std::string("abcdef\0\0\0Z", 10));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CMemFile, SetLengthCutsAndExtends)
{
    CMemFile file;
    file.Write("123456", 6);
    file.SetLength(2);
    // The position was 6 and is pulled back to the new end.
    EXPECT_EQ(file.GetPosition(), 2u);
    file.SetLength(4);
    EXPECT_EQ(Take(file), std::string("12\0\0", 4));
}

TEST(CMemFile, AFixedBlockHoldsItsDataAndCannotGrow)
{
    BYTE block[4] = {'w', 'x', 'y', 'z'};
    CMemFile file(block, sizeof block);
    EXPECT_EQ(file.GetLength(), 4u);
    char c = 0;
    file.Seek(2, CFile::begin);
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'y');
    // The position is 3, so two bytes would need a block of 5. The write fails whole: not even the
    // byte that fits is stored.
    EXPECT_THROW(file.Write("12", 2), CMemoryException);
    EXPECT_EQ(std::memcmp(block, "wxyz", 4), 0);
}

TEST(CMemFile, AGrowableAttachedBlockIsCopiedNotReallocated)
{
    BYTE block[2] = {'a', 'b'}; // on the stack: reallocating it would be fatal
    CMemFile file;
    file.Attach(block, sizeof block, 8);
    EXPECT_EQ(file.GetLength(), 0u); // a growable block starts empty
    file.Write("12345", 5);
    EXPECT_EQ(Take(file), "12345");
    EXPECT_EQ(block[0], 'a');
}

} // namespace
