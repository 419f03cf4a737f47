// MFrame.cpp
#include "kq/maths/MFrame.h"

namespace KQ
{
void MFrame::InitialiseFromOpenGlMatrix(const float* pMatrix)
{
    for (int i = 0; i < 3; ++i)
        m_m33Rotation[i].Set(pMatrix[i * 4 + 0], pMatrix[i * 4 + 1], pMatrix[i * 4 + 2]);
    m_v3Translation.Set(pMatrix[12], pMatrix[13], pMatrix[14]);
}

void MFrame::Initialise(const D3DXMATRIX* pMatrix)
{
    InitialiseFromOpenGlMatrix(pMatrix->m);
}

void MFrame::GetOpenGlMatrix(float* pMatrix) const
{
    for (int i = 0; i < 3; ++i)
    {
        pMatrix[i * 4 + 0] = m_m33Rotation[i].x;
        pMatrix[i * 4 + 1] = m_m33Rotation[i].y;
        pMatrix[i * 4 + 2] = m_m33Rotation[i].z;
        pMatrix[i * 4 + 3] = 0.0f;
    }
    pMatrix[12] = m_v3Translation.x;
    pMatrix[13] = m_v3Translation.y;
    pMatrix[14] = m_v3Translation.z;
    pMatrix[15] = 1.0f;
}

void MFrame::GetAsD3DMatrix(D3DXMATRIX* pMatrix) const
{
    GetOpenGlMatrix(pMatrix->m);
}

void MFrame::Mirror(const Vec3& normal, const Vec3& point)
{
    const Vec3 t = m_v3Translation - normal * (2.0f * Dot(m_v3Translation - point, normal));
    m_v3Translation.Set(t.x, t.y, t.z);

    // The turn about the normal is measured in the plane, on whichever of rows 0 and 1 lies more in it. The first
    // two rows of the rotation that looks down the normal span the plane.
    Mat33 plane;
    plane.SetToLookDownVector(normal);
    const Vec3& e1 = plane[0];
    const Vec3& e2 = plane[1];
    const Mat33& r = m_m33Rotation;
    const float a0 = Dot(r[0], e1);
    const float b0 = Dot(r[0], e2);
    const float a1 = Dot(r[1], e1);
    const float b1 = Dot(r[1], e2);
    const float angle = a0 * a0 + b0 * b0 > a1 * a1 + b1 * b1 ? atan2f(b0, a0) : atan2f(a1, -b1);

    Mat33 turn;
    turn.Initialise(normal, angle);
    Mat33 product;
    Mat33::Mul(turn, r.GetTranspose(), product);
    Mat33::Mul(product, turn, m_m33Rotation);
}
} // namespace KQ
