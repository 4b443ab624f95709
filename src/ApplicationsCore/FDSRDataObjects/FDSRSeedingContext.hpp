#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRContextControllerSettings.hpp"
#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRContextOperation.hpp"
#include "FDSRDataObjects/FDSRContextPrescription.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Operation types 4 to 7. Slot 0 is the single operation's product, slot 1
// the second product of a dual configuration.
class FDSRSeedingContext : public FDSRContextOperation {
public:
    static constexpr std::uint32_t SLOT_COUNT = 2;
    // Reserve of the payload with both records.
    static constexpr std::uint32_t RESERVED_SIZE =
        1522 + FDSRContextControllerSettings::RESERVED_SIZE + FDSRContextPrescription::RESERVED_SIZE;
    static constexpr std::uint32_t PAYLOAD_MAX_SIZE =
        4 + 4 + FDSRContextFields::DEFINED_VALUE_SIZE + FDSRContextFields::ID_SIZE +
        SLOT_COUNT * (2 * FDSRContextFields::ID_SIZE + FDSRContextFields::STRING_MAX_SIZE +
                      2 * FDSRContextFields::NUMBER_MAX_SIZE) +
        FDSRContextControllerSettings::RESERVED_SIZE + FDSRContextPrescription::RESERVED_SIZE;

    // Depths 0 "in" (representation 62), seeding rates 0 "seeds1ac-1" (61), no
    // rate-basis value.
    FDSRSeedingContext();

    bool GetSeedType(std::uint32_t& type) const;
    bool SetSeedType(std::uint32_t type);
    bool GetOperationConfiguration(std::uint32_t& configuration) const;
    bool SetOperationConfiguration(std::uint32_t configuration);
    bool GetRateBasisValue(DefinedTypeValue* value) const;
    bool SetRateBasisValue(const DefinedTypeValue& value);
    bool GetTillagePractice(BDC_ERID& id) const;
    bool SetTillagePractice(const BDC_ERID& id);

    // The slot is 0 or 1; any other is refused.
    bool GetSeedBrand(std::uint32_t slot, BDC_ERID& id) const;
    bool SetSeedBrand(std::uint32_t slot, const BDC_ERID& id);
    bool GetSeedVariety(std::uint32_t slot, BDC_ERID& id) const;
    bool SetSeedVariety(std::uint32_t slot, const BDC_ERID& id);
    bool GetLotNumber(std::uint32_t slot, std::string& lotNumber) const;
    bool SetLotNumber(std::uint32_t slot, const std::string& lotNumber);
    bool GetDepth(std::uint32_t slot, VariableNumber* depth) const;
    bool SetDepth(std::uint32_t slot, const VariableNumber& depth);
    bool GetSeedingRate(std::uint32_t slot, VariableNumber* rate) const;
    bool SetSeedingRate(std::uint32_t slot, const VariableNumber& rate);

    bool GetControllerSettings(FDSRContextControllerSettings& settings) const;
    bool SetControllerSettings(const FDSRContextControllerSettings& settings);
    bool GetPrescription(FDSRContextPrescription& prescription) const;
    bool SetPrescription(const FDSRContextPrescription& prescription);

    void Serialize(FDSRContextFields::Writer& out) const;
    void Deserialize(FDSRContextFields::Reader& in);

private:
    struct Slot {
        BDC_ERID seedBrand;
        BDC_ERID seedVariety;
        std::string lotNumber;
        VariableNumber depth;
        VariableNumber seedingRate;
    };
    const Slot* At(std::uint32_t slot) const;
    Slot* At(std::uint32_t slot);

    std::uint32_t m_seedType = 0;
    std::uint32_t m_operationConfiguration = 0;
    DefinedTypeValue m_rateBasisValue;
    BDC_ERID m_tillagePractice;
    std::array<Slot, SLOT_COUNT> m_slots;
    FDSRContextControllerSettings m_controllerSettings;
    FDSRContextPrescription m_prescription;
};
