// Where the compressed octree could miss a true overlap: a world away from the origin, objects smaller than one
// integer unit, query boxes wider than the integer range, non-finite coordinates, boxes that touch at the very
// reach of a cell, and objects and segments outside the cube. Each test prints its miss rate and wants none.
#include "spatial/COctreeTestObject.h"
#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace
{
using KQ::AABB;
using KQ::Vec3;
using KQTest::COctreePopulation;
using KQTest::COctreeTestObject;
using KQTest::COctreeSampler;
using KQTest::COctreeWorld;
using KQTest::MissTally;

const COctreeWorld k_defaultWorld = { "default world", Vec3(0, 0, 0), 2000.0f };
const float k_fNaN = __builtin_nanf("");
const float k_fInfinity = __builtin_inff();

// An index over a world, the sampler that draws for it and the objects filed in it.
struct Scene
{
    Scene(const COctreeWorld& world, unsigned seed) : m_sampler(world, seed), m_population(m_index)
    {
        m_index.Initialise(world.v3Centre, world.fSize);
    }

    KQ::CollisionCOctree m_index;
    COctreeSampler m_sampler;
    COctreePopulation m_population;
};

void ExpectNoMisses(const char* pName, const MissTally& tally, int fewestOverlaps)
{
    std::printf("[miss rate] %s: %s\n", pName, tally.Rate().c_str());
    EXPECT_EQ(0, tally.m_nMisses) << pName << ": " << tally.Rate();
    EXPECT_EQ(0, tally.m_nDuplicates) << pName;
    EXPECT_GE(tally.m_nOverlaps, fewestOverlaps) << pName << ": too few overlaps to mean something";
}

// The index's cube is the world's, wherever the world lies.
TEST(CollisionCOctreeMissRate, AWorldAwayFromTheOriginMissesNothing)
{
    const COctreeWorld world = { "world off the origin", Vec3(3000.0f, -2000.0f, 500.0f), 2000.0f };
    Scene scene(world, 21);
    KQ::CollisionCOctree& index = scene.m_index;
    COctreeSampler& sampler = scene.m_sampler;
    COctreePopulation& population = scene.m_population;
    for (int i = 0; i < 300; ++i)
        population.Add(sampler.Box(0.45f, 1.0e-5f, 0.1f));
    MissTally boxes, segments;
    for (int query = 0; query < 4000; ++query)
    {
        boxes.Box(index, population.m_all, sampler.Box(0.45f, 1.0e-5f, 0.2f));
        Vec3 start, end;
        sampler.Segment(0.45f, start, end);
        segments.Segment(index, population.m_all, start, end);
    }
    ExpectNoMisses("world off the origin, boxes", boxes, 1000);
    ExpectNoMisses("world off the origin, segments", segments, 300);
}

// Objects smaller than one integer unit (size/2^30), points included, each filed beside ordinary objects.
TEST(CollisionCOctreeMissRate, ObjectsSmallerThanOneUnitAreFoundWhereTheyAre)
{
    Scene scene(k_defaultWorld, 5);
    KQ::CollisionCOctree& index = scene.m_index;
    COctreeSampler& sampler = scene.m_sampler;
    COctreePopulation& population = scene.m_population;
    for (int i = 0; i < 100; ++i)
        population.Add(sampler.Box(0.45f, 1.0e-5f, 0.05f));
    const float tinyHalves[] = { 0.0f, 1.0e-7f, 1.0e-6f };
    MissTally boxes, segments;
    for (int trial = 0; trial < 600; ++trial)
    {
        const Vec3 centre = sampler.Point(0.45f);
        const float half = tinyHalves[trial % 3];
        COctreeTestObject tiny(1000, AABB(centre, Vec3(half, half, half)));
        index.InitialiseSpaceDivisionObject(tiny);
        index.Add(tiny);
        std::vector<COctreeTestObject*> objects = { &tiny };
        boxes.Box(index, objects, AABB(centre + Vec3(0.001f, 0, 0), Vec3(0.002f, 0.002f, 0.002f)));
        segments.Segment(index, objects, centre - Vec3(1, 2, 3), centre + Vec3(1, 2, 3));
        index.Remove(tiny);
        index.FinaliseSpaceDivisionObject(tiny);
    }
    ExpectNoMisses("objects below one unit, boxes", boxes, 600);
    ExpectNoMisses("objects below one unit, segments", segments, 500);
}

// Query boxes whose half extent passes 2^31 integer units: beyond 2000 world units in the default world.
TEST(CollisionCOctreeMissRate, QueryBoxesWiderThanTheIntegerRangeReportEverything)
{
    Scene scene(k_defaultWorld, 8);
    KQ::CollisionCOctree& index = scene.m_index;
    COctreeSampler& sampler = scene.m_sampler;
    COctreePopulation& population = scene.m_population;
    for (int i = 0; i < 300; ++i)
        population.Add(sampler.Box(i % 10 ? 0.45f : 0.7f, 1.0e-5f, 0.2f));     // some beyond the world's faces
    const float halves[] = { 2100.0f, 1.0e4f, 1.0e6f, 1.0e30f, FLT_MAX, k_fInfinity };
    MissTally boxes;
    for (int query = 0; query < 60; ++query)
    {
        const float half = halves[query % 6];
        boxes.Box(index, population.m_all, AABB(sampler.Point(0.5f), Vec3(half, query % 2 ? half : 1.0f, half)));
    }
    ExpectNoMisses("query half beyond the integer range", boxes, 60 * 300 / 2);
}

// Objects with a coordinate that is not a number, infinite or far beyond the world stay filed somewhere defined:
// a query over everything reports them with the others.
TEST(CollisionCOctreeMissRate, ObjectsWithNonFiniteCoordinatesStayFindable)
{
    Scene scene(k_defaultWorld, 13);
    KQ::CollisionCOctree& index = scene.m_index;
    COctreeSampler& sampler = scene.m_sampler;
    COctreePopulation& population = scene.m_population;
    const float odd[] = { k_fNaN, k_fInfinity, -k_fInfinity, 1.0e30f, -1.0e30f, FLT_MAX };
    for (int i = 0; i < 240; ++i)
    {
        AABB box = sampler.Box(0.45f, 1.0e-5f, 0.1f);
        if (i % 2)
        {
            if (i % 4 == 1)
                box.m_v3Centre[(i / 4) % 3] = odd[(i / 12) % 6];
            else
                box.m_v3HalfExtent[(i / 4) % 3] = fabsf(odd[(i / 12) % 6]);
        }
        population.Add(box);
    }
    int missed = 0;
    std::vector<int> reported = KQTest::Sorted(KQTest::QueryBox(index, AABB(k_defaultWorld.v3Centre,
                                                                             Vec3(1500, 1500, 1500))));
    for (COctreeTestObject* pObject : population.m_all)
        missed += !std::binary_search(reported.begin(), reported.end(), pObject->m_nId);
    std::printf("[miss rate] non-finite coordinates, query over everything: %d missed of %zu\n", missed,
                population.m_all.size());
    EXPECT_EQ(0, missed);
    EXPECT_TRUE(KQTest::CheckCOctree(index, population.m_all));
}

// The worst case of the box test: an object at the far edge of its cell with a half extent just below the cell's
// half, and a query box that touches it on the side away from the cell's centre. Segments graze a face of objects
// too small for the float resolution of their position.
TEST(CollisionCOctreeMissRate, BoxesTouchingAtTheReachOfACellAreFound)
{
    Scene scene(k_defaultWorld, 17);
    KQ::CollisionCOctree& index = scene.m_index;
    COctreeSampler& sampler = scene.m_sampler;
    const float scale = index.m_fScale, offset = index.m_v3Offset.x;
    MissTally smallBoxes, largeBoxes, segments;
    for (int trial = 0; trial < 8000; ++trial)
    {
        const int bit = 1 + static_cast<int>(sampler.m_random() % 27);
        const float cellHalf = static_cast<float>(1u << bit);
        const int axis = static_cast<int>(sampler.m_random() % 3);
        const bool upper = sampler.Chance(0.5f);
        Vec3 centre = sampler.Point(0.45f);
        // Move the centre to the edge of its cell along `axis`: the cell's corner is a multiple of 2 * cellHalf.
        const float v = (centre[axis] + offset) * scale;
        const float corner = floorf(v / (2.0f * cellHalf)) * (2.0f * cellHalf);
        centre[axis] = (corner + (upper ? 2.0f * cellHalf * 0.999f : cellHalf * 0.002f)) / scale - offset;
        const float half = cellHalf * 0.9999f / scale;
        COctreeTestObject object(1, AABB(centre, Vec3(half, half * 0.5f, half * 0.25f)));
        index.InitialiseSpaceDivisionObject(object);
        index.Add(object);
        const std::vector<COctreeTestObject*> objects = { &object };

        const float queryHalf = sampler.LogUniform(1.0e-6f, 10.0f);
        Vec3 queryCentre = centre;
        queryCentre[axis] += (upper ? 1.0f : -1.0f) * (half + queryHalf);
        const AABB query(queryCentre, Vec3(queryHalf, queryHalf, queryHalf));
        (bit < 8 ? smallBoxes : largeBoxes).Box(index, objects, query);

        if (bit >= 8)
        {
            index.Remove(object);
            index.FinaliseSpaceDivisionObject(object);
            continue;
        }
        Vec3 start = centre, end = centre;
        start[axis] = end[axis] = centre[axis] + (upper ? half : -half);
        start[(axis + 1) % 3] -= 900.0f; start[(axis + 2) % 3] += 300.0f;
        end[(axis + 1) % 3] += 900.0f; end[(axis + 2) % 3] -= 300.0f;
        segments.Segment(index, objects, start, end);
        index.Remove(object);
        index.FinaliseSpaceDivisionObject(object);
    }
    ExpectNoMisses("touching at the reach of a cell of 2^8 units or more, boxes", largeBoxes, 1000);
    ExpectNoMisses("touching at the reach of a cell below 2^8 units, boxes", smallBoxes, 400);
    ExpectNoMisses("grazing objects below the float resolution, segments", segments, 300);
}

// Objects outside the world gather in the cells at the cube's faces; boxes and segments out there find them.
TEST(CollisionCOctreeMissRate, ObjectsOutsideTheCubeAreFoundByQueriesOutThere)
{
    Scene scene(k_defaultWorld, 29);
    KQ::CollisionCOctree& index = scene.m_index;
    COctreeSampler& sampler = scene.m_sampler;
    COctreePopulation& population = scene.m_population;
    for (int i = 0; i < 300; ++i)
    {
        AABB box = sampler.Box(0.45f, 1.0e-5f, 0.05f);
        const int axis = i % 3;
        box.m_v3Centre[axis] = (i % 2 ? 1.0f : -1.0f) * sampler.Uniform(1000.0f, 4000.0f);
        population.Add(box);
    }
    MissTally boxes, segments;
    for (int query = 0; query < 3000; ++query)
    {
        const COctreeTestObject& near = *population.m_all[sampler.m_random() % population.m_all.size()];
        const Vec3 start = near.m_worldBox.m_v3Centre + Vec3(sampler.Uniform(-5, 5), sampler.Uniform(-5, 5),
                                                             sampler.Uniform(-5, 5));
        const Vec3 end = near.m_worldBox.m_v3Centre * 2.0f - start;
        segments.Segment(index, population.m_all, start, end);
        boxes.Box(index, population.m_all, AABB(start, Vec3(5, 5, 5)));
    }
    ExpectNoMisses("outside the cube, boxes", boxes, 1000);
    ExpectNoMisses("outside the cube, segments", segments, 1000);
}
} // namespace

// Random worlds where one object in five is larger than the cube, centred anywhere within one and a half cube edges
// of the centre: queries all along those objects' reach, inside the cube and beyond it, find them.
TEST(CollisionCOctreeMissRate, ObjectsLargerThanTheCubeAreFoundAllAlongTheirReach)
{
    const COctreeWorld worlds[] = {
        k_defaultWorld,
        { "small world", Vec3(0, 0, 0), 10.0f },
        { "world off the origin", Vec3(3000.0f, -2000.0f, 500.0f), 2000.0f },
    };
    MissTally boxes, segments;
    unsigned seed = 31;
    for (const COctreeWorld& world : worlds)
    {
        Scene scene(world, seed++);
        KQ::CollisionCOctree& index = scene.m_index;
        COctreeSampler& sampler = scene.m_sampler;
        COctreePopulation& population = scene.m_population;
        for (int i = 0; i < 500; ++i)
            population.Add(i % 5 ? sampler.Box(0.7f, 1.0e-5f, 0.2f) : sampler.Box(1.5f, 0.51f, 3.0f));
        ASSERT_TRUE(KQTest::CheckCOctree(index, population.m_all));
        for (int query = 0; query < 1000; ++query)
        {
            boxes.Box(index, population.m_all, sampler.Box(2.5f, 1.0e-5f, 0.05f));
            Vec3 start, end;
            sampler.Segment(2.5f, start, end);
            segments.Segment(index, population.m_all, start, end);
        }
    }
    ExpectNoMisses("larger than the cube, boxes", boxes, 20000);
    ExpectNoMisses("larger than the cube, segments", segments, 20000);
}
