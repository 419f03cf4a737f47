// FlatCollisionObjectLineList.cpp
//
// The flat line list: its life, its lines and their count.
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"

// Lets a host fill a list of lines in bulk, replace single lines and ask how many there are. The
// bulk fills test for a null list and for a busy world; replacing a line tests for a null list
// only.
KQ::CollisionObjectLineList* CollisionObjectLineListCreateNew()
{
    return KQ::CollisionObjectLineList::CreateNew();
}

void CollisionObjectLineListRelease(KQ::CollisionObjectLineList** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectLineListInitialise(KQ::CollisionObjectLineList* list, const float* lines, int n)
{
    // The element type of the pointer picks the class overload: loose floats here, whole vectors
    // in the V3 form. The count is passed on unchanged in both.
    if (list != nullptr && !KQ::Flat::WorldIsBusy())
        list->Initialise(lines, n);
}

void CollisionObjectLineListV3Initialise(KQ::CollisionObjectLineList* list, const KQ::Vec3* points, int n)
{
    if (list != nullptr && !KQ::Flat::WorldIsBusy())
        list->Initialise(points, n);
}

void CollisionObjectLineListSetLine(KQ::CollisionObjectLineList* list, int i, float x0, float y0, float z0, float x1,
                                    float y1, float z1)
{
    if (list != nullptr)
        list->SetLine(i, x0, y0, z0, x1, y1, z1);
}

void CollisionObjectLineListV3SetLine(KQ::CollisionObjectLineList* list, int i, const KQ::Vec3* start,
                                      const KQ::Vec3* end)
{
    // The end points are dereferenced only when there is a list to receive them.
    if (list != nullptr)
        list->SetLine(i, *start, *end);
}

int CollisionObjectLineListGetNumLines(KQ::CollisionObjectLineList* list)
{
    // The count is read from the line array itself, and a null list counts as empty.
    return list != nullptr ? list->aLines.GetCount() : 0;
}
