// Frames of the two proprietary implement message sets from the controllers
// of the family (and from strangers), in any order, of any length and
// content. Type-11 frames go to ten receivers as an implement keeps them: a
// frame is offered to each structure under way and otherwise begins one in a
// free receiver; a completed structure is read through every structure class
// that could take its id. Every other frame is read through every accessor of
// the class of its set and type. Each step is a source byte, a length byte
// (more than 8 is cut, as an over-long record would be) and eight data bytes;
// the first input byte sizes the structures built for sending. Checked: no
// receiver holds more than its 35 slots, a good checksum is the sum of the
// data bytes, and a valid structure's counts fit its frames. The frames
// carry no checksum of their own: one entry point.
#include "CAN_Messages/CAN_60Type136_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"
#include "CAN_Messages/CAN_60Type1_TargetRate_T.hpp"
#include "CAN_Messages/CAN_60Type20_DisplayRate_T.hpp"
#include "CAN_Messages/CAN_60Type4_MeterRate_T.hpp"
#include "CAN_Messages/CAN_60Type5_AverageActualRate_T.hpp"
#include "CAN_Messages/CAN_60Type6_MeterMode_T.hpp"
#include "CAN_Messages/CAN_60Type7_MapRate_T.hpp"
#include "CAN_Messages/CAN_60Type8_SpeedDistance_T.hpp"
#include "CAN_Messages/CAN_61Type129_RequestMachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type130_RequestImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type131_RequestImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type132_RequestMeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type133_RequestMaterialId_T.hpp"
#include "CAN_Messages/CAN_61Type134_RequestMessages_T.hpp"
#include "CAN_Messages/CAN_61Type1_MachineInfo_T.hpp"
#include "CAN_Messages/CAN_61Type2_ImplementConfig_T.hpp"
#include "CAN_Messages/CAN_61Type3_ImplementWidth_T.hpp"
#include "CAN_Messages/CAN_61Type4_MeterConfig_T.hpp"
#include "CAN_Messages/CAN_61Type5_MaterialId_T.hpp"
#include "CAN_Messages/CAN_61Type6_MeterConfigExt_T.hpp"
#include "CAN_Messages/T11_ID0x01_SectionConfig_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerStructuredData_T.hpp"
#include "CAN_Messages/T11_ID0x01_SprayerTotals_T.hpp"
#include "CAN_Messages/T11_ID0x01_VRFTotals_T.hpp"
#include "CAN_Messages/T11_ID0x01_ZKVRTotals_T.hpp"
#include "CAN_Messages/T11_ID0x03_KRC_SectionCommand_T.hpp"
#include "CAN_Messages/T11_ID0x03_Sprayer_BSC_T.hpp"
#include "CAN_Messages/T11_ID0x06_SectionStatus_T.hpp"
#include "FuzzSupport.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t kReceivers = 10;

// Keeps every value read, so that no read is optimised away.
volatile std::uint32_t g_sink;

void Use(std::uint32_t value)
{
    g_sink = g_sink + value;
}

void ReadCommon(const CAN_MessageBase& m)
{
    for (std::uint8_t i = 0; i < 10; ++i)
        Use(m.GetByte(i));
    Use(m.GetU16(6) + m.GetU24(5) + m.GetU32(4));
}

void ReadSet61(const CAN_MessageBase& m)
{
    switch (m.Payload[CAN_TYPE]) {
    case CAN_61_MACHINE_INFO: {
        const CAN_61Type1_MachineInfo_T c(m);
        if (c.GetMeterCount() > 4)
            fuzzsupport::Fail("more meters than mask bits");
        Use(c.GetMachineType() + c.GetModel() + c.GetIdentification() + c.GetCapabilities() + c.GetVariant());
        break;
    }
    case CAN_61_IMPLEMENT_CONFIG: {
        const CAN_61Type2_ImplementConfig_T c(m);
        Use(c.GetFirstMeterCount() + c.GetSecondMeterCount() + c.GetFlag() + c.GetMessageIndex() +
            c.GetIndexHighBits() + c.GetMeterMask() + c.GetLastMessageIndex() + c.IsValid() +
            c.GetPairValue(m.Payload[2]));
        break;
    }
    case CAN_61_IMPLEMENT_WIDTH: {
        const CAN_61Type3_ImplementWidth_T c(m);
        if (c.IsValid() != (c.GetWidthUnitId() != nullptr))
            fuzzsupport::Fail("a width unit valid without a name");
        Use(c.GetWidth() + c.GetSecondWidth() + c.GetWidthUnit());
        break;
    }
    case CAN_61_METER_CONFIG: {
        const CAN_61Type4_MeterConfig_T c(m);
        if (!c.IsValid() && c.GetLateralOffset() != 0)
            fuzzsupport::Fail("an invalid offset read as a distance");
        Use(c.GetMeterNumber() + c.GetFirstCode() + c.GetSecondCode() + c.GetMeterWidth() +
            c.HasLateralOffset());
        if (c.GetFirstCode() > 15 || c.GetSecondCode() > 15)
            fuzzsupport::Fail("a configuration code wider than a nibble");
        break;
    }
    case CAN_61_MATERIAL_ID: {
        const CAN_61Type5_MaterialId_T c(m);
        Use(c.GetMeterNumber() + c.GetFirstMaterial() + c.GetSecondMaterial());
        break;
    }
    case CAN_61_METER_CONFIG_EXT: {
        const CAN_61Type6_MeterConfigExt_T c(m);
        Use(c.GetMeterNumber() + c.GetMapControlCapable() + c.IsValid());
        break;
    }
    case CAN_61_REQUEST_MACHINE_INFO:
        ReadCommon(CAN_61Type129_RequestMachineInfo_T(m));
        break;
    case CAN_61_REQUEST_IMPLEMENT_CONFIG:
        ReadCommon(CAN_61Type130_RequestImplementConfig_T(m));
        break;
    case CAN_61_REQUEST_IMPLEMENT_WIDTH:
        ReadCommon(CAN_61Type131_RequestImplementWidth_T(m));
        break;
    case CAN_61_REQUEST_METER_CONFIG:
        Use(CAN_61Type132_RequestMeterConfig_T(m).GetMeterNumber());
        break;
    case CAN_61_REQUEST_MATERIAL_ID:
        Use(CAN_61Type133_RequestMaterialId_T(m).GetMeterNumber());
        break;
    case CAN_61_REQUEST_MESSAGES: {
        CAN_61Type134_RequestMessages_T c(m);
        Use(c.GetTarget() + c.AddRequest(m.Payload[7]) + c.AddStructureRequest(m.Payload[6]));
        break;
    }
    default:
        ReadCommon(m);
    }
}

void ReadSet60(const CAN_MessageBase& m)
{
    switch (m.Payload[CAN_TYPE]) {
    case CAN_60_TARGET_RATE: {
        const CAN_60Type1_TargetRate_T c(m);
        Use(c.GetMeterNumber() + c.GetTargetRate() + c.GetStatus() + c.GetTargetSource());
        break;
    }
    case CAN_60_METER_RATE: {
        const CAN_60Type4_MeterRate_T c(m);
        if (c.GetMeterRate() > 0xFFFFFF)
            fuzzsupport::Fail("a 24-bit rate beyond 24 bits");
        Use(c.GetMeterNumber() + c.GetFirstStatus() + c.GetSecondStatus());
        break;
    }
    case CAN_60_AVERAGE_ACTUAL_RATE: {
        const CAN_60Type5_AverageActualRate_T c(m);
        Use(c.GetMeterNumber() + c.GetRate() + c.GetUnitCode());
        break;
    }
    case CAN_60_METER_MODE: {
        const CAN_60Type6_MeterMode_T c(m);
        Use(c.GetMeterNumber() + c.GetCommandedState() + c.GetMeterMode() + c.GetOffIndication());
        break;
    }
    case CAN_60_MAP_RATE: {
        const CAN_60Type7_MapRate_T c(m);
        Use(c.GetMeterNumber() + c.GetRate() + c.GetUnitCode() + c.GetRateSource());
        break;
    }
    case CAN_60_SPEED_DISTANCE: {
        const CAN_60Type8_SpeedDistance_T c(m);
        Use(c.GetSpeed() + c.GetDistance());
        break;
    }
    case CAN_60_DISPLAY_RATE: {
        const CAN_60Type20_DisplayRate_T c(m);
        VariableNumber value;
        Use(c.GetMeterNumber() + c.GetValueKind() + c.GetVariableNumber(value));
        break;
    }
    case CAN_60_REQUEST_MESSAGES: {
        CAN_60Type136_RequestMessages_T c(m);
        Use(c.GetTarget() + c.AddRequest(m.Payload[7]) + c.AddStructureRequest(m.Payload[6]));
        break;
    }
    case CAN_60_REQUEST_PERIODIC_MESSAGES: {
        CAN_60Type137_RequestPeriodicMessages_T c(m);
        Use(c.GetTarget() + c.AddPeriodicRequest(m.Payload[6], m.Payload[7]) +
            c.AddPeriodicStructureRequest(m.Payload[5], m.Payload[7]));
        if (c.GetLength() > CAN_PAYLOAD_SIZE)
            fuzzsupport::Fail("a periodic request longer than a frame");
        break;
    }
    default:
        ReadCommon(m);
    }
}

void CheckStructure(const T11_Structure_T& s)
{
    if (s.IsValid() && s.GetRequiredLength() > s.GetSequence().GetDataLength())
        fuzzsupport::Fail("a valid structure whose counts pass its frames");
    Use(s.GetStructId() + s.GetVersion());
}

void ReadStructure(const Type11Sequence_T& sequence)
{
    if (sequence.GetFrameCount() > Type11Sequence_T::MAX_FRAMES ||
        sequence.GetDataLength() > 4u * Type11Sequence_T::MAX_DATA_FRAMES)
        fuzzsupport::Fail("a structure beyond its slots");
    if (sequence.IsChecksumGood()) {
        std::uint32_t sum = 0;
        for (std::uint32_t k = 0; k < sequence.GetDataLength(); ++k)
            sum += sequence.GetDataByte(k);
        if (sum != sequence.GetFrame(sequence.GetFrameCount() - 1).GetU32(CAN_DATA_4))
            fuzzsupport::Fail("a good checksum that is not the sum");
    }
    const std::uint8_t id = sequence.GetStructId();
    if (sequence.GetCommand() == CAN_61_ID) {
        if (id == CAN61_TYPE11_SECTION_CONFIG) {
            const T11_ID0x01_SectionConfig_T s(sequence);
            CheckStructure(s);
            for (std::uint32_t i = 0; i <= s.GetSectionCount(); ++i)
                Use(s.GetSectionWidth(i) + s.GetSectionValue(i, 3));
        }
        return;
    }
    if (id == 1) {
        const T11_ID0x01_SprayerStructuredData_T data(sequence);
        CheckStructure(data);
        for (std::uint32_t i = 0; i <= data.GetRecordCount() && i < 0x1000; ++i)
            Use(data.GetConfigurationWord(std::uint16_t(i)) + data.GetStateWord(std::uint16_t(i)) +
                data.IsUnitOn(std::uint16_t(i)));
        const T11_ID0x01_SprayerTotals_T sprayer(sequence);
        const T11_ID0x01_VRFTotals_T fertilizer(sequence);
        CheckStructure(sprayer);
        Use(std::uint32_t(sprayer.GetFirstTotal() + fertilizer.GetSecondTotal() + sprayer.GetThirdTotal()));
    }
    if (id == 1 || id == 2) {
        const T11_ID0x01_ZKVRTotals_T seeding(sequence);
        CheckStructure(seeding);
        Use(std::uint32_t(seeding.GetFirstTotal()));
    }
    if (id == CAN60_TYPE11_SECTION_STATUS) {
        const T11_ID0x06_SectionStatus_T status(sequence);
        CheckStructure(status);
        for (std::uint32_t s = 0; s <= std::uint32_t(status.GetSectionCount()) + 1; ++s) {
            const std::uint8_t value = status.GetSectionStatus(s);
            if (value > 3 && value != T11_ID0x06_SectionStatus_T::STATUS_NONE)
                fuzzsupport::Fail("a section status wider than two bits");
        }
    }
}

// As an implement keeps its receivers: offered to those under way first,
// else begun in the first free one; a busy set drops the frame.
void OfferTypeEleven(std::array<Type11Sequence_T, kReceivers>& receivers, const CAN_MessageBase& frame)
{
    for (Type11Sequence_T& receiver : receivers) {
        if (receiver.IsActive() && receiver.AddFrame(frame)) {
            if (receiver.IsComplete()) {
                ReadStructure(receiver);
                receiver.Reset();
            }
            return;
        }
    }
    for (Type11Sequence_T& receiver : receivers) {
        if (!receiver.IsActive()) {
            receiver.Reset();
            receiver.Begin(frame);
            return;
        }
    }
}

void BuildForSending(std::uint8_t size, const std::uint8_t* states, std::size_t count)
{
    T11_ID0x03_Sprayer_BSC_T command(CAN_ADDRESS_SPRAYER, size);
    if (command.IsValid() != (size <= T11_ID0x03_Sprayer_BSC_T::MAX_SECTIONS))
        fuzzsupport::Fail("a section command that does not fit was built");
    if (count >= size && command.SetSections(states, size)) {
        command.GetSequence().ComputeChecksum();
        Type11Sequence_T copy = command.GetSequence();
        Use(copy.GetDataLength());
    }
    const T11_ID0x03_KRC_SectionCommand_T rateController(
        CAN_ADDRESS_KRC, 1, states, static_cast<std::uint8_t>(std::min<std::size_t>(count, size)));
    Use(rateController.GetSectionMask());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    if (size == 0)
        return 0;
    static constexpr std::uint8_t kSources[] = {0xC0, 0xC3, 0xC4, 0xCC, 0xCE, 0xD3, 0xE1, 0x80};
    std::array<Type11Sequence_T, kReceivers> receivers;
    for (std::size_t at = 1; at + 2 <= size; at += 10) {
        ImplementCANMessage record{};
        record.Priority = 6;
        record.PDUFormat = 0xEF;
        record.PDUSpecific = CAN_ADDRESS_DISPLAY;
        record.PGN = 0xEF00;
        record.SourceAddress = kSources[data[at] % std::size(kSources)];
        record.DataLength = data[at + 1] % 16;
        std::memcpy(record.Data, data + at + 2, std::min<std::size_t>(8, size - at - 2));
        const CAN_MessageBase frame(record);
        if (frame.GetLength() > CAN_PAYLOAD_SIZE)
            fuzzsupport::Fail("a frame longer than its payload");
        if (frame.Payload[CAN_TYPE] == CAN_61_STRUCTURE_DATA)
            OfferTypeEleven(receivers, frame);
        else if (frame.Payload[CAN_COMMAND] == CAN_61_ID)
            ReadSet61(frame);
        else if (frame.Payload[CAN_COMMAND] == CAN_60_ID)
            ReadSet60(frame);
        else
            ReadCommon(frame);
    }
    BuildForSending(data[0], data + 1, size - 1);
    return 0;
}
