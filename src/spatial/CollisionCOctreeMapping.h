// CollisionCOctreeMapping.h
//
// From world floats to the compressed octree's integer units: the cell an object is filed in and the integer box
// a query searches. The cube of the index maps onto [0, 2^30] on every axis. Every float goes through Limit
// (SpatialHelpers.h) before it becomes an integer, so that no value (not a number, infinite, far outside the cube)
// overflows one.
#pragma once
#include "kq/spatial/CollisionCOctree.h"

namespace KQ
{
namespace COctreeMapping
{
constexpr unsigned k_nSide = 1u << 30;                  // the cube's edge in integer units
constexpr float k_fSide = 0x1p30f;
constexpr float k_fLargestHalf = 0x1p29f;               // the half of the cube's own cell

// Float rounding moves a mapped coordinate by up to 2^-23 of its magnitude, so a query widens its integer box by
// this many units (twice the error at the cube's far face, for the object and the query each) plus 2^-22 of its
// own half extent. That covers the truncations too, and widens a query by a millionth of the cube at most.
constexpr float k_fRoundingMargin = 1024.0f;
constexpr float k_fRelativeMargin = 0x1p-22f;

// The largest query half extent: below 2^31, so that with twice a record's half (2^31 at most) it fits 32 bits.
constexpr float k_fLargestQueryHalf = 0x1.fffffep30f;  // the largest float below 2^31

// The half of the cell that fits an object of largest half extent e (integer units, at most k_fLargestHalf: a larger
// object fits no cell): the smallest power of two not below (int)e, and at least 1, so that objects smaller than
// one unit keep their own cells.
unsigned CellHalf(float e);

// The corner of the cell of half `half` on one axis for the mapped coordinate v, which is limited to the cube's
// faces (not a number: the lower face).
unsigned CellCorner(float v, unsigned half);

// A query's integer centre on one axis, limited to the cube's faces; false when v is not a number.
bool QueryCentre(float v, unsigned& centre);

// A query's integer half extent on one axis, widened by the rounding margin and saturated; a half extent that is
// not a number saturates.
unsigned QueryHalf(float e);
} // namespace COctreeMapping
} // namespace KQ
