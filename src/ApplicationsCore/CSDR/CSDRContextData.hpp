#pragma once

#include <cstdint>

#include "CSDR/Conditions.hpp"
#include "CSDR/Equipment.hpp"
#include "CSDR/Resources.hpp"
#include "ContextData/ContextData.hpp"

// The operator's selections kept across power cycles: one record in
// "PWR_DOWN.BIN" under the power-down key of type 2. It reuses the records of
// the published object; what it adds is its layout, which has grown over ten
// versions (a record of an older version fills the items that version had
// and leaves the others as they were), and a flag that says whether it holds
// only defaults.
//
// Little-endian; an id takes its 16 bytes and a zero word, a number its
// portable form (a single zero word when it has no value), a defined-type
// value its representation's and member's tags (two zero words without a
// member). Not kept: the licence number, the task notes, the type values,
// the implement type names and the rear connection offsets.
class CSDRContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 10;
    // What the store allocates for the record: the version word and the
    // largest the items can take.
    static constexpr std::uint32_t SERIALIZED_SIZE = 6069;

    CSDRContextData();
    ~CSDRContextData() override = default;

    std::uint32_t GetSerializedSize() const override { return SERIALIZED_SIZE; }
    // Always the current layout.
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    // The items of the stored version; a version of 0 reads nothing more. A
    // record that ends early leaves the fields of the missing items as they
    // were and answers SC_BUFFER_TOO_SMALL.
    std::uint32_t Deserialize(IPCSerialize& serializer) override;

    std::uint32_t GetUsingDefaults() const { return m_usingDefaults; }
    void SetUsingDefaults(std::uint32_t usingDefaults) { m_usingDefaults = usingDefaults; }

    Resources& GetResources() { return m_resources; }
    const Resources& GetResources() const { return m_resources; }
    Conditions& GetConditions() { return m_conditions; }
    const Conditions& GetConditions() const { return m_conditions; }
    Equipment& GetEquipment() { return m_equipment; }
    const Equipment& GetEquipment() const { return m_equipment; }

    // The fields in the order of the layout, copied out of and back into
    // the records.
    struct Items;

private:
    Resources m_resources;
    Conditions m_conditions;
    Equipment m_equipment;
    std::uint32_t m_usingDefaults = 1;
};
