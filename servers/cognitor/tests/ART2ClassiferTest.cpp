/*
 * Drives the ART2 classifier through its COM interface, where each call returns an HRESULT and
 * hands its answer back through a pointer. One test walks a single object through its life, so its
 * steps depend on the ones before: properties, two learnt directions, ranking, vigilance and a new
 * input size. The other stores a trained object in both forms and loads each into a fresh one.
 */
#include "servers/cognitor/ART2Classifer.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/ComPtr.h"
#include "platform/core/MemFile.h"

namespace {

ComPtr<IART2Classifer> Make()
{
    ComPtr<IART2Classifer> art;
    EXPECT_EQ(CreateComObject<CART2Classifer>(nullptr, nullptr, IID_IART2Classifer, art.GetVoidAddressOf()),
              S_OK);
    return art;
}

} // namespace

TEST(ART2Classifer, MethodsForwardToTheClassifier)
{
    ComPtr<IART2Classifer> art = Make();
    const double east[] = {1, 0, 0}, north[] = {0, 1, 0};
    int result = 0;
    EXPECT_EQ(art->Analyze(1, east, &result), S_OK);
    // Before Create the call itself succeeds; the -2 in the result is what says there is no
    // classifier yet.
    EXPECT_EQ(result, -2);
    EXPECT_EQ(art->Create(3, 4), S_OK);
    double v = 0;
    EXPECT_EQ(art->get_Vigilance(&v), S_OK);
    EXPECT_EQ(v, 0.8);
    EXPECT_EQ(art->get_Threshold(&v), S_OK);
    EXPECT_EQ(v, 0.4);
    int flag = 0;
    EXPECT_EQ(art->get_NonLinearScaling(&flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(art->put_NonLinearScaling(0), S_OK);
    EXPECT_EQ(art->Analyze(1, east, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(art->Analyze(1, north, &result), S_OK);
    EXPECT_EQ(result, 1);
    int found = 0;
    EXPECT_EQ(art->get_MaxPatternsFound(&found), S_OK);
    EXPECT_EQ(found, 2);
    int nodes[4] = {-1, -1, -1, -1};
    double ratios[4] = {};
    // Four are asked for but two classes exist, so the entries from index 2 on keep their -1.
    // North was presented last, so its class 1 leads.
    EXPECT_EQ(art->GetTopResults(4, nodes, ratios), S_OK);
    EXPECT_EQ(nodes[0], 1);
    EXPECT_EQ(ratios[0], 1.0);
    EXPECT_EQ(nodes[2], -1);
    int count = -1;
    EXPECT_EQ(art->GetMatchCount(0.0, &count), S_OK);
    EXPECT_EQ(count, 2);
    // No match reaches 2.0, so every node is reset and even a learnt direction gets -1.
    EXPECT_EQ(art->put_Vigilance(2.0), S_OK);
    EXPECT_EQ(art->Analyze(0, east, &result), S_OK);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(art->Analyze(0, nullptr, &result), E_POINTER);
    EXPECT_EQ(art->GetTopResults(1, nullptr, ratios), E_POINTER);

    int size = 0;
    // Going from 3 inputs to 5 recreates the classifier, which forgets both classes.
    EXPECT_EQ(art->put_InputSize(5), S_OK);
    EXPECT_EQ(art->get_InputSize(&size), S_OK);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(art->get_MaxPatternsFound(&found), S_OK);
    EXPECT_EQ(found, 0);
}

TEST(ART2Classifer, StoredFormsReadBackThroughTheInterface)
{
    ComPtr<IART2Classifer> art = Make(), copy = Make(), binary = Make();
    ASSERT_EQ(art->Create(3, 4), S_OK);
    const double east[] = {1, 0, 0}, north[] = {0, 1, 0};
    int result = 0;
    art->Analyze(1, east, &result);
    art->Analyze(1, north, &result);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { EXPECT_EQ(art->Serialize(&ar), S_OK); });
    LoadingArchive ar(bytes);
    EXPECT_EQ(copy->Serialize(&*ar), S_OK);
    int found = 0;
    EXPECT_EQ(copy->get_MaxPatternsFound(&found), S_OK);
    EXPECT_EQ(found, 2);

    CMemFile file;
    int ok = 0;
    EXPECT_EQ(art->BinarySerialize(&file, TRUE, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    file.SeekToBegin();
    EXPECT_EQ(binary->BinarySerialize(&file, FALSE, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    for (IART2Classifer* c : {copy.Get(), binary.Get()}) {
        EXPECT_EQ(c->Analyze(0, north, &result), S_OK);
        EXPECT_EQ(result, 1);
    }
    std::vector<BYTE> bad = bytes;
    // Byte 8 is the low byte of the version, right after the eight-byte signature. The refusal
    // leaves the interface call as an exception, not as an HRESULT.
    bad[8] = 2;
    LoadingArchive badArchive(bad);
    EXPECT_THROW(copy->Serialize(&*badArchive), CArchiveException);
}
