// The contact accessors over hand-filled records: each of the three families (a callback's record for PreCollision
// and PostCollision, gCOLLISION for Collision) reads its own field of a record holding a distinct value in every
// field; joint rows against shape contacts; null records; the walk of a contact's points.
#include "flat/FlatHandleChecks.h"
#include "kq/kqflat.h"

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::Collision;
using KQ::Vec3;

// One family's accessors, all taking the record (the Collision family's ignore it and read gCOLLISION); null where
// the family has no such accessor.
struct Family
{
    const char* pName;
    bool bRegister;                             // reads gCOLLISION
    Collision* (*pNext)(Collision*);
    int (*pOccurred)(Collision*);
    int (*pIsObjectA)(Collision*);
    KQ::DynamicObject* (*pGetObjectA)(Collision*);
    int (*pIsObjectB)(Collision*);
    KQ::DynamicObject* (*pGetObjectB)(Collision*);
    int (*pIsJoint)(Collision*);
    KQ::PhysicsJoint* (*pGetJoint)(Collision*);
    int (*pAttributeA)(Collision*);
    int (*pAttributeB)(Collision*);
    int (*pFlags)(Collision*);
    float (*pDepth)(Collision*);
    float (*pRestitution)(Collision*);
    float (*pFriction)(Collision*);
    float (*pImpulse)(Collision*);
    float (*pTime)(Collision*);
    void (*pPosition)(Collision*, float*, float*, float*);
    void (*pV3Position)(Collision*, Vec3*);
    void (*pNormal)(Collision*, float*, float*, float*);
    void (*pV3Normal)(Collision*, Vec3*);
};

const Family k_families[] =
{
    { "PreCollision", false, PreCollisionGetNext, nullptr, PreCollisionIsObjectA, PreCollisionGetObjectA,
      PreCollisionIsObjectB, PreCollisionGetObjectB, PreCollisionIsJoint, PreCollisionGetJoint,
      PreCollisionGetAttributeA, PreCollisionGetAttributeB, PreCollisionGetFlags, PreCollisionGetIntersectingDepth,
      PreCollisionGetRestitution, PreCollisionGetFrictionCoefficient, nullptr, nullptr, PreCollisionGetPosition,
      PreCollisionV3GetPosition, PreCollisionGetNormal, PreCollisionV3GetNormal },
    { "PostCollision", false, PhysicsPostCollisionGetNext, nullptr, PostCollisionIsObjectA, PostCollisionGetObjectA,
      PostCollisionIsObjectB, PostCollisionGetObjectB, PostCollisionIsJoint, PostCollisionGetJoint,
      PostCollisionGetAttributeA, PostCollisionGetAttributeB, PostCollisionGetFlags,
      PostCollisionGetIntersectingDepth, nullptr, nullptr, PostCollisionGetImpulse, nullptr, PostCollisionGetPosition,
      PostCollisionV3GetPosition, PostCollisionGetNormal, PostCollisionV3GetNormal },
    { "Collision", true, nullptr, [](Collision*) { return CollisionOccurred(); },
      [](Collision*) { return CollisionIsObjectA(); }, [](Collision*) { return CollisionGetObjectA(); },
      [](Collision*) { return CollisionIsObjectB(); }, [](Collision*) { return CollisionGetObjectB(); },
      [](Collision*) { return CollisionIsJoint(); }, [](Collision*) { return CollisionGetJoint(); },
      [](Collision*) { return CollisionGetAttributeA(); }, [](Collision*) { return CollisionGetAttributeB(); },
      [](Collision*) { return CollisionGetFlags(); }, [](Collision*) { return CollisionGetIntersectingDepth(); },
      [](Collision*) { return CollisionGetRestitution(); },
      [](Collision*) { return CollisionGetFrictionCoefficient(); },
      [](Collision*) { return CollisionGetImpulse(); }, [](Collision*) { return CollisionGetTime(); },
      [](Collision*, float* x, float* y, float* z) { CollisionGetPosition(x, y, z); },
      [](Collision*, Vec3* v) { CollisionV3GetPosition(v); },
      [](Collision*, float* x, float* y, float* z) { CollisionGetNormal(x, y, z); },
      [](Collision*, Vec3* v) { CollisionV3GetNormal(v); } },
};

// Stand-ins for the bodies, the joint and the next point: only their addresses are read.
unsigned char s_objectA, s_objectB, s_joint, s_shapeB;
Collision s_next;

KQ::DynamicObject* ObjectA() { return reinterpret_cast<KQ::DynamicObject*>(&s_objectA); }
KQ::DynamicObject* ObjectB() { return reinterpret_cast<KQ::DynamicObject*>(&s_objectB); }
KQ::PhysicsJoint* Joint() { return reinterpret_cast<KQ::PhysicsJoint*>(&s_joint); }

// A distinct value in every field, a joint limit row among other flags.
Collision MarkedRecord()
{
    Collision c;
    c.v3Position = Marked(1.0f, 2.0f, 3.0f);
    c.v3Normal = Marked(4.0f, 5.0f, 6.0f);
    for (int i = 0; i < 3; ++i)
    {
        c.fAngularResponseA[i] = 100.0f + i;
        c.fAngularResponseB[i] = 200.0f + i;
    }
    c.fNormalResponseA = 300.0f;
    c.fNormalResponseB = 301.0f;
    c.nFlags = KQ::COLLISION_FLAG_JOINT_LIMIT | KQ::COLLISION_FLAG_STICKING | KQ::COLLISION_FLAG_POLYGON_HIT;
    c.pObjectA = ObjectA();
    c.pObjectB = ObjectB();
    c.pNext = &s_next;
    c.fRestitution = 0.125f;
    c.fCorrectionSpeed = 0.1875f;
    c.fImpulse = 0.25f;
    c.fFrictionCoefficient = 0.375f;
    c.fTime = 0.5f;
    c.fIntersectingDepth = 0.625f;
    c.nPolygonIndex = 17;
    c.pCollisionObjectA = reinterpret_cast<KQ::CollisionObject*>(&s_joint);
    c.pCollisionObjectB = reinterpret_cast<KQ::CollisionObject*>(&s_shapeB);
    c.nAttributeA = 11;
    c.nAttributeB = 0xFFFFFFFEu;                // an int of -2 to the host
    return c;
}

// The record the family reads: the callback's own, or gCOLLISION filled with it.
Collision* Present(const Family& family, Collision& record)
{
    if (!family.bRegister)
        return &record;
    gCOLLISION = record;
    return nullptr;
}

// The accessor's result, where the family has it.
template <class Result>
void ExpectIfPresent(Result (*get)(Collision*), Collision* pRecord, Result expected)
{
    if (get != nullptr)
    {
        EXPECT_EQ(expected, get(pRecord));
    }
}

void CheckPlainVector(void (*get)(Collision*, float*, float*, float*), Collision* pRecord, const Vec3& expected)
{
    gV3 = Marked(-1.0f, -1.0f, -1.0f);
    float x = 9, y = 9, z = 9;
    get(pRecord, &x, &y, &z);
    EXPECT_EQ(expected.x, x);
    EXPECT_EQ(expected.y, y);
    EXPECT_EQ(expected.z, z);
    EXPECT_TRUE(SameBits(expected, gV3));      // the whole vector, fourth float included
}

void CheckV3Vector(void (*get)(Collision*, Vec3*), Collision* pRecord, const Vec3& expected)
{
    Vec3 out = Marked(9, 9, 9);
    get(pRecord, &out);
    EXPECT_TRUE(SameBits(expected, out));
}
} // namespace

TEST(FlatContacts, EachAccessorReadsItsOwnField)
{
    for (const Family& family : k_families)
    {
        SCOPED_TRACE(family.pName);
        Collision record = MarkedRecord();
        Collision* pRecord = Present(family, record);
        ExpectIfPresent(family.pNext, pRecord, &s_next);
        ExpectIfPresent(family.pOccurred, pRecord, 0);
        EXPECT_EQ(1, family.pIsObjectA(pRecord));
        EXPECT_EQ(ObjectA(), family.pGetObjectA(pRecord));
        EXPECT_EQ(1, family.pIsObjectB(pRecord));
        EXPECT_EQ(ObjectB(), family.pGetObjectB(pRecord));
        EXPECT_EQ(1, family.pIsJoint(pRecord));
        EXPECT_EQ(Joint(), family.pGetJoint(pRecord));
        EXPECT_EQ(11, family.pAttributeA(pRecord));
        EXPECT_EQ(-2, family.pAttributeB(pRecord));
        EXPECT_EQ(static_cast<int>(record.nFlags), family.pFlags(pRecord));
        EXPECT_EQ(0.625f, family.pDepth(pRecord));
        ExpectIfPresent(family.pRestitution, pRecord, 0.125f);
        ExpectIfPresent(family.pFriction, pRecord, 0.375f);
        ExpectIfPresent(family.pImpulse, pRecord, 0.25f);
        ExpectIfPresent(family.pTime, pRecord, 0.5f);
        CheckPlainVector(family.pPosition, pRecord, record.v3Position);
        CheckV3Vector(family.pV3Position, pRecord, record.v3Position);
        CheckPlainVector(family.pNormal, pRecord, record.v3Normal);
        CheckV3Vector(family.pV3Normal, pRecord, record.v3Normal);

        // The hit bit alone makes CollisionOccurred 1.
        record.nFlags = KQ::COLLISION_FLAG_OCCURRED;
        pRecord = Present(family, record);
        ExpectIfPresent(family.pOccurred, pRecord, 1);
        EXPECT_EQ(0x40, family.pFlags(pRecord));
    }
}

// A row is a joint's when a flag of 0x30 is set; IsJoint also wants the joint in the shape-A field, GetJoint only the
// flag. A shape contact carrying a part in that field is no joint.
TEST(FlatContacts, OnlyJointRowsGiveTheirJoint)
{
    struct RowCase { const char* pName; unsigned int nFlags; bool bJointField; int nIsJoint; bool bGivesJoint; };
    const RowCase cases[] =
    {
        { "joint limit row", KQ::COLLISION_FLAG_JOINT_LIMIT, true, 1, true },
        { "positional joint row", KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_BILATERAL, true, 1, true },
        { "shape contact with its part", KQ::COLLISION_TYPE_SHAPE | KQ::COLLISION_FLAG_STABLE, true, 0, false },
        { "joint row without its joint", KQ::COLLISION_FLAG_JOINT, false, 0, false },
        { "angular row alone", KQ::COLLISION_FLAG_ANGULAR_ONLY, true, 0, false },
    };
    for (const Family& family : k_families)
    {
        for (const RowCase& c : cases)
        {
            SCOPED_TRACE(std::string(family.pName) + ", " + c.pName);
            Collision record = MarkedRecord();
            record.nFlags = c.nFlags;
            record.pCollisionObjectA = c.bJointField ? reinterpret_cast<KQ::CollisionObject*>(&s_joint) : nullptr;
            Collision* pRecord = Present(family, record);
            EXPECT_EQ(c.nIsJoint, family.pIsJoint(pRecord));
            EXPECT_EQ(c.bGivesJoint ? Joint() : nullptr, family.pGetJoint(pRecord));
        }
    }
}

// Missing bodies read as 0 and null, not as the bits of a pointer.
TEST(FlatContacts, ARecordWithoutBodiesReportsNone)
{
    for (const Family& family : k_families)
    {
        SCOPED_TRACE(family.pName);
        Collision record = MarkedRecord();
        record.pObjectA = nullptr;
        record.pObjectB = nullptr;
        Collision* pRecord = Present(family, record);
        EXPECT_EQ(0, family.pIsObjectA(pRecord));
        EXPECT_EQ(nullptr, family.pGetObjectA(pRecord));
        EXPECT_EQ(0, family.pIsObjectB(pRecord));
        EXPECT_EQ(nullptr, family.pGetObjectB(pRecord));
    }
}

// A host walks a contact's points from the first to the last, where the next is null.
TEST(FlatContacts, TheWalkOfAContactsPointsEndsAtNull)
{
    Collision points[3];
    points[0].pNext = &points[1];
    points[1].pNext = &points[2];
    int count = 0;
    for (Collision* pPoint = &points[0]; pPoint; pPoint = PhysicsPostCollisionGetNext(pPoint))
        ++count;
    EXPECT_EQ(3, count);
    EXPECT_EQ(nullptr, PreCollisionGetNext(&points[2]));
}

// A null record reports zero from every accessor of the two callback families and leaves the registers alone.
TEST(FlatContacts, ANullRecordReportsZero)
{
    for (const Family& family : k_families)
    {
        if (family.bRegister)
            continue;
        SCOPED_TRACE(family.pName);
        const FlatTest::Registers before = FlatTest::Registers::Mark();
        EXPECT_EQ(nullptr, family.pNext(nullptr));
        EXPECT_EQ(0, family.pIsObjectA(nullptr));
        EXPECT_EQ(nullptr, family.pGetObjectA(nullptr));
        EXPECT_EQ(0, family.pIsObjectB(nullptr));
        EXPECT_EQ(nullptr, family.pGetObjectB(nullptr));
        EXPECT_EQ(0, family.pIsJoint(nullptr));
        EXPECT_EQ(nullptr, family.pGetJoint(nullptr));
        EXPECT_EQ(0, family.pAttributeA(nullptr));
        EXPECT_EQ(0, family.pAttributeB(nullptr));
        EXPECT_EQ(0, family.pFlags(nullptr));
        EXPECT_EQ(0.0f, family.pDepth(nullptr));
        ExpectIfPresent(family.pRestitution, nullptr, 0.0f);
        ExpectIfPresent(family.pFriction, nullptr, 0.0f);
        ExpectIfPresent(family.pImpulse, nullptr, 0.0f);
        FlatTest::Out plain, v3;
        family.pPosition(nullptr, &plain.x, &plain.y, &plain.z);
        family.pV3Position(nullptr, &v3.v);
        EXPECT_TRUE(plain.ZeroPlain() && v3.ZeroV3());
        plain = FlatTest::Out();
        v3 = FlatTest::Out();
        family.pNormal(nullptr, &plain.x, &plain.y, &plain.z);
        family.pV3Normal(nullptr, &v3.v);
        EXPECT_TRUE(plain.ZeroPlain() && v3.ZeroV3());
        EXPECT_TRUE(FlatTest::SameRegisters(before, FlatTest::Registers::Now()));
    }
}
