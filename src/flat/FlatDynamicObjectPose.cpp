// FlatDynamicObjectPose.cpp
//
// Where a flat body is: its frames whole or in parts, placement by frame, position or Euler angles, directions and
// points carried into the world, and the current frame as an OpenGL matrix.
#include "flat/FlatHandleRules.h"
#include "collision/ShapeMaths.h"
#include "flat/OpenGlMatrix.h"
#include "kq/vehicles/DynamicObjectCar.h"

using KQ::DynamicObject;
using KQ::Flat::FieldOf;
using KQ::Mat33;
using KQ::MFrame;
using KQ::Vec3;

namespace
{
const MFrame* CurrentFrame(const DynamicObject* body)
{
    return FieldOf(body, &DynamicObject::m_frame);
}

const Mat33* CurrentRotation(const DynamicObject* body)
{
    return body != nullptr ? &body->m_frame.m_m33Rotation : nullptr;
}

const Mat33* NextRotation(const DynamicObject* body)
{
    return body != nullptr ? &body->m_nextFrame.m_m33Rotation : nullptr;
}

const Vec3* Row(const Mat33* pRotation, int i)
{
    return pRotation != nullptr ? &(*pRotation)[i] : nullptr;
}

// The current frame with its rotation replaced by that of the angles: the nine elements only, so that the rows
// keep the fourth floats of the current frame, as the translation does.
void SetRotation(DynamicObject& body, const KQ::EulerAngles& angles)
{
    MFrame frame = body.m_frame;
    frame.m_m33Rotation.Initialise(angles);
    body.SetFrame(frame);
}

} // namespace

void DynamicObjectGetFrame(KQ::DynamicObject* body, KQ::MFrame* out)
{
    KQ::Flat::WriteWholeOrZero(CurrentFrame(body), out);
}

void DynamicObjectCarGetFrame(KQ::DynamicObjectCar* car, KQ::MFrame* out)
{
    KQ::Flat::WriteWholeOrZero(CurrentFrame(car), out);
}

// The frame drawn is the current frame: the copy the step takes for drawing is not what a host is given.
void DynamicObjectGetGraphicsFrame(KQ::DynamicObject* body, KQ::MFrame* out)
{
    KQ::Flat::WriteWholeOrZero(CurrentFrame(body), out);
}

void DynamicObjectGetNextFrame(KQ::DynamicObject* body, KQ::MFrame* out)
{
    KQ::Flat::WriteWholeOrZero(FieldOf(body, &DynamicObject::m_nextFrame), out);
}

void DynamicObjectGetPreviousFrame(KQ::DynamicObject* body, KQ::MFrame* out)
{
    KQ::Flat::WriteWholeOrZero(FieldOf(body, &DynamicObject::m_previousFrame), out);
}

void DynamicObjectSetFrame(KQ::DynamicObject* body, const KQ::MFrame* frame)
{
    if (body != nullptr)
        body->SetFrame(*frame);
}

// Only the current frame and its centre of mass: the other frames, the tensors, the world box, the index and the
// pairs keep what they had.
// A frame a body could not take through SetFrame (not finite, or its rotation no rotation) changes nothing here
// either.
void DynamicObjectSetFrameDirect(KQ::DynamicObject* body, const KQ::MFrame* frame)
{
    if (body == nullptr || !KQ::IsRigidFrame(*frame))
        return;
    body->m_frame = *frame;
    body->m_v3CenterOfMass = body->m_v3CenterOffset * body->m_frame;
}

void DynamicObjectGetCenterOfMass(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(body, &DynamicObject::m_v3CenterOfMass), out);
}

void DynamicObjectGetNextCenterOfMass(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(body, &DynamicObject::m_v3NextCenterOfMass), out);
}

void DynamicObjectGetFrameRotation(KQ::DynamicObject* body, KQ::Mat33* out)
{
    KQ::Flat::WriteWholeOrZero(CurrentRotation(body), out);
}

void DynamicObjectGetNextFrameRotation(KQ::DynamicObject* body, KQ::Mat33* out)
{
    KQ::Flat::WriteWholeOrZero(NextRotation(body), out);
}

void DynamicObjectGetFrameRotationTransposeAsInverse(KQ::DynamicObject* body, KQ::Mat33* out)
{
    *out = body != nullptr ? body->m_frame.m_m33Rotation.GetTranspose() : Mat33();
}

void DynamicObjectGetFrameRotationV3X(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(Row(CurrentRotation(body), 0), out);
}

void DynamicObjectGetFrameRotationV3Y(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(Row(CurrentRotation(body), 1), out);
}

void DynamicObjectGetFrameRotationV3Z(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(Row(CurrentRotation(body), 2), out);
}

void DynamicObjectGetNextFrameRotationV3X(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(Row(NextRotation(body), 0), out);
}

void DynamicObjectGetNextFrameRotationV3Y(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(Row(NextRotation(body), 1), out);
}

void DynamicObjectGetNextFrameRotationV3Z(KQ::DynamicObject* body, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(Row(NextRotation(body), 2), out);
}

void DynamicObjectGetWorldAABB(KQ::DynamicObject* body, KQ::AABB* out)
{
    KQ::Flat::WriteWholeOrZero(FieldOf(body, &DynamicObject::m_worldAABB), out);
}

void DynamicObjectSetPosition(KQ::DynamicObject* body, float x, float y, float z)
{
    if (body != nullptr)
        body->SetPosition(Vec3(x, y, z));
}

void DynamicObjectV3SetPosition(KQ::DynamicObject* body, const KQ::Vec3* position)
{
    if (body != nullptr)
        body->SetPosition(*position);
}

void DynamicObjectGetPosition(KQ::DynamicObject* body, float* x, float* y, float* z)
{
    const MFrame* pFrame = CurrentFrame(body);
    KQ::Flat::WritePlainVec3OrZero(pFrame != nullptr ? &pFrame->m_v3Translation : nullptr, x, y, z);
}

void DynamicObjectV3GetPosition(KQ::DynamicObject* body, KQ::Vec3* position)
{
    const MFrame* pFrame = CurrentFrame(body);
    KQ::Flat::WriteV3OrZero(pFrame != nullptr ? &pFrame->m_v3Translation : nullptr, position);
}

void DynamicObjectSetRotation(KQ::DynamicObject* body, float ax, float ay, float az)
{
    if (body != nullptr)
        SetRotation(*body, KQ::EulerAngles(ax, ay, az));
}

void DynamicObjectSetRotationD(KQ::DynamicObject* body, float ax, float ay, float az)
{
    if (body != nullptr)
        SetRotation(*body, KQ::Flat::DegreesToRadians(ax, ay, az));
}

void DynamicObjectGetRotation(KQ::DynamicObject* body, float* ax, float* ay, float* az)
{
    KQ::Flat::WriteEulerAnglesOrZero(CurrentRotation(body), ax, ay, az);
}

void DynamicObjectGetRotationD(KQ::DynamicObject* body, float* ax, float* ay, float* az)
{
    KQ::Flat::WriteEulerAnglesDOrZero(CurrentRotation(body), ax, ay, az);
}

void DynamicObjectRotate(KQ::DynamicObject* body, float x, float y, float z, float* ox, float* oy, float* oz)
{
    if (body == nullptr)
    {
        KQ::Flat::WriteZeros(ox, oy, oz);
        return;
    }
    KQ::Flat::WritePlainVec3(Vec3(x, y, z) * body->m_frame.m_m33Rotation, ox, oy, oz);
}

void DynamicObjectV3Rotate(KQ::DynamicObject* body, const KQ::Vec3* v, KQ::Vec3* out)
{
    *out = body != nullptr ? *v * body->m_frame.m_m33Rotation : Vec3();
}

void DynamicObjectTransform(KQ::DynamicObject* body, float x, float y, float z, float* ox, float* oy, float* oz)
{
    if (body == nullptr)
    {
        KQ::Flat::WriteZeros(ox, oy, oz);
        return;
    }
    KQ::Flat::WritePlainVec3(Vec3(x, y, z) * body->m_frame, ox, oy, oz);
}

void DynamicObjectV3Transform(KQ::DynamicObject* body, const KQ::Vec3* p, KQ::Vec3* out)
{
    *out = body != nullptr ? *p * body->m_frame : Vec3();
}

void DynamicObjectGetOpenGLMatrix(KQ::DynamicObject* body, float* m16)
{
    KQ::Flat::WriteOpenGlMatrixOrZero(CurrentFrame(body), m16);
}

void DynamicObjectGetOpenGLFrame(KQ::DynamicObject* body, float* m16)
{
    KQ::Flat::WriteOpenGlMatrixOrZero(CurrentFrame(body), m16);
}

void DynamicObjectMultOpenGLMatrix(KQ::DynamicObject* body)
{
    if (body != nullptr)
        KQ::MultOpenGlMatrix(body->m_frame);
}
