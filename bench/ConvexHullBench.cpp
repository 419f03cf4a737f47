// The hull of 1,000 random points, on a sphere and in a box. Beside the time, each run reports the build's cost in
// brute-force passes over the result: one pass tests every input point against every face of the hull, the least
// work that could confirm the hull holds the cloud, measured in the same run on the same data.
#include "kq/collision/ConvexHull.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <math.h>
#include <random>
#include <vector>

namespace
{
using KQ::Vec3;

std::vector<Vec3> Cloud(bool onSphere, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vec3> points;
    while (static_cast<int>(points.size()) < count)
    {
        Vec3 p(unit(random), unit(random), unit(random));
        if (onSphere)
        {
            const float length = p.GetMagnitude();
            if (length < 0.01f || length > 1.0f)
                continue;
            p *= 1.0f / length;
        }
        points.push_back(p);
    }
    return points;
}

// Every point against every face plane (from the face's first three corners); returns the highest point, so that
// the work cannot be dropped.
float BruteForcePass(const KQ::ConvexHull& hull, const std::vector<Vec3>& points)
{
    float highest = -1.0e30f;
    for (int f = 0; f < hull.GetNumFaces(); ++f)
    {
        const Vec3& a = hull.av3Vertices[hull.GetFaceVertex(f, 0)];
        const Vec3& b = hull.av3Vertices[hull.GetFaceVertex(f, 1)];
        const Vec3& c = hull.av3Vertices[hull.GetFaceVertex(f, 2)];
        const Vec3 normal = KQ::Cross(b - a, c - a);
        const float d = KQ::Dot(normal, a);
        for (const Vec3& p : points)
            highest = fmaxf(highest, KQ::Dot(normal, p) - d);
    }
    return highest;
}

void HullOfAThousandPoints(benchmark::State& state)
{
    const std::vector<Vec3> points = Cloud(state.range(0) != 0, 1000, 1);
    KQ::ConvexHull hull;
    double buildSeconds = 0.0;
    double bruteSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool built = hull.Initialise(points.data(), static_cast<int>(points.size()), 31);
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(BruteForcePass(hull, points));
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(seconds);            // the time reported is the build's alone
        buildSeconds += seconds;
        bruteSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["vertices"] = hull.GetNumVertices();
    state.counters["faces"] = hull.GetNumFaces();
    state.counters["brute_force_passes"] = bruteSeconds > 0.0 ? buildSeconds / bruteSeconds : 0.0;
}
} // namespace

BENCHMARK(HullOfAThousandPoints)->ArgName("on_sphere")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
