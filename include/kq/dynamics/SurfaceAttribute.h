// SurfaceAttribute.h
//
// How a surface answers a contact: a friction factor, a restitution for mesh sides, two spare factors kept only to
// be copied, and host data. Mesh polygons and contacts name attributes by index into the world's table; an index
// outside it names the world's default attribute (see Physics::GetSurfaceAttribute).
#pragma once
#include "kq/Export.h"

namespace KQ
{
struct KQ_API SurfaceAttribute
{
    SurfaceAttribute() { Clear(); }
    SurfaceAttribute(const SurfaceAttribute& other) = default;      // all five fields
    SurfaceAttribute& operator=(const SurfaceAttribute& other) = default;

    // Friction 1.0, restitution 0.5, both spare factors 1.0, no host data.
    void Clear();

    float m_fCollisionFriction;         // multiplied with the body's friction by contact intake
    float m_fRestitution;               // used for a side that is a mesh polygon
    float m_fSpareFactor0;              // copied with the record; nothing reads it
    float m_fSpareFactor1;
    void* m_pUserData;                  // the host's
};

static_assert(sizeof(SurfaceAttribute) == (sizeof(void*) == 8 ? 24 : 20), "SurfaceAttribute layout");
} // namespace KQ
