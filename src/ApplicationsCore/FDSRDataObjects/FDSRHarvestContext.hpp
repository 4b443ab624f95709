#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRContextControllerSettings.hpp"
#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRContextOperation.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

// Operation types 12 to 15.
class FDSRHarvestContext : public FDSRContextOperation {
public:
    static constexpr std::uint32_t RESERVED_SIZE = 635 + FDSRContextControllerSettings::RESERVED_SIZE;
    static constexpr std::uint32_t PAYLOAD_MAX_SIZE =
        3 * 4 + 2 * FDSRContextFields::ID_SIZE + FDSRContextFields::DEFINED_VALUE_SIZE +
        3 * FDSRContextFields::ID_SIZE + 4 + FDSRContextFields::STRING_MAX_SIZE + 1 +
        FDSRContextControllerSettings::RESERVED_SIZE;

    // Load type 1015/5078.
    FDSRHarvestContext();

    bool GetHarvestControllerType(std::uint32_t& type) const;
    bool SetHarvestControllerType(std::uint32_t type);
    bool GetCropType(std::uint32_t& type) const;
    bool SetCropType(std::uint32_t type);
    bool GetCropBrand(BDC_ERID& id) const;
    bool SetCropBrand(const BDC_ERID& id);
    bool GetCropVariety(BDC_ERID& id) const;
    bool SetCropVariety(const BDC_ERID& id);
    bool GetReservedFlag(bool& flag) const;
    bool SetReservedFlag(bool flag);
    bool GetLoadType(DefinedTypeValue* type) const;
    // Refuses a value without representation.
    bool SetLoadType(const DefinedTypeValue& type);
    bool GetLoadNumber(std::uint32_t& number) const;
    bool SetLoadNumber(std::uint32_t number);
    bool GetLoadCart(BDC_ERID& id) const;
    bool SetLoadCart(const BDC_ERID& id);
    bool GetLoadDestination(BDC_ERID& id) const;
    bool SetLoadDestination(const BDC_ERID& id);
    bool GetResidueManagement(BDC_ERID& id) const;
    bool SetResidueManagement(const BDC_ERID& id);
    bool GetTurnOut(float& turnOut) const;
    bool SetTurnOut(float turnOut);
    bool GetModuleId(std::string& id) const;
    bool SetModuleId(const std::string& id);

    bool GetControllerSettings(FDSRContextControllerSettings& settings) const;
    bool SetControllerSettings(const FDSRContextControllerSettings& settings);

    void Serialize(FDSRContextFields::Writer& out) const;
    // Records of versions 6 and 7 hold no controller settings.
    void Deserialize(FDSRContextFields::Reader& in, std::uint32_t storedVersion);

private:
    std::uint32_t m_harvestControllerType = 0;
    std::uint32_t m_cropType = 0;
    BDC_ERID m_cropBrand;
    BDC_ERID m_cropVariety;
    bool m_reservedFlag = false;
    DefinedTypeValue m_loadType;
    std::uint32_t m_loadNumber = 0;
    BDC_ERID m_loadCart;
    BDC_ERID m_loadDestination;
    BDC_ERID m_residueManagement;
    float m_turnOut = 0.0f;
    std::string m_moduleId;
    FDSRContextControllerSettings m_controllerSettings;
};
