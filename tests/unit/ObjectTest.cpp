/*
 * Pins the base scene-graph node's behaviour using a recording child. Draw and update visit
 * children in insertion order, and draw hands every child the identity whatever matrix it
 * received. Children appended during an update are reached in that same pass, duplicate entries
 * are visited twice, and copies share the child pointers.
 */
#include "engine/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls it receives; may append a child to its parent while updated.
class Probe : public Object {
public:
    explicit Probe(std::vector<std::string>* log_, std::string tag_) : log(log_), tag(std::move(tag_)) {}

    void draw(glm::mat4 parent) override {
        log->push_back("draw " + tag);
        parents.push_back(parent);
    }
    // appendChild is cleared before addChild, so the child is appended only once even if this
    // probe is updated again in the same pass.
    void update() override {
        log->push_back("update " + tag);
        if (appendTo != nullptr && appendChild != nullptr) {
            Object* child = appendChild;
            appendChild = nullptr;
            appendTo->addChild(child);
        }
    }

    std::vector<std::string>* log;
    std::string tag;
    std::vector<glm::mat4> parents;
    Object* appendTo = nullptr;
    Object* appendChild = nullptr;
};

// Neither the root's position (5,6,7) nor the scaled, translated parent matrix reaches the
// children: each gets exactly glm::mat4(1.0f).
TEST(Object, DrawPassesTheIdentityToEachChildInOrder) {
    std::vector<std::string> log;
    Probe a(&log, "a");
    Probe b(&log, "b");
    Object root;
    root.transform.setPosition({5, 6, 7});
    root.addChild(&a);
    root.addChild(&b);
    glm::mat4 parent(2.0f);
    parent[3] = glm::vec4(1, 2, 3, 1);
    root.draw(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b"}));
    ASSERT_EQ(a.parents.size(), 1u);
    EXPECT_EQ(a.parents[0], glm::mat4(1.0f));
    EXPECT_EQ(b.parents[0], glm::mat4(1.0f));
}

// late is added by first's update and is still updated, so the child loop picks up entries
// appended while it runs.
TEST(Object, ChildAppendedDuringUpdateIsVisitedInTheSamePass) {
    std::vector<std::string> log;
    Object root;
    Probe first(&log, "first");
    Probe late(&log, "late");
    first.appendTo = &root;
    first.appendChild = &late;
    root.addChild(&first);
    root.update();
    EXPECT_EQ(log, (std::vector<std::string>{"update first", "update late"}));
}

TEST(Object, RepeatedChildIsVisitedTwice) {
    std::vector<std::string> log;
    Probe a(&log, "a");
    Object root;
    root.addChild(&a);
    root.addChild(&a);
    root.update();
    root.draw(glm::mat4(1.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "update a", "draw a", "draw a"}));
    EXPECT_EQ(root.children.size(), 2u);
}

TEST(Object, BaseOperations) {
    Object node;
    node.transform.setPosition({1, 2, 3});
    const glm::mat4 before = node.transform.getMatrix();
    EXPECT_EQ(node.getName(), "");
    // enable's argument leaves the transform matrix unchanged, and a node without children does
    // nothing on draw or update.
    node.enable({9, 9, 9});
    EXPECT_TRUE(node.active);
    EXPECT_EQ(node.transform.getMatrix(), before);
    node.disable();
    EXPECT_FALSE(node.active);
    node.draw(glm::mat4(1.0f)); // no children: nothing happens
    node.update();
}

TEST(Object, CopySharesChildPointersAndMatrix) {
    std::vector<std::string> log;
    Probe a(&log, "a");
    Object node;
    node.active = true;
    node.addChild(&a);
    node.transform.setPosition({4, 5, 6});
    const Object copy(node);
    EXPECT_TRUE(copy.active);
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_EQ(copy.children[0], &a);
    EXPECT_EQ(copy.transform.getMatrix(), node.transform.getMatrix());
}

// Deleting a Counted through an Object pointer bumps the counter, which requires Object's
// destructor to be virtual.
TEST(Object, DeletingThroughTheBasePointerRunsTheDerivedDestructor) {
    static int destroyed = 0;
    struct Counted : Object {
        ~Counted() override { ++destroyed; }
    };
    Object* node = new Counted();
    delete node;
    EXPECT_EQ(destroyed, 1);
}

} // namespace
