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

// A field written directly, or nothing for a null object.
template <class Object, class Owner, class Field, class Value>
void SetValue(Object* pObject, Field Owner::*field, Value value)
{
    if (pObject != nullptr)
        pObject->*field = value;
}

// A flag setter: the bit of the object's flag word set for a non-zero int and cleared for 0, nothing else touched;
// nothing at all for a null object. The getter gives the bit as 0 or 1, and 0 for a null object.
template <class Object, class Owner, class Word>
void SetFlagBit(Object* pObject, Word Owner::*word, unsigned int bit, int on)
{
    if (pObject == nullptr)
        return;
    Word& flags = pObject->*word;
    flags = static_cast<Word>(FromFlatBool(on) ? (flags | bit) : (flags & ~bit));
}

template <class Object, class Owner, class Word>
int GetFlagBit(const Object* pObject, Word Owner::*word, unsigned int bit)
{
    return ToFlatBool(pObject != nullptr && ((pObject->*word) & bit) != 0);
}

// The three floats of a result that is missing.
inline void WriteZeros(float* x, float* y, float* z)
{
    *x = 0.0f;
    *y = 0.0f;
    *z = 0.0f;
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
    WriteZeros(x, y, z);
}

// A whole result (a vector, matrix, frame or box) of a value that may be missing: copied whole, or zero.
template <class Value>
void WriteWholeOrZero(const Value* pValue, Value* out)
{
    *out = pValue != nullptr ? *pValue : Value();
}

// A frame as 16 floats in OpenGL order, or 16 zeros for a frame that is missing.
inline void WriteOpenGlMatrixOrZero(const MFrame* pFrame, float* m16)
{
    if (pFrame != nullptr)
    {
        pFrame->GetOpenGlMatrix(m16);
        return;
    }
    for (int i = 0; i < 16; ++i)
        m16[i] = 0.0f;
}

// A V3 vector result of a vector that may be missing: written whole, or the zero vector.
inline void WriteV3OrZero(const Vec3* pVector, Vec3* out)
{
    WriteWholeOrZero(pVector, out);
}

// Euler angles of a rotation that may be missing: those of the rotation (in degrees for the D forms), or zeros.
inline void WriteEulerAnglesOrZero(const Mat33* pRotation, float* x, float* y, float* z)
{
    if (pRotation != nullptr)
    {
        WriteEulerAngles(*pRotation, x, y, z);
        return;
    }
    WriteZeros(x, y, z);
}

inline void WriteEulerAnglesDOrZero(const Mat33* pRotation, float* x, float* y, float* z)
{
    if (pRotation != nullptr)
    {
        WriteEulerAnglesD(*pRotation, x, y, z);
        return;
    }
    WriteZeros(x, y, z);
}
} // namespace Flat
} // namespace KQ
