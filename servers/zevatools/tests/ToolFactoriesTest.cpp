#include "servers/zevatools/host/ToolFactories.h"

#include <gtest/gtest.h>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DC.h"
#include "portfolio/PortfolioWebLinks.h"
#include "servers/zevatools/web/StockRatingInfo.h"
#include "uilib/TGraphLine.h"

namespace {

// Each creating member fills an empty pointer once and refuses one already set, leaving its
// object alone; the deleting members empty the pointer and take an empty one as done.
template <class T, class Create> void ExpectCreatesOnce(Create create)
{
    T* p = nullptr;
    ASSERT_TRUE(create(&p));
    ASSERT_NE(p, nullptr);
    T* const first = p;
    EXPECT_FALSE(create(&p));
    EXPECT_EQ(p, first);
    EXPECT_FALSE(create(nullptr));
    delete p;
}

} // namespace

TEST(ToolGuardedMembers, CreatingMembersFillOnlyAnEmptyPointer)
{
    ExpectCreatesOnce<CFont>(CreateFontObject);
    ExpectCreatesOnce<CImageList>(CreateImageListObject);
    ExpectCreatesOnce<CStockRatingInfo>(CreateStockRatingInfoObject);
    ExpectCreatesOnce<TGraphLine<double>>(CreateGraphLineObject);
}

TEST(ToolGuardedMembers, DeletingMembersEmptyThePointer)
{
    CStockRatingInfo* record = nullptr;
    EXPECT_TRUE(DeleteStockRatingInfoObject(&record)) << "an empty pointer is done";
    ASSERT_TRUE(CreateStockRatingInfoObject(&record));
    EXPECT_TRUE(DeleteStockRatingInfoObject(&record));
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(DeleteStockRatingInfoObject(nullptr));

    auto* links = new CPortfolioWebLinks;
    EXPECT_TRUE(DeletePortfolioWebLinksObject(&links));
    EXPECT_EQ(links, nullptr);
    EXPECT_TRUE(DeletePortfolioWebLinksObject(&links));
}
