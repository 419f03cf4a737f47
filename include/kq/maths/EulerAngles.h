// EulerAngles.h
//
// Three angles in radians, converted to and from rotations as M = P_Z(z)·P_X(x)·P_Y(y) (see Mat33::Initialise).
// Joints track their angles with UpdateTo so that they change continuously from step to step.
#pragma once
#include "kq/maths/Mat33.h"

namespace KQ
{
struct KQ_API EulerAngles
{
    float x, y, z;

    constexpr EulerAngles() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr EulerAngles(float xIn, float yIn, float zIn) : x(xIn), y(yIn), z(zIn) {}

    // The angles of a rotation; x comes back in [-pi/2, pi/2]. Near x = ±pi/2 only z carries the turn about the
    // vertical (y is 0).
    void Initialise(const Mat33& m);
    // Moves to whichever of the target's two equivalent triples, shifted by whole turns, lies nearest the
    // current angles; a tie takes the second triple (pi - x, pi + y, pi + z).
    void UpdateTo(const EulerAngles& target);
    Mat33 GetAsMat33() const;
    // y = fmod(y + pi, 2pi) - pi, with no correction of a negative remainder.
    void WrapYRotation();
};

static_assert(sizeof(EulerAngles) == 12, "EulerAngles is three floats on both builds");
} // namespace KQ
