/* FlatVehicles.h
 *
 * The flat vehicle functions: car templates, the wheel description register that a template copies its wheels
 * from, cars and their wheels. The handle rules of kq/flat/FlatHandles.h hold throughout (a null template or car
 * changes nothing and reports zero). A host builds a car template in these steps: create it and begin its
 * initialisation; add body parts; describe each wheel in gCarTemplateWheel and add it; end the initialisation,
 * which adds one suspension line per wheel. A car copies what it needs from the template when it is initialised,
 * so a later change to the template does not reach an existing car. Tanks and template bodies close the file.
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

/* ---- Cars --------------------------------------------------------------------------------------------------------
 * A car is a body: every DynamicObject function takes it, cast to KQDynamicObject*. Initialise builds it from a
 * template under the rule of the body initialisers: a car a world holds is left as it is, a car holding a shape is
 * finalised first; a null template, or one never begun (it has no body shape), changes nothing. The template may be
 * released right after. The car steers by the controls from its next update on; a resting car ignores them until
 * it is woken (DynamicObjectSetToMoving). ClearControls leaves every input 0 with steering assist on, traction
 * control 1 and the automatic gearbox (gear -1) requested; UpdateControls stores its inputs as given (a value that is
 * not finite as 0), steeringAssist non-zero meaning on. Gears: 0 reverse, 1 neutral, 2 and up forward; a gear the
 * car has no ratio for drives as neutral. GetRPM is the engine speed in revolutions a minute. GetSpeedFromWheels is
 * the mean rim speed of the driving wheels; GetSpeedFromVelocity the body's speed, negative when the wheels roll
 * backwards; GetSpeed 0.7 of the second plus 0.3 of the first. The orientation setters store forward and up in the
 * car's space as given, neither defaulted nor normalised. */
KQ_FLAT_API KQDynamicObjectCar* DynamicObjectCarCreateNew(void);
KQ_FLAT_API void DynamicObjectCarRelease(KQDynamicObjectCar** handle);
KQ_FLAT_API void DynamicObjectCarInitialise(KQDynamicObjectCar* car, KQCarTemplate* t);
KQ_FLAT_API void DynamicObjectCarClearControls(KQDynamicObjectCar* car);
KQ_FLAT_API void DynamicObjectCarUpdateControls(KQDynamicObjectCar* car, float steering, float accelerator, float brake,
                                                float handBrake, int steeringAssist, float tractionControl, int gear);
KQ_FLAT_API float DynamicObjectCarGetRPM(KQDynamicObjectCar* car);
KQ_FLAT_API int DynamicObjectCarGetGear(KQDynamicObjectCar* car);
KQ_FLAT_API int DynamicObjectCarGetNumGears(KQDynamicObjectCar* car);
KQ_FLAT_API float DynamicObjectCarGetSpeedFromWheels(KQDynamicObjectCar* car);
KQ_FLAT_API float DynamicObjectCarGetSpeedFromVelocity(KQDynamicObjectCar* car);
KQ_FLAT_API float DynamicObjectCarGetSpeed(KQDynamicObjectCar* car);
KQ_FLAT_API void DynamicObjectCarSetTorqueMultiplier(KQDynamicObjectCar* car, float multiplier);
KQ_FLAT_API float DynamicObjectCarGetTorqueMultiplier(KQDynamicObjectCar* car);
KQ_FLAT_API void DynamicObjectCarSetAntiRollFudge(KQDynamicObjectCar* car, float fudge);
KQ_FLAT_API float DynamicObjectCarGetAntiRollFudge(KQDynamicObjectCar* car);
KQ_FLAT_API void DynamicObjectCarSetOrientation(KQDynamicObjectCar* car, float fx, float fy, float fz, float ux,
                                                float uy, float uz);
KQ_FLAT_API void DynamicObjectCarV3SetOrientation(KQDynamicObjectCar* car, const KQVec3* forward, const KQVec3* up);
KQ_FLAT_API void DynamicObjectCarGetForward(KQDynamicObjectCar* car, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectCarV3GetForward(KQDynamicObjectCar* car, KQVec3* forward);
KQ_FLAT_API void DynamicObjectCarGetUp(KQDynamicObjectCar* car, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectCarV3GetUp(KQDynamicObjectCar* car, KQVec3* up);
KQ_FLAT_API int DynamicObjectCarGetNumWheels(KQDynamicObjectCar* car);

/* ---- A car's wheels ----------------------------------------------------------------------------------------------
 * Wheel i, from 0 in the order the template's wheels were added. An index outside [0, GetNumWheels) is treated as a
 * missing object: setters change nothing, getters give 0, zero vectors and zero frames, the OpenGL calls do nothing.
 * The local frame is the wheel drawn, in the car's space; the world frame is the local frame carried by the car's
 * current frame (rotation Rw·Rc, translation tw·Rc + tc, fourth floats 0). WheelMultOpenGLMatrix builds the world
 * frame in gFRAME, writes it into gF16 and hands gF16 to glMultMatrixf; WheelMultLocalOpenGLMatrix does the same
 * with the local frame, without gFRAME; on i386 both do nothing at all. The local rotation comes out as Euler
 * angles (degrees in the D form). The scalar setters write their field only and take effect at the car's next
 * update; the pitch velocity is the wheel's spin in rad/s. SetCamberAngle also marks the wheel for its resting
 * rotation to be rebuilt at the next update. The flag setters set (non-zero) or clear one bit. GetCollisionFlag is
 * 1 when the wheel touched something at the end of the last update (0 to 255); GetCollisionAttribute is the surface
 * attribute of that contact, -1 when none. */
KQ_FLAT_API void DynamicObjectCarWheelGetLocalFrame(KQDynamicObjectCar* car, int i, KQMFrame* out);
KQ_FLAT_API void DynamicObjectCarWheelGetFrame(KQDynamicObjectCar* car, int i, KQMFrame* out);
KQ_FLAT_API void DynamicObjectCarWheelGetLocalOpenGLMatrix(KQDynamicObjectCar* car, int i, float* m16);
KQ_FLAT_API void DynamicObjectCarWheelGetLocalOpenGLFrame(KQDynamicObjectCar* car, int i, float* m16);
KQ_FLAT_API void DynamicObjectCarWheelMultOpenGLMatrix(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelMultLocalOpenGLMatrix(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelGetLocalRotation(KQDynamicObjectCar* car, int i, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectCarWheelGetLocalRotationD(KQDynamicObjectCar* car, int i, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectCarWheelGetLocalPosition(KQDynamicObjectCar* car, int i, float* x, float* y, float* z);
KQ_FLAT_API void DynamicObjectCarWheelV3GetLocalPosition(KQDynamicObjectCar* car, int i, KQVec3* position);
KQ_FLAT_API void DynamicObjectCarWheelSetRadius(KQDynamicObjectCar* car, int i, float radius);
KQ_FLAT_API float DynamicObjectCarWheelGetRadius(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetInvInertia(KQDynamicObjectCar* car, int i, float inverseInertia);
KQ_FLAT_API float DynamicObjectCarWheelGetInvInertia(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetBrakeTorque(KQDynamicObjectCar* car, int i, float torque);
KQ_FLAT_API float DynamicObjectCarWheelGetBrakeTorque(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetRollResistance(KQDynamicObjectCar* car, int i, float resistance);
KQ_FLAT_API float DynamicObjectCarWheelGetRollResistance(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetSuspensionSpringConstant(KQDynamicObjectCar* car, int i, float constant);
KQ_FLAT_API float DynamicObjectCarWheelGetSuspensionSpringConstant(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetSuspensionDampingConstant(KQDynamicObjectCar* car, int i, float constant);
KQ_FLAT_API float DynamicObjectCarWheelGetSuspensionDampingConstant(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetYaw(KQDynamicObjectCar* car, int i, float yaw);
KQ_FLAT_API float DynamicObjectCarWheelGetYaw(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetPitch(KQDynamicObjectCar* car, int i, float pitch);
KQ_FLAT_API float DynamicObjectCarWheelGetPitch(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetPitchVelocity(KQDynamicObjectCar* car, int i, float spin);
KQ_FLAT_API float DynamicObjectCarWheelGetPitchVelocity(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetCamberAngle(KQDynamicObjectCar* car, int i, float angle);
KQ_FLAT_API float DynamicObjectCarWheelGetCamberAngle(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetSteeringFlag(KQDynamicObjectCar* car, int i, int on);
KQ_FLAT_API int DynamicObjectCarWheelGetSteeringFlag(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetDrivingFlag(KQDynamicObjectCar* car, int i, int on);
KQ_FLAT_API int DynamicObjectCarWheelGetDrivingFlag(KQDynamicObjectCar* car, int i);
KQ_FLAT_API void DynamicObjectCarWheelSetHandBrakeFlag(KQDynamicObjectCar* car, int i, int on);
KQ_FLAT_API int DynamicObjectCarWheelGetHandBrakeFlag(KQDynamicObjectCar* car, int i);
KQ_FLAT_API int DynamicObjectCarWheelGetCollisionFlag(KQDynamicObjectCar* car, int i);
KQ_FLAT_API int DynamicObjectCarWheelGetCollisionAttribute(KQDynamicObjectCar* car, int i);

/* ---- Tanks -------------------------------------------------------------------------------------------------------
 * A tank is a body with a fixed shape: a box hull of half extent (1.3, 0.5, 2.2) and ten probe lines, five under
 * each track (track A under x = -1.2, track B under x = +1.2), driven along its +z axis. Initialise builds that body
 * under the rule of the body initialisers (a tank a world holds is left as it is, a tank holding a shape is
 * finalised first) and sets both inputs and track speeds to 0. UpdateControls stores the two track inputs (a value
 * that is not finite as 0); ClearControls sets both to 0 and keeps the track speeds. A resting tank is not woken. */
KQ_FLAT_API KQDynamicObjectTank* DynamicObjectTankCreateNew(void);
KQ_FLAT_API void DynamicObjectTankRelease(KQDynamicObjectTank** handle);
KQ_FLAT_API void DynamicObjectTankInitialise(KQDynamicObjectTank* tank);
KQ_FLAT_API void DynamicObjectTankClearControls(KQDynamicObjectTank* tank);
KQ_FLAT_API void DynamicObjectTankUpdateControls(KQDynamicObjectTank* tank, float inputA, float inputB);

/* ---- Template bodies ---------------------------------------------------------------------------------------------
 * A body whose whole step is the host's callback: each step the world calls it once with the body and the step's
 * length, inside the step (bodies added or removed there are added or removed when the step ends), and does nothing
 * else for the body's update: gravity and the prediction of the next frame are the callback's. Without a callback
 * the body keeps the velocities it has. Initialise gives the body the compound and the callback (null for none)
 * under the rule of the body initialisers: a body a world holds is left as it is, a body holding a shape is
 * finalised first; a null compound changes nothing. */
typedef void (*KQDynamicObjectTemplateUpdateCallBack)(KQDynamicObjectTemplate* body, float dt);

KQ_FLAT_API KQDynamicObjectTemplate* DynamicObjectTemplateCreateNew(void);
KQ_FLAT_API void DynamicObjectTemplateRelease(KQDynamicObjectTemplate** handle);
KQ_FLAT_API void DynamicObjectTemplateInitialise(KQDynamicObjectTemplate* body, KQCollisionObjectCombo* shape,
                                                 KQDynamicObjectTemplateUpdateCallBack callBack);
