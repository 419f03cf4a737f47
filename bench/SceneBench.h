// SceneBench.h
//
// The harness shared by the scene programs, which step one standard scene in kqphysics and in two peer engines
// so that their step times can be set side by side: the options, the start poses, the walls, the timing of each
// step, the statistics, the census after the last step and the one output line per run. Everything here is
// computed in double and needs nothing but the standard library, so each program links only its own engine.
//
// A program defines one scene class and calls KQBench::Run<Scene>(argc, argv) from main. Run builds a fresh
// Scene for each repeat, times each Step call alone with the steady clock, keeps the repeat with the lowest
// median and prints its line. The scene class provides:
//   static constexpr const char* k_pEngine   the engine's name in the output ("kqphysics", "bullet", "ode")
//   static constexpr bool k_bOwnRest          true when the engine keeps its own rest rules whatever the sleep
//                                             option says; the line then says sleep=own
//   bool Build(const Options&, const std::vector<StartPose>&)
//       the world, the ground, the walls (Walls(options), none for boxes) and one body per pose, in pose order,
//       with the constants below; false (after printing why) when it cannot. Untimed.
//   void BeginTimed(); void Step(); void AfterStep(); void EndTimed();
//       Step advances the world by k_dTimeStep and is the only call timed. BeginTimed and EndTimed bracket the
//       timed steps, untimed, for checks such as counting the allocations the steps make; AfterStep follows each
//       step, untimed, for readings such as the pools in use.
//   void Read(std::vector<BodyState>& bodies, long& contactPoints, long& touchingPairs)
//       after the last step, untimed: every body's state in pose order, and the engine's own contact count.
//   bool Finish(std::string& fields)
//       appends " key=value" fields for the line (the effective friction, the settings and limits, pool
//       high-water marks, flags) and returns false when the run must count as failed.
//
// The kqphysics program (bench/KqSceneBench.cpp, built when it exists) must in addition: give every body
// SetMass(1) and friction 0.5 on bodies and statics, set the gravity (0, k_dGravity, 0), build the ground as a
// static two-triangle mesh of k_dGroundSize square at y = 0 and each wall as a static box mesh, take each start
// frame from RowsFromQuaternion (its rows are the rotated axes), step with Update(1.0f / 60), raise the limits
// (moving bodies, contacts, pairs, index memory) so that nothing runs out at 4000 bodies and print them with each
// pool's high-water mark, flag a run in which a pool ran out or the contact-pool relief put bodies to rest,
// count asleep the bodies not in the moving list, and fail the run when any block is allocated between
// BeginTimed and EndTimed (a memory manager hook).
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace KQBench
{
constexpr double k_dTimeStep = 1.0 / 60.0;      // seconds per step, one step per call, no sub-steps
constexpr double k_dGravity = -9.81;            // m/s², along y
constexpr double k_dMass = 1.0;                 // kg, every body
constexpr double k_dHalfSide = 0.5;             // m, the cube's half extent
constexpr double k_dRadius = 0.5;               // m, the sphere's radius
constexpr double k_dFriction = 0.5;             // the friction parameter of every body and static object
constexpr double k_dGroundSize = 1000.0;        // m, the side of kqphysics' ground square (the peers' plane is infinite)
constexpr double k_dMovingSpeed = 0.1;          // m/s: the census counts the bodies faster than this
constexpr double k_dCornerTolerance = 1.0e-5;   // m: a peer's body corner this far from the row form is a fault
constexpr uint64_t k_nSeed = 12345;

enum class Shape { Box, Sphere };
enum class Sleep { Default, Matched };          // the engine's own sleeping, or thresholds matched across engines

struct Options
{
    Shape eShape = Shape::Box;
    int nBodies = 1000;
    int nLayers = 10;
    int nSteps = 600;
    Sleep eSleep = Sleep::Default;
    int nRepeats = 3;
};

// A body's start: its centre and its rotation as the unit quaternion (w, x, y, z).
struct StartPose
{
    double position[3];
    double quaternion[4];
};

// A static box: centre and half extents, in metres.
struct Wall
{
    double centre[3];
    double halfExtent[3];
};

// A body after the last step, read by the program from its engine: centre, rotation as rows (row i is body
// axis i in world space, so a body point p goes to p·rows + position), linear velocity, and whether it sleeps.
struct BodyState
{
    double position[3];
    double rows[3][3];
    double velocity[3];
    bool bAsleep;
};

inline const char* ShapeName(Shape shape) { return shape == Shape::Box ? "box" : "sphere"; }
inline const char* SleepName(Sleep sleep) { return sleep == Sleep::Default ? "default" : "matched"; }

// One option and its value; false when either is not one of those below.
inline bool ParseOption(const char* pName, const char* pValue, Options& options)
{
    char* pEnd = nullptr;
    const long number = std::strtol(pValue, &pEnd, 10);
    const bool bNumber = *pValue && *pEnd == '\0' && number > 0 && number <= 1000000;
    if (!std::strcmp(pName, "--shape") && !std::strcmp(pValue, "box"))
        options.eShape = Shape::Box;
    else if (!std::strcmp(pName, "--shape") && !std::strcmp(pValue, "sphere"))
        options.eShape = Shape::Sphere;
    else if (!std::strcmp(pName, "--sleep") && !std::strcmp(pValue, "default"))
        options.eSleep = Sleep::Default;
    else if (!std::strcmp(pName, "--sleep") && !std::strcmp(pValue, "matched"))
        options.eSleep = Sleep::Matched;
    else if (!std::strcmp(pName, "--bodies") && bNumber)
        options.nBodies = int(number);
    else if (!std::strcmp(pName, "--layers") && bNumber)
        options.nLayers = int(number);
    else if (!std::strcmp(pName, "--steps") && bNumber)
        options.nSteps = int(number);
    else if (!std::strcmp(pName, "--repeats") && bNumber && number <= 100)
        options.nRepeats = int(number);
    else
        return false;
    return true;
}

// --shape box|sphere --bodies N --layers L --steps S --sleep default|matched --repeats R, each optional, over
// the defaults of Options; prints the usage and returns false on anything else.
inline bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i += 2)
    {
        if (i + 1 >= argc || !ParseOption(argv[i], argv[i + 1], options))
        {
            std::fprintf(stderr, "usage: %s [--shape box|sphere] [--bodies N] [--layers L] [--steps S] "
                         "[--sleep default|matched] [--repeats R]\n", argv[0]);
            return false;
        }
    }
    return true;
}

// Bodies along each side of a layer: max(1, ceil(sqrt(N / L))).
inline int SideCount(const Options& options)
{
    const double side = std::ceil(std::sqrt(double(options.nBodies) / double(options.nLayers)));
    return std::max(1, int(side));
}

// W: the inner faces of the sphere bin's walls are at x = ±W and z = ±W.
inline double BinHalfWidth(const Options& options) { return SideCount(options) * 0.8 + 0.5; }

// The sphere bin's four walls, each 1 m thick and 20 m high on the ground; boxes have none.
inline std::vector<Wall> Walls(const Options& options)
{
    if (options.eShape != Shape::Sphere)
        return {};
    const double w = BinHalfWidth(options);
    return {
        { { w + 0.5, 10.0, 0.0 }, { 0.5, 10.0, w + 1.0 } },
        { { -(w + 0.5), 10.0, 0.0 }, { 0.5, 10.0, w + 1.0 } },
        { { 0.0, 10.0, w + 0.5 }, { w + 1.0, 10.0, 0.5 } },
        { { 0.0, 10.0, -(w + 0.5) }, { w + 1.0, 10.0, 0.5 } },
    };
}

// A 64-bit linear congruential generator whose top 53 bits give a double in [0, 1).
class Generator
{
public:
    explicit Generator(uint64_t seed) : m_nState(seed * k_nMultiplier + k_nIncrement) {}

    double Range(double low, double high)
    {
        m_nState = m_nState * k_nMultiplier + k_nIncrement;
        const double u = double(m_nState >> 11) / 9007199254740992.0;    // 2^53
        return low + (high - low) * u;
    }

private:
    static constexpr uint64_t k_nMultiplier = 6364136223846793005ull;
    static constexpr uint64_t k_nIncrement = 1442695040888963407ull;
    uint64_t m_nState;
};

// Layers of k by k bodies 1.6 m apart with jittered x and z, the bottom layer 1 m above the ground, each body
// turned up to 0.25 rad about a random axis. Six draws per body, in the order x, z, axis x, y, z, angle.
inline std::vector<StartPose> GeneratePoses(const Options& options)
{
    const int k = SideCount(options);
    Generator generator(k_nSeed);
    std::vector<StartPose> poses(size_t(options.nBodies));
    for (int i = 0; i < options.nBodies; ++i)
    {
        const int layer = i / (k * k), c = i % (k * k), ix = c % k, iz = c / k;
        StartPose& pose = poses[size_t(i)];
        pose.position[0] = (ix - (k - 1) / 2.0) * 1.6 + generator.Range(-0.1, 0.1);
        pose.position[2] = (iz - (k - 1) / 2.0) * 1.6 + generator.Range(-0.1, 0.1);
        pose.position[1] = 1.5 + 1.6 * layer;
        double axis[3];
        for (double& a : axis)
            a = generator.Range(-1.0, 1.0);
        const double angle = generator.Range(0.0, 0.25);
        double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (length < 1.0e-9)
        {
            axis[0] = 0.0, axis[1] = 1.0, axis[2] = 0.0;
            length = 1.0;
        }
        const double s = std::sin(angle / 2.0) / length;
        pose.quaternion[0] = std::cos(angle / 2.0);
        for (int j = 0; j < 3; ++j)
            pose.quaternion[j + 1] = axis[j] * s;
    }
    return poses;
}

// The rotation of the unit quaternion (w, x, y, z) as rows: row i is the image of axis i, so a point p turns to
// p·rows. The peers hold the same rotation in column form (p turns to R·p): rows is the transpose of their R.
inline void RowsFromQuaternion(const double q[4], double rows[3][3])
{
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    rows[0][0] = 1.0 - 2.0 * (y * y + z * z), rows[0][1] = 2.0 * (x * y + w * z), rows[0][2] = 2.0 * (x * z - w * y);
    rows[1][0] = 2.0 * (x * y - w * z), rows[1][1] = 1.0 - 2.0 * (x * x + z * z), rows[1][2] = 2.0 * (y * z + w * x);
    rows[2][0] = 2.0 * (x * z + w * y), rows[2][1] = 2.0 * (y * z - w * x), rows[2][2] = 1.0 - 2.0 * (x * x + y * y);
}

// p·rows + position: a body point carried into world space.
inline void RowTransform(const double rows[3][3], const double position[3], const double p[3], double out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = p[0] * rows[0][j] + p[1] * rows[1][j] + p[2] * rows[2][j] + position[j];
}

// The largest distance, over every body and its cube's eight corners (±0.5 m), between the corner carried by
// the row form of the start pose and the corner the engine reports; bodyToWorld(i, point, world) asks the engine.
// A rotation applied as its transpose moves a corner by up to about 0.2 m at these angles, so this tells the two
// conventions apart.
template <class BodyToWorld>
double CornerDeviation(const std::vector<StartPose>& poses, BodyToWorld bodyToWorld)
{
    double largest = 0.0;
    for (size_t i = 0; i < poses.size(); ++i)
    {
        double rows[3][3];
        RowsFromQuaternion(poses[i].quaternion, rows);
        for (int corner = 0; corner < 8; ++corner)
        {
            const double p[3] = { corner & 1 ? k_dHalfSide : -k_dHalfSide, corner & 2 ? k_dHalfSide : -k_dHalfSide,
                                  corner & 4 ? k_dHalfSide : -k_dHalfSide };
            double expected[3], reported[3];
            RowTransform(rows, poses[i].position, p, expected);
            bodyToWorld(i, p, reported);
            for (int j = 0; j < 3; ++j)
                largest = std::max(largest, std::fabs(expected[j] - reported[j]));
        }
    }
    return largest;
}

// Per-step wall times of one run, in microseconds.
struct Timing
{
    double dMedian, dMean, dP95, dLargest, dFirstThird, dLastThird;
};

// The median of values[begin, end): the middle one, or the mean of the middle two.
inline double Median(const std::vector<double>& values, size_t begin, size_t end)
{
    std::vector<double> sorted(values.begin() + long(begin), values.begin() + long(end));
    if (sorted.empty())
        return 0.0;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// The statistics of the step times in step order; the thirds are the first and last n / 3 steps.
inline Timing Summarise(const std::vector<double>& times)
{
    Timing timing = {};
    const size_t n = times.size();
    if (n == 0)
        return timing;
    std::vector<double> sorted(times);
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double t : times)
        sum += t;
    timing.dMedian = Median(times, 0, n);
    timing.dMean = sum / double(n);
    timing.dP95 = sorted[(95 * n + 99) / 100 - 1];                      // index ceil(0.95 n) - 1
    timing.dLargest = sorted.back();
    timing.dFirstThird = Median(times, 0, n / 3);
    timing.dLastThird = Median(times, n - n / 3, n);
    return timing;
}

// What the last step left: the engine's contact points and touching pairs, bodies asleep, bodies faster than
// k_dMovingSpeed and the fastest speed, the lowest centre, centres below the ground, spheres outside the bin
// (-1 for boxes) and a hash of the final poses.
struct Census
{
    long nContactPoints, nTouchingPairs;
    int nAsleep, nMoving;
    double dFastest, dLowest;
    int nBelow, nOutside;
    uint64_t nPoseHash;
};

// FNV-1a (64 bits) over the bytes of each body's position and rows, in body order.
inline uint64_t PoseHash(const std::vector<BodyState>& bodies)
{
    uint64_t hash = 14695981039346656037ull;
    for (const BodyState& body : bodies)
    {
        double pose[12];
        std::memcpy(pose, body.position, sizeof(body.position));
        std::memcpy(pose + 3, body.rows, sizeof(body.rows));
        unsigned char bytes[sizeof(pose)];
        std::memcpy(bytes, pose, sizeof(pose));
        for (unsigned char byte : bytes)
            hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

inline Census TakeCensus(const Options& options, const std::vector<BodyState>& bodies, long contactPoints,
                         long touchingPairs)
{
    Census census = { contactPoints, touchingPairs, 0, 0, 0.0, bodies.empty() ? 0.0 : bodies[0].position[1], 0,
                      options.eShape == Shape::Sphere ? 0 : -1, PoseHash(bodies) };
    const double w = BinHalfWidth(options);
    for (const BodyState& body : bodies)
    {
        const double* v = body.velocity;
        const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        census.nAsleep += body.bAsleep;
        census.nMoving += speed > k_dMovingSpeed;
        census.dFastest = std::max(census.dFastest, speed);
        census.dLowest = std::min(census.dLowest, body.position[1]);
        census.nBelow += body.position[1] < 0.0;
        if (options.eShape == Shape::Sphere)
            census.nOutside += std::fabs(body.position[0]) > w || std::fabs(body.position[2]) > w;
    }
    return census;
}

// One repeat: a fresh scene built, stepped and read.
struct Repeat
{
    bool bBuilt, bPassed;
    Timing timing;
    Census census;
    std::string fields;
};

template <class Scene>
Repeat RunOnce(const Options& options, const std::vector<StartPose>& poses, std::vector<double>& times)
{
    Repeat repeat = {};
    Scene scene;
    repeat.bBuilt = scene.Build(options, poses);
    if (!repeat.bBuilt)
        return repeat;
    times.assign(size_t(options.nSteps), 0.0);
    scene.BeginTimed();
    for (double& t : times)
    {
        const auto start = std::chrono::steady_clock::now();
        scene.Step();
        const auto end = std::chrono::steady_clock::now();
        t = std::chrono::duration<double, std::micro>(end - start).count();
        scene.AfterStep();
    }
    scene.EndTimed();
    std::vector<BodyState> bodies(poses.size());
    long contactPoints = 0, touchingPairs = 0;
    scene.Read(bodies, contactPoints, touchingPairs);
    repeat.timing = Summarise(times);
    repeat.census = TakeCensus(options, bodies, contactPoints, touchingPairs);
    repeat.bPassed = scene.Finish(repeat.fields);
    return repeat;
}

// The line a table script reads: "scene" then space-separated key=value fields. Times are microseconds per step.
// status is ok, fell (a centre below the ground or a sphere out of the bin) or failed (a repeat could not be
// built or its scene failed it); the program's exit status is 0 only for ok.
template <class Scene>
int Run(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    const std::vector<StartPose> poses = GeneratePoses(options);
    std::vector<double> times;
    std::vector<Repeat> repeats;
    size_t best = 0;
    bool bFailed = false, bMatched = true;
    std::string medians;
    for (int r = 0; r < options.nRepeats && !bFailed; ++r)
    {
        repeats.push_back(RunOnce<Scene>(options, poses, times));
        const Repeat& repeat = repeats.back();
        bFailed = !repeat.bBuilt || !repeat.bPassed;
        bMatched = bMatched && repeat.census.nPoseHash == repeats[0].census.nPoseHash;
        if (repeat.timing.dMedian < repeats[best].timing.dMedian)
            best = repeats.size() - 1;
        char median[32];
        std::snprintf(median, sizeof(median), "%s%.1f", r ? "," : "", repeat.timing.dMedian);
        medians += median;
    }
    const Repeat& chosen = bFailed ? repeats.back() : repeats[best];
    const Timing& t = chosen.timing;
    const Census& c = chosen.census;
    const bool bFell = c.nBelow > 0 || c.nOutside > 0;
    const char* pStatus = bFailed ? "failed" : bFell ? "fell" : "ok";
    std::printf("scene engine=%s shape=%s bodies=%d layers=%d steps=%d sleep=%s repeats=%d"
                " median_us=%.1f mean_us=%.1f p95_us=%.1f largest_us=%.1f first_third_us=%.1f last_third_us=%.1f"
                " repeat_medians_us=%s contacts=%ld pairs=%ld asleep=%d moving=%d fastest=%.4f lowest=%.4f"
                " below=%d outside=%d hash=%016llx repeats_match=%s%s status=%s\n",
                Scene::k_pEngine, ShapeName(options.eShape), options.nBodies, options.nLayers, options.nSteps,
                Scene::k_bOwnRest ? "own" : SleepName(options.eSleep), int(repeats.size()), t.dMedian, t.dMean,
                t.dP95, t.dLargest, t.dFirstThird, t.dLastThird, medians.c_str(), c.nContactPoints,
                c.nTouchingPairs, c.nAsleep, c.nMoving, c.dFastest, c.dLowest, c.nBelow, c.nOutside,
                (unsigned long long)c.nPoseHash, bMatched ? "yes" : "no", chosen.fields.c_str(), pStatus);
    std::fflush(stdout);
    return bFailed || bFell ? 1 : 0;
}
} // namespace KQBench
