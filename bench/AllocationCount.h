// AllocationCount.h
//
// Counts the blocks a program takes from the heap, so that a scene program can fail a run whose timed steps
// allocated. Two counters: blocks asked of KQ::MemoryMgr (a hook installed by StartCountingKqBlocks), and every
// block asked of the C heap by anyone in the process (AllocationCount.cpp replaces malloc, calloc, realloc and the
// aligned forms, which global operator new goes through as well). Link AllocationCount.cpp into the program.
#pragma once

namespace KQBench
{
struct AllocationCounts
{
    long nKqBlocks;                 // KQ::MemoryMgr::Alloc calls since the hook went in
    long nHeapBlocks;               // malloc-family calls since the program started
};

// Installs the memory manager hook (which still takes its blocks from the system); false when the manager refuses.
bool StartCountingKqBlocks();
// Takes the hook out again; false when the manager refuses.
bool StopCountingKqBlocks();
AllocationCounts GetAllocationCounts();
} // namespace KQBench
