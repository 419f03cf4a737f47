// CollisionObjectLineList.h
//
// A set of probe lines in a body's space: a car's wheels, a tank's track points. It has no volume and no mass and
// line queries pass through it; its contacts are line hits that the world records per line (the line's index is
// the contact's attribute) and never solves. It is the one shape that draws itself.
#pragma once
#include "kq/maths/Array.h"
#include "kq/collision/CollisionObjectSimple.h"

namespace KQ
{
class KQ_API CollisionObjectLineList : public CollisionObjectSimple
{
public:
    struct aLine
    {
        Vec3 v3Start;
        Vec3 v3End;
    };

    static CollisionObjectLineList* CreateNew();    // null when the memory manager has no block
    CollisionObjectLineList();
    ~CollisionObjectLineList() override;            // calls Finalise

    // The list becomes count lines, line i from points[2i] to points[2i + 1]; or from the six floats at
    // values[6i]. A negative count, or a null array with a positive count, changes nothing; without a block for
    // the lines the list is left empty. When the number of lines changes, the host tells the body holding the list.
    void Initialise(const Vec3* points, int count);
    void Initialise(const float* values, int count);
    // Replaces line i; an index outside the list changes nothing.
    void SetLine(int i, const Vec3& start, const Vec3& end);
    void SetLine(int i, float sx, float sy, float sz, float ex, float ey, float ez);
    void Finalise();                                // no lines

    // Each line carried by the frame, in yellow, while the debug line pointer is set.
    void Render(const MFrame& frame) override;
    // Always false: probe lines are not hit by line queries.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;
    // The box of every start and end point; the zero box without lines.
    AABB CalculateBoundingBox() const override;
    // All zero, whatever the density.
    void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const override;

    Array<aLine, false> aLines;

private:
    bool PrepareLines(int count, const void* source);
};
} // namespace KQ
