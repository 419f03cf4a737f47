// IndexConformanceHarness.h
//
// What the conformance tests share: an index of the factory table with its objects, filed in the order the world
// files bodies, and the tally of what many queries reported against the brute-force truth.
#pragma once
#include "spatial/IndexConformance.h"
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace KQTest
{
// The world an index is set up for, with the set-up parameters every index takes.
struct Scenario
{
    const char* pName;
    KQ::AABB worldBox;
    float fMinCellSize;
    int nMaxMemory;
    bool bSelective;                                // fine enough that queries report a small share of the objects
};

inline void PrintTo(const Scenario& scenario, std::ostream* pStream)
{
    *pStream << scenario.pName;
}

// The index with its objects, filed in the order the world files bodies.
class Harness
{
public:
    Harness(const IndexFactory& factory, const Scenario& scenario) : m_factory(factory)
    {
        m_pIndex = factory.pCreate(scenario.worldBox, scenario.fMinCellSize, scenario.nMaxMemory);
    }
    ~Harness()
    {
        for (auto& pObject : m_objects)
            Leave(*pObject);
        m_factory.pDestroy(m_pIndex);
    }

    TestObject& Make(const KQ::AABB& box, float localScale = 1.0f)
    {
        m_objects.emplace_back(new TestObject());
        m_objects.back()->SetBox(box, localScale);
        return *m_objects.back();
    }
    void Enter(TestObject& object)
    {
        m_pIndex->InitialiseSpaceDivisionObject(object);
        m_pIndex->Add(object);
        m_filed.insert(&object);
    }
    void Move(TestObject& object, const KQ::AABB& box, float localScale = 1.0f)
    {
        m_pIndex->Remove(object);
        object.SetBox(box, localScale);
        m_pIndex->Add(object);
    }
    void Leave(TestObject& object)
    {
        if (!m_filed.erase(&object))
            return;
        m_pIndex->Remove(object);
        m_pIndex->FinaliseSpaceDivisionObject(object);
    }

    std::string Check() const
    {
        return m_factory.pCheck(*m_pIndex, std::vector<const KQ::SpaceDivisionObject*>(m_filed.begin(), m_filed.end()));
    }

    KQ::SpaceDivision* m_pIndex;
    std::vector<std::unique_ptr<TestObject>> m_objects;
    std::set<const KQ::SpaceDivisionObject*> m_filed;

private:
    const IndexFactory& m_factory;
};

// Tallies over many queries: true overlaps, candidates, and the faults found.
struct Tally
{
    int nTrue = 0;
    int nCandidates = 0;
    int nMissed = 0;
    int nTwice = 0;
    int nStrangers = 0;

    template <class Truth>
    void Add(const Harness& harness, const Reported& reported, Truth truth)
    {
        std::map<const KQ::SpaceDivisionObject*, int> counts;
        for (const KQ::SpaceDivisionObject* pCandidate : reported.candidates)
        {
            if (++counts[pCandidate] == 2)
                ++nTwice;
            if (!harness.m_filed.count(pCandidate))
                ++nStrangers;
        }
        nCandidates += static_cast<int>(reported.candidates.size());
        for (const KQ::SpaceDivisionObject* pObject : harness.m_filed)
        {
            if (!truth(static_cast<const TestObject&>(*pObject).m_worldBox))
                continue;
            ++nTrue;
            if (!counts.count(pObject))
                ++nMissed;
        }
    }
};

inline void ExpectSound(const Tally& tally, const char* pWhat)
{
    SCOPED_TRACE(pWhat);
    EXPECT_EQ(0, tally.nMissed) << "of " << tally.nTrue << " true overlaps";
    EXPECT_EQ(0, tally.nTwice);
    EXPECT_EQ(0, tally.nStrangers);
}
} // namespace KQTest
