#pragma once

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RS232_Implements/RS232_Implement.hpp"
#include "RS232_Implements/RS232_MessageBase.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace serialtest {

using Bytes = std::vector<std::uint8_t>;

inline FDSRControllerParameters Parameters(std::uint32_t type, std::uint32_t model, std::uint32_t port,
                                           std::uint32_t operation, std::uint32_t material)
{
    FDSRControllerParameters parameters;
    parameters.ControllerType = type;
    parameters.ControllerModelType = model;
    parameters.ComPort = port;
    parameters.OperationType = operation;
    parameters.MaterialType = material;
    return parameters;
}

inline Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// What the serial-port control task sees of a serial family: its queue
// "AcRS232ControlQ" takes the port settings and the data the family sends,
// and the task queue the family's timer expiries, on the stepped clock of the
// test program. Data reaches the family as the manager hands it over.
class SerialFamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_control = MsgQCreate(64, 512);
        ASSERT_NE(m_control, MSGQ_NULL_ID);
        ASSERT_EQ(MsgQSetName(m_control, "AcRS232ControlQ"), 0);
        m_task = MsgQCreate(64, 64);
        ASSERT_NE(m_task, MSGQ_NULL_ID);
        ImplementModelSetTaskQueue(m_task);
        DebugHistorySevereLog().ResetAndStart();
        ImplementInterfacesLog().ResetAndStart();
    }
    void TearDown() override
    {
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_task);
        MsgQDelete(m_control);
    }

    static void Feed(RS232_Implement& implement, std::uint32_t port, const Bytes& bytes)
    {
        for (std::size_t offset = 0; offset < bytes.size(); offset += MAX_SIZE_OF_RS232PORT_BUFFER) {
            RS232_MessageBase message;
            message.SetPort(port);
            for (std::size_t i = offset; i < bytes.size() && i < offset + MAX_SIZE_OF_RS232PORT_BUFFER; ++i)
                message.Append(bytes[i]);
            implement.HandleRS232Message(&message);
        }
    }
    static void Feed(RS232_Implement& implement, const Bytes& bytes) { Feed(implement, implement.GetComPort(), bytes); }
    static void Feed(RS232_Implement& implement, const std::string& text) { Feed(implement, AsBytes(text)); }

    // Takes what the family sent since the last call: the data of each serial
    // data message, and how many port settings messages came between.
    std::vector<Bytes> TakeData()
    {
        std::vector<Bytes> data;
        std::uint8_t buffer[512];
        int length;
        while ((length = MsgQReceive(m_control, buffer, sizeof(buffer), 0)) > 0) {
            std::uint32_t type = 0;
            std::memcpy(&type, buffer, 4);
            if (type == MT_RS232_PORT_SETTINGS) {
                ++m_portSettings;
                continue;
            }
            if (type != MT_RS232_DATA || length != int(sizeof(RS232DataMessage)))
                continue;
            RS232DataMessage message;
            std::memcpy(&message, buffer, sizeof(message));
            data.emplace_back(message.Data, message.Data + message.ByteCount);
        }
        return data;
    }
    // The same, the pieces joined as text.
    std::string TakeText()
    {
        std::string text;
        for (const Bytes& piece : TakeData())
            text += AsText(piece);
        return text;
    }
    int TakePortSettings()
    {
        TakeData();
        const int count = m_portSettings;
        m_portSettings = 0;
        return count;
    }

    // Moves the clock on, 10 ms at a time, and hands every timer expiry to
    // the implement as the manager does, at the time it fell due.
    void Advance(RS232_Implement& implement, std::uint32_t ms)
    {
        for (std::uint32_t done = 0; done < ms;) {
            const std::uint32_t step = ms - done < 10 ? ms - done : 10;
            testsupport::SteppedTimerClock().Advance(step);
            done += step;
            std::uint8_t expired[64];
            while (MsgQReceive(m_task, expired, sizeof(expired), 0) == int(TIMER_EXPIRED_MESSAGE_SIZE)) {
                std::uint32_t id = 0;
                std::memcpy(&id, expired + TIMER_EXPIRED_TIMER_ID_OFFSET, 4);
                implement.OnTimer(id);
            }
        }
    }

    std::uint32_t m_control = MSGQ_NULL_ID;
    std::uint32_t m_task = MSGQ_NULL_ID;
    int m_portSettings = 0;
};

} // namespace serialtest
