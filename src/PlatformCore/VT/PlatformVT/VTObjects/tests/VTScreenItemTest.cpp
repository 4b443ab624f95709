/*
 * Checks how a tree of objects becomes a flat list of screen items and how the tree is verified
 * beforehand. Render walks from a parent to its children, narrows the clip rectangle at each level
 * and adds an item for each object that is still visible. The items carry flags that, together
 * with the shared record of the open drop-down, decide whether they accept input. CheckGraph
 * follows the same child links and reports cycles, excessive depth, missing children and types
 * that are not allowed.
 */
#include <gtest/gtest.h>

#include "OSWrapper/TaskDB.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;

namespace {

// The pool has number 20, which is why the expected references below read VTPoolObjRef(20, id).
// Rendering appends to the list, so a test clears it between runs that it counts separately.
class RenderTest : public ObjectsTest {
protected:
    VTObjectPool pool{20};
    VTScreenItemList list;
};

TEST_F(RenderTest, MaskTakesTheClipAndChildrenAreClippedToTheirParent)
{
    auto* mask = Add(pool, 1, new TestParent(VT_TYPE_DATA_MASK));
    mask->SetSizeForTest(10, 10);  // a mask's stored size does not count
    auto* container = Add(pool, 2, new TestParent(VT_TYPE_CONTAINER));
    container->SetSizeForTest(50, 50);
    auto* inner = Add(pool, 3, new TestDisplayable);
    inner->SetSizeForTest(100, 100);
    auto* selectable = Add(pool, 4, new TestDisplayable);
    selectable->SetSizeForTest(5, 5);
    // Children are linked by id with an offset from their parent: container 2 sits at the mask's
    // corner, and object 3 at (40, 40) inside the container.
    mask->AddChild(2, 0, 0);
    mask->AddChild(77, 0, 0);  // missing: skipped
    container->AddChild(3, 40, 40);

    // The mask's item is the clip; its children are clipped to its own
    // size, which the mask classes give as their area.
    const VTRect clip(160, 0, 480, 480);
    mask->Render(clip, list, 160, 0, true);
    // With the mask's own size at 10 by 10, the 50 by 50 container is cut to 10 by 10. Object 3
    // starts at 40 and falls outside, so only the mask and the container give items.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0)->GetRect(), clip);
    EXPECT_EQ(list.GetItem(0)->GetPoolObjRef(), VTPoolObjRef(20, 1));
    EXPECT_EQ(list.GetItem(1)->GetRect(), VTRect(160, 0, 10, 10));

    list.Clear();
    mask->SetSizeForTest(480, 480);
    mask->Render(clip, list, 160, 0, true);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetItem(0)->GetRect(), clip);
    EXPECT_EQ(list.GetItem(1)->GetRect(), VTRect(160, 0, 50, 50));
    // Object 3 lies at 160 + 40 = 200 and 0 + 40 = 40. Of its 100 by 100 size only 10 by 10
    // remain, because the container ends 50 from its own corner.
    EXPECT_EQ(list.GetItem(2)->GetRect(), VTRect(200, 40, 10, 10));
    EXPECT_EQ(list.GetItem(2)->GetX(), 200);
    EXPECT_EQ(list.GetItem(2)->GetY(), 40);
    // An index equal to the count is already out of range and gives nullptr.
    EXPECT_EQ(list.GetItem(3), nullptr);

    // Nothing at all for an empty clip; a child wholly outside adds nothing.
    list.Clear();
    mask->Render(VTRect(0, 0, 0, 480), list, 0, 0, true);
    EXPECT_EQ(list.GetCount(), 0u);
    // The container is 50 wide, so a child at 60 is outside it even though the clip is 800 wide.
    // The two items are the container and object 3.
    container->AddChild(4, 60, 0);
    container->Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
    EXPECT_EQ(list.GetCount(), 2u);

    // Position search through the children.
    std::int32_t x = 160, y = 0;
    // The coordinates go in as the position of the object searched from and come out as that of
    // the object found: 160 + 0 + 40 and 0 + 0 + 40.
    EXPECT_TRUE(mask->FindObjectPosition(3, x, y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 40);
    x = 0;
    y = 0;
    EXPECT_FALSE(mask->FindObjectPosition(99, x, y));
}

// Differs from its base only in being selectable, so the flags below come from that answer and
// from the arguments of Render.
class SelectableDisplayable : public TestDisplayable {
public:
    bool IsSelectable() const override { return true; }
};

TEST_F(RenderTest, CursorAndSelectableFlags)
{
    auto* field = Add(pool, 5, new SelectableDisplayable);
    field->SetSizeForTest(10, 10);
    const VTRect clip(0, 0, 800, 480);
    field->Render(clip, list, 0, 0, true);
    field->Render(clip, list, 0, 0, false);
    // The function hands out a reference to the record, so assigning to it is how a test opens a
    // drop-down. Any non-null reference will do; the field itself is object 5, not 9.
    VTOpenDropDownRecord() = VTPoolObjRef(20, 9);
    field->Render(clip, list, 0, 0, true);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(list.GetItem(0)->IsCursorItem());
    EXPECT_TRUE(list.GetItem(0)->IsSelectable());
    EXPECT_FALSE(list.GetItem(1)->IsCursorItem());
    // The last argument of Render controls only the cursor mark; the item stays selectable without
    // it.
    EXPECT_TRUE(list.GetItem(1)->IsSelectable());
    EXPECT_FALSE(list.GetItem(2)->IsCursorItem());  // a drop-down is open
    EXPECT_FALSE(list.GetItem(2)->IsSelectable());
}

TEST_F(ObjectsTest, ScreenItemListIsBoundedAndItemsAcceptInputByTheTable)
{
    VTScreenItemList list;
    VTScreenItem item;
    for (std::uint32_t i = 0; i < VTScreenItemList::kDefaultCapacity; ++i)
        ASSERT_TRUE(list.Add(item));
    // A full list refuses the item and keeps its count, so nothing is overwritten or grown.
    EXPECT_FALSE(list.Add(item));
    EXPECT_EQ(list.GetCount(), 10000u);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetItem(0), nullptr);

    const VTScreenItem fresh;
    EXPECT_FALSE(fresh.GetDitherFlag());
    EXPECT_EQ(fresh.GetBlendColour(), 255);
    EXPECT_FALSE(fresh.IsListItem());
    EXPECT_TRUE(fresh.GetPoolObjRef().IsNull());
    EXPECT_TRUE(fresh.GetRect().IsEmpty());

    struct Case {
        bool selectable;
        bool listEntry;
        VTPoolObjRef reference;
        bool dropDownOpen;
        bool accepts;
    };
    const VTPoolObjRef openList(20, 9);
    // A selectable item accepts input whether or not a drop-down is open, and a list entry only
    // while one is open. Any other item accepts it only if it refers to the open list itself. The
    // last row has the same object id 9 but pool 21, so both parts of the reference must match.
    const Case cases[] = {
        {true, false, VTPoolObjRef(20, 1), false, true},   {true, false, VTPoolObjRef(20, 1), true, true},
        {false, false, VTPoolObjRef(20, 1), false, false}, {false, false, VTPoolObjRef(20, 1), true, false},
        {false, true, VTPoolObjRef(20, 1), true, true},    {false, true, VTPoolObjRef(20, 1), false, false},
        {false, false, openList, true, true},              {false, false, VTPoolObjRef(21, 9), true, false},
    };
    for (const Case& c : cases) {
        // The record is set anew for each row, to a null reference when no drop-down is open, so
        // no row sees the state of the one before.
        VTOpenDropDownRecord() = c.dropDownOpen ? openList : VTPoolObjRef();
        VTScreenItem probe;
        probe.SetSelectableFlag(c.selectable);
        // Setting an index is what makes the item a list entry.
        if (c.listEntry)
            probe.SetListItemIndex(3);
        probe.SetReference(c.reference);
        EXPECT_EQ(probe.AcceptsInput(), c.accepts)
            << c.selectable << c.listEntry << c.reference.GetObjectId() << c.dropDownOpen;
    }
}

// --- Graph check ---

class GraphTest : public ObjectsTest {
protected:
    // A chain of containers 1 -> 2 -> ... -> levels.
    void BuildChain(std::uint16_t levels)
    {
        // Each parent is linked to the next id before that object exists. This works because
        // children are kept as ids and looked up later; the last level gets no child.
        for (std::uint16_t id = 1; id <= levels; ++id) {
            auto* parent = Add(pool, id, new TestParent);
            if (id < levels)
                parent->AddChild(static_cast<std::uint16_t>(id + 1), 0, 0);
        }
    }

    // On a thread of the task table, whose stack is what the server's
    // threads get.
    std::uint32_t CheckOnTaskThread(std::uint16_t top)
    {
        // Carries the arguments to the thread and the result back. It lives on this function's
        // stack, so the function must not return while the thread runs.
        struct Job {
            VTObjectPool* pool;
            std::uint16_t top;
            std::uint32_t result;
        } job{&pool, top, 0};
        EXPECT_EQ(TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks), SC_SUCCESS);
        ThreadHandle thread = TaskDBSpawnTask(
            TASKDB_GROUP_PLATFORM, 5600, TASKDB_NO_INDEX,
            [](void* argument) {
                auto* j = static_cast<Job*>(argument);
                VTGraphPath path;
                // All bits set allows every object type at the top. The path starts empty and
                // belongs to this one check.
                j->result = j->pool->FindObject(j->top)->CheckGraph(path, ~0ull);
            },
            1, &job);
        EXPECT_NE(thread, nullptr);
        // The wait keeps job alive for the thread and makes sure that the result is written before
        // it is read.
        if (thread != nullptr)
            WaitForThreadExit(thread);
        return job.result;
    }

    VTObjectPool pool{20};
};

TEST_F(GraphTest, ANestingOf499LevelsPassesAndOneMoreIsRejected)
{
    BuildChain(499);
    EXPECT_EQ(CheckOnTaskThread(1), 0u);
    EXPECT_EQ(pool.GetErrorCount(), 0u);

    Add(pool, 500, new TestParent);
    // Object 499 was the end of the chain, so this link makes the nesting 500 levels deep.
    static_cast<TestParent*>(pool.FindObject(499))->AddChild(500, 0, 0);
    EXPECT_EQ(CheckOnTaskThread(1), VT_RESULT_CIRCULAR);
    ASSERT_EQ(pool.GetErrorCount(), 1u);
    // An error packs the object id into the upper 16 bits, then one byte that the text shows as
    // two letters, then the error number. The object named is 499, the parent whose child went too
    // deep.
    EXPECT_EQ(pool.GetError(0), (499u << 16) | (34u << 8) | 45u);
    EXPECT_EQ(pool.FormatErrors(), "499-XX-45\r\n");
}

TEST_F(GraphTest, SelfContainmentMissingChildAndChildTypes)
{
    BuildChain(3);
    // Closes the loop 1 -> 2 -> 3 -> 1.
    static_cast<TestParent*>(pool.FindObject(3))->AddChild(1, 0, 0);
    VTGraphPath path;
    EXPECT_EQ(pool.FindObject(1)->CheckGraph(path, ~0ull), VT_RESULT_CIRCULAR);
    // The path is unwound even when the check fails, so the same one can be used for the checks
    // below.
    EXPECT_EQ(path.depth, 0u);
    ASSERT_EQ(pool.GetErrorCount(), 1u);
    EXPECT_EQ(pool.GetError(0), (1u << 16) | (3u << 8) | 2u);

    VTObjectPool other(21);
    auto* parent = Add(other, 7, new TestParent);
    parent->AddChild(8, 0, 0);
    parent->AddChild(9, 0, 0);
    Add(other, 9, new TestDisplayable(VT_TYPE_OUTPUT_STRING));
    // Child 8 does not exist in this pool. The error is listed against the parent 7 that refers to
    // it.
    EXPECT_EQ(parent->CheckGraph(path, ~0ull), VT_RESULT_BAD_REFERENCE);
    ASSERT_EQ(other.GetErrorCount(), 1u);
    EXPECT_EQ(other.FormatErrors(), "7-CO-41\r\n");

    // The allowed masks narrow on the way down.
    parent->allowed = ~(1ull << VT_TYPE_OUTPUT_STRING);
    parent->AddChild(8, 0, 0);  // still missing, but the type test decides first
    Add(other, 8, new TestDisplayable(VT_TYPE_LINE));
    EXPECT_EQ(parent->CheckGraph(path, ~0ull), VT_RESULT_INVALID_ATTRIBUTE);
    // The caller's mask now holds only the data mask bit, which covers neither the line nor the
    // output string.
    EXPECT_EQ(parent->CheckGraph(path, 1ull << VT_TYPE_DATA_MASK), VT_RESULT_INVALID_ATTRIBUTE);

    // A macro reference that names no macro.
    auto* withMacro = Add(other, 10, new TestDisplayable);
    withMacro->AddMacro(1, 200);
    EXPECT_EQ(withMacro->CheckGraph(path, ~0ull), VT_RESULT_INVALID_ATTRIBUTE);
    // Adding the macro is enough to mend the reference, as ids are looked up anew at each check.
    Add(other, 200, new VTMacro);
    EXPECT_EQ(withMacro->CheckGraph(path, ~0ull), 0u);
}

TEST_F(GraphTest, RenderingAPointerCycleStopsInsteadOfOverflowing)
{
    // A parent listing itself can only come from code, never an accepted
    // pool; rendering and searching must still end.
    auto* parent = Add(pool, 1, new TestParent);
    parent->SetSizeForTest(10, 10);
    parent->AddChild(1, 0, 0);
    VTScreenItemList list;
    parent->Render(VTRect(0, 0, 800, 480), list, 0, 0, false);
    // The object sits on itself at offset (0, 0), so clipping never ends the walk and only a limit
    // on depth can. More than 400 items show that the walk is not stopped at the first repeat.
    EXPECT_GT(list.GetCount(), 400u);
    std::int32_t x = 0, y = 0;
    // Id 2 is not in the cycle, so the search cannot end early by finding it.
    EXPECT_FALSE(parent->FindObjectPosition(2, x, y));
}

} // namespace
