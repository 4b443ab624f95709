#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PerformanceData/PerformanceData.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TimerService/TimerService.hpp"

namespace pdtest {

using Bytes = std::vector<std::uint8_t>;

// The task's operations on the test's thread, one message at a time, as its
// loop would call them.
class Probe : public PerformanceData {
public:
    using PerformanceData::DeclareAndSetUp;
    using PerformanceData::EveryRatesTick;
    using PerformanceData::EveryRefreshTick;
    using PerformanceData::EverySecond;
    using PerformanceData::FuelAverageStep;
    using PerformanceData::LoadTotals;
    using PerformanceData::ProcessMessage;
    using PerformanceData::SaveTotals;
    using PerformanceData::Start;
    using PerformanceData::Stop;
    using PerformanceData::TakeGPSSpeed;
    using PerformanceData::StartCCDSide;
    using PerformanceData::DetermineVehicleIdentity;
    using PerformanceData::DecideSpeedSourcing;
    using PerformanceData::SendGroundSpeed;
    using PerformanceData::SendWheelSpeed;
    using PerformanceData::UseImplementSwitch;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

// Every type the task publishes, for a consumer that takes them all.
inline constexpr std::uint32_t kPublished[] = {
    MT_PD_GROUND_SPEED,
    MT_PERF_DATA_SPEED,
    MT_IMPLEMENT_CAN_OR_CCD_STATUS,
    MT_IMPLEMENT_SWITCH_STATE,
    MT_PD_REAR_PTO_SPEED,
    MT_PD_FRONT_PTO_SPEED,
    MT_PD_AVERAGE_FUEL_RATE,
    MT_PD_ENGINE_HOURS,
    MT_PD_WHEEL_SLIP,
    MT_PD_CURRENT_AREA,
    MT_PD_PRODUCTIVITY,
    MT_PD_FUEL_PER_AREA,
    MT_PD_TOTAL_DISTANCE,
    MT_PD_AVERAGE_PRODUCTIVITY,
    MT_PD_AVERAGE_FUEL_PER_AREA,
    MT_PD_AVERAGE_FUEL_ECONOMY,
    MT_PD_TOTAL_FUEL,
    MT_PD_AVERAGE_SPEED,
    MT_PD_IDLE_HOURS,
    MT_PD_HOURS_SINCE_SERVICE,
    MT_PD_RADAR_CONNECTED,
    MT_PD_OTHER_GROUND_SPEED,
    MT_PD_SERVICE_INTERVAL,
    MT_PD_CALIBRATION_ENABLED,
    0x02010080,
    MT_PD_RADAR_CALIBRATION_RESULT,
    MT_PD_WHEEL_SLIP_CALIBRATION_RESULT,
    MT_PD_RADAR_CALIBRATABLE,
};

// A task set up as after its initialisation (without the bus and the
// producers), with a consumer of everything it publishes and its totals in a
// vehicle folder of its own.
class PerformanceDataFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int folder = 0;
        FSSetVehiclePath("system", ("PDTEST" + std::to_string(++folder)).c_str());
        std::filesystem::remove(SettingsPath());
        consumer = MsgQCreate(400, 160);
        ASSERT_NE(consumer, 0u);
        for (std::uint32_t type : kPublished)
            task.AddConsumer(consumer, type);
        task.DeclareAndSetUp();
        task.CAN().SetUpValues();
        historyBefore = testsupport::HistoryText(PerformanceDataLog());
    }
    void TearDown() override { MsgQDelete(consumer); }

    std::filesystem::path SettingsPath() const
    {
        char path[kFSMaxPath];
        FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VEHICLE, "", "PerformanceData.sdm", path, sizeof path);
        return FSHostPath(path);
    }

    // A frame from the tractor at address 0x80.
    void Frame(std::uint32_t pgn, const Bytes& data, std::uint8_t source = 0x80)
    {
        task.CAN().Receive(pgn, source, 0, data.data(), static_cast<std::uint32_t>(data.size()));
    }
    void Timer(std::uint32_t id)
    {
        auto message = IPCMakeMessage<IPCUInt32Message>(MT_TIMER_EXPIRED);
        message.Value = id;
        task.ProcessMessage(IPCMessage(&message, sizeof message));
    }
    void Command(std::uint32_t type, std::uint32_t value = 0)
    {
        auto message = IPCMakeMessage<IPCUInt32Message>(type);
        message.Value = value;
        task.ProcessMessage(IPCMessage(&message, sizeof message));
    }

    // Everything published since the last look, of one type.
    std::vector<Bytes> Published(std::uint32_t type)
    {
        std::uint8_t buffer[160];
        int n;
        while ((n = MsgQReceive(consumer, buffer, sizeof buffer, 0)) > 0)
            taken.emplace_back(buffer, buffer + n);
        std::vector<Bytes> out;
        std::vector<Bytes> rest;
        for (Bytes& m : taken) {
            std::uint32_t t = 0;
            std::memcpy(&t, m.data(), 4);
            (t == type ? out : rest).push_back(std::move(m));
        }
        taken = std::move(rest);
        return out;
    }
    void Forget()
    {
        for (std::uint32_t type : kPublished)
            Published(type);
        taken.clear();
    }
    static std::uint32_t Word(const Bytes& m, std::size_t at = 20)
    {
        std::uint32_t w = 0;
        std::memcpy(&w, m.data() + at, 4);
        return w;
    }
    static float Float(const Bytes& m)
    {
        float f = 0;
        std::memcpy(&f, m.data() + 20, 4);
        return f;
    }
    static VariableNumber Number(const Bytes& m, std::size_t at = 20)
    {
        std::uint8_t bytes[PD_NUMBER_SIZE] = {};
        std::memcpy(bytes, m.data() + at, sizeof bytes);
        IPCSerialize serialize(bytes, sizeof bytes);
        VariableNumber n;
        VariableNumberIPCHelper::DeserializeByPointer(&serialize, &n);
        return n;
    }
    // The history's lines since the test began.
    std::string NewHistory() const
    {
        const std::string now = testsupport::HistoryText(PerformanceDataLog());
        return now.size() > historyBefore.size() && now.compare(0, historyBefore.size(), historyBefore) == 0
                   ? now.substr(historyBefore.size())
                   : now;
    }
    static std::size_t Count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    Probe task;
    std::uint32_t consumer = 0;
    std::vector<Bytes> taken;
    std::string historyBefore;
};

// Bytes least significant first.
inline Bytes U16(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// PGN 65096/65097: speed in mm/s, distance in mm, then bytes 7 and 8 not
// available.
inline Bytes SpeedFrame(std::uint32_t mmPerSecond, std::uint32_t mm = 0)
{
    return {std::uint8_t(mmPerSecond), std::uint8_t(mmPerSecond >> 8), std::uint8_t(mm), std::uint8_t(mm >> 8),
            std::uint8_t(mm >> 16), std::uint8_t(mm >> 24), 0xFF, 0xFF};
}
// PGN 61444 with the engine speed in 0.125 rpm in bytes 4-5.
inline Bytes EngineFrame(double rpm)
{
    const auto raw = static_cast<std::uint32_t>(rpm / 0.125);
    return {0xFF, 0xFF, 0xFF, std::uint8_t(raw), std::uint8_t(raw >> 8), 0xFF, 0xFF, 0xFF};
}
// PGN 65266 with the fuel rate in 0.05 l/h in bytes 1-2.
inline Bytes FuelFrame(double litresPerHour)
{
    const auto raw = static_cast<std::uint32_t>(litresPerHour / 0.05 + 0.5);
    return {std::uint8_t(raw), std::uint8_t(raw >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

}  // namespace pdtest
