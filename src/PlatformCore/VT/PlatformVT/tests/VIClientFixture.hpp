#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VTCanFixture.hpp"
#include "VTFirstRender.hpp"
#include "VTGALTestSupport.hpp"
#include "VTServerStages.hpp"

// One of the display's own applications as a client of the real terminal:
// its pool goes over the real bypass, the terminal's two stages take it and
// its render passes draw it; the terminal's messages come back through the
// client's own pump.

namespace viclient_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kClientAddress = 0x31;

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

struct ClientSlot;

class VIClientFixture : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VT& vt = TheVT();
        vt.Initialize();
        stages = std::make_unique<vtserver_test::VTServerStages>();
        ASSERT_EQ(TimerServiceInit(), 0u);
        // Touches of soft keys and buttons become activations on the
        // manager's thread.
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
    void Connect(VIObjectPool& pool)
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
        ASSERT_TRUE(ConnectStepping(c, [&] { client->Connect(connection, ISOGetClientMsgQueue(receiver)); }));
        ASSERT_EQ(c.state.load(), VIAPIState::StartupRequestsSent);
    }

    // Runs a client's connection on a thread of its own while the clock and
    // the stack move on; the terminal sends its status as soon as the
    // client listens for it. False when it did not return in time.
    template <class Call> bool ConnectStepping(VIAPIContext& c, Call connect)
    {
        std::atomic<bool> done{false};
        std::thread connecting([&] {
            connect();
            done = true;
        });
        const bool connected = testsupport::WaitFor([&] {
            clock.Advance(2);
            StackPasses();
            if (c.state.load() == VIAPIState::Initialised)
                TheVT().SendStatusMessage(true);
            return done.load();
        }, std::chrono::seconds(60));
        connecting.join();
        return connected;
    }

    // ISO 11783-6 End of Object Pool response: no error, no faulty object,
    // no pool error.
    static inline const Bytes kPoolAccepted = {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};

    // Sends the pool and End of Object Pool; the terminal's answer.
    Bytes Transfer(VIObjectPool& pool)
    {
        RunStepping([&] { client->TransferPoolAndWait(&pool, true); });
        return Handled(0x12);
    }

    // Until the client has handled a message with that code (and, when
    // given, that byte 3), stepping the clock and the stack; real time is a
    // guard only.
    Bytes Handled(std::uint8_t code, int byte3 = -1)
    {
        Bytes found;
        testsupport::WaitFor([&] {
            for (const Bytes& m : client->Seen())
                if (!m.empty() && m[0] == code && (byte3 < 0 || (m.size() > 3 && m[3] == byte3))) {
                    found = m;
                    return true;
                }
            clock.Advance(2);
            StackPasses();
            return false;
        }, std::chrono::seconds(30));
        return found;
    }

    // Steps the clock and the stack until the condition holds.
    template <class Condition> bool Until(Condition condition)
    {
        return testsupport::WaitFor([&] {
            clock.Advance(2);
            StackPasses();
            return condition();
        }, std::chrono::seconds(30));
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
    std::unique_ptr<Client> client;
};

} // namespace viclient_test
