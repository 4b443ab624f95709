#include <atomic>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCDataObjectFactory.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCDataObjectManagerList.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

using ipctest::LogCapture;
using ipctest::ReceiveRaw;

constexpr std::uint32_t MT_TEST_OBJECT = 0x02050300;

// A data object kind: 1024 words that a writer fills with one value, so a
// reader that sees two different values has seen a half-written copy.
class TestObject : public IPCCommonDataObject {
public:
    static constexpr std::size_t kWords = 1024;
    explicit TestObject(IPCDataObjectManager* owner) : IPCCommonDataObject(owner) {}
    std::uint32_t GetMessageType() const override { return MT_TEST_OBJECT; }
    std::uint32_t GetObjectSize() const override { return sizeof(TestObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(words); }
    void Fill(std::uint32_t v)
    {
        for (auto& w : words)
            w = v;
    }
    bool Consistent(std::uint32_t* value) const
    {
        for (auto w : words)
            if (w != words[0])
                return false;
        *value = words[0];
        return true;
    }
    std::uint32_t words[kWords] = {};
};

// Hands out at most `limit` copies, as an exhausted partition would.
class LimitedFactory : public IPCDataObjectFactoryT<TestObject> {
public:
    explicit LimitedFactory(int limit) : m_limit(limit) {}
    IPCDataObject* Create(IPCDataObjectManager* manager) override
    {
        return m_made < m_limit ? (++m_made, IPCDataObjectFactoryT<TestObject>::Create(manager)) : nullptr;
    }
    int m_made = 0;
    int m_limit;
};

std::uint32_t IndexOf(const IPCDataObjectManager& m, const IPCDataObject* copy)
{
    for (std::int32_t i = 0; i < m.GetCopyCount(); ++i)
        if (m.GetCopy(i) == copy)
            return std::uint32_t(i);
    return 99;
}

IPCCommonDataRegistrationMessage Registration(std::uint32_t queue)
{
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.ConsumerQueueId = queue;
    reg.SubscribedType = MT_TEST_OBJECT;
    reg.DomainId = std::int32_t(SELF_DOMAIN_ID);
    return reg;
}

std::vector<std::uint8_t> Copy(const std::uint8_t* message)
{
    return std::vector<std::uint8_t>(message, message + IPC_UPDATE_MESSAGE_BUFFER_SIZE);
}

TEST(IPCDataObjectManager, ThreeCopiesRotateWithRisingChangeCounts)
{
    IPCDataObjectFactoryT<TestObject> factory;
    IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), 3, &factory, false);
    ASSERT_EQ(manager.GetCopyCount(), 3);
    EXPECT_EQ(manager.GetPublishedObject(), nullptr);

    struct Step {
        std::uint32_t published, publishedCount, nextWrite, nextCount;
    } steps[] = {{0, 1, 1, 2}, {1, 2, 2, 3}, {2, 3, 0, 4}, {0, 4, 1, 5}};
    auto* first = static_cast<TestObject*>(manager.GetCurrentObject());
    EXPECT_EQ(first->GetChangeCount(), 1u);
    for (const Step& s : steps) {
        IPCDataObject* write = manager.GetCurrentObject();
        const std::uint8_t* msg = write->GetUpdateMessage();  // formats and publishes
        EXPECT_EQ(IndexOf(manager, manager.GetPublishedObject()), s.published);
        EXPECT_EQ(IndexOf(manager, manager.GetCurrentObject()), s.nextWrite);
        EXPECT_EQ(static_cast<TestObject*>(manager.GetCurrentObject())->GetChangeCount(), s.nextCount);

        IPCMessage m(msg, IPC_UPDATE_MESSAGE_BUFFER_SIZE);
        EXPECT_EQ(m.Type(), MT_TEST_OBJECT);
        EXPECT_EQ(m.Length(), 32u) << "key at 20, pointer-width address at 24";
        EXPECT_EQ(m.Word(20), s.publishedCount);
        EXPECT_EQ(m.As<IPCDataObjectUpdateMessage>().DataObject, write);
    }
    // Only the write copy may be published.
    EXPECT_EQ(manager.GetPublishedObject()->Publish(-1, 0, nullptr), SC_PARAMETER_ERROR);
}

TEST(IPCDataObjectManager, HeldMessageTellsWhenItsCopyIsSupersededAndRecycled)
{
    IPCDataObjectFactoryT<TestObject> factory;
    IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), 3, &factory, false);
    const auto firstMsg = Copy(manager.GetCurrentObject()->GetUpdateMessage());  // first publication
    {
        IPCDataObjectAccessor a(firstMsg.data());
        EXPECT_TRUE(a.IsValid());
        EXPECT_TRUE(a.IsValidCopy());
    }
    manager.GetCurrentObject()->GetUpdateMessage();  // second
    {
        IPCDataObjectAccessor a(firstMsg.data());
        EXPECT_FALSE(a.IsValid()) << "a newer copy is published";
        EXPECT_TRUE(a.IsValidCopy()) << "but this copy still holds its version";
    }
    manager.GetCurrentObject()->GetUpdateMessage();  // third: copy 0 is the write copy again
    {
        IPCDataObjectAccessor a(firstMsg.data());
        EXPECT_FALSE(a.IsValidCopy());
        EXPECT_TRUE(a.IsValid()) << "re-prepared for writing";
    }
    IPCDataObjectAccessor none;
    EXPECT_TRUE(none.IsValid());
    EXPECT_FALSE(none.IsValidCopy());
}

TEST(IPCDataObjectManager, TooFewCopiesLeaveAManagerWithoutCopies)
{
    LogCapture log;
    testsupport::AssertionRecorder asserts;
    LimitedFactory one(1);
    IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), 3, &one, false);
    EXPECT_EQ(manager.GetCopyCount(), 0);
    EXPECT_EQ(manager.GetCurrentObject(), nullptr);
    EXPECT_TRUE(log.Contains("Severe Log|IPC: ERROR - IPCDataObjectManager constructor failed, out of room in "
                             "ManagedDataObjects[] (NumManagedDataObjects=1)\n"));
    EXPECT_TRUE(log.Contains("Severe Log|IPC: ERROR - IPCDataObjectManager constructor failed, "
                             "NumManagedDataObjects < 2 (NumManagedDataObjects=1)\n"));

    LimitedFactory two(2);
    IPCDataObjectManager enough(IPCDataObjectKey(MT_TEST_OBJECT), 5, &two, false);
    EXPECT_EQ(enough.GetCopyCount(), 2) << "two copies still rotate";

    IPCDataObjectManager none(IPCDataObjectKey(MT_TEST_OBJECT), 3, nullptr, false);
    EXPECT_TRUE(log.Contains(
        "Severe Log|IPC: ERROR - IPCDataObjectManager constructor failed, DataObjectFactory == NULL\n"));
}

TEST(IPCDataObjectManager, ExhaustedPartitionStopsTheCopiesItCannotHold)
{
    LogCapture log;
    testsupport::AssertionRecorder asserts;
    SharedDataRegion region;
    region.SetName("Test1region");
    MemoryPartition* partition = region.AddPartition(2, sizeof(TestObject), "Test1Partition");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    IPCDataObjectFactoryT<TestObject> factory(partition);
    {
        IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), 5, &factory, false);
        EXPECT_EQ(manager.GetCopyCount(), 2);
        EXPECT_TRUE(log.Contains("Severe Log|IPC: ERROR - IPCDataObjectManager constructor failed, out of room in "
                                 "ManagedDataObjects[] (NumManagedDataObjects=2)\n"));
    }
    // The copies went back to the partition: a new manager finds room again.
    IPCDataObjectManager again(IPCDataObjectKey(MT_TEST_OBJECT), 2, &factory, false);
    EXPECT_EQ(again.GetCopyCount(), 2);
}

// Copies the producer keeps in its own object have no partition to map: a
// consumer of this address space reads them in place, one of another domain
// cannot, and is refused.
TEST(IPCDataObjectManager, CopiesOutsideAPartitionServeOnlyThisAddressSpace)
{
    TestObject a(nullptr), b(nullptr);
    IPCDataObject* copies[] = {&a, &b};
    IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), false);
    ASSERT_TRUE(manager.SetManagedObjects(2, copies));
    const std::uint32_t queue = MsgQCreate(4, 64);
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.ConsumerQueueId = queue;
    reg.SubscribedType = MT_TEST_OBJECT;
    reg.DomainId = std::int32_t(SELF_DOMAIN_ID - 1);
    EXPECT_EQ(manager.AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_NO_OBJECT_FACTORY_ERROR);
    reg.DomainId = std::int32_t(SELF_DOMAIN_ID);
    ASSERT_EQ(manager.AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);
    ASSERT_EQ(a.Publish(-1, 0, nullptr), SC_SUCCESS);
    std::uint8_t message[64] = {};
    ASSERT_GT(MsgQReceive(queue, message, sizeof message, 5000), 0);
    IPCDataObjectAccessor reader(message);
    EXPECT_EQ(reader.GetObject(), &a);
    EXPECT_TRUE(reader.IsValidCopy());
    EXPECT_EQ(manager.RemoveCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);
    MsgQDelete(queue);
}

// A publication rotates the copies and posts the published copy's update
// message once to each consumer; a copy that is not the write copy posts
// nothing and moves nothing; a list given by the caller is posted to without
// rotating.
TEST(IPCDataObjectManager, PublishingRotatesThenPostsOnceAndOtherCopiesPostNothing)
{
    IPCDataObjectFactoryT<TestObject> factory;
    IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), 3, &factory, false);
    const std::uint32_t queue = MsgQCreate(8, 64);
    ASSERT_NE(queue, 0u);
    const auto reg = Registration(queue);
    ASSERT_EQ(manager.AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);
    std::uint8_t message[64] = {};
    EXPECT_LT(MsgQReceive(queue, message, sizeof message, 0), 0) << "nothing published yet, nothing posted";

    auto* first = static_cast<TestObject*>(manager.GetCurrentObject());
    ASSERT_EQ(first->Publish(-1, 0, nullptr), SC_SUCCESS);
    EXPECT_EQ(manager.GetPublishedObject(), first);
    ASSERT_EQ(MsgQReceive(queue, message, sizeof message, 0), int(sizeof(IPCDataObjectUpdateMessage)));
    IPCMessage m(message, sizeof message);
    EXPECT_EQ(m.Type(), MT_TEST_OBJECT);
    EXPECT_EQ(m.Word(20), first->GetChangeCount());
    EXPECT_EQ(m.As<IPCDataObjectUpdateMessage>().DataObject, first);
    EXPECT_LT(MsgQReceive(queue, message, sizeof message, 0), 0) << "posted once";

    IPCDataObject* write = manager.GetCurrentObject();
    EXPECT_EQ(first->Publish(-1, 0, nullptr), SC_PARAMETER_ERROR);
    EXPECT_EQ(manager.GetPublishedObject(), first);
    EXPECT_EQ(manager.GetCurrentObject(), write) << "nothing rotated";
    EXPECT_LT(MsgQReceive(queue, message, sizeof message, 0), 0) << "nothing posted";

    ASSERT_EQ(first->Publish(-1, 0, &manager.Consumers()), SC_SUCCESS);
    EXPECT_EQ(manager.GetPublishedObject(), first);
    EXPECT_EQ(manager.GetCurrentObject(), write) << "a given list is posted to without rotating";
    ASSERT_GT(MsgQReceive(queue, message, sizeof message, 0), 0);
    EXPECT_EQ(IPCMessage(message, sizeof message).As<IPCDataObjectUpdateMessage>().DataObject, first);

    TestObject orphan(nullptr);
    EXPECT_EQ(orphan.Publish(-1, 0, nullptr), SC_PARAMETER_ERROR) << "no owner, no list: nobody to post to";
    EXPECT_EQ(manager.RemoveCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);
    MsgQDelete(queue);
}

TEST(IPCDataObjectManagerList, FindsManagersByTheRegistrationsKey)
{
    IPCDataObjectFactoryT<TestObject> factory;
    IPCDataObjectManagerList list;
    IPCDataObjectManager* a = list.CreateManager(IPCDataObjectKey(MT_TEST_OBJECT), 2, &factory);
    IPCDataObjectManager* b = list.CreateManager(IPCDataObjectKey(MT_TEST_OBJECT + 1), 2, &factory);
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.SubscribedType = MT_TEST_OBJECT + 1;
    EXPECT_EQ(list.FindManager(list.GetDataObjectKey(IPCMessage(&reg, sizeof(reg)))), b);
    IPCDataObjectKey key(MT_TEST_OBJECT);
    EXPECT_EQ(list.FindManager(&key), a);
    IPCDataObjectKey missing(MT_TEST_OBJECT + 2);
    EXPECT_EQ(list.FindManager(&missing), nullptr);
}

TEST(IPCSerialize, NeverPassesTheBufferEnd)
{
    // Texts around the 100-byte limit: up to it whole, beyond it refused
    // with nothing written, never cut.
    const struct {
        std::size_t length;
        std::uint32_t status;
    } strings[] = {{0, SC_SUCCESS}, {99, SC_SUCCESS}, {100, SC_SUCCESS}, {101, SC_PARAMETER_ERROR},
                   {154, SC_PARAMETER_ERROR}};
    for (const auto& c : strings) {
        SCOPED_TRACE(c.length);
        std::uint8_t buf[160] = {};
        IPCSerialize out(buf, sizeof(buf));
        const std::string written = std::string(c.length, 'a');
        ASSERT_EQ(out.WriteString(written), c.status);
        const bool accepted = c.status == SC_SUCCESS;
        EXPECT_EQ(out.Offset(), accepted ? 4 + c.length : 0u);
        std::uint32_t length;
        std::memcpy(&length, buf, 4);
        EXPECT_EQ(length, accepted ? c.length : 0u);
        if (accepted) {
            IPCSerialize in(buf, sizeof(buf));
            std::string text;
            ASSERT_EQ(in.ReadString(text), SC_SUCCESS);
            EXPECT_EQ(text, written);
        }
    }

    std::uint8_t small[7] = {1, 2, 3, 4, 5, 6, 7};
    IPCSerialize s(small, sizeof(small));
    std::uint32_t word = 0;
    ASSERT_EQ(s.ReadUInt32(&word), SC_SUCCESS);
    std::uint8_t four[4];
    EXPECT_EQ(s.ReadBytes(four, 4, true), SC_BUFFER_TOO_SMALL);
    EXPECT_EQ(s.Remaining(), 3u) << "the cursor stays";
    EXPECT_EQ(s.WriteUInt32(5), SC_BUFFER_TOO_SMALL);
    EXPECT_EQ(s.ReadBytes(four, 3, false), SC_SUCCESS);
    EXPECT_EQ(s.Remaining(), 3u);

    // A damaged length word cannot run past the buffer.
    std::uint8_t damaged[8] = {0xFF, 0xFF, 0, 0, 'x', 'y', 'z', 'w'};
    IPCSerialize d(damaged, sizeof(damaged));
    std::string text;
    EXPECT_EQ(d.ReadString(text), SC_BUFFER_TOO_SMALL);
    EXPECT_EQ(text, "xyzw");
}

// Producer rotating five copies as fast as it can while readers on other
// threads read every announced copy through accessors. A reader must never
// see a copy half-written, and a copy it is told is still valid must hold
// exactly the version announced.
TEST(IPCDataObjectStress, ReadersNeverSeeAHalfWrittenCopy)
{
    SharedDataRegion region;
    region.SetName("Test1region");
    MemoryPartition* partition = region.AddPartition(5, sizeof(TestObject), "Test1Partition");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    IPCDataObjectFactoryT<TestObject> factory(partition);
    IPCDataObjectManager manager(IPCDataObjectKey(MT_TEST_OBJECT), 5, &factory, false);

    constexpr int kReaders = 4;
    constexpr std::uint32_t kPublications = 2000;
    std::vector<std::uint32_t> queues;
    for (int i = 0; i < kReaders; ++i) {
        queues.push_back(MsgQCreate(kPublications + 1, 64));
        ASSERT_NE(queues.back(), 0u);
        const auto reg = Registration(queues.back());
        ASSERT_EQ(manager.AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);
    }

    std::atomic<int> torn{0}, wrongVersion{0}, validReads{0};
    std::vector<std::thread> readers;
    for (std::uint32_t q : queues) {
        readers.emplace_back([&, q] {
            std::fesetround(FE_TOWARDZERO);
            for (std::uint32_t n = 0; n < kPublications; ++n) {
                std::uint8_t msg[64];
                if (MsgQReceive(q, msg, sizeof(msg), MSGQ_WAIT_FOREVER) < 0)
                    return;
                IPCDataObjectAccessor reader(msg);
                auto* obj = static_cast<TestObject*>(reader.GetObject());
                std::uint32_t value = 0;
                if (!obj->Consistent(&value))
                    ++torn;
                else if (reader.IsValidCopy()) {
                    ++validReads;
                    // The writer stores the change count it wrote under.
                    if (value != reader.GetKey())
                        ++wrongVersion;
                }
            }
        });
    }
    for (std::uint32_t n = 0; n < kPublications; ++n) {
        auto* write = static_cast<TestObject*>(manager.GetCurrentObject());
        {
            IPCDataObjectAccessor writer(write);
            write->Fill(write->GetChangeCount());
        }
        // No ASSERT here: the readers must still be joined.
        EXPECT_EQ(write->Publish(-1, 0, nullptr), SC_SUCCESS);
    }
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(wrongVersion, 0);
    EXPECT_GT(validReads, 0);
    for (std::uint32_t q : queues)
        MsgQDelete(q);
}

}  // namespace
