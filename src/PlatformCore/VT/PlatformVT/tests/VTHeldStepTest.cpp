#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ISO11783/ISOName.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "PlatformVT/VT.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTCanFixture.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTScreens/VTScreenManager.hpp"

namespace {

namespace pw = vtpoolwriter;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kClientAddress = 0x30;
constexpr std::uint16_t kNumber = 450;
constexpr std::uint16_t kFont = 60;
constexpr std::uint32_t kMaximum = 5000;
constexpr std::uint8_t kChangeNumericValue = 0x05;

// The program's terminal drawing one of the display's own clients' pools: a
// real-time number from 0 to 5000 on its data mask. The terminal's render
// loop runs on a thread of its own on the hand-stepped clock; touches reach
// the second stage as the input task posts them; what the terminal sends the
// client comes through the bypass.
class HeldStepTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VT& vt = TheVT();
        vt.Initialize();
        Init();
        StartDisplayClient(kClientAddress, &client);
        if (HasFatalFailure())
            return;

        const Bytes buttons = pw::Join({pw::Button(1011).Size(60, 40), pw::Button(1012).Size(60, 40)});
        ASSERT_EQ(vt.GetObjectPool(VT_POOL_NUMBER_PAD)->ParseObjects(buttons.data(), std::uint32_t(buttons.size())),
                  0u);
        auto* pool = new VTObjectPool(client);
        const Bytes records =
            pw::Join({pw::WorkingSet(1).ActiveMask(1000), pw::DataMask(1000).Background(1).Children({{kNumber, 10, 10}}),
                      pw::FontAttributes(kFont).Colour(0).Size(2),
                      pw::InputNumber(kNumber).Size(80, 30).Font(kFont).Value(0).Limits(0, kMaximum).Options2(0x03)});
        ASSERT_EQ(pool->ParseObjects(records.data(), std::uint32_t(records.size())), 0u);
        vt.AddPool(pool);
        // The screen comes up on the layout manager's pages; the operator
        // then chooses the working set.
        VTSetRenderEnabled(true);
        vt.ChangeActivePool(3, client, 0xFFFF);
        number = dynamic_cast<VTInputNumber*>(pool->GetInputNumber(kNumber));
        ASSERT_NE(number, nullptr);

        m_loop = std::thread([this] {
            while (m_running.load())
                TheVT().Render();
            m_loopEnded = true;
        });
        ASSERT_TRUE(Until([] { return TheVT().IsFirstRenderDone(); }));
    }
    void TearDown() override
    {
        if (m_loop.joinable()) {
            m_running = false;
            TheVT().WakeRenderLoop();
            EXPECT_TRUE(Until([&] { return m_loopEnded.load(); }));
            m_loop.join();
        }
        CANBypass_Close(client);
        VTCanFixture::TearDown();
        VTSetRenderEnabled(false);
        TheVT().Destroy();
    }

    // Steps the clock (and with it the render loop's settle time) until the
    // condition holds.
    template <typename Pred> bool Until(Pred pred)
    {
        return testsupport::WaitFor([&] {
            clock.Advance(1);
            return pred();
        });
    }
    // Reads under the terminal's message lock, as the render pass changes it.
    template <typename F> auto Locked(F f)
    {
        VT& vt = TheVT();
        vt.MessageLock().Take();
        auto result = f();
        vt.MessageLock().Give();
        return result;
    }
    std::uint32_t Value() { return Locked([&] { return number->GetValue(); }); }
    std::uint32_t RenderPasses() { return Locked([] { return TheVT().GetScreenManager().GetPassCount(); }); }
    // Where the last pass put an object on the screen; empty when nowhere.
    VTRect Placed(std::uint16_t poolId, std::uint16_t objectId)
    {
        return Locked([&] {
            VTRect rect;
            if (!TheVT().GetScreenManager().GetItemRect(poolId, objectId, rect))
                rect = VTRect();
            return rect;
        });
    }

    // A touch as the input task posts it, handled by the second stage.
    static void Touch(const VTRect& at, bool press)
    {
        const auto x = std::int16_t(at.GetX() + at.GetWidth() / 2);
        const auto y = std::int16_t(at.GetY() + at.GetHeight() / 2);
        VTSmallMessage event;
        event.SetPointingMessage(std::uint16_t(x), std::uint16_t(y),
                                 std::uint8_t(press ? VTScreenManager::kTouchPressed : VTScreenManager::kTouchReleased));
        event.SetSource(TheVT().GetActivePoolId());
        TheVT().HandleMessage(event);
    }

    // The values of the Change Numeric Value messages the client got for the
    // number, in order.
    static std::vector<std::uint32_t> Reported(const std::vector<Bytes>& messages)
    {
        std::vector<std::uint32_t> values;
        for (const Bytes& m : messages)
            if (m.size() == 8 && m[0] == kChangeNumericValue && (m[1] | m[2] << 8) == kNumber)
                values.push_back(std::uint32_t(m[4]) | std::uint32_t(m[5]) << 8 | std::uint32_t(m[6]) << 16 |
                                 std::uint32_t(m[7]) << 24);
        return values;
    }

    std::uint8_t client = ISO_NO_NODE;
    VTInputNumber* number = nullptr;

private:
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_loopEnded{false};
    std::thread m_loop;
};

// A real-time number reports what the operator sets with ISO 11783-6 Change
// Numeric Value while it is edited, at most one value per 200 ms; a held
// step button steps once per render cycle, single steps first, then steps
// grown with the range, up to the maximum.
TEST_F(HeldStepTest, AHeldStepButtonAcceleratesThroughRenderPassesAndTheLastValueIsReported)
{
    const VTRect field = Placed(client, kNumber);
    ASSERT_FALSE(field.IsEmpty());
    Touch(field, true);
    Touch(field, false);
    // The step buttons stand beside the number once a pass has laid them out.
    VTRect up;
    ASSERT_TRUE(Until([&] {
        up = Placed(VT_POOL_NUMBER_PAD, 1012);
        return !up.IsEmpty();
    }));
    ASSERT_EQ(Locked([] { return VTNumberEditRecord(); }), VTPoolObjRef(client, kNumber));

    const std::uint32_t before = RenderPasses();
    Touch(up, true);
    EXPECT_EQ(Value(), 1u) << "one step on the press";
    // Nothing but the held button asks for passes now. From 0 to 5000 in
    // single steps would take 5000 passes; grown to 1000 after the tenth
    // cycle it takes fourteen.
    ASSERT_TRUE(Until([&] { return Value() == kMaximum; })) << Value();
    const std::uint32_t passes = RenderPasses() - before;
    EXPECT_GE(passes, 14u);
    EXPECT_LE(passes, 30u);
    // Held at the maximum it stays there.
    const std::uint32_t atMaximum = RenderPasses();
    ASSERT_TRUE(Until([&] { return RenderPasses() >= atMaximum + 5; }));
    EXPECT_EQ(Value(), kMaximum);
    Touch(up, false);

    // A value the throttle held back follows on a later cycle, without any
    // other input: the last report is the value the operator left.
    ASSERT_TRUE(Until([&] {
        const std::vector<std::uint32_t> values = Reported(VTBypassInbox::Instance().Peek());
        return !values.empty() && values.back() == kMaximum;
    }));
    const std::vector<std::uint32_t> values = Reported(VTBypassInbox::Instance().Peek());
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.front(), 1u);
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(values[i - 1], values[i]) << i;
    EXPECT_LE(values.size(), 4u) << "at most one report per 200 ms of some 400 ms";
}

} // namespace
