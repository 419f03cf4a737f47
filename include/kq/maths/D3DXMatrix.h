// D3DXMatrix.h
//
// The Direct3D 4x4 matrix as the frame and matrix exchange functions see it: 16 consecutive floats, in the same
// order as an OpenGL matrix. A host that has its own definition includes it first and defines
// KQ_HOST_DEFINES_D3DXMATRIX, and that one takes this one's place; its layout must be the same 16 floats.
#pragma once

#if !defined(KQ_HOST_DEFINES_D3DXMATRIX)
#define KQ_HOST_DEFINES_D3DXMATRIX
struct D3DXMATRIX
{
    float m[16];
};
#endif
