// The oracle, the callback that records candidates, the checkers' list walks and the table of index factories.
#include "spatial/IndexConformance.h"
#include "spatial/SpaceDivisionSelect.h"
#include <math.h>

namespace KQTest
{
bool BoxesOverlap(const KQ::AABB& a, const KQ::AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        const double distance = fabs(static_cast<double>(a.m_v3Centre[i]) - static_cast<double>(b.m_v3Centre[i]));
        const double reach = static_cast<double>(a.m_v3HalfExtent[i]) + static_cast<double>(b.m_v3HalfExtent[i]);
        // The comparison is negated so that a NaN in either box, which makes it false, reports no
        // overlap.
        if (!(distance <= reach))
            return false;
    }
    return true;
}

bool SegmentMeetsBox(const KQ::Vec3& start, const KQ::Vec3& end, const KQ::AABB& box)
{
    // The part of the segment still inside the box, as fractions of its length; each axis narrows
    // it. A segment from 0 to 10 on an axis where the box spans 3 to 5 keeps 0.3 to 0.5.
    double lower = 0.0, upper = 1.0;
    for (int i = 0; i < 3; ++i)
    {
        const double s = start[i];
        const double d = static_cast<double>(end[i]) - s;
        const double centre = box.m_v3Centre[i];
        const double half = box.m_v3HalfExtent[i];
        const double low = centre - half;
        const double high = centre + half;
        if (!(low <= high) || s != s || d != d)
            return false;
        // No movement along this axis: dividing would give 0/0 for a start on a face, so the start
        // alone decides and the interval stays as it is. A segment of zero length thus becomes a
        // point test.
        if (d == 0.0)
        {
            if (s < low || s > high)
                return false;
            continue;
        }
        double t1 = (low - s) / d, t2 = (high - s) / d;
        // A segment running towards lower coordinates meets the high face first.
        if (t1 > t2)
        {
            const double t = t1;
            t1 = t2;
            t2 = t;
        }
        if (!(t1 <= upper && t2 >= lower))
            return false;
        lower = t1 > lower ? t1 : lower;
        upper = t2 < upper ? t2 : upper;
    }
    return true;
}

void CheckObjectList(KQ::SpaceDivisionObject* const* ppHead, const char* pWhere, ObjectCounts& met,
                     std::ostream& error)
{
    // Walks the slots rather than the objects, so the first object's link is compared with the
    // head slot itself.
    for (KQ::SpaceDivisionObject* const* ppSlot = ppHead; *ppSlot; ppSlot = &(*ppSlot)->m_pSpaceDivisionNext)
    {
        if ((*ppSlot)->m_ppSpaceDivisionPrevious != ppSlot)
            error << "object's previous-slot link is wrong in " << pWhere << "; ";
        if ((*ppSlot)->m_nSpaceDivisionMarker != 0)
            error << "object's marker is not 0 in " << pWhere << "; ";
        // Leaving here keeps a looped list from running forever; the count of 2 stays in met.
        if (++met[*ppSlot] > 1)
            return;
    }
}

void CheckMetTheFiledOnce(const ObjectCounts& met, const std::vector<const KQ::SpaceDivisionObject*>& filed,
                          std::ostream& error)
{
    ObjectCounts expected;
    for (const KQ::SpaceDivisionObject* pObject : filed)
        expected[pObject] = 1;
    // Compares keys and counts, so a missing object, a stranger and a double all fail. The printed
    // sizes count distinct objects and can agree after a double.
    if (met != expected)
        error << "filed objects differ from the expected set (" << met.size() << " found, " << expected.size()
              << " expected); ";
}

void Reported::CallBack(KQ::SpaceDivisionObject& candidate, void* pUserData)
{
    static_cast<Reported*>(pUserData)->candidates.push_back(&candidate);
}

namespace
{
// Fixes the type number at compile time, as a plain pCreate pointer cannot carry it.
template <int Type>
KQ::SpaceDivision* CreateByType(const KQ::AABB& worldBox, float minCellSize, int maxMemory)
{
    return KQ::CreateSpaceDivision(Type, worldBox, minCellSize, maxMemory);
}
} // namespace

const std::vector<IndexFactory>& GetIndexFactories()
{
    static const std::vector<IndexFactory> s_factories = {
        {"Octree", CreateByType<0>, KQ::DestroySpaceDivision, CheckCollisionOctree},
        {"COctree", CreateByType<1>, KQ::DestroySpaceDivision, CheckCollisionCOctree},
        {"GridXY", CreateByType<2>, KQ::DestroySpaceDivision, CheckCollisionGrid},
        {"GridXZ", CreateByType<3>, KQ::DestroySpaceDivision, CheckCollisionGrid},
        {"GridYZ", CreateByType<4>, KQ::DestroySpaceDivision, CheckCollisionGrid},
    };
    return s_factories;
}
} // namespace KQTest
