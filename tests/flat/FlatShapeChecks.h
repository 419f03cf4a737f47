// FlatShapeChecks.h
//
// Checks for the flat shape tests: a snapshot of the scratch registers, filled with marked values before a call so
// that a test sees which registers the call wrote; and bit-for-bit equality of two convex records and of two
// compounds' parts, for comparing a flat form with the class call it stands for.
#pragma once
#include "flat/FlatTestValues.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include <string.h>

namespace FlatTest
{
// The four scratch registers as they stand.
struct Registers
{
    KQ::Vec3 v3;
    KQ::AABB aabb;
    KQ::Mat33 m33;
    KQ::MFrame frame;

    static Registers Now() { return Registers{ gV3, gAABB, gMAT33, gFRAME }; }

    // Fills every register with values no flat function computes, fourth floats marked, and returns them.
    static Registers Mark()
    {
        gV3 = Marked(-91.0f, -92.0f, -93.0f);
        gAABB = Marked(KQ::AABB(KQ::Vec3(-81, -82, -83), KQ::Vec3(-84, -85, -86)));
        gMAT33 = Marked(Rows(-71, -72, -73, -74, -75, -76, -77, -78, -79));
        gFRAME = Marked(KQ::MFrame(Rows(-61, -62, -63, -64, -65, -66, -67, -68, -69), KQ::Vec3(-51, -52, -53)));
        return Now();
    }
};

// Every register, fourth floats included, bit for bit as expected.
inline ::testing::AssertionResult SameRegisters(const Registers& expected, const Registers& actual)
{
    if (!SameBits(expected.v3, actual.v3))
        return ::testing::AssertionFailure() << "gV3 differs";
    if (!SameBits(expected.aabb, actual.aabb))
        return ::testing::AssertionFailure() << "gAABB differs";
    if (!SameBits(expected.m33, actual.m33))
        return ::testing::AssertionFailure() << "gMAT33 differs";
    if (!SameBits(expected.frame, actual.frame))
        return ::testing::AssertionFailure() << "gFRAME differs";
    return ::testing::AssertionSuccess();
}

template <typename T, bool B>
bool SameArray(const KQ::Array<T, B>& a, const KQ::Array<T, B>& b)
{
    return a.GetCount() == b.GetCount() &&
           (a.GetCount() == 0 || memcmp(a.GetData(), b.GetData(), sizeof(T) * a.GetCount()) == 0);
}

// The two records hold the same bits: flags, centre, vertex box, vertices, polygons, edges and neighbour lists.
inline ::testing::AssertionResult SameConvex(const KQ::CollisionObjectConvex& expected,
                                             const KQ::CollisionObjectConvex& actual)
{
    const KQ::CollisionObjectConvex::Data* e = expected.pData;
    const KQ::CollisionObjectConvex::Data* a = actual.pData;
    if (e == nullptr || a == nullptr)
        return e == a ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "one has no record";
    if (e->nFlags != a->nFlags || !SameBits(e->v3Centre, a->v3Centre) || !SameBits(e->aabbVertices, a->aabbVertices))
        return ::testing::AssertionFailure() << "flags, centre or vertex box differ";
    if (!SameArray(e->av3Vertices, a->av3Vertices))
        return ::testing::AssertionFailure() << "vertices differ";
    if (!SameArray(e->anPolygonOffsets, a->anPolygonOffsets) || !SameArray(e->acPolygons, a->acPolygons))
        return ::testing::AssertionFailure() << "polygons differ";
    if (!SameArray(e->aEdges, a->aEdges) || !SameArray(e->anVertexNeighbourOffsets, a->anVertexNeighbourOffsets) ||
        !SameArray(e->acVertexNeighbours, a->acVertexNeighbours))
        return ::testing::AssertionFailure() << "edges or neighbours differ";
    if (!SameBits(expected.aabbBase, actual.aabbBase))
        return ::testing::AssertionFailure() << "shape boxes differ";
    return ::testing::AssertionSuccess();
}

// The compound's only part, when it has exactly one and that part is a convex polyhedron.
inline const KQ::CollisionObjectConvex* OnlyConvexPart(KQ::CollisionObjectCombo& combo)
{
    if (combo.GetNumCollisionObjects() != 1 ||
        combo.GetCollisionObject(0)->nCollisionObjectType != KQ::COLLISION_OBJECT_TYPE_CONVEX)
        return nullptr;
    return static_cast<const KQ::CollisionObjectConvex*>(combo.GetCollisionObject(0));
}

// Both compounds hold one convex part with the same bits, and the same box.
inline ::testing::AssertionResult SameCombo(KQ::CollisionObjectCombo& expected, KQ::CollisionObjectCombo& actual)
{
    const KQ::CollisionObjectConvex* e = OnlyConvexPart(expected);
    const KQ::CollisionObjectConvex* a = OnlyConvexPart(actual);
    if (e == nullptr || a == nullptr)
        return ::testing::AssertionFailure() << "not one convex part";
    ::testing::AssertionResult parts = SameConvex(*e, *a);
    if (!parts)
        return parts;
    if (!SameBits(expected.aabbParts, actual.aabbParts))
        return ::testing::AssertionFailure() << "compound boxes differ";
    return ::testing::AssertionSuccess();
}
} // namespace FlatTest
