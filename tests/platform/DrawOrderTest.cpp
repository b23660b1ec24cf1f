// Translucent things are drawn from the farthest to the nearest, as the scene's camera sees them.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/Camera.h"
#include "platform/engine/DrawOrder.h"
#include "tests/TestSession.h"

namespace {

std::string Order(const std::vector<DepthKey>& keys) {
    std::ostringstream s;
    for (const DepthKey& k : keys) s << k.index << " ";
    return s.str();
}

class DrawOrderTest : public GameTest {
protected:
    void SetUp() override { Boot(); }
};

TEST_F(DrawOrderTest, TranslucentThingsGoFarthestFirstAndTiesKeepTheirOrder) {
    const Camera& cam = *engine().mainCamera;
    const Vec3 eye = cam.gameObject().WorldPosition(), forward = cam.Forward();
    // The camera looks down at the board from the near side (small z): the far rows have larger z.
    struct Case {
        const char* what;
        std::vector<Vec3> positions;
        const char* expected;  // indices, farthest first
    };
    const Case cases[] = {
        {"rows of the board, near to far", {{3, 0, 0}, {3, 0, 4}, {3, 0, 8}}, "2 1 0 "},
        {"already far to near", {{0, 0, 8}, {0, 0, 4}, {0, 0, 0}}, "0 1 2 "},
        {"side by side at one depth keep their order", {{0, 0, 4}, {5, 0, 4}, {9, 0, 4}}, "0 1 2 "},
        {"a raised thing is nearer the camera", {{4, 0, 4}, {4, 3, 4}, {4, -3, 4}}, "2 0 1 "},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        std::vector<DepthKey> keys;
        for (size_t i = 0; i < c.positions.size(); ++i)
            keys.push_back({ViewDepth(c.positions[i], eye, forward), uint32_t(i)});
        SortBackToFront(keys);
        EXPECT_EQ(Order(keys), c.expected) << c.what;
    }
}

}  // namespace
