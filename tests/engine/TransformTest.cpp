// World positions follow every move of an ancestor, however the reads and moves of a
// hierarchy interleave: a transform skips marking children nobody has read since, and
// that shortcut must never leave a child behind.
#include "tests/engine/SceneFixture.h"

namespace enginetest {
namespace {

using engine::Transform;
using engine::Vec3;

class TransformTest : public SceneTest {
protected:
    Transform& Make(const char* name, Transform* parent, Vec3 local) {
        Transform& t = scene.CreateObject(name, parent).GetTransform();
        t.SetLocalPosition(local);
        return t;
    }
};

TEST_F(TransformTest, ChildrenFollowMovesWhetherOrNotTheyWereReadBetween) {
    Transform& root = Make("root", nullptr, {0, 0, 0});
    Transform& mover = Make("mover", &root, {1, 0, 0});
    Transform& read = Make("read", &mover, {0, 1, 0});
    Transform& unread = Make("unread", &mover, {0, 0, 1});
    Transform& deep = Make("deep", &unread, {0, 0, 2});

    for (int step = 1; step <= 5; ++step) {
        mover.SetPosition({static_cast<float>(step), 0, 0});
        EXPECT_EQ(read.Position(), (Vec3{static_cast<float>(step), 1, 0})) << "step " << step;
    }
    EXPECT_EQ(unread.Position(), (Vec3{5, 0, 1})) << "a child left unread while its parent moved";
    EXPECT_EQ(deep.Position(), (Vec3{5, 0, 3}));

    // Only the grandchild is read; then the root moves: every level follows.
    root.SetPosition({0, 10, 0});
    EXPECT_EQ(deep.Position(), (Vec3{5, 10, 3}));
    mover.SetLocalPosition({-1, 0, 0});
    EXPECT_EQ(deep.Position(), (Vec3{-1, 10, 3}));
    EXPECT_EQ(read.Position(), (Vec3{-1, 11, 0}));
}

TEST_F(TransformTest, AChildMovedToAnotherParentFollowsItsNewParent) {
    Transform& a = Make("a", nullptr, {0, 0, 0});
    Transform& b = Make("b", nullptr, {10, 0, 0});
    Transform& child = Make("child", &a, {1, 0, 0});
    EXPECT_EQ(child.Position(), (Vec3{1, 0, 0}));
    b.Position(); // b has never had a child read

    child.SetParent(&b);
    EXPECT_EQ(child.Position(), (Vec3{1, 0, 0})) << "the world position stays";
    b.SetPosition({20, 0, 0});
    EXPECT_EQ(child.Position(), (Vec3{11, 0, 0}));
    a.SetPosition({-5, 0, 0});
    EXPECT_EQ(child.Position(), (Vec3{11, 0, 0})) << "the old parent no longer moves it";
}

} // namespace
} // namespace enginetest
