// The compressed octree's structure checker in the form the conformance suite calls: the suite's objects are of
// its own class, so node records and free nodes lent by objects it does not list are taken on trust.
#include "spatial/COctreeTestObject.h"
#include "spatial/IndexConformance.h"

namespace KQTest
{
std::string CheckCollisionCOctree(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed)
{
    std::vector<KQ::SpaceDivisionObject*> objects;
    objects.reserve(filed.size());
    for (const KQ::SpaceDivisionObject* pObject : filed)
        objects.push_back(const_cast<KQ::SpaceDivisionObject*>(pObject));
    const ::testing::AssertionResult result =
        CheckCOctree(static_cast<const KQ::CollisionCOctree&>(index), objects, false);
    return result ? std::string() : std::string(result.message());
}
} // namespace KQTest
