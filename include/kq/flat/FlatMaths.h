/* FlatMaths.h
 *
 * The flat maths: scalars (KQ_ prefix), vectors, matrices, frames and boxes. Usable on its own from C or C++.
 */
#pragma once
#include "kq/flat/FlatTypes.h"

/* ---- Scalar maths -----------------------------------------------------------------------------------------------
 * The clamps and the wrap update the float they point to; a NaN passes through them unchanged. */
KQ_FLAT_API void KQ_Clamp(float* v, float min, float max);
KQ_FLAT_API void KQ_ClampPosNeg(float* v, float limit);
KQ_FLAT_API void KQ_ClampIfLessThen(float* v, float min);
KQ_FLAT_API void KQ_ClampIfGreaterThen(float* v, float max);
/* One correction by 6.28318 when the angle lies beyond ±3.14159: inputs within three half turns end in range. */
KQ_FLAT_API void KQ_WrapAngle(float* a);
/* Truncated toward zero; NaN and values outside the int range give INT_MIN. */
KQ_FLAT_API int KQ_FastFloatToInt(const float* v);
KQ_FLAT_API int KQ_FloatIsOk(float x); /* 0 for infinities and NaNs */
KQ_FLAT_API float KQ_FastMin(float a, float b);
KQ_FLAT_API float KQ_FastMax(float a, float b);
KQ_FLAT_API float KQ_Min(float a, float b); /* equal values and NaNs give b */
KQ_FLAT_API float KQ_Max(float a, float b); /* equal values and NaNs give b */
KQ_FLAT_API float KQ_Fabs(float x);
KQ_FLAT_API int KQ_Abs(int n); /* INT_MIN stays INT_MIN */
KQ_FLAT_API float KQ_Sign(float x); /* ±1 by the sign bit: -0 gives -1 */
KQ_FLAT_API int KQ_SignsEqual(float a, float b); /* compares sign bits: 0 and -0 differ */
KQ_FLAT_API float KQ_Sqrt(float x);
KQ_FLAT_API float KQ_ReciprocalSqrt(float x);
KQ_FLAT_API float KQ_Pow(float x, float y);
KQ_FLAT_API float KQ_Pow2(float x);
KQ_FLAT_API float KQ_Sin(float a);
KQ_FLAT_API float KQ_Cos(float a);
KQ_FLAT_API float KQ_Tan(float a);
KQ_FLAT_API void KQ_SinAndCos(float a, float* s, float* c);
KQ_FLAT_API float KQ_ATan2(float y, float x);
KQ_FLAT_API float KQ_ACos(float x);
KQ_FLAT_API float KQ_FMod(float x, float y);
KQ_FLAT_API float KQ_Exp(float x);
KQ_FLAT_API float KQ_Log(float x);

/* ---- Vectors ----------------------------------------------------------------------------------------------------
 * A name without From updates its first argument; the From form writes a separate result given first. In-place
 * Add, Sub, Mul, Div, Normalise and CrossWith keep the fourth float; every other result is written whole with a
 * fourth float of 0. Every function reads all its arguments before writing, so a result may be an argument. */
KQ_FLAT_API void Vec3Swap(KQVec3* a, KQVec3* b); /* a gets b whole; b gets a's x, y, z with fourth float 0 */
KQ_FLAT_API int Vec3IsEqualWithInError(const KQVec3* a, const KQVec3* b, float error);
KQ_FLAT_API void Vec3Add(KQVec3* a, const KQVec3* b);
KQ_FLAT_API void Vec3AddFrom(KQVec3* r, const KQVec3* a, const KQVec3* b);
KQ_FLAT_API void Vec3Sub(KQVec3* a, const KQVec3* b);
KQ_FLAT_API void Vec3SubFrom(KQVec3* r, const KQVec3* a, const KQVec3* b);
KQ_FLAT_API void Vec3Mul(KQVec3* a, float s);
KQ_FLAT_API void Vec3MulFrom(KQVec3* r, const KQVec3* a, float s);
KQ_FLAT_API void Vec3Div(KQVec3* a, float s); /* times the reciprocal of s */
KQ_FLAT_API void Vec3DivFrom(KQVec3* r, const KQVec3* a, float s);
KQ_FLAT_API float Vec3GetMagnitude(const KQVec3* a);
KQ_FLAT_API float Vec3GetDistance(const KQVec3* a, const KQVec3* b);
KQ_FLAT_API float Vec3GetDistanceSqrd(const KQVec3* a, const KQVec3* b);
KQ_FLAT_API float Vec3GetDot(const KQVec3* a); /* a·a, as Vec3GetMagnitudeSqrd */
KQ_FLAT_API float Vec3GetMagnitudeSqrd(const KQVec3* a);
KQ_FLAT_API float Vec3GetDotWith(const KQVec3* a, const KQVec3* b);
KQ_FLAT_API void Vec3Normalise(KQVec3* a);
KQ_FLAT_API int Vec3IsNormalised(const KQVec3* a); /* |1 - a·a| < 0.001 */
KQ_FLAT_API void Vec3GetNormal(KQVec3* r, const KQVec3* a);
KQ_FLAT_API void Vec3CrossFrom(KQVec3* r, const KQVec3* a, const KQVec3* b);
KQ_FLAT_API void Vec3CrossWith(KQVec3* a, const KQVec3* b); /* a = a × b */
KQ_FLAT_API void Vec3CrossFromEdges(KQVec3* r, const KQVec3* a, const KQVec3* b, const KQVec3* c);
KQ_FLAT_API void Vec3FaceNormal(KQVec3* r, const KQVec3* a, const KQVec3* b, const KQVec3* c);
KQ_FLAT_API void Vec3MulMat(KQVec3* v, const KQMat33* m); /* v·M */
KQ_FLAT_API void Vec3MulMatFrom(KQVec3* r, const KQVec3* v, const KQMat33* m);
KQ_FLAT_API void Vec3DivMat(KQVec3* v, const KQMat33* m); /* v·Mᵀ */
KQ_FLAT_API void Vec3DivMatFrom(KQVec3* r, const KQVec3* v, const KQMat33* m);
KQ_FLAT_API void Vec3MulFrame(KQVec3* v, const KQMFrame* f); /* v·R + t */
KQ_FLAT_API void Vec3MulFrameFrom(KQVec3* r, const KQVec3* v, const KQMFrame* f);
KQ_FLAT_API void Vec3DivFrame(KQVec3* v, const KQMFrame* f); /* (v - t)·Rᵀ */
KQ_FLAT_API void Vec3DivFrameFrom(KQVec3* r, const KQVec3* v, const KQMFrame* f);
KQ_FLAT_API void Vec3MulAdd2(KQVec3* r, const KQVec3* a, float s, const KQVec3* b, float t);
KQ_FLAT_API void Vec3MulAdd3(KQVec3* r, const KQVec3* a, float s, const KQVec3* b, float t, const KQVec3* c,
                             float u);

/* ---- Matrices ---------------------------------------------------------------------------------------------------
 * In-place forms change the nine elements and keep the rows' fourth floats; From forms, inverses and transposes
 * write whole rows with fourth floats 0. Mul and Div with a matrix are the products with M and with Mᵀ. */
KQ_FLAT_API void Mat33Swap(KQMat33* a, KQMat33* b); /* a gets b whole; b gets a's rows with fourth floats 0 */
KQ_FLAT_API void Mat33Identity(KQMat33* m);
KQ_FLAT_API void Mat33InitialiseEulerAngles(KQMat33* m, float x, float y, float z);
KQ_FLAT_API void Mat33InitialiseEulerAnglesD(KQMat33* m, float x, float y, float z);
KQ_FLAT_API void Mat33InitialiseAxisAngle(KQMat33* m, const KQVec3* axis, float angle);
KQ_FLAT_API void Mat33PreRotate(KQMat33* m, int axis, float angle); /* axis 0, 1 or 2; others change nothing */
KQ_FLAT_API void Mat33InitialiseRotationAxis(KQMat33* m, int axis, float angle);
KQ_FLAT_API void Mat33SetToLookAt(KQMat33* m, const KQVec3* direction, const KQVec3* up);
KQ_FLAT_API void Mat33SetToLoockDownVector(KQMat33* m, const KQVec3* direction);
KQ_FLAT_API void Mat33Add(KQMat33* a, const KQMat33* b);
KQ_FLAT_API void Mat33Sub(KQMat33* a, const KQMat33* b);
KQ_FLAT_API void Mat33Mul(KQMat33* m, float s); /* scales the nine elements */
KQ_FLAT_API void Mat33Div(KQMat33* m, float s);
KQ_FLAT_API void Mat33MulMat(KQMat33* a, const KQMat33* b); /* a = a·b */
KQ_FLAT_API void Mat33MulMatFrom(KQMat33* r, const KQMat33* a, const KQMat33* b);
KQ_FLAT_API void Mat33DivMat(KQMat33* a, const KQMat33* b); /* a = a·bᵀ */
KQ_FLAT_API void Mat33DivMatFrom(KQMat33* r, const KQMat33* a, const KQMat33* b);
KQ_FLAT_API void Mat33Invert(KQMat33* m); /* general inverse; a singular matrix gives non-finite elements */
KQ_FLAT_API void Mat33GetInverseFrom(KQMat33* r, const KQMat33* m);
KQ_FLAT_API void Mat33GetTransposeAsInverse(KQMat33* m);
KQ_FLAT_API void Mat33GetTransposeAsInverseFrom(KQMat33* r, const KQMat33* m);
KQ_FLAT_API void Mat33Interpolate(KQMat33* r, const KQMat33* a, const KQMat33* b, float t);
KQ_FLAT_API void Mat33GetRotationAxisAndMagnitude(const KQMat33* m, KQVec3* axis, float* angle);

/* ---- Frames -----------------------------------------------------------------------------------------------------
 * F·G applies F, then G; dividing by G expresses a frame in G's space. */
KQ_FLAT_API void MFrameSwap(KQMFrame* a, KQMFrame* b); /* exchanges both whole */
KQ_FLAT_API void MFrameIdentity(KQMFrame* f);
KQ_FLAT_API void MFrameInitialiseEulerAngles(KQMFrame* f, float x, float y, float z); /* keeps the translation */
KQ_FLAT_API void MFrameInitialiseEulerAnglesD(KQMFrame* f, float x, float y, float z);
KQ_FLAT_API void MFrameInitialiseAxisAngle(KQMFrame* f, const KQVec3* axis, float angle); /* translation 0 */
KQ_FLAT_API void MFrameInitialiseAxisAngleD(KQMFrame* f, const KQVec3* axis, float angle);
KQ_FLAT_API void MFrameInitialiseRotationAxis(KQMFrame* f, int axis, float angle); /* translation 0 */
KQ_FLAT_API void MFrameMul(KQMFrame* a, const KQMFrame* b);
KQ_FLAT_API void MFrameMulFrom(KQMFrame* r, const KQMFrame* a, const KQMFrame* b);
KQ_FLAT_API void MFrameDiv(KQMFrame* a, const KQMFrame* b);
KQ_FLAT_API void MFrameDivFrom(KQMFrame* r, const KQMFrame* a, const KQMFrame* b);
KQ_FLAT_API void MFrameMulMat(KQMFrame* f, const KQMat33* m);
KQ_FLAT_API void MFrameMulMatFrom(KQMFrame* r, const KQMFrame* f, const KQMat33* m);
KQ_FLAT_API void MFrameInvert(KQMFrame* f); /* for a rotation: (Rᵀ, -t·Rᵀ) */
KQ_FLAT_API void MFrameInverseFrom(KQMFrame* r, const KQMFrame* f);
KQ_FLAT_API void MFrameInterpolate(KQMFrame* r, const KQMFrame* a, const KQMFrame* b, float s);

/* ---- Boxes ------------------------------------------------------------------------------------------------------
 * A box is a centre and a half extent. Touching boxes intersect. */
KQ_FLAT_API void AABBSwap(KQAABB* a, KQAABB* b); /* a gets b whole; b gets a with fourth floats 0 */
KQ_FLAT_API void AABBInitialise(KQAABB* box, const KQVec3* centre, const KQVec3* halfExtent);
KQ_FLAT_API void AABBAdd(KQAABB* a, const KQAABB* b);
KQ_FLAT_API void AABBAddFrom(KQAABB* r, const KQAABB* a, const KQAABB* b);
KQ_FLAT_API void AABBExpandToFit(KQAABB* box, const KQVec3* p);
KQ_FLAT_API void AABBScale(KQAABB* box, float s); /* the half extent only */
KQ_FLAT_API void AABBScaleFrom(KQAABB* r, const KQAABB* box, float s);
KQ_FLAT_API void AABBRotate(KQAABB* box, const KQMFrame* f); /* the box around the box carried by f */
KQ_FLAT_API void AABBRotateFrom(KQAABB* r, const KQAABB* box, const KQMFrame* f);
KQ_FLAT_API void AABBInitialiseToFit2Points(KQAABB* box, const KQVec3* a, const KQVec3* b);
KQ_FLAT_API int AABBIntersecs(const KQAABB* a, const KQAABB* b);
KQ_FLAT_API int AABBIntersecsPoint(const KQAABB* box, const KQVec3* p);
KQ_FLAT_API int AABBIsInside(const KQAABB* a, const KQAABB* b); /* a inside b; equal faces count as inside */
