#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"

// Stands for the user interface in the reprogramming program tests: every
// message of the given types that the reprogramming task publishes, and when
// asked the controller sessions' progress, kept as they came. It holds the user
// interface's component, outside the system manager's commands.
class UpdateMessageRecorder : public IPCTaskBase {
public:
    struct Heard {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        std::uint32_t Word(std::size_t at) const
        {
            std::uint32_t w = 0;
            if (at + 4 <= bytes.size())
                std::memcpy(&w, bytes.data() + at, 4);
            return w;
        }
        // The value the message carries: a byte of a short message, the
        // error's code, else the word at 20.
        std::uint32_t Value() const
        {
            if (type == MT_RPG_ERROR)
                return Word(22) & 0xFFFF;
            return bytes.size() == 24 ? bytes[20] : Word(20);
        }
    };

    UpdateMessageRecorder(const char* queueName, std::initializer_list<std::uint32_t> types,
                          bool sessionProgress = false)
        : IPCTaskBase(COMP_PLATFORM_UI, 10, 1, queueName, -1, 72), m_types(types), m_sessionProgress(sessionProgress)
    {
    }

    std::vector<Heard> All()
    {
        std::lock_guard guard(m_lock);
        return m_heard;
    }
    bool HeardValue(std::uint32_t type, std::uint32_t value)
    {
        for (const Heard& h : All())
            if (h.type == type && h.Value() == value)
                return true;
        return false;
    }
    std::vector<std::uint32_t> Values(std::uint32_t type)
    {
        std::vector<std::uint32_t> out;
        for (const Heard& h : All())
            if (h.type == type)
                out.push_back(h.Value());
        return out;
    }
    // A session state with the value at 24.
    bool HeardState(std::uint32_t state, std::uint32_t value)
    {
        for (const Heard& h : All())
            if (h.type == MT_RPG_SESSION_STATE && h.Word(20) == state && h.Word(24) == value)
                return true;
        return false;
    }

protected:
    void SetInitializedFlag() override {}
    void ResetInitializedFlag() override {}
    void SetRunningFlag() override {}
    void ResetRunningFlag() override {}
    std::uint32_t InitializeTask() override
    {
        const std::uint32_t status = Initialize(0);
        for (std::uint32_t type : m_types)
            RegisterForSimpleData(ReprogrammingTask::kQueueName, type, 0);
        if (m_sessionProgress)
            RegisterForSimpleData(ReprogrammingPFDevices::kQueueName, MT_RPG_PROGRESS, 0);
        SetState(IPC_TASK_STARTING);
        return status;
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        for (std::uint32_t type : m_types) {
            if (message.Type() == type) {
                std::lock_guard guard(m_lock);
                m_heard.push_back({type, std::vector<std::uint8_t>(message.Bytes(), message.Bytes() + message.Size())});
                return;
            }
        }
        IPCTaskBase::ProcessMessage(message);
    }

private:
    std::vector<std::uint32_t> m_types;
    bool m_sessionProgress;
    std::mutex m_lock;
    std::vector<Heard> m_heard;
};
