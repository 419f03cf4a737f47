// RandomCallsMaths.cpp
//
// The random program's maths and geometry families: every flat maths function with arguments drawn by type, the
// scratch vectors, matrices, frames and boxes aliasing one another now and then, as the functions allow.
#include "flat/RandomCall.h"

namespace FlatRandom
{
namespace
{
// These are plain calls only: no entry creates or releases a handle, and none carries a number of
// its own. Functions that work in place and their From forms are separate entries, as with Vec3Add
// and Vec3AddFrom, because testing one does not exercise the other. The names must match the flat
// declarations letter for letter, including spellings such as Mat33SetToLoockDownVector and
// AABBIntersecs. A function whose array length depends on another argument would not fit here as a
// plain call; the shapes table has custom entries for that case.
const Call k_mathsCalls[] = {
    KQR_CALL(KQ_Clamp), KQR_CALL(KQ_ClampPosNeg), KQR_CALL(KQ_ClampIfLessThen), KQR_CALL(KQ_ClampIfGreaterThen),
    KQR_CALL(KQ_WrapAngle), KQR_CALL(KQ_FastFloatToInt), KQR_CALL(KQ_FloatIsOk), KQR_CALL(KQ_FastMin),
    KQR_CALL(KQ_FastMax), KQR_CALL(KQ_Min), KQR_CALL(KQ_Max), KQR_CALL(KQ_Fabs), KQR_CALL(KQ_Abs), KQR_CALL(KQ_Sign),
    KQR_CALL(KQ_SignsEqual), KQR_CALL(KQ_Sqrt), KQR_CALL(KQ_ReciprocalSqrt), KQR_CALL(KQ_Pow), KQR_CALL(KQ_Pow2),
    KQR_CALL(KQ_Sin), KQR_CALL(KQ_Cos), KQR_CALL(KQ_Tan), KQR_CALL(KQ_SinAndCos), KQR_CALL(KQ_ATan2),
    KQR_CALL(KQ_ACos), KQR_CALL(KQ_FMod), KQR_CALL(KQ_Exp), KQR_CALL(KQ_Log), KQR_CALL(Vec3Swap),
    KQR_CALL(Vec3IsEqualWithInError), KQR_CALL(Vec3Add), KQR_CALL(Vec3AddFrom), KQR_CALL(Vec3Sub),
    KQR_CALL(Vec3SubFrom), KQR_CALL(Vec3Mul), KQR_CALL(Vec3MulFrom), KQR_CALL(Vec3Div), KQR_CALL(Vec3DivFrom),
    KQR_CALL(Vec3GetMagnitude), KQR_CALL(Vec3GetDistance), KQR_CALL(Vec3GetDistanceSqrd), KQR_CALL(Vec3GetDot),
    KQR_CALL(Vec3GetMagnitudeSqrd), KQR_CALL(Vec3GetDotWith), KQR_CALL(Vec3Normalise), KQR_CALL(Vec3IsNormalised),
    KQR_CALL(Vec3GetNormal), KQR_CALL(Vec3CrossFrom), KQR_CALL(Vec3CrossWith), KQR_CALL(Vec3CrossFromEdges),
    KQR_CALL(Vec3FaceNormal), KQR_CALL(Vec3MulMat), KQR_CALL(Vec3MulMatFrom), KQR_CALL(Vec3DivMat),
    KQR_CALL(Vec3DivMatFrom), KQR_CALL(Vec3MulFrame), KQR_CALL(Vec3MulFrameFrom), KQR_CALL(Vec3DivFrame),
    KQR_CALL(Vec3DivFrameFrom), KQR_CALL(Vec3MulAdd2), KQR_CALL(Vec3MulAdd3), KQR_CALL(Mat33Swap),
    KQR_CALL(Mat33Identity), KQR_CALL(Mat33InitialiseEulerAngles), KQR_CALL(Mat33InitialiseEulerAnglesD),
    KQR_CALL(Mat33InitialiseAxisAngle), KQR_CALL(Mat33PreRotate), KQR_CALL(Mat33InitialiseRotationAxis),
    KQR_CALL(Mat33SetToLookAt), KQR_CALL(Mat33SetToLoockDownVector), KQR_CALL(Mat33Add), KQR_CALL(Mat33Sub),
    KQR_CALL(Mat33Mul), KQR_CALL(Mat33Div), KQR_CALL(Mat33MulMat), KQR_CALL(Mat33MulMatFrom), KQR_CALL(Mat33DivMat),
    KQR_CALL(Mat33DivMatFrom), KQR_CALL(Mat33Invert), KQR_CALL(Mat33GetInverseFrom),
    KQR_CALL(Mat33GetTransposeAsInverse), KQR_CALL(Mat33GetTransposeAsInverseFrom), KQR_CALL(Mat33Interpolate),
    KQR_CALL(Mat33GetRotationAxisAndMagnitude), KQR_CALL(MFrameSwap), KQR_CALL(MFrameIdentity),
    KQR_CALL(MFrameInitialiseEulerAngles), KQR_CALL(MFrameInitialiseEulerAnglesD),
    KQR_CALL(MFrameInitialiseAxisAngle), KQR_CALL(MFrameInitialiseAxisAngleD), KQR_CALL(MFrameInitialiseRotationAxis),
    KQR_CALL(MFrameMul), KQR_CALL(MFrameMulFrom), KQR_CALL(MFrameDiv), KQR_CALL(MFrameDivFrom),
    KQR_CALL(MFrameMulMat), KQR_CALL(MFrameMulMatFrom), KQR_CALL(MFrameInvert), KQR_CALL(MFrameInverseFrom),
    KQR_CALL(MFrameInterpolate), KQR_CALL(AABBSwap), KQR_CALL(AABBInitialise), KQR_CALL(AABBAdd),
    KQR_CALL(AABBAddFrom), KQR_CALL(AABBExpandToFit), KQR_CALL(AABBScale), KQR_CALL(AABBScaleFrom),
    KQR_CALL(AABBRotate), KQR_CALL(AABBRotateFrom), KQR_CALL(AABBInitialiseToFit2Points), KQR_CALL(AABBIntersecs),
    KQR_CALL(AABBIntersecsPoint), KQR_CALL(AABBIsInside),
};

// The clamped and unclamped searches are listed side by side, and so are the distance and its
// square, since they are different functions. Keeping these nine calls out of the maths table,
// which has over a hundred, lets them have a family number of their own instead of being a small
// part of that table.
const Call k_geometryCalls[] = {
    KQR_CALL(KQ_CubicInterpolate), KQR_CALL(KQ_CubicInterpolateGradient), KQR_CALL(KQ_CubicInterpolateVec3),
    KQR_CALL(KQ_FindClosestPointOnLineToLine), KQR_CALL(KQ_FindClosestPointOnLineToLineUnClamped),
    KQR_CALL(KQ_FindClosestPointOnLine), KQR_CALL(KQ_FindShortestDistanceToLineSqrd),
    KQR_CALL(KQ_FindShortestDistanceToLine), KQR_CALL(KQ_FindClosestPointOnLineUnClamped),
};
} // namespace

// The number 3 belongs to the family as a whole. Adding a function to k_mathsCalls makes the table
// longer but leaves this number as it is.
const Family k_mathsFamily = KQR_FAMILY("maths", k_mathsCalls, 3);
// Geometry has the number 1, a third of what maths has, for a table less than a tenth as long.
const Family k_geometryFamily = KQR_FAMILY("geometry", k_geometryCalls, 1);
} // namespace FlatRandom
