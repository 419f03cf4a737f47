// RandomCallsVehicles.cpp
//
// The random program's vehicle family: the car templates and the wheel description register, on the template the
// car was built from among others; the car's controls through its class until the flat car family exists.
#include "flat/RandomCall.h"
#include "kq/vehicles/DynamicObjectCar.h"

namespace FlatRandom
{
namespace
{
void DriveCar(Program& p)
{
    KQ::DynamicObjectCar* pCar = p.m_pCar;
    const float steering = p.Float();
    const float accelerator = p.Float();
    const float brake = p.Float();
    const float handBrake = p.Float();
    const int assist = p.Int();
    const float traction = p.Float();
    const int gear = p.Int();
    p.BeginCall("DynamicObjectCar::UpdateControls",
                p.Describe(steering) + ", " + p.Describe(accelerator) + ", " + p.Describe(brake) + ", " +
                    p.Describe(handBrake) + ", " + p.Describe(assist) + ", " + p.Describe(traction) + ", " +
                    p.Describe(gear));
    if (pCar != nullptr)
        pCar->UpdateControls(steering, accelerator, brake, handBrake, assist != 0, traction, gear);
    p.EndCall();
}

const Call k_vehiclesCalls[] = {
    KQR_CREATE(CarTemplateCreateNew, m_templates, CarTemplateRelease),
    KQR_CUSTOM_W(DynamicObjectCarUpdateControls, 4, DriveCar(p);),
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
    KQR_CALL(CarTemplateWheelGetHandBrakeFlag),
};
} // namespace

const Family k_vehiclesFamily = KQR_FAMILY("vehicles", k_vehiclesCalls, 2);
} // namespace FlatRandom
