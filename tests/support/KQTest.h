// KQTest.h
//
// Support shared by every test program. The test main installs counting memory hooks before the first block is
// taken and a listener that, around every test, restores the process-wide state the library keeps (memory hooks,
// allocation failures, the random counters, the drawing pointers, the world-wide floats) and fails the test when
// the memory manager's outstanding count has moved: every test is also a leak check.
#pragma once

namespace KQTest
{
// Blocks handed out through the tests' allocation hook since the program started.
int GetAllocCount();

// The next `successes` allocations succeed, every later one returns null, until StopFailingAllocations (or the
// end of the test).
void FailAllocationsAfter(int successes);
void StopFailingAllocations();

// Allocations refused so far by FailAllocationsAfter.
int GetFailedAllocCount();

// The memory manager counts a refused allocation as outstanding: a test that provoked refusals squares the count
// for the leak check with one Free(nullptr) per refusal since failedBefore (a GetFailedAllocCount() reading).
// RefusedBlocks.h wraps this in a scope.
void SquareRefusedAllocations(int failedBefore);

// Puts back the tests' hooks and the state above; the listener calls it after every test. Returns false when the
// memory manager refuses the hooks (a test left it locked with blocks outstanding).
bool RestoreProcessState();

// Allocation and release through the tests' counting hook, for tests that install their own hook and chain to it.
void* CountingAlloc(unsigned size, unsigned align);
void CountingFree(void* pBlock);
} // namespace KQTest
