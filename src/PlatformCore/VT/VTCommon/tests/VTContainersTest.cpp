#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "VTCommon/VTHash.hpp"
#include "VTCommon/VTPoolData.hpp"
#include "VTCommon/VTPoolObjRef.hpp"

namespace {

TEST(VTPoolObjRef, OrderEqualityAndKey)
{
    struct Case {
        VTPoolObjRef a, b;
        bool less, equal;
    };
    const Case cases[] = {
        {{1, 500}, {2, 0}, true, false},
        {{2, 3}, {2, 4}, true, false},
        {{2, 4}, {2, 4}, false, true},
        {{0xFFFE, 0}, {3, 0xFFFF}, false, false},  // unsigned: a large pool id orders last
        {{2, 0x8000}, {2, 0x7FFF}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.GetPoolId() << "," << c.a.GetObjectId());
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a <= c.b, c.less || c.equal);
        EXPECT_EQ(c.a >= c.b, !c.less);
        EXPECT_EQ(c.a > c.b, !c.less && !c.equal);
    }
    EXPECT_EQ(VTPoolObjRef(3, 7).GetKey(), 0x00030007u);

    // The order is what ordered sets of references rely on.
    std::set<VTPoolObjRef> refs{{2, 0}, {1, 500}, {1, 2}};
    EXPECT_EQ(refs.begin()->GetKey(), 0x00010002u);
    EXPECT_EQ(refs.rbegin()->GetKey(), 0x00020000u);
}

bool KnowsPoolOne(std::uint16_t pool, std::uint16_t object) { return pool == 1 && object == 10; }

TEST(VTPoolObjRef, NullAndDisplayable)
{
    VTPoolObjRef none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(none.IsDisplayable());
    EXPECT_TRUE(VTPoolObjRef(2, 0xFFFF).IsNull());
    EXPECT_TRUE(VTPoolObjRef(0xFFFF, 2).IsNull());
    EXPECT_FALSE(VTPoolObjRef(1, 10).IsNull());

    // Without the server nothing is displayable.
    EXPECT_FALSE(VTPoolObjRef(1, 10).IsDisplayable());
    VTPoolObjRefSetDisplayableProc(&KnowsPoolOne);
    EXPECT_TRUE(VTPoolObjRef(1, 10).IsDisplayable());
    EXPECT_FALSE(VTPoolObjRef(1, 11).IsDisplayable());
    EXPECT_FALSE(VTPoolObjRef(0xFFFF, 10).IsDisplayable());
    VTPoolObjRefSetDisplayableProc(nullptr);

    VTPoolObjRef copy;
    copy = VTPoolObjRef(4, 5);
    copy.SetObjectId(6);
    EXPECT_EQ(copy, VTPoolObjRef(4, 6));
}

TEST(VTPoolData, AppendIsAllOrNothing)
{
    VTPoolData data;
    const std::uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_FALSE(data.Append(bytes, 1));  // nothing allocated yet
    EXPECT_EQ(data.Buffer(), nullptr);

    ASSERT_NE(data.Allocate(16), nullptr);
    ASSERT_TRUE(data.Append(bytes, 8));
    EXPECT_FALSE(data.Append(bytes + 8, 10));
    EXPECT_EQ(data.Used(), 8u);
    EXPECT_EQ(data.Capacity(), 16u);
    EXPECT_TRUE(data.Append(bytes + 8, 8));
    EXPECT_EQ(std::memcmp(data.Buffer(), bytes, 16), 0);
    EXPECT_FALSE(data.Append(bytes, 1));

    // A fresh allocation starts over.
    ASSERT_NE(data.Allocate(0), nullptr);
    EXPECT_EQ(data.Capacity(), 0u);
    EXPECT_FALSE(data.Append(bytes, 1));
    EXPECT_TRUE(data.Append(bytes, 0));
    EXPECT_EQ(data.Used(), 0u);

    data.Clear();
    EXPECT_EQ(data.Buffer(), nullptr);
    EXPECT_EQ(data.Capacity(), 0u);
}

TEST(VTPoolData, LengthsNearTheWordLimitDoNotWrap)
{
    VTPoolData data;
    ASSERT_NE(data.Allocate(8), nullptr);
    const std::uint8_t bytes[4] = {};
    ASSERT_TRUE(data.Append(bytes, 4));
    EXPECT_FALSE(data.Append(bytes, 0xFFFFFFFFu));
    EXPECT_EQ(data.Used(), 4u);
}

// Counts its deletions, so a test sees exactly which objects the index freed.
class Counted {
public:
    Counted(std::uint16_t id, int& deleted) : m_id(id), m_deleted(deleted) {}
    virtual ~Counted() { ++m_deleted; }
    std::uint16_t GetObjectId() const { return m_id; }

private:
    std::uint16_t m_id;
    int& m_deleted;
};

TEST(VTHash, AddFindIterateRemove)
{
    int deleted = 0;
    auto* first = new Counted(7, deleted);
    auto* second = new Counted(7, deleted);
    auto* low = new Counted(2, deleted);
    auto* kept = new Counted(1, deleted);
    {
        VTHashOf<Counted> hash;
        EXPECT_EQ(hash.Add(first), 1u);
        EXPECT_EQ(hash.Add(second), 1u);  // a known id keeps the first object
        EXPECT_EQ(hash.Add(nullptr), 1u);
        EXPECT_EQ(hash.Find(7), first);
        EXPECT_EQ(hash.Add(low), 2u);
        EXPECT_EQ(hash.Find(3), nullptr);

        VTHashOf<Counted>::Iterator it;
        EXPECT_EQ(hash.GetFirst(it), low);
        EXPECT_EQ(hash.GetNext(it), first);
        EXPECT_EQ(hash.GetNext(it), nullptr);
        EXPECT_EQ(hash.GetNext(it), nullptr);

        EXPECT_FALSE(hash.RemoveById(99));
        EXPECT_EQ(deleted, 0);
        EXPECT_TRUE(hash.RemoveById(7));
        EXPECT_EQ(deleted, 1);
        EXPECT_FALSE(hash.RemoveById(7));
        EXPECT_EQ(deleted, 1);
        EXPECT_FALSE(hash.RemoveObject(nullptr));
        EXPECT_TRUE(hash.RemoveObject(low));
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(hash.Size(), 0u);

        hash.Add(kept);
        hash.Clear();
        EXPECT_EQ(deleted, 2);  // emptying leaves the objects to their owner
        EXPECT_EQ(hash.Find(1), nullptr);
        hash.Add(kept);
    }
    EXPECT_EQ(deleted, 2);  // so does destroying the index
    delete second;
    delete kept;
    EXPECT_EQ(deleted, 4);
}

}  // namespace
