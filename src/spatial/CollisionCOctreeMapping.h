// CollisionCOctreeMapping.h
//
// From world floats to the compressed octree's integer units: the cell an object is filed in and the integer box
// a query searches. The cube of the index maps onto [0, 2^30] on every axis.
#pragma once
#include "kq/CollisionCOctree.h"

namespace KQ
{
namespace COctreeMapping
{
constexpr unsigned k_nSide = 1u << 30;                  // the cube's edge in integer units
constexpr unsigned k_nLargestHalf = 1u << 29;           // the half of the cube's own cell
constexpr float k_fSide = 1073741824.0f;                // 2^30
constexpr float k_fLargestHalf = 536870912.0f;          // 2^29

// The largest magnitude of the three half extents, in integer units.
float LargestHalfExtent(const Vec3& halfExtent, float scale);

// The half of the cell that fits an object of largest half extent e (integer units): a power of two not below e.
unsigned CellHalf(float e);

// The corner of the cell of half `half` on one axis for the mapped coordinate v.
unsigned CellCorner(float v, unsigned half);

// A query's integer centre and half extent on one axis.
unsigned QueryCentre(float v);
unsigned QueryHalf(float e);
} // namespace COctreeMapping
} // namespace KQ
