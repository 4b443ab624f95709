#pragma once

// A family of the display against simulated controllers over a frame pipe,
// on a stepped clock: frames the family sends reach the peers, the peers'
// replies come back as the task would hand them over, and the family's
// timer expiries are delivered as the manager would.
#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"
#include "ImplementModel/IImplementManager.hpp"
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

// The implement manager as the masters see it: what it registers takes part
// in the conversation.
class ConversationManager : public IImplementManager {
public:
    explicit ConversationManager(std::vector<ImplementBase*>& conversation) : m_conversation(conversation) {}

    ImplementBase* AddImplement(ImplementBase* implement) override
    {
        m_list.push_back(implement);
        m_conversation.push_back(implement);
        return implement;
    }
    void RemoveImplement(ImplementBase* implement) override
    {
        ASSERT_TRUE(IsImplementPresent(implement));
        std::erase(m_list, implement);
        std::erase(m_conversation, implement);
    }
    bool IsImplementPresent(const ImplementBase* implement) const override
    {
        return std::find(m_list.begin(), m_list.end(), implement) != m_list.end();
    }
    void CheckForImplementStatusChange(bool) override { ++StatusChecks; }
    const ImplementList& GetImplementList() const override { return m_list; }
    // The rate-controller family's models 0 to 4 are 30 to 34.
    std::uint32_t GetEquipmentModelCode(const ImplementBase& implement) const override
    {
        return implement.ImplementType == 16 && implement.MachineModel >= 0 ? 30 + implement.MachineModel : 0;
    }
    // Registers an implement the test made, without it joining the
    // conversation a second time.
    void List(ImplementBase& implement) { m_list.push_back(&implement); }

    int StatusChecks = 0;

private:
    std::vector<ImplementBase*>& m_conversation;
    ImplementList m_list;
};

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
    // The frames of one structure as a controller sends it: header, data
    // frames from data byte 0, closing sum.
    void ReceiveStructure(std::uint8_t source, std::uint8_t set, std::vector<std::uint8_t> data);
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
