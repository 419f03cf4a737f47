// Segment queries against a terrain mesh of 100,352 triangles: the mesh's line test through its box tree, and
// the same test run on every polygon in turn. The second benchmark times both on the same segments and reports
// how many times faster the tree is (brute_over_tree), with the number of segments on which the two disagree
// about the nearest hit (mismatches, expected 0).
#include "kq/collision/CollisionObjectAABBMesh.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <vector>

namespace
{
constexpr int k_nCells = 224;                       // 224 x 224 cells, two triangles each
constexpr int k_nSegments = 1024;

struct Segment
{
    KQ::Vec3 v3Start;
    KQ::Vec3 v3Direction;
    float fLength;
};

// One instance is shared by both benchmarks. Everything random is drawn from a single generator
// with a fixed seed, the heights first and then the segments, so adding or reordering a draw
// changes all the data after it.
struct Scene
{
    KQ::CollisionObjectAABBMesh* pMesh = nullptr;
    std::vector<Segment> segments;

    Scene()
    {
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> height(-1.0f, 1.0f);
        pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        // The capacities are 225 x 225 = 50,625 vertices, 100,352 polygons and three indices per
        // polygon, matching what the loops below add.
        pMesh->Initialise((k_nCells + 1) * (k_nCells + 1), 2 * k_nCells * k_nCells, 6 * k_nCells * k_nCells);
        for (int j = 0; j <= k_nCells; ++j)
        {
            for (int i = 0; i <= k_nCells; ++i)
                pMesh->AddVertex(KQ::Vec3(static_cast<float>(i), static_cast<float>(j), height(random)));
        }
        for (int j = 0; j < k_nCells; ++j)
        {
            for (int i = 0; i < k_nCells; ++i)
            {
                // Vertices were added row by row, 225 to a row, so cell i = 1, j = 2 has a = 451
                // and triangles {451, 676, 677} and {451, 677, 452}. Both run clockwise seen from
                // above, which makes them face up towards the segment starts.
                const int a = j * (k_nCells + 1) + i;
                const int first[3] = { a, a + k_nCells + 1, a + k_nCells + 2 };
                const int second[3] = { a, a + k_nCells + 2, a + 1 };
                pMesh->AddPolygon(3, first, 1);
                pMesh->AddPolygon(3, second, 2);
            }
        }
        pMesh->FinishedAddingGeometry();

        // Probes and shots: segments of 1 to 30 units starting above the terrain, most heading down across it.
        std::uniform_real_distribution<float> across(0.0f, static_cast<float>(k_nCells));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> length(1.0f, 30.0f);
        for (int i = 0; i < k_nSegments; ++i)
        {
            // The z part lies between -0.2 and -1.2, so the vector cannot have zero length when
            // normalised and every segment heads downwards.
            KQ::Vec3 direction(unit(random), unit(random), -0.2f - fabsf(unit(random)));
            direction.Normalise();
            // Starts are 2 to 5 units high and the terrain peaks at 1, so none begins on or under
            // the surface; short or shallow segments can still miss.
            segments.push_back({ KQ::Vec3(across(random), across(random), 2.0f + 3.0f * fabsf(unit(random))),
                                 direction, length(random) });
        }
    }
    ~Scene() { pMesh->Release(); }

    static const Scene& Get()
    {
        // Built on the first call, which both benchmarks make before their timing loops, and
        // released at program exit.
        static const Scene s_scene;
        return s_scene;
    }
};

KQ::Collision MissRecord(float length)
{
    KQ::Collision collision;
    // Time is a fraction of the segment's length, so 1 is its far end. The brute-force scan starts
    // from the same value, which lets misses compare equal.
    collision.fTime = 1.0f;
    collision.fIntersectingDepth = length;
    return collision;
}

// The mesh's own hit rule, applied to every polygon record in turn without the tree.
float BruteForceNearestHit(const KQ::CollisionObjectAABBMesh& mesh, const Segment& segment)
{
    using Polygon = KQ::CollisionObjectAABBMesh::Polygon;
    const KQ::Array<int>& data = mesh.pData->anPolygonData;
    const KQ::Vec3* pVertices = mesh.pData->av3Vertices.GetData();
    float nearest = 1.0f;
    // Records vary in length with their vertex count, so the scan advances by each record's own
    // size.
    for (int offset = 0; offset < data.GetCount(); offset += Polygon::GetSize(&data[offset]))
    {
        const int* pRecord = &data[offset];
        if (Polygon::GetAttribute(pRecord) & KQ::CollisionObjectAABBMesh::MESH_POLYGON_DEGENERATE)
            continue;
        const int* pIndices = pRecord + Polygon::k_nVertexIndices;
        const int count = pRecord[Polygon::k_nNumVertices];
        const KQ::Vec3 normal = Polygon::GetNormal(pRecord);
        // s and e are the signed heights of the segment's start and end over the polygon's plane.
        const float s = KQ::Dot(normal, segment.v3Start) - KQ::Dot(normal, pVertices[pIndices[0]]);
        const float e = s + KQ::Dot(normal, segment.v3Direction) * segment.fLength;
        // Only a crossing from front to back counts. Passing this test also makes s - e positive,
        // so the division is sound: s = 3, e = -1 gives t = 0.75.
        if (!(s > 0.0f && e < 0.0f))
            continue;
        const float t = s / (s - e);
        // A crossing beyond the nearest hit so far is dropped before the costlier edge tests.
        if (t > nearest)
            continue;
        const KQ::Vec3 point = segment.v3Start + segment.v3Direction * (segment.fLength * t);
        bool inside = true;
        for (int k = 0; k < count && inside; ++k)
        {
            const KQ::Vec3& from = pVertices[pIndices[k]];
            const KQ::Vec3& to = pVertices[pIndices[(k + 1) % count]];
            // The cross product points out of the polygon, so a positive value means outside that
            // edge. The small slack lets a point on a shared edge count for both neighbours
            // instead of slipping between them.
            inside = KQ::Dot(point - from, KQ::Cross(normal, to - from)) <= 0.005f;
        }
        if (inside)
            nearest = t;
    }
    return nearest;
}

float TreeNearestHit(const KQ::CollisionObjectAABBMesh& mesh, const Segment& segment)
{
    KQ::Collision collision = MissRecord(segment.fLength);
    mesh.TestLineForCollision(segment.v3Start, segment.v3Direction, segment.fLength, collision);
    return collision.fTime;
}

void BM_MeshSegmentQuery(benchmark::State& state)
{
    const Scene& scene = Scene::Get();
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TreeNearestHit(*scene.pMesh, scene.segments[i]));
        i = (i + 1) % k_nSegments;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeshSegmentQuery);

// Each iteration runs a batch of segments through both, timing each side separately.
void BM_MeshSegmentQueryAgainstBruteForce(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Scene& scene = Scene::Get();
    constexpr int k_nBatch = 32;
    double treeSeconds = 0.0;
    double bruteSeconds = 0.0;
    int mismatches = 0;
    int hits = 0;
    int next = 0;
    for (auto _ : state)
    {
        float treeHits[k_nBatch];
        float bruteHits[k_nBatch];
        const Clock::time_point start = Clock::now();
        // The clock is read around the whole batch, so its cost is spread over 32 queries.
        for (int b = 0; b < k_nBatch; ++b)
            treeHits[b] = TreeNearestHit(*scene.pMesh, scene.segments[(next + b) % k_nSegments]);
        const Clock::time_point middle = Clock::now();
        for (int b = 0; b < k_nBatch; ++b)
            bruteHits[b] = BruteForceNearestHit(*scene.pMesh, scene.segments[(next + b) % k_nSegments]);
        const Clock::time_point end = Clock::now();
        treeSeconds += std::chrono::duration<double>(middle - start).count();
        bruteSeconds += std::chrono::duration<double>(end - middle).count();
        for (int b = 0; b < k_nBatch; ++b)
        {
            // The comparison is exact, so even a last-bit difference counts, and a differing
            // segment is counted again each time the batches come round to it.
            mismatches += treeHits[b] == bruteHits[b] ? 0 : 1;
            hits += treeHits[b] < 1.0f ? 1 : 0;
        }
        next = (next + k_nBatch) % k_nSegments;
    }
    // This is a ratio of summed times, so slow batches weigh more than in a mean of per-batch
    // ratios.
    state.counters["brute_over_tree"] = treeSeconds > 0.0 ? bruteSeconds / treeSeconds : 0.0;
    state.counters["mismatches"] = mismatches;
    state.counters["hit_fraction"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * k_nBatch);
}
BENCHMARK(BM_MeshSegmentQueryAgainstBruteForce)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
