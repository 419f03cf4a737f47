// FuzzCompound.cpp
//
// The compound under arbitrary input: its single-part builders with any arguments, parts added and removed by
// pointer and by index (the same part twice, parts it lacks, indices outside the list), box updates, mass and line
// queries. The compound must list exactly the parts a model of the calls expects, hold one reference per listing,
// keep a box that holds every part's box, remember only a line list it lists, and answer a line query with the
// nearest hit of its parts.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzGeometry.h"
#include "kq/collision/Collision.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include <algorithm>
#include <vector>

namespace
{
using KQ::Vec3;
using KQFuzz::Wide;
typedef KQ::CollisionObjectCombo Combo;
typedef KQ::CollisionObjectSimple Part;

// One for each kind MakePart knows, 0 to 5. Kinds 3 and 4 are both line lists, so the compound can
// list two of them and lose the one it remembers while the other stays.
constexpr int k_nParts = 6;

// When the choice of four gives 0 the value is taken as it stands and may be negative or not
// finite; otherwise fabsf makes a small radius that is never negative.
float ReadRadius(KQFuzz::Input& input)
{
    return input.Choice(4) == 0 ? input.Float() : fabsf(input.OrdinaryFloat(2.0f));
}

// Wild coordinates come from one choice in four, so most shapes stay near enough to each other for
// the box and line checks to have something to compare.
Vec3 ReadPoint(KQFuzz::Input& input)
{
    return input.Choice(4) == 0 ? input.Vector() : input.OrdinaryVector(4.0f);
}

// Two ends and a radius, read in that order.
struct Segment
{
    Vec3 a, b;
    float radius;
};

// Each read is a statement of its own because C++ does not fix the order in which function
// arguments are evaluated. Reading inside the Initialise call would let one input make different
// shapes under different compilers.
Segment ReadSegment(KQFuzz::Input& input)
{
    Segment segment;
    segment.a = ReadPoint(input);
    segment.b = ReadPoint(input);
    segment.radius = ReadRadius(input);
    return segment;
}

// A part of each kind, made once and held by the target throughout, so that the compound's references can be
// counted: each part's count is 1 (ours) plus the times the compound lists it.
Part* MakePart(int kind, KQFuzz::Input& input)
{
    // A creation that fails, as it may while the session refuses blocks, gives null and leaves the
    // shape's bytes unread, so the parts after it are read from an earlier place in the input.
    switch (kind)
    {
    case 0:
        if (KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew())
        {
            // The centre is read before the call so that it comes ahead of the radius in the
            // input.
            const Vec3 centre = ReadPoint(input);
            pSphere->Initialise(centre, ReadRadius(input));
            return pSphere;
        }
        return nullptr;
    case 1:
        if (KQ::CollisionObjectCapsule* pCapsule = KQ::CollisionObjectCapsule::CreateNew())
        {
            const Segment segment = ReadSegment(input);
            pCapsule->Initialise(segment.a, segment.b, segment.radius);
            return pCapsule;
        }
        return nullptr;
    case 2:
        if (KQ::CollisionObjectCylinder* pCylinder = KQ::CollisionObjectCylinder::CreateNew())
        {
            const Segment segment = ReadSegment(input);
            pCylinder->Initialise(segment.a, segment.b, segment.radius);
            return pCylinder;
        }
        return nullptr;
    case 3:
    case 4:
        if (KQ::CollisionObjectLineList* pLines = KQ::CollisionObjectLineList::CreateNew())
        {
            // The choice gives at most 3 lines of two ends each, which fills the 6 points exactly;
            // with 0 lines nothing is read and an empty list is initialised. A larger choice needs
            // a larger array.
            Vec3 points[6];
            const int count = input.Choice(4);
            for (int i = 0; i < 2 * count; ++i)
                points[i] = ReadPoint(input);
            pLines->Initialise(points, count);
            return pLines;
        }
        return nullptr;
    default:
        if (KQ::CollisionObjectConvex* pConvex = KQ::CollisionObjectConvex::CreateNew())
        {
            // Reads inside braces run from left to right, so here the order is fixed without
            // separate statements.
            const Vec3 size{ ReadRadius(input), ReadRadius(input), ReadRadius(input) };
            pConvex->InitialiseAsABox(size.x, size.y, size.z);
            return pConvex;
        }
        return nullptr;
    }
}

// Compares the sides on each axis, to rounding. The condition is written as a negated "inside", so
// a NaN on either box counts as not held.
bool Holds(const KQ::AABB& outer, const KQ::AABB& inner)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // The slack grows with the outer box's distance and size, as the rounding of its sides
        // does: centre 3 and half extent 1 give 0.00004, so an inner box may reach from 1.99996 to
        // 4.00004.
        const float slack = 1.0e-5f * (fabsf(outer.m_v3Centre[axis]) + outer.m_v3HalfExtent[axis]);
        if (!(inner.m_v3Centre[axis] - inner.m_v3HalfExtent[axis] >=
                  outer.m_v3Centre[axis] - outer.m_v3HalfExtent[axis] - slack &&
              inner.m_v3Centre[axis] + inner.m_v3HalfExtent[axis] <=
                  outer.m_v3Centre[axis] + outer.m_v3HalfExtent[axis] + slack))
            return false;
    }
    return true;
}

// The simple shapes store their arguments unchecked (the flat layer checks them), so a negative radius gives a box
// inside out; only finite boxes the right way out are compared.
bool IsOrdinaryBox(const KQ::AABB& box)
{
    const KQ::Vec3& e = box.m_v3HalfExtent;
    // A flat box, with an extent of 0, is still ordinary. The bound of 1e30 keeps centre plus half
    // extent far from overflow when Holds adds them.
    return KQFuzz::IsFinite(box.m_v3Centre) && KQFuzz::IsFinite(e) && e.x >= 0.0f && e.y >= 0.0f && e.z >= 0.0f &&
           KQFuzz::LargestMagnitude(box.m_v3Centre) + KQFuzz::LargestMagnitude(box.m_v3HalfExtent) < 1.0e30f;
}

// The list against the model, the references, the remembered line list and the box.
void Check(Combo& combo, const std::vector<Part*>& model, Part* const* pOurs)
{
    // The sizes are compared first, since the loop below asks the compound for as many parts as
    // the model has.
    KQFUZZ_CHECK(combo.GetNumCollisionObjects() == static_cast<int>(model.size()), "%d parts listed, %d expected",
                 combo.GetNumCollisionObjects(), static_cast<int>(model.size()));
    for (size_t i = 0; i < model.size(); ++i)
        KQFUZZ_CHECK(combo.GetCollisionObject(static_cast<int>(i)) == model[i], "part %d is not the one expected",
                     static_cast<int>(i));
    KQFUZZ_CHECK(!combo.GetCollisionObject(-1) && !combo.GetCollisionObject(static_cast<int>(model.size())) &&
                     !combo.GetCollisionObject(INT_MIN) && !combo.GetCollisionObject(INT_MAX),
                 "an index outside the list names a part");
    for (int k = 0; k < k_nParts; ++k)
    {
        if (!pOurs[k])
            continue;
        // Counting the listings rather than looking for one covers a part added twice: it is
        // listed 2 times and must have 3 references.
        const int listed = static_cast<int>(std::count(model.begin(), model.end(), pOurs[k]));
        KQFUZZ_CHECK(pOurs[k]->m_nRefCount == 1 + listed, "part %d has %d references, listed %d times", k,
                     pOurs[k]->m_nRefCount, listed);
    }
    for (Part* pPart : model)
    {
        // A part that is not among ours was made by one of the compound's builders, so the
        // compound's listing is its only reference.
        const bool ours = std::find(pOurs, pOurs + k_nParts, pPart) != pOurs + k_nParts;
        if (!ours)
            KQFUZZ_CHECK(pPart->m_nRefCount == 1, "a built part has %d references", pPart->m_nRefCount);
    }
    // Only the pointer is compared and never followed, so a remembered list that has already been
    // released is reported instead of being read.
    if (combo.pLineList)
        KQFUZZ_CHECK(std::find(model.begin(), model.end(), combo.pLineList) != model.end(),
                     "the compound remembers a line list it does not list");
    // One part inside out makes the union meaningless: the box is checked when every part's box is ordinary.
    for (Part* pPart : model)
    {
        // This pass must finish before any box is compared, because a single unusual part found
        // late would make the comparisons before it meaningless.
        if (!IsOrdinaryBox(pPart->CalculateBoundingBox()))
            return;
    }
    for (Part* pPart : model)
    {
        const KQ::AABB box = pPart->CalculateBoundingBox();
        if (IsOrdinaryBox(combo.aabbParts))
            KQFUZZ_CHECK(Holds(combo.aabbParts, box),
                         "the compound's box about (%g, %g, %g), half extent (%g, %g, %g), does not hold a part's "
                         "box about (%g, %g, %g), half extent (%g, %g, %g)", Wide(combo.aabbParts.m_v3Centre.x),
                         Wide(combo.aabbParts.m_v3Centre.y), Wide(combo.aabbParts.m_v3Centre.z),
                         Wide(combo.aabbParts.m_v3HalfExtent.x), Wide(combo.aabbParts.m_v3HalfExtent.y),
                         Wide(combo.aabbParts.m_v3HalfExtent.z), Wide(box.m_v3Centre.x), Wide(box.m_v3Centre.y),
                         Wide(box.m_v3Centre.z), Wide(box.m_v3HalfExtent.x), Wide(box.m_v3HalfExtent.y),
                         Wide(box.m_v3HalfExtent.z));
    }
}

// The compound's line query against each part's on its own record: the same nearest time. A line whose length is
// not positive hits nothing.
void CheckLine(const Combo& combo, const std::vector<Part*>& model, KQFuzz::Input& input)
{
    const Vec3 start = ReadPoint(input);
    const Vec3 direction = KQFuzz::ReadDirection(input);
    const float length = input.Choice(4) == 0 ? input.Float() : fabsf(input.OrdinaryFloat(16.0f));
    // Every query below starts from a copy of this record. Sharing one record would let the hit on
    // one part alter the time and depth the next part starts from.
    KQ::Collision preset;
    preset.fTime = 1.0f;
    preset.fIntersectingDepth = length;
    KQ::Collision together = preset;
    const bool hit = combo.TestLineForCollision(start, direction, length, together);
    // Written as a negation so that a NaN length is treated like zero or a negative one.
    if (!(length > 0.0f))
    {
        KQFUZZ_CHECK(!hit, "a line of length %g hits the compound", Wide(length));
        return;
    }
    bool anyHit = false;
    // Starts at the preset's time, the far end of the query, and is only lowered by parts that
    // report a hit.
    float nearest = 1.0f;
    for (Part* pPart : model)
    {
        KQ::Collision alone = preset;
        if (pPart->TestLineForCollision(start, direction, length, alone))
        {
            anyHit = true;
            nearest = fminf(nearest, alone.fTime);
        }
    }
    KQFUZZ_CHECK(hit == anyHit, "the compound %s, its parts %s", hit ? "hits" : "misses", anyHit ? "hit" : "miss");
    // The times must be equal to the last bit: the compound is expected to pass on the time of one
    // of its parts, not to work it out another way.
    if (hit)
        KQFUZZ_CHECK(together.fTime == nearest, "the compound's nearest hit is at %g, its parts' at %g",
                     static_cast<double>(together.fTime), static_cast<double>(nearest));
}

// Runs one builder and starts the model afresh from what it left. Check, called afterwards by Run,
// then requires our own parts to be back at one reference, so a builder must let go of whatever
// was listed before.
void Build(Combo& combo, std::vector<Part*>& model, KQFuzz::Input& input)
{
    switch (input.Choice(7))
    {
    case 0:
    {
        const Vec3 centre = ReadPoint(input);
        combo.InitialiseAsASphere(centre, ReadRadius(input));
        break;
    }
    case 1:
    {
        const Segment segment = ReadSegment(input);
        combo.InitialiseAsACapsule(segment.a, segment.b, segment.radius);
        break;
    }
    case 2:
    {
        const Segment segment = ReadSegment(input);
        combo.InitialiseAsACylinder(segment.a, segment.b, segment.radius);
        break;
    }
    case 3:
    {
        const Vec3 size{ ReadRadius(input), ReadRadius(input), ReadRadius(input) };
        combo.InitialiseAsABox(size.x, size.y, size.z);
        break;
    }
    // The half extent is an arbitrary vector, so boxes inside out and boxes that are not finite
    // reach the builder too.
    case 4: combo.InitialiseAsABox(KQ::AABB{ ReadPoint(input), input.Vector() }); break;
    case 5:
    {
        const KQ::AABB box{ ReadPoint(input), input.Vector() };
        combo.InitialiseAsAnOrientedBox(box, KQFuzz::ReadFrame(input));
        break;
    }
    default:
    {
        std::vector<Vec3> points;
        // The count is read once, before the points; it may be 0, and the builder is then given
        // null and a count of 0.
        for (int i = input.Choice(24); i > 0; --i)
            points.push_back(ReadPoint(input));
        combo.InitialiseFromPointList(points.empty() ? nullptr : points.data(), static_cast<int>(points.size()));
        break;
    }
    }
    // A builder leaves one part, or none when it fails. Any other number leaves the model empty,
    // and Check reports the difference in counts.
    model.clear();
    if (combo.GetNumCollisionObjects() == 1)
    {
        // The builder makes the part itself, so its pointer can only be learned from the compound.
        model.push_back(combo.GetCollisionObject(0));
        const KQ::AABB box = model[0]->CalculateBoundingBox();
        if (IsOrdinaryBox(box))
        {
            // The builder's box is its part's box widened by the margin on every side.
            const KQ::AABB expected(box.m_v3Centre, box.m_v3HalfExtent + Vec3(Combo::k_fBoxMargin, Combo::k_fBoxMargin,
                                                                              Combo::k_fBoxMargin));
            const KQ::AABB& actual = combo.aabbParts;
            // Each box must hold the other, which makes them equal to within the slack; holding
            // one way only would accept a compound's box that is too large.
            KQFUZZ_CHECK(Holds(actual, expected) && Holds(expected, actual),
                         "a built compound's box about (%g, %g, %g), half extent (%g, %g, %g), is not its part's with "
                         "the margin: (%g, %g, %g), (%g, %g, %g)", Wide(actual.m_v3Centre.x),
                         Wide(actual.m_v3Centre.y), Wide(actual.m_v3Centre.z), Wide(actual.m_v3HalfExtent.x),
                         Wide(actual.m_v3HalfExtent.y), Wide(actual.m_v3HalfExtent.z), Wide(expected.m_v3Centre.x),
                         Wide(expected.m_v3Centre.y), Wide(expected.m_v3Centre.z), Wide(expected.m_v3HalfExtent.x),
                         Wide(expected.m_v3HalfExtent.y), Wide(expected.m_v3HalfExtent.z));
        }
    }
}

// Applies operations until the input runs out, making each change to the compound and to the model
// side by side. The model keeps the order of the list and its duplicates, since Check compares
// index by index.
void Run(Combo& combo, Part* const* pOurs, KQFuzz::Input& input)
{
    std::vector<Part*> model;
    while (!input.IsEmpty())
    {
        switch (input.Choice(12))
        {
        case 0: case 1:
            Build(combo, model, input);
            break;
        case 2: case 3: case 4:
        {
            Part* pPart = input.Choice(16) == 0 ? nullptr : pOurs[input.Choice(k_nParts)];
            // An addition may be refused, so the model follows the count instead of assuming
            // success. If adding null made the list longer, the model would stay as it is and
            // Check would report it.
            const int before = combo.GetNumCollisionObjects();
            combo.AddCollisionObject(pPart);
            if (combo.GetNumCollisionObjects() == 0)
                model.clear();              // a compound without a list was initialised first
            if (pPart && combo.GetNumCollisionObjects() > before)
                model.push_back(pPart);
            break;
        }
        case 5:
        {
            Part* pPart = pOurs[input.Choice(k_nParts)];
            combo.RemoveCollisionObject(pPart);
            // Only the first listing goes: removing A from A, B, A must leave B, A. A part that is
            // not listed leaves the model unchanged, and so must the compound.
            const auto found = std::find(model.begin(), model.end(), pPart);
            if (found != model.end())
                model.erase(found);
            break;
        }
        case 6:
        {
            // The index often lies past the end of a short list; the removal must then change
            // nothing.
            const int index = input.Int(0, 7);
            combo.RemoveCollisionObject(index);
            if (index >= 0 && index < static_cast<int>(model.size()))
                model.erase(model.begin() + index);
            break;
        }
        case 7:
            combo.UpdateBoundingBox();
            break;
        case 8:
        {
            float mass = 0.0f;
            Vec3 centre;
            KQ::Mat33 inertia;
            // The density may be negative or not finite. With parts listed the results are not
            // compared, so the call is only required to run to its end.
            const float density = input.Choice(4) == 0 ? input.Float() : fabsf(input.OrdinaryFloat(4.0f));
            combo.CalculateMass(density, mass, centre, inertia);
            if (model.empty())
                KQFUZZ_CHECK(mass == 0.0f, "a compound without parts has mass %g", static_cast<double>(mass));
            break;
        }
        case 9:
            // Both this and Finalise must empty the list and drop its references. The loop goes on
            // after either, so later operations also meet a compound that has been finalised.
            combo.Initialise();
            model.clear();
            break;
        case 10:
            combo.Finalise();
            model.clear();
            break;
        default:
            CheckLine(combo, model, input);
            break;
        }
        // Checking after every operation, queries included, ties a broken invariant to the
        // operation that caused it.
        Check(combo, model, pOurs);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    KQFuzz::Input input(pData, size);
    // Made before any part, so that its count of outstanding blocks includes none of them, and
    // destroyed last of all that matters here: every part and the compound must be released before
    // the return, or its destructor aborts.
    KQFuzz::Session session(input);
    Part* ours[k_nParts] = {};
    for (int k = 0; k < k_nParts; ++k)
        ours[k] = MakePart(k, input);
    if (Combo* pCombo = Combo::CreateNew())
    {
        // Without this call the first operations reach a compound that was created but never
        // initialised.
        if (input.Bool())
            pCombo->Initialise();
        Run(*pCombo, ours, input);
        // The compound gives up its listings here, while our own references still keep the six
        // parts alive for the loop below.
        pCombo->Release();
    }
    // Runs even when the compound could not be created, since the parts made before it still have
    // to be returned.
    for (Part* pPart : ours)
    {
        if (pPart)
            pPart->Release();
    }
    return 0;
}
