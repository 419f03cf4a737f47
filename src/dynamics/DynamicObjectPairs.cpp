// DynamicObjectPairs.cpp
//
// A body's side of the world's pairs: every DynamicObjectPair it belongs to has a node in m_pPairList.
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
// Marks every pair of the list invalidated. No pair record exists before the pair operations (issue 16), so no
// body has a pair yet and there is nothing to walk.
void DynamicObject::InvalidateCollisions()
{
}
} // namespace KQ
