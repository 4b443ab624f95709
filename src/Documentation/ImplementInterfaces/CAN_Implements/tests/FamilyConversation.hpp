#pragma once

// A family of the display against simulated controllers over a frame pipe,
// on a stepped clock: frames the family sends reach the peers, the peers'
// replies come back as the task would hand them over, and the family's
// timer expiries are delivered as the manager would.
#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementInterfaces/sim/ImplementPeerPipe.hpp"
#include "ImplementModel/ImplementBase.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FamilyConversation : public ::testing::Test {
public:
    using Payload = testsupport::ImplementPeerPipe::Payload;

protected:
    static constexpr std::uint32_t kStepMs = 100;

    void SetUp() override
    {
        ImplementInterfacesLog().ResetAndStart();
        m_pipe = std::make_unique<testsupport::ImplementPeerPipe>();
        m_queue = MsgQCreate(256, 64);
        ImplementModelSetTaskQueue(m_queue);
    }
    void TearDown() override
    {
        for (ImplementBase* implement : m_implements)
            implement->StopTimer();
        m_implements.clear();
        m_owned.clear();
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_queue);
        m_pipe.reset();
    }
    // Starts over with a fresh pipe, queue and log (for tables of cases).
    void Again()
    {
        TearDown();
        SetUp();
    }

    // The family takes part in the conversation (and is owned here).
    template <typename Family, typename... Args> Family& Make(Args&&... args)
    {
        auto* family = new Family(std::forward<Args>(args)...);
        m_owned.emplace_back(family);
        m_implements.push_back(family);
        return *family;
    }
    // An implement another object owns takes part too.
    void Join(ImplementBase& implement) { m_implements.push_back(&implement); }
    void Leave(ImplementBase& implement) { std::erase(m_implements, &implement); }

    // Every frame goes to every implement, as the manager hands them over.
    void Pump()
    {
        m_pipe->Pump([this](const ImplementCANMessage& record) { Deliver(record); });
    }
    void Deliver(const ImplementCANMessage& record)
    {
        for (std::size_t i = 0; i < m_implements.size(); ++i) {
            CAN_MessageBase frame(record);
            m_implements[i]->HandleCANMessage(&frame);
        }
    }
    // A frame from a controller, delivered and answered.
    void Receive(std::uint8_t source, Payload data, std::uint8_t length = 8, std::uint32_t pgn = 0xEF00)
    {
        testsupport::PeerFrame frame;
        frame.pgn = pgn;
        frame.source = source;
        frame.destination = pgn >= 0xF000 ? 0xFF : CAN_ADDRESS_DISPLAY;
        frame.length = length;
        frame.data = data;
        Deliver(testsupport::ImplementPeerPipe::AsReceived(frame));
        Pump();
    }
    // The clock and the peers on in steps of 100 ms; timer expiries go to
    // every implement (and to onTimer, for a master's follow-up).
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t t = 0; t < ms; t += kStepMs) {
            testsupport::SteppedTimerClock().Advance(kStepMs);
            DeliverTimers();
            m_pipe->Tick(kStepMs);
            Pump();
        }
    }
    void DeliverTimers()
    {
        std::uint8_t message[64];
        for (int n; (n = MsgQReceive(m_queue, message, sizeof message, 0)) > 0;) {
            std::uint32_t id = 0;
            std::memcpy(&id, message + 20, 4);
            for (std::size_t i = 0; i < m_implements.size(); ++i)
                m_implements[i]->OnTimer(id);
            if (m_onTimer)
                m_onTimer(id);
        }
    }
    std::vector<Payload> TakeSent() { return m_pipe->TakeSent(); }
    std::string History() { return testsupport::HistoryText(ImplementInterfacesLog()); }
    bool Logged(const std::string& text) { return History().find(text) != std::string::npos; }

    std::unique_ptr<testsupport::ImplementPeerPipe> m_pipe;
    std::uint32_t m_queue = 0;
    std::vector<std::unique_ptr<ImplementBase>> m_owned;
    std::vector<ImplementBase*> m_implements;
    std::function<void(std::uint32_t)> m_onTimer;
};

// What the display built: meters with their kind, representation, unit and
// sections (width@offset), and the totals kinds of each meter.
std::string DescribeMeters(const ImplementBase& implement);
// A section command record as the manager hands it over.
std::vector<std::uint8_t> SectionCommandRecord(std::uint32_t implementId, std::uint32_t meterId,
                                               const std::vector<std::uint8_t>& states);
