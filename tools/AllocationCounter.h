#pragma once

#include <cstddef>

// Counts every heap allocation of the process that links it (a benchmark, the tests) (the global operator new is replaced).
size_t AllocationCount();
// Those made on the calling thread only: what a call costs, whatever other threads do meanwhile.
size_t ThreadAllocationCount();
