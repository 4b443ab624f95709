#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VTCanFixture.hpp"
#include "VTFirstRender.hpp"
#include "VTServerStages.hpp"
#include "VTGALTestSupport.hpp"

// One of the display's own applications as a client of the real terminal:
// its pool goes over the real bypass, the terminal's two stages take it and
// its render passes draw it; the terminal's messages come back through the
// client's own pump.

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace pw = vtpoolwriter;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kClientAddress = 0x31;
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

// A client that keeps every terminal message it handled.
class Client : public VI {
public:
    std::uint32_t HandleMessage(VTMessage* message) override
    {
        {
            std::lock_guard lock(m_lock);
            m_seen.emplace_back(message->GetBuffer(), message->GetBuffer() + message->GetMessageLength());
        }
        return VI::HandleMessage(message);
    }
    std::vector<Bytes> Seen()
    {
        std::lock_guard lock(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    std::vector<Bytes> m_seen;
};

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

struct ClientSlot;

class VIClientEndToEnd : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VT& vt = TheVT();
        vt.Initialize();
        stages = std::make_unique<vtserver_test::VTServerStages>();
        ASSERT_EQ(TimerServiceInit(), 0u);
        // Touches of soft keys become activations on the manager's thread.
        buttons = std::thread(&BEM_Task, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([] { return BEM_BeginRegions(); }));
        Init();
        ASSERT_EQ(VTCanGetAddress(true), kVtAddress);
        vt.ResumeStatusMessage();
        RenderFirstPass(clock);
    }
    void TearDown() override
    {
        if (client)
            RunStepping([&] {
                // As an application ends: its threads first, then the object.
                VIAPI_StopClient(&client->GetContext());
                VIAPI_WaitForShutdown(&client->GetContext());
                client.reset();
            });
        if (buttons.joinable()) {
            BEM_Terminate();
            buttons.join();
        }
        TimerServiceExit();
        stages.reset();
        VTCanFixture::TearDown();
        VTSetRenderEnabled(false);
        TheVT().Destroy();
    }

    // The client claims 0x31 on the implement bus with a NAME of the
    // display's maker, finds the terminal from its status and asks for its
    // technical data.
    void Connect()
    {
        client = std::make_unique<Client>();
        VIAPIContext& c = client->GetContext();
        VIAPIBoundCallbacks<ClientSlot>::Install(&c);
        std::strcpy(c.pumpName, "E2EClient");
        VIConnection connection;
        connection.SetContext(&c);
        connection.SetArbitraryAddressCapable(1);
        connection.SetIndustryGroup(2);
        connection.SetFunction(130);
        connection.SetManufacturerCode(33);
        connection.SetIdentityNumber(4242);
        connection.SetPreferredAddress(kClientAddress);
        connection.SetCANChannel(1);
        connection.SetMemorySize(0x4000);
        pool.SetVI(client.get());
        client->SetObjectPool(&pool);
        std::atomic<bool> done{false};
        std::thread connecting([&] {
            client->Connect(connection, ISOGetClientMsgQueue(receiver));
            done = true;
        });
        const bool connected = testsupport::WaitFor([&] {
            clock.Advance(2);
            StackPasses();
            if (c.state.load() == VIAPIState::Initialised)
                TheVT().SendStatusMessage(true);
            return done.load();
        }, 60s);
        connecting.join();
        ASSERT_TRUE(connected);
        ASSERT_EQ(c.state.load(), VIAPIState::StartupRequestsSent);
    }

    // Until the client has handled a message with that code (real time, a
    // guard only), stepping the clock and the stack.
    Bytes Handled(std::uint8_t code)
    {
        Bytes found;
        testsupport::WaitFor([&] {
            for (const Bytes& m : client->Seen())
                if (!m.empty() && m[0] == code) {
                    found = m;
                    return true;
                }
            clock.Advance(2);
            StackPasses();
            return false;
        }, 30s);
        return found;
    }

    void RenderPass() { RenderFirstPass(clock); }

    // The middle of the pixels of a colour on the back buffer.
    static std::pair<std::uint16_t, std::uint16_t> CentreOf(std::uint8_t colour)
    {
        const VTRect box = vtgaltest::Extent(TheVT().GetSurface(), colour);
        return {std::uint16_t(box.GetX() + box.GetWidth() / 2), std::uint16_t(box.GetY() + box.GetHeight() / 2)};
    }

    std::unique_ptr<vtserver_test::VTServerStages> stages;
    std::thread buttons;
    ClientPool pool;
    std::unique_ptr<Client> client;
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
