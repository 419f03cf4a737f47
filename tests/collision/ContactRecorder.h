// ContactRecorder.h
//
// What the narrow-phase tests share: a callback that keeps a copy of every contact it is given (in a fixed array,
// so that recording takes no block) and answers a preset result; a call data block for running one pair test
// directly; parts made and handed to a compound, which then holds the only reference; and frames.
#pragma once
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/PairTest.h"
#include "collision/PairTestRecords.h"
#include <gtest/gtest.h>

namespace KQTest
{
struct ContactRecorder
{
    static constexpr int k_nMaxContacts = 16;

    KQ::Collision m_contacts[k_nMaxContacts];
    int m_nCount = 0;               // contacts received, also beyond the ones kept
    bool m_bResult = true;          // what the callback answers

    static bool CallBack(KQ::Collision& contact, void* userData)
    {
        ContactRecorder& recorder = *static_cast<ContactRecorder*>(userData);
        if (recorder.m_nCount < k_nMaxContacts)
            recorder.m_contacts[recorder.m_nCount] = contact;
        ++recorder.m_nCount;
        return recorder.m_bResult;
    }

    const KQ::Collision& operator[](int i) const { return m_contacts[i]; }
};

// The call data a dispatcher would build for one unswapped test of a against b.
inline KQ::CollisionCallData MakeCallData(ContactRecorder& recorder, KQ::CollisionObject* a, KQ::CollisionObject* b,
                                          bool moving)
{
    KQ::CollisionCallData callData = KQ::MakeCallData(ContactRecorder::CallBack, &recorder, moving, false);
    callData.m_pCollisionObjectA = a;
    callData.m_pCollisionObjectB = b;
    return callData;
}

inline KQ::MFrame Translation(const KQ::Vec3& t)
{
    return KQ::MFrame(KQ::k_m33Identity, t);
}

// A quarter turn about z: x goes to y and y to −x.
inline KQ::MFrame QuarterTurnZ(const KQ::Vec3& t)
{
    return KQ::MFrame(KQ::Mat33(KQ::Vec3(0, 1, 0), KQ::Vec3(-1, 0, 0), KQ::Vec3(0, 0, 1)), t);
}

// The compound becomes one line list of count lines, line i from points[2i] to points[2i + 1].
inline void InitialiseAsLineList(KQ::CollisionObjectCombo& combo, const KQ::Vec3* points, int count)
{
    combo.Initialise();
    KQ::CollisionObjectLineList* pLines = KQ::CollisionObjectLineList::CreateNew();
    ASSERT_NE(nullptr, pLines);
    pLines->Initialise(points, count);
    combo.AddCollisionObject(pLines);
    pLines->Release();
}
} // namespace KQTest
