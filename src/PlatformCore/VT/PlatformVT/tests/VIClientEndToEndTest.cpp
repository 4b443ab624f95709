#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "VIClientFixture.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

namespace {

using namespace std::chrono_literals;
using viclient_test::Bytes;
namespace pw = vtpoolwriter;

constexpr std::uint16_t kWorkingSet = 0;
constexpr std::uint16_t kMask = 1000;
constexpr std::uint16_t kText = 2000;
constexpr std::uint16_t kNumber = 3000;
constexpr std::uint16_t kKeys = 4000;
constexpr std::uint16_t kRedKey = 4001;
constexpr std::uint16_t kGreenKey = 4002;
constexpr std::uint16_t kFont = 5000;
constexpr std::uint8_t kRed = 12;
constexpr std::uint8_t kLime = 10;

Bytes Pool()
{
    Bytes pool;
    auto add = [&](const Bytes& record) { pool.insert(pool.end(), record.begin(), record.end()); };
    add(pw::WorkingSet(kWorkingSet).Background(1).ActiveMask(kMask));
    add(pw::DataMask(kMask)
            .Background(1)
            .SoftKeyMask(kKeys)
            .Children({{kText, 20, 20}, {kNumber, 20, 80}}));
    add(pw::FontAttributes(kFont).Colour(0).Size(6));
    add(pw::OutputString(kText).Size(300, 40).Background(1).Font(kFont).Text("Client pool"));
    add(pw::OutputNumber(kNumber).Size(200, 40).Background(1).Font(kFont).Value(1234));
    add(pw::SoftKeyMask(kKeys).Background(7).Keys({kRedKey, kGreenKey}));
    add(pw::Key(kRedKey).Background(kRed).KeyCode(1));
    add(pw::Key(kGreenKey).Background(kLime).KeyCode(2));
    return pool;
}

// Soft key activations reach the pool's default hook, which answers them.
class ClientPool : public VIObjectPool {
public:
    std::uint32_t OnSoftKeyActivation(std::uint8_t code, std::uint16_t keyId, std::uint16_t parentId,
                                      std::uint8_t keyNumber) override
    {
        const std::uint32_t answered = VIObjectPool::OnSoftKeyActivation(code, keyId, parentId, keyNumber);
        std::lock_guard lock(m_lock);
        m_keys.push_back({code, keyId});
        m_answers.push_back(answered);
        return answered;
    }
    std::vector<std::pair<std::uint8_t, std::uint16_t>> Keys()
    {
        std::lock_guard lock(m_lock);
        return m_keys;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> m_keys;

public:
    std::vector<std::uint32_t> m_answers;
};

class VIClientEndToEnd : public viclient_test::VIClientFixture {
protected:
    void Connect() { VIClientFixture::Connect(pool); }

    ClientPool pool;
};

TEST_F(VIClientEndToEnd, PoolIsAcceptedShownTouchedAndChanged)
{
    Connect();
    const Bytes records = Pool();
    pool.AppendPoolData(records.data(), std::uint32_t(records.size()));
    RunStepping([&] { client->TransferPoolAndWait(&pool, true); });
    // No error, no faulty object, no pool error (ISO 11783-6 End of Object
    // Pool response).
    EXPECT_EQ(Handled(0x12), (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(client->GetContext().state.load(), VIAPIState::PoolAccepted);

    VIAPIContext& c = client->GetContext();
    ASSERT_EQ(VIAPI_ChangeAttribute(kWorkingSet, 207, kMask, &c), 0u);
    const Bytes shown = Handled(0xAF);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[3], 207);
    RenderPass();
    vtgaltest::ExpectMatchesGolden(TheVT().GetSurface(), "vi-client-pool.png");

    // A touch on the green soft key: press and release come back to the pool.
    const auto [x, y] = CentreOf(kLime);
    VTPostPointerEvent(1, x, y);
    VTPostPointerEvent(0xFF, x, y);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(2);
        StackPasses();
        return pool.Keys().size() >= 2;
    }, 30s));
    const auto keys = pool.Keys();
    EXPECT_EQ(keys[0], (std::pair<std::uint8_t, std::uint16_t>{1, kGreenKey}));
    EXPECT_EQ(keys[1], (std::pair<std::uint8_t, std::uint16_t>{0, kGreenKey}));

    ASSERT_EQ(VIAPI_ChangeNumericValue(kNumber, 98765, &c), 0u);
    const Bytes changed = Handled(0xA8);
    ASSERT_EQ(changed.size(), 8u);
    EXPECT_EQ(changed[3], 0x00);
    RenderPass();
    vtgaltest::ExpectMatchesGolden(TheVT().GetSurface(), "vi-client-number.png");
}

} // namespace
