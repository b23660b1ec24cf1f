#include "platform/engine/DrawOrder.h"

#include <algorithm>

void SortBackToFront(std::vector<DepthKey>& keys) {
    // A plain sort with the collection order as the tie-break: stable without a stable sort's
    // heap memory.
    std::sort(keys.begin(), keys.end(), [](const DepthKey& a, const DepthKey& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
    });
}
