#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "ISO11783/CANBypass.hpp"
#include "IsoTestFixture.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

struct Delivered {
    std::uint8_t destination;
    std::uint32_t largeLength;
    std::vector<std::uint8_t> data;
    std::uint32_t thread;
};
std::mutex g_m;
std::condition_variable g_cv;
std::vector<Delivered> g_delivered;

void Record(const std::uint8_t* data, const CANBypassMessage* m)
{
    std::lock_guard lock(g_m);
    g_delivered.push_back({m->destination, m->largeLength, std::vector<std::uint8_t>(data, data + m->dataLength),
                           GetCurrentThreadIdCE()});
    g_cv.notify_all();
}

bool WaitDelivered(std::size_t n)
{
    std::unique_lock lock(g_m);
    return g_cv.wait_for(lock, std::chrono::seconds(5), [&] { return g_delivered.size() >= n; });
}

std::size_t DeliveredCount()
{
    std::lock_guard lock(g_m);
    return g_delivered.size();
}

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::uint8_t(seed + i);
    return v;
}

// Set by a close that did not return: it holds the attach lock for good.
std::atomic<bool> g_closeStuck{false};

// Closes on a thread of its own, so that a close that never returns fails
// the test instead of hanging it.
bool CloseWithin(std::uint8_t destination, std::chrono::seconds bound)
{
    auto closed = std::make_shared<std::atomic<bool>>(false);
    std::thread([closed, destination] {
        CANBypass_Close(destination);
        *closed = true;
    }).detach();
    if (testsupport::WaitFor([&] { return closed->load(); }, bound))
        return true;
    g_closeStuck = true;
    return false;
}

class CANBypassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard lock(g_m);
            g_delivered.clear();
        }
        ASSERT_EQ(CANBypass_CreateInfo(), 0u);
    }
    void TearDown() override
    {
        if (g_closeStuck.load())
            return;
        for (unsigned d = 0; d < CAN_BYPASS_SLOTS; ++d)
            if (CANBypass_IsAttached(std::uint8_t(d)))
                CANBypass_Close(std::uint8_t(d));
        CANBypass_DeleteInfo();
    }
};

}  // namespace

TEST(CANBypassInfo, RegisteringBeforeTheInformationRegionExistsIsRefused)
{
    testsupport::OutputCapture capture;
    EXPECT_EQ(CANBypass_RegisterCallback(Record, 1, 100), 81u);
    EXPECT_EQ(capture.Count("CANBypass: ERROR - can't register callback until CANBypass has been attached.\n"), 1u);
    EXPECT_FALSE(CANBypass_IsAttached(1));
    std::uint8_t b = 0;
    EXPECT_EQ(CANBypass_SendMessage(&b, 1, 0, 1), 81u);
}

TEST_F(CANBypassTest, FiftyBytesGoInlineFiftyOneThroughTheRegion)
{
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 3, 64), 0u);
    EXPECT_TRUE(CANBypass_IsAttached(3));
    auto fifty = Bytes(50, 1), fiftyOne = Bytes(51, 2), tooBig = Bytes(65, 3);
    EXPECT_EQ(CANBypass_SendMessage(fifty.data(), 50, 7, 3), 0u);
    EXPECT_EQ(CANBypass_SendMessage(fiftyOne.data(), 51, 7, 3), 0u);
    EXPECT_EQ(CANBypass_SendMessage(tooBig.data(), 65, 7, 3), 81u) << "larger than the destination's region";
    EXPECT_EQ(CANBypass_SendMessage(fifty.data(), 50, 7, 4), 81u) << "not attached";
    ASSERT_TRUE(WaitDelivered(2));
    std::lock_guard lock(g_m);
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_EQ(g_delivered[0].largeLength, 0u);
    EXPECT_EQ(g_delivered[0].data, fifty);
    EXPECT_EQ(g_delivered[1].largeLength, 51u);
    EXPECT_EQ(g_delivered[1].data, fiftyOne);
    EXPECT_EQ(g_delivered[0].destination, 3);
    EXPECT_NE(g_delivered[0].thread, GetCurrentThreadIdCE()) << "delivered on the pump thread";
}

TEST_F(CANBypassTest, GlobalMessagesAreSmallAndReachEveryDestination)
{
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 5, 64), 0u);
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 9, 64), 0u);
    auto big = Bytes(51, 0);
    testsupport::OutputCapture capture;
    EXPECT_EQ(CANByPass_SendGlobalMessage(big.data(), 51, 1), 81u);
    EXPECT_EQ(capture.Text(), "CANByPass_SendGlobalMessage failed - Large Msg not supported");
    auto small = Bytes(10, 9);
    EXPECT_EQ(CANByPass_SendGlobalMessage(small.data(), 10, 1), 0u);
    ASSERT_TRUE(WaitDelivered(2));
    std::lock_guard lock(g_m);
    for (const auto& d : g_delivered) {
        EXPECT_EQ(d.destination, CAN_BYPASS_GLOBAL);
        EXPECT_EQ(d.data, small);
    }
}

TEST_F(CANBypassTest, FailedLargePostDoesNotBlockTheNextOne)
{
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 6, 128), 0u);
    // A slot whose queue has gone stale makes the post fail.
    auto* slots = static_cast<CANBypassSlot*>(
        SharedData_RegionAttach(SELF_DOMAIN_ID, SharedData_RegionFind("CANBypassInfo")));
    ASSERT_NE(slots, nullptr);
    const std::uint32_t queue = slots[6].queue;
    slots[6].queue = 999;
    auto big = Bytes(100, 4);
    {
        testsupport::OutputCapture capture;
        EXPECT_EQ(CANBypass_SendMessage(big.data(), 100, 2, 6), 81u);
        EXPECT_EQ(capture.Count("CANBypass_SendMessage msgQSend failed.\n"), 1u);
    }
    slots[6].queue = queue;
    auto next = std::async(std::launch::async, [&] { return CANBypass_SendMessage(big.data(), 100, 2, 6); });
    if (next.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        slots[6].semaphore->Give();  // unblock the sender so the test can end
        next.wait();
        FAIL() << "the failed post left the destination's semaphore taken";
    }
    EXPECT_EQ(next.get(), 0u);
    ASSERT_TRUE(WaitDelivered(1));
    SharedData_RegionDetach(SELF_DOMAIN_ID, SharedData_RegionFind("CANBypassInfo"));
    std::lock_guard lock(g_m);
    EXPECT_EQ(g_delivered[0].data, big);
}

TEST_F(CANBypassTest, ClosingEndsAWaitingPump)
{
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 8, 64), 0u);
    EXPECT_EQ(CANBypass_Close(8), 0u);
    EXPECT_FALSE(CANBypass_IsAttached(8));
    std::uint8_t b = 1;
    EXPECT_EQ(CANBypass_SendMessage(&b, 1, 0, 8), 81u);
    // And it can attach again.
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 8, 64), 0u);
    EXPECT_EQ(CANBypass_SendMessage(&b, 1, 0, 8), 0u);
    ASSERT_TRUE(WaitDelivered(1));
}

// The program's stop deletes the information region whether or not every
// client closed its destination: a pump left waiting ends first, and does not
// read its freed slot when the next message wakes it.
TEST(CANBypassInfo, DeletingTheInformationEndsThePumpsStillAttached)
{
    {
        std::lock_guard lock(g_m);
        g_delivered.clear();
    }
    ASSERT_EQ(CANBypass_CreateInfo(), 0u);
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 5, 64), 0u);
    std::uint8_t b = 1;
    ASSERT_EQ(CANBypass_SendMessage(&b, 1, 0, 5), 0u);
    ASSERT_TRUE(WaitDelivered(1));
    CANBypass_DeleteInfo();
    EXPECT_FALSE(CANBypass_IsAttached(5));
    EXPECT_EQ(CANBypass_SendMessage(&b, 1, 0, 5), 81u);
    // The slots come back empty, and the destination attaches again.
    ASSERT_EQ(CANBypass_CreateInfo(), 0u);
    EXPECT_FALSE(CANBypass_IsAttached(5));
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 5, 64), 0u);
    EXPECT_EQ(CANBypass_SendMessage(&b, 1, 0, 5), 0u);
    EXPECT_TRUE(WaitDelivered(2));
    CANBypass_DeleteInfo();
}

TEST_F(CANBypassTest, ASecondRegistrationIsRefusedAndTheFirstPumpKeepsServing)
{
    ASSERT_EQ(CANBypass_RegisterCallback(Record, 11, 64), 0u);
    {
        testsupport::OutputCapture capture;
        EXPECT_EQ(CANBypass_RegisterCallback(Record, 11, 64), 81u);
        EXPECT_EQ(capture.Count("CANBypass: ERROR - destination 11 is attached already\n"), 1u);
    }
    auto small = Bytes(5, 1), large = Bytes(60, 2);
    EXPECT_EQ(CANBypass_SendMessage(small.data(), 5, 0, 11), 0u);
    EXPECT_EQ(CANBypass_SendMessage(large.data(), 60, 0, 11), 0u);
    ASSERT_TRUE(WaitDelivered(2));
    // One pump: closing ends it (a second one left behind would hang here or
    // spin on the deleted queue).
    EXPECT_EQ(CANBypass_Close(11), 0u);
    EXPECT_FALSE(CANBypass_IsAttached(11));
    std::lock_guard lock(g_m);
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_EQ(g_delivered[0].data, small);
    EXPECT_EQ(g_delivered[1].data, large);
}

// A client stops while the terminal still sends to it, small messages and
// large ones (which wait for the pump to give the semaphore back): every send
// lands or is refused, and the close neither deletes the queue and the
// semaphore under a sender still using them nor waits for good on one.
TEST_F(CANBypassTest, SendsMeetingACloseLandOrAreRefused)
{
    constexpr std::uint8_t kDestination = 12;
    // Each sender holds the state too: a sender that a close left waiting for
    // good outlives the test.
    struct Senders {
        std::atomic<bool> stop{false};
        std::atomic<unsigned> ended{0};
        std::atomic<unsigned> landed{0};
        std::atomic<unsigned> otherResults{0};
    };
    auto senders = std::make_shared<Senders>();
    std::vector<std::thread> threads;
    for (std::size_t size : {8u, 200u, 200u})
        threads.emplace_back([state = senders, data = Bytes(size, std::uint8_t(size))] {
            while (!state->stop.load()) {
                const std::uint32_t result =
                    CANBypass_SendMessage(data.data(), std::uint32_t(data.size()), 0, kDestination);
                if (result == 0)
                    ++state->landed;
                else if (result == 81)
                    std::this_thread::yield();
                else
                    ++state->otherResults;
            }
            ++state->ended;
        });
    const auto stopSenders = [&] {
        senders->stop = true;
        const bool ended =
            testsupport::WaitFor([&] { return senders->ended.load() == threads.size(); }, std::chrono::seconds(5));
        for (auto& t : threads)
            ended ? t.join() : t.detach();
        return ended;
    };
    for (int round = 0; round < 20; ++round) {
        const std::size_t before = DeliveredCount();
        if (CANBypass_RegisterCallback(Record, kDestination, 256) != 0u || !WaitDelivered(before + 10)) {
            stopSenders();
            FAIL() << "round " << round << ": nothing came through";
        }
        if (!CloseWithin(kDestination, std::chrono::seconds(5))) {
            stopSenders();
            FAIL() << "round " << round << ": the close never returned";
        }
    }
    ASSERT_TRUE(stopSenders()) << "a send was left waiting by a close";
    EXPECT_EQ(senders->otherResults.load(), 0u);
    EXPECT_GT(senders->landed.load(), 0u);
}
