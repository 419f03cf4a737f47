// FlatPhysicsLimits.h
//
// The limits PhysicsSetupSimulation derives from an expected number of objects. 8n and 6n leave the int range
// above n = 268,435,455 and 357,913,941: they are formed in 64 bits and held at INT_MAX, which the world's pools
// then fail to get, as they would any other limit too large for memory.
#pragma once
#include <limits.h>

namespace KQ
{
namespace Flat
{
struct SimulationLimits
{
    int m_nMaxNumObjectPairs;
    int m_nMaxNumCollisions;
    int m_nMaxNumMovingObjects;
};

constexpr int k_nFewestObjects = 50;    // fewer objects than this get the limits for this many

constexpr int ClampToInt(long long value)
{
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// For n > 0: 400 pairs, 300 contacts and 50 moving objects up to 49 objects; 8n, 6n and n from 50 on.
constexpr SimulationLimits LimitsForObjectCount(int n)
{
    return n < k_nFewestObjects ? SimulationLimits{ 400, 300, 50 }
                                : SimulationLimits{ ClampToInt(8LL * n), ClampToInt(6LL * n), n };
}
} // namespace Flat
} // namespace KQ
