/*
 * Builds Newton tree collisions from OBJModel faces and checks both the stored data and how a ball
 * behaves on them. Each test fills or loads the fixture's model, asks newtonCollisionInWorld for
 * the tree, then reads the tree's fields or steps the world. Where a body uses the tree, it is
 * created before the requester's reference is released, so the count never reaches zero. The
 * gravity and fastestApproach globals outlive a test, so a value set in one is still there for the
 * next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "model/OBJModel.h"
#include "physics/NewtonInternal.h"
#include "tests/physics_support.h"

namespace {

class TreeTest : public ::testing::Test {
  protected:
    void TearDown() override { NewtonDestroy(world); }

    // The vertex's index is its place in the call order, starting at 0, and the faces refer to it
    // by that number.
    void addVertex(float x, float y, float z) {
        Vector& v = model->vertices[model->vertexCount++];
        v.x = x;
        v.y = y;
        v.z = z;
    }
    // Indices are stored unchecked, so a test can name a vertex that does not exist.
    void addFace(int a, int b, int c) {
        Face& f = model->faces[model->faceCount++];
        f.vertex[0] = a;
        f.vertex[1] = b;
        f.vertex[2] = c;
    }

    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    std::unique_ptr<OBJModel> model = std::make_unique<OBJModel>();
};

// Does nothing when called, since only its address is compared.
void onTreeHit(const NewtonBody*, const NewtonBody*, const float*, int, int, const int*) {}

} // namespace

TEST_F(TreeTest, FacesReachTheKitInOrderWithTheirOwnWinding) {
    addVertex(0, 0, 0);
    addVertex(1, 0, 0);
    addVertex(0, 1, 0);
    addVertex(5, 6, 7);
    addFace(0, 1, 2);
    // Names its corners in falling order, so sorting or rewinding them would show up in the
    // expected list.
    addFace(3, 2, 1);
    addFace(0, 1, 9); // an index past the positions: not read
    addFace(2, 0, 3);

    // The caller's callback reaches the kit as it is.
    NewtonCollision* tree = model->newtonCollisionInWorld(world, onTreeHit);

    ASSERT_EQ(model->collision, tree);
    EXPECT_EQ(tree->treeCallback, &onTreeHit);
    EXPECT_EQ(tree->kind, NewtonCollision::Kind::tree);
    EXPECT_TRUE(tree->built);
    // This one reference is the requester's to release.
    EXPECT_EQ(tree->references, 1);
    // One row per kept face, nine floats each. The face with index 9 leaves no gap, because only
    // vertices 0 to 3 exist.
    const std::vector<float> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, //
                                         5, 6, 7, 0, 1, 0, 1, 0, 0, //
                                         0, 1, 0, 0, 0, 0, 5, 6, 7};
    EXPECT_EQ(tree->faceVertices, expected);
    EXPECT_EQ(tree->faceAttributes, std::vector<int>(3, NewtonMaterialGetDefaultGroupID(world)));
}

TEST_F(TreeTest, SecondRequestReturnsTheSameTreeWithoutBuilding) {
    addVertex(0, 0, 0);
    addVertex(1, 0, 0);
    addVertex(0, 1, 0);
    addFace(0, 1, 2);
    NewtonCollision* first = model->newtonCollisionInWorld(world, nullptr);
    NewtonWorld* other = NewtonCreate(nullptr, nullptr);
    // A rebuild would pick up this extra face and give two attributes instead of one.
    addFace(2, 1, 0);

    // The tree is remembered by the model alone, so even another world gets the first one back.
    EXPECT_EQ(model->newtonCollisionInWorld(other, nullptr), first);
    EXPECT_EQ(model->newtonCollisionInWorld(world, nullptr), first);
    EXPECT_TRUE(other->collisions.empty());
    EXPECT_EQ(first->faceAttributes.size(), 1u);
    // Asking again adds no reference, so one release is enough however often the tree was
    // requested.
    EXPECT_EQ(first->references, 1);
    NewtonDestroy(other);
}

TEST_F(TreeTest, EmptyModelStillGetsAWorkingTree) {
    NewtonCollision* tree = model->newtonCollisionInWorld(world, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->built);
    EXPECT_TRUE(tree->faceVertices.empty());

    // A body can hold it, and it stops nothing.
    NewtonCreateBody(world, tree);
    NewtonReleaseCollision(world, tree);
    NewtonBody* ball = physics_test::makeBall(world, 0.4f, 0.0f, 0.0f, 0.5f);
    // Half a second of free fall is more than a metre at 9.8, far more than the 0.5 needed to pass
    // zero.
    for (int i = 0; i < 30; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    EXPECT_LT(physics_test::position(ball)[2], 0.0f);
}

TEST_F(TreeTest, TheBodyKeepsTheTreeAfterTheRequesterReleasesIt) {
    addVertex(-5, -5, 0);
    addVertex(5, -5, 0);
    addVertex(0, 5, 0);
    addFace(0, 1, 2);
    NewtonCollision* tree = model->newtonCollisionInWorld(world, nullptr);
    NewtonCreateBody(world, tree);
    NewtonReleaseCollision(world, tree);
    // The ball below still lands, so the tree must own copies of the vertices.
    model.reset(); // the model holds no reference of its own
    EXPECT_EQ(tree->references, 1);

    NewtonBody* ball = physics_test::makeBall(world, 0.4f, 0.0f, 0.0f, 0.5f);
    for (int i = 0; i < 60; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    // A ball of radius 0.4 resting on the plane z = 0 has its centre at 0.4.
    EXPECT_NEAR(physics_test::position(ball)[2], 0.4f, 0.01f);
}

TEST_F(TreeTest, BrokenAndFlatFacesAreLeftOutOfTheCollision) {
    addVertex(-5, -5, 0);
    addVertex(5, -5, 0);
    addVertex(0, 5, 0);
    addVertex(std::numeric_limits<float>::quiet_NaN(), 0, 3);
    addVertex(1, 1, 1);
    addFace(0, 3, 1); // not a number
    addFace(4, 4, 4); // no area
    addFace(0, 4, 4);
    addFace(0, 1, 2);
    NewtonCollision* tree = model->newtonCollisionInWorld(world, nullptr);
    // All four faces are handed over, and the unusable ones are dropped later, when the tree makes
    // its index list.
    EXPECT_EQ(tree->faceAttributes.size(), 4u);
    // Three skipped faces take up vertices 0 to 8, so the fourth face owns 9, 10 and 11.
    EXPECT_EQ(tree->indices, (std::vector<int>{9, 10, 11}));

    NewtonCreateBody(world, tree);
    NewtonReleaseCollision(world, tree);
    NewtonBody* ball = physics_test::makeBall(world, 0.4f, 0.0f, 0.0f, 0.5f);
    for (int i = 0; i < 60; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    EXPECT_NEAR(physics_test::position(ball)[2], 0.4f, 0.01f);
}

// The game's ball dropped on the game's maze and tilted against its walls:
// once it rests, no contact is fast enough to sound a bump.
TEST_F(TreeTest, TheBallRestsQuietlyAgainstTheMazesWalls) {
    model->initWithFile(TILTWELL_MAZE_PATH);
    // A maze that failed to load would still give a tree, but one that stops nothing.
    ASSERT_GT(model->faceCount, 0);
    NewtonCollision* tree = model->newtonCollisionInWorld(world, nullptr);
    NewtonCreateBody(world, tree);
    NewtonReleaseCollision(world, tree);
    NewtonMaterialSetDefaultFriction(world, 0, 0, 2.0f, 0.5f);
    NewtonMaterialSetDefaultElasticity(world, 0, 0, 0.2f);
    NewtonMaterialSetDefaultSoftness(world, 0, 0, 0.8f);
    NewtonMaterialSetCollisionCallback(world, 0, 0, nullptr, nullptr, physics_test::noteApproach,
                                       nullptr);
    struct Pull {
        float x, y;
    };
    // Pulls towards -x, towards -y and into both at once, so the ball leans on different walls.
    for (Pull pull : {Pull{-1.96f, 0.0f}, Pull{0.0f, -1.96f}, Pull{-2.5f, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << "pull " << pull.x << ", " << pull.y);
        physics_test::gravity[0] = pull.x;
        physics_test::gravity[1] = pull.y;
        physics_test::gravity[2] = -19.6f;
        NewtonBody* ball = physics_test::makeBall(world, 0.4f, -4.0f, 4.0f, 2.0f);
        for (int i = 0; i < 300; ++i)
            NewtonUpdate(world, 1.0f / 60.0f);
        // The first five seconds hold the drop and the slide into the wall, so the maximum is
        // cleared before the quiet five seconds are measured.
        physics_test::fastestApproach = 0.0f;
        float settled = physics_test::position(ball)[2];
        for (int i = 0; i < 300; ++i)
            NewtonUpdate(world, 1.0f / 60.0f);
        EXPECT_LT(physics_test::fastestApproach, 0.1f);
        EXPECT_NEAR(physics_test::position(ball)[2], settled, 0.001f);
        float away[16];
        physics_test::translation(away, 100.0f, 100.0f, 100.0f);
        NewtonBodySetMatrix(ball, away); // out of the next case's way
        // makeBall turned sleeping off, and the parked ball no longer needs to stay awake.
        NewtonBodySetAutoFreeze(ball, 1);
        physics_test::gravity[2] = 0.0f;
    }
}
