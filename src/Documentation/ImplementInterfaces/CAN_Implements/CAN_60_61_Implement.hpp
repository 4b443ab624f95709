#pragma once

#include "CAN_Implements/CAN_Implement.hpp"
#include "CAN_Messages/CAN_Meter.hpp"
#include "CAN_Messages/Type11Sequence_T.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The common engine of the controllers that speak both proprietary message
// sets: every frame from the controller is checked against what the current
// configuration step waits for, handed to one handler per message, and then
// the family's configuration step runs (which keeps a configured controller
// alive). The handlers fill the implement model from the replies; the
// families supply the table of expected messages, the requests and the
// handlers that differ.
//
// What comes from a controller is never trusted as an index: meter numbers
// outside the meter list, unknown width units, map control values and
// offsets, and a Type 11 structure for which no receiver is free are dropped
// with an "ERROR - " line.
class CAN_60_61_Implement : public CAN_Implement {
public:
    static constexpr std::size_t MAX_CONCURRENT_TYPE11 = 10;
    // A table word admitting every frame.
    static constexpr std::uint16_t EXPECT_ANY = 0xFFFF;

    CAN_60_61_Implement();
    ~CAN_60_61_Implement() override = default;

    void HandleCANMessage(CAN_MessageBase* message) override;
    // Sends the rate, fraction dropped, as the meter's map rate.
    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;

    // Whether a table word admits a frame of this command and type.
    static bool IsExpected(std::uint16_t word, std::uint8_t command, std::uint8_t type);

    // Indexed by ConfigStep; a step beyond the table takes its last word.
    // Without a table nothing is received.
    virtual std::span<const std::uint16_t> GetExpectedMessageTable() const { return {}; }
    virtual CAN_Meter* AddMeter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                                std::int32_t representation, const std::string& unitDomainId,
                                std::uint8_t rateCode);
    virtual void HANDLER_CAN60Type1(const CAN_MessageBase& message);
    virtual void HANDLER_CAN60Type4(const CAN_MessageBase& message);
    virtual void HANDLER_CAN60Type5(const CAN_MessageBase& message);
    virtual void HANDLER_CAN60Type6(const CAN_MessageBase& message);
    virtual void HANDLER_CAN60Type8(const CAN_MessageBase& message);
    virtual void HANDLER_CAN60Type9(const CAN_MessageBase&) {}
    virtual void HANDLER_CAN60Type20(const CAN_MessageBase& message);
    virtual void HANDLER_CAN61Type1(const CAN_MessageBase& message);
    virtual void HANDLER_CAN61Type2(const CAN_MessageBase& message) = 0;
    virtual void HANDLER_CAN61Type3(const CAN_MessageBase& message);
    virtual void HANDLER_CAN61Type4(const CAN_MessageBase& message);
    virtual void HANDLER_CAN61Type5(const CAN_MessageBase&) {}
    virtual void HANDLER_CAN61Type6(const CAN_MessageBase& message);
    virtual void HANDLER_CAN61Type9(const CAN_MessageBase&) {}
    virtual void HANDLER_CAN61Type10(const CAN_MessageBase&) {}
    // A completely received structure.
    virtual void HandleType11Structure(const Type11Sequence_T& sequence) = 0;
    // Closes the sequence (its checksum) and sends every frame, also after a
    // failure; true when all went out.
    virtual bool SendType11Sequence(Type11Sequence_T sequence);
    // The display unit of values of that representation.
    virtual std::string GetUnitDomainId(std::int32_t representation) const = 0;
    // The display unit of the meter's values; by its representation unless
    // a family keeps a unit per meter.
    virtual std::string GetMeterUnitDomainId(const ImplementMeter& meter) const
    {
        return GetUnitDomainId(meter.Representation);
    }

    // Meter n of the frames (from 1); null, with a logged line for 0, when
    // there is none.
    CAN_Meter* MeterByPosition(std::uint8_t number, const char* handler) const;
    // The meter an active section command record (the manager's 76 bytes)
    // names by its id; null when the command is not to be applied or names
    // no meter of this implement.
    ImplementMeter* CommandedMeter(const std::uint8_t* command) const;
    // Sends an active section command to the controller as the section
    // command structure (structure 3) of the meter it names.
    void SendSectionCommandStructure(const std::uint8_t* command);
    const Type11Sequence_T& GetType11Receiver(std::size_t index) const { return Type11Receivers[index]; }

    std::int32_t MachineType = 255;
    std::int32_t Model = 0;
    VariableNumber SpeedTemplate;    // representation 81, "km1hr-1"
    VariableNumber DistanceTemplate; // representation 78, "cm"
    std::array<Type11Sequence_T, MAX_CONCURRENT_TYPE11> Type11Receivers;

protected:
    // A rate of the frame into an element of the meter it names: the value
    // in the element's own unit, shown in the meter's display unit.
    void SetRateElement(const char* handler, std::uint8_t meterNumber,
                        std::unique_ptr<ImplementElement> ImplementMeter::*element, std::uint32_t rate);
    // Gives the value the meter's display unit; a unit the value cannot take
    // is logged and the value keeps its own.
    void ShowInDisplayUnit(VariableNumber& value, const ImplementMeter& meter, const char* handler) const;

private:
    // A meter of this implement needs its rate code: the base overload,
    // which makes a plain meter, stays out of reach.
    using CAN_Implement::AddMeter;

    void ReceiveType11(const CAN_MessageBase& frame);
    void Dispatch(const CAN_MessageBase& frame);
};
