// ConvexHull.cpp
//
// The hull record and the driver of the point build; one attempt is ConvexHullPointAttempt, the plane build is in
// ConvexHullPlanes.cpp.
#include "kq/collision/ConvexHull.h"
#include "collision/ConvexHullPointAttempt.h"
#include "kq/maths/RandFunc.h"

namespace KQ
{
namespace
{
constexpr int k_nMaxAttempts = 20;
constexpr float k_fFirstMergeTolerance = 0.125f;
constexpr float k_fMergeToleranceFactor = 0.75f;
constexpr float k_fSmallestMergeTolerance = 0.001f;    // below it merging stops altogether
constexpr float k_fJitterStep = 0.00002f;
constexpr float k_fJitterStepWithoutMerging = 0.00001f;
} // namespace

// The arrays start without buffers and double as they fill.
ConvexHull::ConvexHull() : bRetryWithJitter(0), bRetryWithLessMerging(0)
{
    anFaces.m_nGrowStep = -1;
    anFaceOffsets.m_nGrowStep = -1;
    av3Vertices.m_nGrowStep = -1;
}

ConvexHull::~ConvexHull()
{
    Finalise();
}

void ConvexHull::Finalise()
{
    anFaces.m_nCount = 0;
    anFaceOffsets.m_nCount = 0;
    av3Vertices.m_nCount = 0;
}

// Jitter grows when an attempt asks for it; the merge tolerance shrinks when one asks for less merging, and once
// merging is off each further failure of that kind also adds a little jitter. An attempt that fails without asking
// for either ends the build: the input has no volume, and retrying would not give it one.
bool ConvexHull::Initialise(const Vec3* points, int count, int maxVerticesPerFace)
{
    RandFunc::KqRandSeed(0);
    float jitter = 0.0f;
    float tolerance = k_fFirstMergeTolerance;
    for (int attempt = 0; attempt < k_nMaxAttempts; ++attempt)
    {
        if (BuildFromPoints(points, count, maxVerticesPerFace, jitter, tolerance))
            return true;
        if (bRetryWithJitter)
            jitter += k_fJitterStep;
        if (!bRetryWithLessMerging)
        {
            if (!bRetryWithJitter)
                return false;
            continue;
        }
        if (tolerance == 0.0f)
            jitter += k_fJitterStepWithoutMerging;
        tolerance *= k_fMergeToleranceFactor;
        if (tolerance < k_fSmallestMergeTolerance)
            tolerance = 0.0f;
    }
    return false;
}

bool ConvexHull::BuildFromPoints(const Vec3* points, int count, int maxVerticesPerFace, float jitter,
                                 float mergeTolerance)
{
    bRetryWithJitter = 0;
    bRetryWithLessMerging = 0;
    ConvexHullPointAttempt attempt;
    switch (attempt.Run(points, count, maxVerticesPerFace, jitter, mergeTolerance, *this))
    {
    case ConvexHullPointAttempt::OUTCOME_SUCCEEDED:
        return true;
    case ConvexHullPointAttempt::OUTCOME_RETRY_WITH_JITTER:
        bRetryWithJitter = 1;
        break;
    case ConvexHullPointAttempt::OUTCOME_RETRY_WITH_LESS_MERGING:
        bRetryWithLessMerging = 1;
        break;
    case ConvexHullPointAttempt::OUTCOME_RETRY_WITH_BOTH:
        bRetryWithJitter = 1;
        bRetryWithLessMerging = 1;
        break;
    case ConvexHullPointAttempt::OUTCOME_FAILED:
        break;
    }
    return false;
}
} // namespace KQ
