// Test helper: a record's stored bytes cut short at every offset must fail cleanly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"

// Every proper prefix of bytes raises an archive exception whose cause is one of causes.
inline void ExpectEveryCutFails(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load,
                                std::vector<int> causes = {CArchiveException::endOfFile})
{
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        LoadingArchive ar(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        int cause = -1;
        try {
            load(*ar);
        } catch (const CArchiveException& e) {
            cause = e.m_cause;
        }
        bool expected = false;
        for (int c : causes)
            expected = expected || c == cause;
        EXPECT_TRUE(expected) << "cut at " << cut << " of " << bytes.size() << " gave cause " << cause;
    }
}
