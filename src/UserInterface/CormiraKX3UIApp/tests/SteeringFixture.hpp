#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "UIAppFixture.hpp"

namespace uiapp_test {

constexpr std::uint32_t kHelmsureComp = 0x0203000F;
constexpr std::uint32_t kCalibrationCommand = 0x02030096;
constexpr std::uint32_t kCalibrationStatus = 0x02030097;

// A stored-data record as the gateway reads it off the unit: 16-bit
// variables from body byte 0, the rest zero.
inline Bytes StoredData(std::uint32_t type, std::uint32_t length, const std::map<std::size_t, std::uint16_t>& variables)
{
    Bytes bytes = Message(type, length);
    for (const auto& [k, value] : variables)
        std::memcpy(bytes.data() + 20 + 2 * k, &value, 2);
    return bytes;
}
inline Bytes QJURecord(const std::map<std::size_t, std::uint16_t>& variables = {})
{
    return StoredData(0x02030093, 132, variables);
}
// WAS type 1, all three WAS and both valve values present unless given.
inline Bytes CompQJRecord(std::map<std::size_t, std::uint16_t> variables = {})
{
    const std::map<std::size_t, std::uint16_t> defaults = {{2, 5},     {17, 1},  {27, 1200}, {28, 1300},
                                                           {29, 1400}, {30, 30}, {31, 31}};
    for (const auto& [k, value] : defaults)
        variables.emplace(k, value);
    return StoredData(0x02030099, 84, variables);
}
// The gateway's calibration report: command, argument, status, progress.
inline Bytes CalibrationStatus(std::uint32_t command, std::uint32_t argument, std::uint32_t status,
                               std::uint32_t progress = 0)
{
    Bytes bytes = Message(kCalibrationStatus, 36);
    for (std::uint32_t i = 0; std::uint32_t word : {command, argument, status, progress})
        std::memcpy(bytes.data() + 20 + 4 * i++, &word, 4);
    return bytes;
}
// The command as the business logic takes it: 36 bytes, padding zero.
inline Bytes CalibrationCommand(std::uint32_t command, std::uint8_t argument)
{
    Bytes bytes = Message(kCalibrationCommand, 36);
    std::memcpy(bytes.data() + 20, &command, 4);
    bytes[24] = argument;
    return bytes;
}
// A setting request of the steering models: event at 20, 16-bit value at 32.
inline Bytes SettingRequest(std::uint32_t event, std::uint16_t value)
{
    Bytes bytes = Message(kHelmsureComp, 40);
    std::memcpy(bytes.data() + 20, &event, 4);
    std::memcpy(bytes.data() + 32, &value, 2);
    return bytes;
}

class Steering : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        businessLogic = NamedQueue("GdBusinessLogicQ");
        Drain(businessLogic);
    }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    KXQJUDataModel& QJU() { return Guidance().GetQJUDataModel(); }
    KXCompQJDataModel& CompQJ() { return Guidance().GetCompQJDataModel(); }
    // Without what the start told the business logic.
    void Start()
    {
        Create();
        Drain(businessLogic);
    }
    // The compatible unit present with its record, nothing sent yet.
    void ReadyCompQJ(const Bytes& record = CompQJRecord())
    {
        Create();
        Offer(GuidanceUpdate(76, 16));
        Offer(record);
        Drain(businessLogic);
    }
    std::vector<Bytes> ToBusinessLogic() { return Drain(businessLogic); }
    std::vector<Bytes> CommandsSent()
    {
        std::vector<Bytes> commands;
        for (Bytes& m : Drain(businessLogic))
            if (IPCMessage(m.data(), m.size()).Type() == kCalibrationCommand)
                commands.push_back(std::move(m));
        return commands;
    }
    bool WasSent(const Bytes& command) { return std::find(sent.begin(), sent.end(), command) != sent.end(); }
    void PageEvent(std::uint8_t code, const std::string& page)
    {
        const std::uint16_t handle = Page(page);
        Route({code, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    // The operator changes an input's value on the terminal.
    void Change(std::uint16_t id, std::uint32_t value)
    {
        Route({0x05, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(value), std::uint8_t(value >> 8),
               std::uint8_t(value >> 16), std::uint8_t(value >> 24)});
    }
    std::uint32_t businessLogic = 0;
};

}  // namespace uiapp_test
