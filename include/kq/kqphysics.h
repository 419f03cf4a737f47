// kqphysics.h
//
// The umbrella header: every public header of the library.
#pragma once
#include "kq/Export.h"
#include "kq/D3DXMatrix.h"
#include "kq/Vec2.h"
#include "kq/Vec3.h"
#include "kq/Mat33.h"
#include "kq/EulerAngles.h"
#include "kq/MFrame.h"
#include "kq/AABB.h"
#include "kq/MemoryMgr.h"
#include "kq/RefCount.h"
#include "kq/ElementBlock.h"
#include "kq/Array.h"
#include "kq/Pool.h"
#include "kq/List.h"
#include "kq/RandFunc.h"
#include "kq/String.h"
#include "kq/PhysicsRender.h"
#include "kq/SpaceDivision.h"
#include "kq/AABBTree.h"
