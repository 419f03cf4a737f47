/* FlatTypes.h
 *
 * The types and scratch registers that every family of the flat interface shares. C++ hosts see the library's
 * own types (KQVec3 is KQ::Vec3); C hosts get structures of the same layout.
 */
#pragma once
#include "kq/Export.h"

#ifdef __cplusplus
#include "kq/maths/AABB.h"
typedef KQ::Vec3 KQVec3;
typedef KQ::Mat33 KQMat33;
typedef KQ::MFrame KQMFrame;
typedef KQ::AABB KQAABB;
#else
/* The layouts of KQ::Vec3, KQ::Mat33, KQ::MFrame and KQ::AABB: a vector is four floats, 16-byte aligned. */
typedef struct __attribute__((aligned(16))) KQVec3
{
    float x, y, z;
    float w; /* the fourth float: carried by copies, given no meaning */
} KQVec3;

typedef struct KQMat33
{
    KQVec3 m_row[3]; /* vectors are rows: v' = v·M */
} KQMat33;

typedef struct KQMFrame
{
    KQMat33 m_m33Rotation;
    KQVec3 m_v3Translation; /* p maps to p·R + t */
} KQMFrame;

typedef struct KQAABB
{
    KQVec3 m_v3Centre;
    KQVec3 m_v3HalfExtent;
} KQAABB;

#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(KQVec3) == 16 && _Alignof(KQVec3) == 16, "KQVec3 is four floats");
_Static_assert(sizeof(KQMat33) == 48 && sizeof(KQMFrame) == 64 && sizeof(KQAABB) == 32, "maths layouts");
#endif
#endif

/* ---- Registers --------------------------------------------------------------------------------------------------
 * Scratch values through which flat functions pass vectors, boxes, matrices and frames: a plain vector getter
 * copies its vector into gV3 before writing the three floats out, box forms pass the box through gAABB, the
 * oriented-box forms build their frame in gFRAME. All are zero at load; the next function that uses one
 * overwrites it. gMAT33 is never written after load. */
KQ_FLAT_API KQVec3 gV3;
KQ_FLAT_API KQAABB gAABB;
KQ_FLAT_API KQMat33 gMAT33;
KQ_FLAT_API KQMFrame gFRAME;

/* The matrix last handed to glMultMatrixf by a flat OpenGL matrix function, 16 floats in OpenGL order. The i386
 * build has no OpenGL: there those functions do nothing, and gF16 stays zero. */
KQ_FLAT_API float gF16[16];
