/* FlatVehicles.h
 *
 * The flat vehicle functions: car templates, and the wheel description register that a template copies its wheels
 * from. The handle rules of kq/flat/FlatHandles.h hold throughout (a null template changes nothing and reports
 * zero). A host builds a car template in these steps: create it and begin its initialisation; add body parts;
 * describe each wheel in gCarTemplateWheel and add it; end the initialisation, which adds one suspension line per
 * wheel. A car copies what it needs from the template when it is initialised, so a later change to the template
 * does not reach an existing car.
 */
#pragma once
#include "kq/flat/FlatHandles.h"
#include "kq/flat/FlatTypes.h"

/* The wheel description that the CarTemplateWheel functions edit and CarTemplateAddWheel copies, leaving it as it
 * is, so that consecutive wheels need only their differences set. It holds the wheel defaults from the moment the
 * library is loaded (radius 0.35, the standard tyre curves) until CarTemplateWheel functions change it;
 * CarTemplateWheelClear restores them. */
KQ_FLAT_API KQCarTemplateWheel gCarTemplateWheel;

/* ---- Car templates ---------------------------------------------------------------------------------------------
 * BeginInitialise starts a description with the default engine values and gear ratios; parts and wheels are added
 * only while a template is initialising, and each part is referenced by the template. EndInitialise adds the
 * suspension lines of the wheels added so far (line i for wheel i). */
KQ_FLAT_API KQCarTemplate* CarTemplateCreateNew(void);
KQ_FLAT_API void CarTemplateRelease(KQCarTemplate** handle);
KQ_FLAT_API void CarTemplateBeginInitialise(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateEndInitialise(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateAddCollisionObjectConvex(KQCarTemplate* t, KQCollisionObjectConvex* part);
KQ_FLAT_API void CarTemplateAddCollisionObjectCylinder(KQCarTemplate* t, KQCollisionObjectCylinder* part);
KQ_FLAT_API void CarTemplateAddCollisionObjectCapsule(KQCarTemplate* t, KQCollisionObjectCapsule* part);
KQ_FLAT_API void CarTemplateAddCollisionObjectSphere(KQCarTemplate* t, KQCollisionObjectSphere* part);
KQ_FLAT_API void CarTemplateAddWheel(KQCarTemplate* t);

/* The car's forward and up directions in its own space. The plain form normalises each vector and takes forward
 * (0, 0, 1) or up (0, 1, 0) for one whose squared length is below 0.99 or not a finite number; it passes each
 * through gV3, which is left holding the up direction. The two are not made perpendicular. The V3 form stores the
 * vectors as they are. */
KQ_FLAT_API void CarTemplateSetOrientation(KQCarTemplate* t, float fx, float fy, float fz, float ux, float uy,
                                           float uz);
KQ_FLAT_API void CarTemplateV3SetOrientation(KQCarTemplate* t, const KQVec3* forward, const KQVec3* up);
KQ_FLAT_API void CarTemplateGetForward(KQCarTemplate* t, float* x, float* y, float* z);
KQ_FLAT_API void CarTemplateV3GetForward(KQCarTemplate* t, KQVec3* forward);
KQ_FLAT_API void CarTemplateGetUp(KQCarTemplate* t, float* x, float* y, float* z);
KQ_FLAT_API void CarTemplateV3GetUp(KQCarTemplate* t, KQVec3* up);

/* Gear ratios by index: 0 reverse, 1 neutral, 2 and up the forward gears. SetNumGears only lowers the count. An
 * index outside [0, count) is not written, and reads 0. */
KQ_FLAT_API void CarTemplateSetNumGears(KQCarTemplate* t, int n);
KQ_FLAT_API int CarTemplateGetNumGears(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetGearRatio(KQCarTemplate* t, int i, float ratio);
KQ_FLAT_API float CarTemplateGetGearRatio(KQCarTemplate* t, int i);

/* Engine and drag values, written at any time, inside an initialisation or not. */
KQ_FLAT_API void CarTemplateSetMass(KQCarTemplate* t, float mass);
KQ_FLAT_API float CarTemplateGetMass(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetDifferentialRatio(KQCarTemplate* t, float ratio);
KQ_FLAT_API float CarTemplateGetDifferentialRatio(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetTransmissionEfficiency(KQCarTemplate* t, float efficiency);
KQ_FLAT_API float CarTemplateGetTransmissionEfficiency(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetTorqueMultiplier(KQCarTemplate* t, float multiplier);
KQ_FLAT_API float CarTemplateGetTorqueMultiplier(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetAirResistance(KQCarTemplate* t, float resistance);
KQ_FLAT_API float CarTemplateGetAirResistance(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetDownForce(KQCarTemplate* t, float downForce);
KQ_FLAT_API float CarTemplateGetDownForce(KQCarTemplate* t);
KQ_FLAT_API void CarTemplateSetAntiRollFudge(KQCarTemplate* t, float fudge);
KQ_FLAT_API float CarTemplateGetAntiRollFudge(KQCarTemplate* t);

/* ---- The wheel description register ----------------------------------------------------------------------------
 * Each acts on gCarTemplateWheel, in the car's space: the suspension line runs from its top to its bottom (plain
 * points get a fourth float of 0, V3 points are copied whole; the plain getters pass the point through gV3). The
 * inertia is the wheel's moment of inertia about its axle. The flag setters set (non-zero) or clear one bit. The
 * tyre curves are out of reach here: they keep the standard curves. */
KQ_FLAT_API void CarTemplateWheelClear(void);
KQ_FLAT_API void CarTemplateWheelSetSuspensionTop(float x, float y, float z);
KQ_FLAT_API void CarTemplateWheelV3SetSuspensionTop(const KQVec3* top);
KQ_FLAT_API void CarTemplateWheelGetSuspensionTop(float* x, float* y, float* z);
KQ_FLAT_API void CarTemplateWheelV3GetSuspensionTop(KQVec3* top);
KQ_FLAT_API void CarTemplateWheelSetSuspensionBottom(float x, float y, float z);
KQ_FLAT_API void CarTemplateWheelV3SetSuspensionBottom(const KQVec3* bottom);
KQ_FLAT_API void CarTemplateWheelGetSuspensionBottom(float* x, float* y, float* z);
KQ_FLAT_API void CarTemplateWheelV3GetSuspensionBottom(KQVec3* bottom);
KQ_FLAT_API void CarTemplateWheelSetRadius(float radius);
KQ_FLAT_API float CarTemplateWheelGetRadius(void);
KQ_FLAT_API void CarTemplateWheelSetInertia(float inertia);
KQ_FLAT_API float CarTemplateWheelGetInertia(void);
KQ_FLAT_API void CarTemplateWheelSetBrakeTorque(float torque);
KQ_FLAT_API float CarTemplateWheelGetBrakeTorque(void);
KQ_FLAT_API void CarTemplateWheelSetRollResistance(float resistance);
KQ_FLAT_API float CarTemplateWheelGetRollResistance(void);
KQ_FLAT_API void CarTemplateWheelSetSuspensionSpringConstant(float constant);
KQ_FLAT_API float CarTemplateWheelGetSuspensionSpringConstant(void);
KQ_FLAT_API void CarTemplateWheelSetSuspensionDampingConstant(float constant);
KQ_FLAT_API float CarTemplateWheelGetSuspensionDampingConstant(void);
KQ_FLAT_API void CarTemplateWheelSetSteeringFlag(int on);
KQ_FLAT_API int CarTemplateWheelGetSteeringFlag(void);
KQ_FLAT_API void CarTemplateWheelSetDrivingFlag(int on);
KQ_FLAT_API int CarTemplateWheelGetDrivingFlag(void);
KQ_FLAT_API void CarTemplateWheelSetHandBrakeFlag(int on);
KQ_FLAT_API int CarTemplateWheelGetHandBrakeFlag(void);
