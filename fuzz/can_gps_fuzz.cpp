// A GPS receiver on the bus sending any mix of the messages the CAN receiver
// decodes (vehicle position, time and date, direction and speed in one frame
// or two, the receiver maker's proprietary status, satellites, differential,
// information, antenna, roll and yaw and direction messages), in frames of
// any length, with time passing between them. The first input byte says
// whether the receiver carries the maker's code (which changes when a fix is
// published); then each step is an operation byte, a length byte and eight
// data bytes. Checked after every step: the record being filled and the one
// last published hold no field called valid that is not a number in its
// range. CAN frames carry no checksum the program sees: one entry point.
#include "GPSDecode/GpsCanHandler.hpp"
#include "GpsFuzzSupport.hpp"

#include <algorithm>
#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gpsfuzz::InputClock* clock = nullptr;
    MemoryPartition* partition = gpsfuzz::Platform(clock);
    if (size == 0)
        return 0;
    ISO_NAME name{};
    ISOBuildNAME(1, 2, 0, 0, GPS_RECEIVER_FUNCTION, 0, 0, (data[0] & 1) != 0 ? GPS_RECEIVER_MAKER_CODE : 33, 7,
                 &name);
    GpsCanHandler handler;
    handler.SetPartition(partition);
    handler.Reset();
    handler.SetBus(0);
    handler.SetName(name);

    for (std::size_t at = 1; at + 2 <= size; at += 10) {
        const std::uint8_t op = data[at];
        const std::uint32_t length = data[at + 1] % 9;
        std::array<std::uint8_t, 8> frame{};
        std::copy_n(data + at + 2, std::min<std::size_t>(8, size - at - 2), frame.begin());
        switch (op % 6) {
        case 0:
            handler.HandleVehiclePosition(frame.data(), length);
            break;
        case 1:
            handler.HandleGPSTimeDate(frame.data(), length);
            break;
        case 2:
            handler.HandleVehicleDirectionSpeed(frame.data(), length);
            break;
        case 3:
            handler.HandleImplementDirectionSpeed(frame.data(), length);
            break;
        case 4:
            // The task hands these only to the maker's receivers.
            if (handler.HasMakerCode() && length > 0)
                handler.HandleProprietaryMessage(frame.data(), length);
            break;
        default:
            clock->now += std::uint32_t(op) * 2;
            break;
        }
        gpsfuzz::CheckRecord(handler.GetWorkingObjectPointer());
        gpsfuzz::CheckRecord(handler.GetLastObject());
    }
    return 0;
}
