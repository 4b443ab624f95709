#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRUIEventMessage.hpp"
#include "CSDR/ImplementOffsetSettings.hpp"
#include "CSDR/ImplementReceiverPointSettings.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class CSDRDataObjectReader;
class IClientAssociation;
class UnitOfMeasure;

// What the current setup data task does with its storage alone: the default
// items and records, reading and writing the four offset and width records,
// checking numbers before they are stored, decoding the user interface's
// record events, the width conversions and the machine-to-implement
// geometry. Used by the task's thread only.
class CSDRBusinessLogic {
public:
    explicit CSDRBusinessLogic(CSDRDataStorage& storage);

    // The unit system the width defaults follow ("umsMetric" gives metric
    // defaults, any other name English ones); "umsEnglish" at first.
    void SetUnitSystemName(const std::string& name) { m_unitSystem = name; }
    const std::string& GetUnitSystemName() const { return m_unitSystem; }

    // Creates every target with its initial value, owner 0, no lock.
    void CreateDataItems();

    // Defaults of the four records. The machine's connection direction
    // depends on the machine type value stored in target 17.
    MachineOffsetSettings GetDefaultMachineOffsets() const;
    ImplementOffsetSettings GetDefaultImplementOffsets() const;
    ImplementReceiverPointSettings GetDefaultImplementReceiverPoint() const;
    ImplementWidthSettings GetDefaultImplementWidths() const;

    // Fill a record from its targets; a member that cannot be read keeps the
    // caller's value.
    void GetMachineOffsets(MachineOffsetSettings& record) const;
    void GetImplementOffsets(ImplementOffsetSettings& record) const;
    void GetImplementReceiverPoint(ImplementReceiverPointSettings& record) const;
    void GetImplementWidths(ImplementWidthSettings& record) const;

    // Store the members that differ from the stored values, each on its own
    // (a refused member does not stop the others); true when one was written.
    // The widths of the track spacing and the physical width are written for
    // the user interface (owner 4) when the documentation task (owner 8)
    // gives the record.
    bool SetMachineOffsets(const MachineOffsetSettings& record, std::uint32_t owner);
    bool SetImplementOffsets(const ImplementOffsetSettings& record, std::uint32_t owner);
    bool SetImplementReceiverPoint(const ImplementReceiverPointSettings& record, std::uint32_t owner);
    bool SetImplementWidths(const ImplementWidthSettings& record, std::uint32_t owner);

    // Stores value when it differs from the stored one (an invalid number
    // never does); non-zero when it was stored.
    int SetValueIfChanged(std::uint32_t target, const BDC_ERID& value, std::uint32_t owner);
    int SetValueIfChanged(std::uint32_t target, const DefinedTypeValue& value, std::uint32_t owner);
    int SetValueIfChanged(std::uint32_t target, const VariableNumber& value, std::uint32_t owner);
    int SetValueIfChanged(std::uint32_t target, bool value, std::uint32_t owner);

    // Clamps number into its representation's presentation range in its own
    // unit and stores it; false, storing nothing, when the target holds no
    // number, the number is not valid or has no range in its unit.
    bool StoreVariableNumber(std::uint32_t target, VariableNumber number, std::uint32_t owner);
    bool VerifyVariableNumberBeforeStoring(std::uint32_t target, VariableNumber& number) const;

    // A record from a record event of MT_CSDR_UI_EVENT, starting from the
    // defaults: a value in a unit of another type, or in a unit the catalogue
    // does not know, and a member word that is no member of the side's or
    // direction's type leave the default.
    MachineOffsetSettings DecodeMachineOffsets(const CSDRUIEventMessage& message) const;
    ImplementOffsetSettings DecodeImplementOffsets(const CSDRUIEventMessage& message) const;
    ImplementReceiverPointSettings DecodeImplementReceiverPoint(const CSDRUIEventMessage& message) const;
    ImplementWidthSettings DecodeImplementWidths(const CSDRUIEventMessage& message) const;

    // A unit of the program's catalogue (not any address that came in a
    // message).
    static bool IsKnownUnit(const UnitOfMeasure* unit);

    // Rounds the value in its source unit to the representation's decimals,
    // halves away from zero. A value whose scaled form does not fit 32 bits
    // is left as it is.
    static void RoundVariableNumberToMaxPrecision(VariableNumber& number);
    // |number| in unitId is at most tolerance; false (and an assertion) when
    // it cannot be converted.
    static bool IsZeroInUnit(const VariableNumber& number, const std::string& unitId, double tolerance);

    // rows times row width, in feet, as a number of the destination
    // representation; the destination unchanged for invalid inputs.
    static VariableNumber ConvertRowsToDistance(const VariableNumber& rows, const VariableNumber& rowWidth,
                                                VariableNumber destination, std::uint32_t representation);
    // distance over row width, rounded half away from zero, in "row"; the
    // destination unchanged for invalid inputs and a zero row width.
    static VariableNumber ConvertDistanceToRows(const VariableNumber& distance, const VariableNumber& rowWidth,
                                                VariableNumber destination, std::uint32_t representation);
    // Turns the stored cut width increment into rows of the implement's row
    // width or back into a distance, and stores it for the user interface.
    void ConvertCutWidthIncrement(bool toRows);

    // A distance with its side or direction as a signed number of
    // centimetres: negative on the negative member, 0 for an invalid number.
    static double GetSignedLateralOffsetCm(const VariableNumber& distance, const DefinedTypeValue& side);
    static double GetSignedInlineOffsetCm(const VariableNumber& distance, const DefinedTypeValue& direction);
    // GPS decode's code of a connection type: 0 for none or one it does not know.
    static std::uint32_t GetHitchCode(const DefinedTypeValue& connectionType);
    // Self-propelled harvesting machines.
    static bool IsMachineClassA(std::uint32_t machineType);

    // From the machine's receiver to the first implement's control point,
    // as a positive distance with its side or direction.
    void CalculateTotalMachineToImplementLateralOffset(const MachineOffsetSettings& machine,
                                                       const ImplementOffsetSettings& implement,
                                                       VariableNumber& distance, DefinedTypeValue& side) const;
    void CalculateTotalMachineToImplementInlineOffset(const MachineOffsetSettings& machine,
                                                      const ImplementOffsetSettings& implement,
                                                      VariableNumber& distance, DefinedTypeValue& direction) const;

    // GPS decode's configuration from a published copy: the machine from its
    // non-steering axle, each implement from its control point, centimetres.
    static MachineImplementConfigurationMessage BuildMachineImplementConfiguration(
        const CSDRDataObjectReader& reader, std::uint32_t timeStamp, std::uint32_t senderQueueId);
    // Builds it now and sends it; the send's status.
    static std::uint32_t SendMachineImplementConfiguration(const CSDRDataObjectReader& reader,
                                                           std::uint32_t ownQueueId, IClientAssociation& gpsDecode);

private:
    template <typename T>
    void ReadTarget(std::uint32_t target, T& member) const
    {
        (void)m_storage.GetValue(target, member);
    }
    // Logs a refused write with the target's owner.
    int Refused(const char* format, std::uint32_t target) const;
    // The entry's value into number when its unit is one of the catalogue's
    // and of the number's type, and its member word into the side or
    // direction when it is a member of its type.
    void DecodeEntry(const CSDRUIValueEntry& entry, VariableNumber& number, DefinedTypeValue* sideOrDirection,
                     const char* decoder) const;

    CSDRDataStorage& m_storage;
    std::string m_unitSystem = "umsEnglish";
};
