/*
 * Checks the run-time class information behind CObject: kind tests along the base chain, creation
 * and lookup by class name, and the schema number that marks a class serialisable. One small class
 * per declaring macro, with CShape as the common base, lets the tests compare what each macro
 * provides.
 */
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircleTest : public CShape {
    DECLARE_DYNCREATE(CCircleTest)
public:
    int radius = 3;
};
IMPLEMENT_DYNCREATE(CCircleTest, CShape)

class CStoredTest : public CShape {
    DECLARE_SERIAL(CStoredTest)
};
IMPLEMENT_SERIAL(CStoredTest, CShape, 2)

TEST(CObject, KindFollowsTheBaseChain)
{
    CCircleTest circle;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircleTest)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CStoredTest)));
    // Asking through a base reference shows that the answer depends on the object's own class, not
    // on the declared type CObject.
    const CObject& asObject = circle;
    EXPECT_STREQ(asObject.GetRuntimeClass()->m_lpszClassName, "CCircleTest");
    EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CCircleTest)));
}

TEST(CObject, CreatableClassesAreFoundByName)
{
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CCircleTest"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircleTest)));
    // The 3 comes from the member initialiser, so creation by name must have run the constructor.
    EXPECT_EQ(static_cast<CCircleTest*>(made.get())->radius, 3);
    EXPECT_EQ(CRuntimeClass::FromName("CStoredTest"), RUNTIME_CLASS(CStoredTest));
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), nullptr); // dynamic only
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    // A dynamic-only class has no way to make objects, so the result is null.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
}

TEST(CObject, SchemaMarksSerialisableClasses)
{
    CStoredTest stored;
    CCircleTest circle;
    EXPECT_TRUE(stored.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CStoredTest)->m_wSchema, 2u);
    EXPECT_FALSE(circle.IsSerializable());
}

} // namespace
