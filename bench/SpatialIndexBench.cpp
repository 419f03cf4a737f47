// Box and segment queries of every spatial index over 10,000 objects, each beside a brute-force scan of the same
// queries measured in the same run. A query's time includes the exact test of every candidate, since that is what
// finding the true overlaps costs the caller; the counter vs_brute_force is the scan's time over the index's.
#include "kq/maths/AABB.h"
#include "kq/spatial/SpaceDivision.h"
#include "spatial/SpaceDivisionSelect.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using KQ::AABB;
using KQ::Vec3;

constexpr int k_nObjects = 10000;
constexpr int k_nQueries = 1000;
// Centre and half extent: the world runs from -1000 to 1000 on each axis. Object centres stay
// within 200 of the origin and half extents within 60, so the whole scene lies inside.
const AABB k_world(Vec3(0, 0, 0), Vec3(1000, 1000, 1000));

class BenchObject : public KQ::SpaceDivisionObject
{
public:
    explicit BenchObject(const AABB& box) : m_box(box) {}
    virtual ~BenchObject() = default;
    Vec3 GetCollisionGridWorldPos() const override { return m_box.m_v3Centre; }
    AABB GetCollisionGridWorldAABB() const override { return m_box; }
    AABB GetCollisionGridGetLocalAABB() const override { return AABB(Vec3(), m_box.m_v3HalfExtent); }
    void* GetSpaceDivisionNodeMemory() override { return m_aNodeMemory; }
    int GetSpaceDivisionNodeMemorySize() override { return static_cast<int>(sizeof(m_aNodeMemory)); }
    AABB m_box;
    alignas(16) unsigned char m_aNodeMemory[256] = {};
};

struct Segment
{
    Vec3 v3Start, v3End;
};

// Bodies of half size 0.5 to 5 gathered in the middle fifth of the world (a town in a large map), one in fifty up
// to 50; queries of a body's size and rays of up to 200 units, as a game's broad phase and line tests see them.
struct Scene
{
    // Held by pointer so that a growing vector leaves each object where it is; the indexes are
    // given references to them.
    std::vector<std::unique_ptr<BenchObject>> objects;
    std::vector<AABB> boxes;
    std::vector<Segment> segments;

    Scene()
    {
        // The fixed seed gives the same scene on each run. The draws all come from this one
        // generator, so one added or moved changes everything generated after it.
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Maps a draw from [-1, 1) to u in [0, 1) and returns low * (high / low)^u, which spreads
        // sizes evenly by ratio: from 0.5 to 5, u = 0.5 gives 1.58, not 2.75.
        auto logUniform = [&](float low, float high) { return low * expf((unit(random) + 1.0f) * 0.5f * logf(high / low)); };
        auto point = [&]() { return Vec3(unit(random), unit(random), unit(random)) * 200.0f; };
        for (int i = 0; i < k_nObjects; ++i)
        {
            const float half = logUniform(0.5f, (i % 50) == 0 ? 50.0f : 5.0f);
            objects.emplace_back(new BenchObject(AABB(point(), Vec3(half, half * 0.7f, half * 1.2f))));
        }
        for (int i = 0; i < k_nQueries; ++i)
        {
            const float half = logUniform(1.0f, 20.0f);
            boxes.push_back(AABB(point(), Vec3(half, half, half)));
            Vec3 direction(unit(random), unit(random), unit(random));
            direction.Normalise();
            const Vec3 start = point();
            segments.push_back(Segment{start, start + direction * logUniform(1.0f, 200.0f)});
        }
    }
};

// Built on the first call and shared by the runs, so the scans and the indexes answer the same
// queries. Callers fetch it before they start timing.
const Scene& GetScene()
{
    static const Scene s_scene;
    return s_scene;
}

// Clips the segment's range of t, 0 at its start and 1 at its end, against the box's two planes on
// each axis; it meets the box if some range is left. From x = -2 to 2 against a box from -1 to 1,
// the range left is 0.25 to 0.75. Touching counts as meeting, since only lower > upper rejects.
bool SegmentMeetsBox(const Segment& segment, const AABB& box)
{
    float lower = 0.0f, upper = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float start = segment.v3Start[i];
        const float extent = segment.v3End[i] - start;
        const float low = box.m_v3Centre[i] - box.m_v3HalfExtent[i];
        const float high = box.m_v3Centre[i] + box.m_v3HalfExtent[i];
        // No movement on this axis, so there is nothing to divide by: the segment lies between the
        // planes for its whole length or misses. One of zero length comes here on all three axes
        // and is tested as a point.
        if (extent == 0.0f)
        {
            if (start < low || start > high)
                return false;
            continue;
        }
        float t1 = (low - start) / extent, t2 = (high - start) / extent;
        // A segment running towards lower coordinates reaches the high plane first; the swap keeps
        // t1 as the entry and t2 as the exit.
        if (t1 > t2)
            std::swap(t1, t2);
        lower = t1 > lower ? t1 : lower;
        upper = t2 < upper ? t2 : upper;
        if (lower > upper)
            return false;
    }
    return true;
}

// Nanoseconds per pass over all queries, by query kind, from the brute-force runs.
std::map<std::string, double>& BruteForceTimes()
{
    static std::map<std::string, double> s_times;
    return s_times;
}

// Divides the time of the whole loop by its iteration count, giving nanoseconds per pass. Measured
// here, beside the library's own timing, so that one run can be compared with another.
template <class Fn>
double TimePasses(benchmark::State& state, Fn pass)
{
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        pass();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - begin).count() / static_cast<double>(state.iterations());
}

void BruteForceBoxes(benchmark::State& state)
{
    const Scene& scene = GetScene();
    int hits = 0;
    // The library can call this function several times while it settles the iteration count; each
    // call overwrites the entry, so the last one stands.
    BruteForceTimes()["box"] = TimePasses(state, [&]() {
        hits = 0;
        for (const AABB& box : scene.boxes)
        {
            for (const auto& pObject : scene.objects)
                hits += box.Intersects(pObject->m_box);
        }
        benchmark::DoNotOptimize(hits);
    });
    state.counters["hits_per_query"] = static_cast<double>(hits) / k_nQueries;
}

void BruteForceSegments(benchmark::State& state)
{
    const Scene& scene = GetScene();
    int hits = 0;
    BruteForceTimes()["segment"] = TimePasses(state, [&]() {
        hits = 0;
        for (const Segment& segment : scene.segments)
        {
            for (const auto& pObject : scene.objects)
                hits += SegmentMeetsBox(segment, pObject->m_box);
        }
        benchmark::DoNotOptimize(hits);
    });
    state.counters["hits_per_query"] = static_cast<double>(hits) / k_nQueries;
}

// What a callback needs and what it counts over one pass. Only the pointer for the kind of query
// being run is set; the other stays null.
struct QueryTally
{
    const AABB* pBox;
    const Segment* pSegment;
    int nCandidates;
    int nHits;
};

void CountBoxHit(KQ::SpaceDivisionObject& candidate, void* pUserData)
{
    // The cast holds because FilledIndex adds nothing but BenchObjects. An object reported twice
    // for one query counts twice, so hits_per_query matches the scan's figure when each true
    // overlap is reported once.
    QueryTally& tally = *static_cast<QueryTally*>(pUserData);
    ++tally.nCandidates;
    tally.nHits += tally.pBox->Intersects(static_cast<BenchObject&>(candidate).m_box);
}

void CountSegmentHit(KQ::SpaceDivisionObject& candidate, void* pUserData)
{
    QueryTally& tally = *static_cast<QueryTally*>(pUserData);
    ++tally.nCandidates;
    tally.nHits += SegmentMeetsBox(*tally.pSegment, static_cast<BenchObject&>(candidate).m_box);
}

// The index of the type filled with the scene's objects, emptied and destroyed at the end of the run.
class FilledIndex
{
public:
    FilledIndex(int type, int maxMemory) : m_pIndex(KQ::CreateSpaceDivision(type, k_world, 1.0f, maxMemory))
    {
        if (!m_pIndex)
            return;
        for (const auto& pObject : GetScene().objects)
        {
            m_pIndex->InitialiseSpaceDivisionObject(*pObject);
            m_pIndex->Add(*pObject);
        }
    }
    // Undoes the constructor: each object is taken out, then finalised, and the index is destroyed
    // last. The objects belong to the scene and go into the next run's index, so they must not
    // leave here still tied to this one.
    ~FilledIndex()
    {
        if (!m_pIndex)
            return;
        for (const auto& pObject : GetScene().objects)
        {
            m_pIndex->Remove(*pObject);
            m_pIndex->FinaliseSpaceDivisionObject(*pObject);
        }
        KQ::DestroySpaceDivision(m_pIndex);
    }
    KQ::SpaceDivision* m_pIndex;
};

void IndexQueries(benchmark::State& state, int type, int maxMemory, bool segments)
{
    // Filled before TimePasses starts, so the cost of building the index is not in the measured
    // time.
    FilledIndex filled(type, maxMemory);
    if (!filled.m_pIndex)
    {
        state.SkipWithError("index type not available");
        return;
    }
    const Scene& scene = GetScene();
    QueryTally tally = {};
    const double time = TimePasses(state, [&]() {
        tally = QueryTally{};
        for (int q = 0; q < k_nQueries; ++q)
        {
            if (segments)
            {
                tally.pSegment = &scene.segments[static_cast<size_t>(q)];
                filled.m_pIndex->ForAllIntersectionsWithLineSegment(tally.pSegment->v3Start, tally.pSegment->v3End,
                                                                    CountSegmentHit, &tally);
            }
            else
            {
                tally.pBox = &scene.boxes[static_cast<size_t>(q)];
                filled.m_pIndex->ForAllIntersections(*tally.pBox, CountBoxHit, &tally);
            }
        }
        benchmark::DoNotOptimize(tally.nHits);
    });
    state.counters["candidates_per_query"] = static_cast<double>(tally.nCandidates) / k_nQueries;
    state.counters["hits_per_query"] = static_cast<double>(tally.nHits) / k_nQueries;
    // Gives 0 for a kind whose scan has not run, as when a filter leaves it out, and the ratio is
    // then omitted. Both times are per pass: 40 ms for the scan against 2 ms for the index gives
    // 20.
    const double brute = BruteForceTimes()[segments ? "segment" : "box"];
    if (brute > 0.0 && time > 0.0)
        state.counters["vs_brute_force"] = brute / time;
}
} // namespace

int main(int argc, char** argv)
{
    // The scans are registered first because benchmarks run in order of registration by default,
    // and IndexQueries reads their times.
    benchmark::RegisterBenchmark("BruteForce/Box", BruteForceBoxes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BruteForce/Segment", BruteForceSegments)->Unit(benchmark::kMillisecond);
    const struct { const char* pName; int nType; int nMaxMemory; } indexes[] = {
        {"Octree/DefaultBudget", 0, 262144},
        {"Octree/Budget4MiB", 0, 4 << 20},
        {"CompressedOctree", 1, 0},
        {"GridXY", 2, 262144},
        {"GridXZ", 3, 262144},
        {"GridYZ", 4, 262144},
    };
    for (const auto& index : indexes)
    {
        for (bool segments : {false, true})
        {
            const std::string name = std::string(index.pName) + (segments ? "/Segment" : "/Box");
            const int type = index.nType, maxMemory = index.nMaxMemory;
            // The lambda runs later, inside RunSpecifiedBenchmarks, so it captures its settings by
            // value.
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                IndexQueries(state, type, maxMemory, segments);
            })->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
