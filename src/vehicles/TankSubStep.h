// TankSubStep.h
//
// The arithmetic of one tank sub-step in plain values: the idle decay of a track speed and the force of one line
// touching the ground. The tank's update strings them together; they touch no body and no world.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
// The speed moved towards 0 by the idle decay over h; a speed that would pass 0 stops at 0.
float DecayTrackSpeed(float speed, float h);

// One line's hit, in the world.
struct TankLineContact
{
    Vec3 v3Velocity;        // of the tank at the hit, less that of the body hit
    Vec3 v3Normal;          // of the surface hit, towards the tank
    Vec3 v3Forward;         // the tank's forward axis (row 2 of its rotation), not normalised
    float fDepth;           // the record's depth: the fraction of the line at the hit
};

// The force of one touching line over a sub-step of length h: the spring and damper along the normal, the track's
// traction along the forward direction and a side force against sliding across it. The traction's reaction slows
// the track, whose speed is updated. False, with nothing changed, when the spring does not press (its force is not
// positive) or the forward axis is too short to give a direction.
//
// The traction k·(S - sign(v_f)) and, at low sliding speed, the side force ±F take the sign of the forward and side
// speeds by their sign bits: at a standstill they switch from sub-step to sub-step.
bool GetTankLineForce(const TankLineContact& contact, float h, float& trackSpeed, Vec3& force);
} // namespace KQ
