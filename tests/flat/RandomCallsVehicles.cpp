// RandomCallsVehicles.cpp
//
// The random program's vehicle family: car templates and the wheel description register, cars and their wheels,
// tanks and template bodies, on the vehicles the scene built and on new ones.
#include "flat/RandomCall.h"

namespace FlatRandom
{
namespace
{
// Car templates, cars, tanks and template bodies have a handle list each, and a create entry must
// name the list and the release function of its own kind. The CarTemplateWheel calls work on the
// wheel description register, while the DynamicObjectCarWheel calls work on the wheels of a car,
// so similar names reach different state. The two sets also differ in terms: the first has
// SetInertia, the second SetInvInertia. Begin, end and the adding calls are independent entries,
// so a template may be given wheels or shapes outside a begin and end pair.
const Call k_vehiclesCalls[] = {
    KQR_CREATE(CarTemplateCreateNew, m_templates, CarTemplateRelease),
    KQR_CREATE(DynamicObjectCarCreateNew, m_cars, DynamicObjectCarRelease),
    KQR_CREATE(DynamicObjectTankCreateNew, m_tanks, DynamicObjectTankRelease),
    KQR_CREATE(DynamicObjectTemplateCreateNew, m_templateBodies, DynamicObjectTemplateRelease),
    KQR_CALL(CarTemplateRelease), KQR_CALL(CarTemplateBeginInitialise), KQR_CALL(CarTemplateEndInitialise),
    KQR_CALL(CarTemplateAddCollisionObjectConvex), KQR_CALL(CarTemplateAddCollisionObjectCylinder),
    KQR_CALL(CarTemplateAddCollisionObjectCapsule), KQR_CALL(CarTemplateAddCollisionObjectSphere),
    KQR_CALL(CarTemplateAddWheel), KQR_CALL(CarTemplateSetOrientation), KQR_CALL(CarTemplateV3SetOrientation),
    KQR_CALL(CarTemplateGetForward), KQR_CALL(CarTemplateV3GetForward), KQR_CALL(CarTemplateGetUp),
    KQR_CALL(CarTemplateV3GetUp), KQR_CALL(CarTemplateSetNumGears), KQR_CALL(CarTemplateGetNumGears),
    KQR_CALL(CarTemplateSetGearRatio), KQR_CALL(CarTemplateGetGearRatio), KQR_CALL(CarTemplateSetMass),
    KQR_CALL(CarTemplateGetMass), KQR_CALL(CarTemplateSetDifferentialRatio),
    KQR_CALL(CarTemplateGetDifferentialRatio), KQR_CALL(CarTemplateSetTransmissionEfficiency),
    KQR_CALL(CarTemplateGetTransmissionEfficiency), KQR_CALL(CarTemplateSetTorqueMultiplier),
    KQR_CALL(CarTemplateGetTorqueMultiplier), KQR_CALL(CarTemplateSetAirResistance),
    KQR_CALL(CarTemplateGetAirResistance), KQR_CALL(CarTemplateSetDownForce), KQR_CALL(CarTemplateGetDownForce),
    KQR_CALL(CarTemplateSetAntiRollFudge), KQR_CALL(CarTemplateGetAntiRollFudge), KQR_CALL(CarTemplateWheelClear),
    KQR_CALL(CarTemplateWheelSetSuspensionTop), KQR_CALL(CarTemplateWheelV3SetSuspensionTop),
    KQR_CALL(CarTemplateWheelGetSuspensionTop), KQR_CALL(CarTemplateWheelV3GetSuspensionTop),
    KQR_CALL(CarTemplateWheelSetSuspensionBottom), KQR_CALL(CarTemplateWheelV3SetSuspensionBottom),
    KQR_CALL(CarTemplateWheelGetSuspensionBottom), KQR_CALL(CarTemplateWheelV3GetSuspensionBottom),
    KQR_CALL(CarTemplateWheelSetRadius), KQR_CALL(CarTemplateWheelGetRadius), KQR_CALL(CarTemplateWheelSetInertia),
    KQR_CALL(CarTemplateWheelGetInertia), KQR_CALL(CarTemplateWheelSetBrakeTorque),
    KQR_CALL(CarTemplateWheelGetBrakeTorque), KQR_CALL(CarTemplateWheelSetRollResistance),
    KQR_CALL(CarTemplateWheelGetRollResistance), KQR_CALL(CarTemplateWheelSetSuspensionSpringConstant),
    KQR_CALL(CarTemplateWheelGetSuspensionSpringConstant), KQR_CALL(CarTemplateWheelSetSuspensionDampingConstant),
    KQR_CALL(CarTemplateWheelGetSuspensionDampingConstant), KQR_CALL(CarTemplateWheelSetSteeringFlag),
    KQR_CALL(CarTemplateWheelGetSteeringFlag), KQR_CALL(CarTemplateWheelSetDrivingFlag),
    KQR_CALL(CarTemplateWheelGetDrivingFlag), KQR_CALL(CarTemplateWheelSetHandBrakeFlag),
    KQR_CALL(CarTemplateWheelGetHandBrakeFlag), KQR_CALL(DynamicObjectCarRelease),
    KQR_CALL_W(DynamicObjectCarInitialise, 2), KQR_CALL(DynamicObjectCarClearControls),
    KQR_CALL_W(DynamicObjectCarUpdateControls, 4), KQR_CALL(DynamicObjectCarGetRPM),
    KQR_CALL(DynamicObjectCarGetGear), KQR_CALL(DynamicObjectCarGetNumGears),
    KQR_CALL(DynamicObjectCarGetSpeedFromWheels), KQR_CALL(DynamicObjectCarGetSpeedFromVelocity),
    KQR_CALL(DynamicObjectCarGetSpeed), KQR_CALL(DynamicObjectCarSetTorqueMultiplier),
    KQR_CALL(DynamicObjectCarGetTorqueMultiplier), KQR_CALL(DynamicObjectCarSetAntiRollFudge),
    KQR_CALL(DynamicObjectCarGetAntiRollFudge), KQR_CALL(DynamicObjectCarSetOrientation),
    KQR_CALL(DynamicObjectCarV3SetOrientation), KQR_CALL(DynamicObjectCarGetForward),
    KQR_CALL(DynamicObjectCarV3GetForward), KQR_CALL(DynamicObjectCarGetUp), KQR_CALL(DynamicObjectCarV3GetUp),
    KQR_CALL(DynamicObjectCarGetNumWheels), KQR_CALL(DynamicObjectCarWheelGetLocalFrame),
    KQR_CALL(DynamicObjectCarWheelGetFrame), KQR_CALL(DynamicObjectCarWheelGetLocalOpenGLMatrix),
    KQR_CALL(DynamicObjectCarWheelGetLocalOpenGLFrame), KQR_CALL(DynamicObjectCarWheelMultOpenGLMatrix),
    KQR_CALL(DynamicObjectCarWheelMultLocalOpenGLMatrix), KQR_CALL(DynamicObjectCarWheelGetLocalRotation),
    KQR_CALL(DynamicObjectCarWheelGetLocalRotationD), KQR_CALL(DynamicObjectCarWheelGetLocalPosition),
    KQR_CALL(DynamicObjectCarWheelV3GetLocalPosition), KQR_CALL(DynamicObjectCarWheelSetRadius),
    KQR_CALL(DynamicObjectCarWheelGetRadius), KQR_CALL(DynamicObjectCarWheelSetInvInertia),
    KQR_CALL(DynamicObjectCarWheelGetInvInertia), KQR_CALL(DynamicObjectCarWheelSetBrakeTorque),
    KQR_CALL(DynamicObjectCarWheelGetBrakeTorque), KQR_CALL(DynamicObjectCarWheelSetRollResistance),
    KQR_CALL(DynamicObjectCarWheelGetRollResistance), KQR_CALL(DynamicObjectCarWheelSetSuspensionSpringConstant),
    KQR_CALL(DynamicObjectCarWheelGetSuspensionSpringConstant),
    KQR_CALL(DynamicObjectCarWheelSetSuspensionDampingConstant),
    KQR_CALL(DynamicObjectCarWheelGetSuspensionDampingConstant), KQR_CALL(DynamicObjectCarWheelSetYaw),
    KQR_CALL(DynamicObjectCarWheelGetYaw), KQR_CALL(DynamicObjectCarWheelSetPitch),
    KQR_CALL(DynamicObjectCarWheelGetPitch), KQR_CALL(DynamicObjectCarWheelSetPitchVelocity),
    KQR_CALL(DynamicObjectCarWheelGetPitchVelocity), KQR_CALL(DynamicObjectCarWheelSetCamberAngle),
    KQR_CALL(DynamicObjectCarWheelGetCamberAngle), KQR_CALL(DynamicObjectCarWheelSetSteeringFlag),
    KQR_CALL(DynamicObjectCarWheelGetSteeringFlag), KQR_CALL(DynamicObjectCarWheelSetDrivingFlag),
    KQR_CALL(DynamicObjectCarWheelGetDrivingFlag), KQR_CALL(DynamicObjectCarWheelSetHandBrakeFlag),
    KQR_CALL(DynamicObjectCarWheelGetHandBrakeFlag), KQR_CALL(DynamicObjectCarWheelGetCollisionFlag),
    KQR_CALL(DynamicObjectCarWheelGetCollisionAttribute), KQR_CALL(DynamicObjectTankRelease),
    KQR_CALL(DynamicObjectTankInitialise), KQR_CALL(DynamicObjectTankClearControls),
    KQR_CALL_W(DynamicObjectTankUpdateControls, 4), KQR_CALL(DynamicObjectTemplateRelease),
    KQR_CALL_W(DynamicObjectTemplateInitialise, 2),
};
} // namespace

// No call in this family puts a vehicle in the world. That is left to the host family's
// AddEverything, which adds the handles whose pointer type converts to KQDynamicObject, so a new
// kind of vehicle is picked up there only if its type converts. Template bodies also depend on the
// callbacks: DrawTemplateUpdateCallBack yields TemplateUpdate or, now and then, null, and
// TemplateUpdate makes random calls before it applies the body's velocity to its next frame.
const Family k_vehiclesFamily = KQR_FAMILY("vehicles", k_vehiclesCalls, 4);
} // namespace FlatRandom
