// SpaceDivisionSelect.h
//
// The world's choice of spatial index by its index type: 0 the octree, 1 the compressed octree, 2, 3 and 4 the grid
// over axes x and y, x and z, y and z. The index is allocated through the memory manager and set up from the world
// box, the minimum cell size and the memory budget in bytes.
#pragma once
#include "kq/spatial/SpaceDivision.h"

namespace KQ
{
// Null for a type outside 0..4, when the index or its memory could not be allocated, or when the world box gives the
// compressed octree no cube (see CollisionCOctree::Initialise).
SpaceDivision* CreateSpaceDivision(int type, const AABB& worldBox, float minCellSize, int maxMemory);

// Destroys an index made by CreateSpaceDivision through its virtual destructor and gives its block back. The
// caller removes every object first. Null is ignored.
void DestroySpaceDivision(SpaceDivision* pIndex);
} // namespace KQ
