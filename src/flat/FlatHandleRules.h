// FlatHandleRules.h
//
// The handle rules that every flat family keeps, in one place: the release of a host's handle, and the readers by
// which a null handle reports zero (0, null, a zero vector) and leaves the registers alone. Result pointers are
// written untested, as everywhere in the flat interface.
#pragma once
#include "flat/FlatConvert.h"

namespace KQ
{
namespace Flat
{
// The host's reference given back when the handle is not null, and the handle nulled; a null address does
// nothing. The handle is nulled before the release, since it may lie in memory that the release frees.
template <class Object>
void ReleaseHandle(Object** handle)
{
    if (handle == nullptr)
        return;
    Object* pObject = *handle;
    *handle = nullptr;
    if (pObject != nullptr)
        pObject->Release();
}

// The address of a field of the object, or null for a null object. The field may belong to a base class.
template <class Object, class Owner, class Field>
const Field* FieldOf(const Object* pObject, Field Owner::*field)
{
    return pObject != nullptr ? &(pObject->*field) : nullptr;
}

// The value of a field of the object, or zero for a null object.
template <class Object, class Owner, class Field>
Field ValueOf(const Object* pObject, Field Owner::*field)
{
    return pObject != nullptr ? pObject->*field : Field();
}

// A plain vector result of a vector that may be missing: through gV3 when there is one, else zeros with gV3 left
// as it was.
inline void WritePlainVec3OrZero(const Vec3* pVector, float* x, float* y, float* z)
{
    if (pVector != nullptr)
    {
        WritePlainVec3(*pVector, x, y, z);
        return;
    }
    *x = 0.0f;
    *y = 0.0f;
    *z = 0.0f;
}

// A V3 vector result of a vector that may be missing: written whole, or the zero vector.
inline void WriteV3OrZero(const Vec3* pVector, Vec3* out)
{
    *out = pVector != nullptr ? *pVector : Vec3();
}
} // namespace Flat
} // namespace KQ
