#pragma once

#include <cstddef>

// Counts every heap allocation of the benchmark process (the global operator new is replaced).
size_t AllocationCount();
