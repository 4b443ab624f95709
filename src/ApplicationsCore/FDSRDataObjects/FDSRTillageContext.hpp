#pragma once

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRContextOperation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Operation types 0 to 3.
class FDSRTillageContext : public FDSRContextOperation {
public:
    // Largest stored payload: the depth and the tillage type.
    static constexpr std::uint32_t PAYLOAD_MAX_SIZE = FDSRContextFields::NUMBER_MAX_SIZE + FDSRContextFields::ID_SIZE;

    // Depth 0 "in" (representation 53), no tillage type.
    FDSRTillageContext();

    bool GetTillageType(BDC_ERID& id) const;
    bool SetTillageType(const BDC_ERID& id);
    // False without destination and while the depth is not valid.
    bool GetDepth(VariableNumber* depth) const;
    // Refuses a number that is not valid.
    bool SetDepth(const VariableNumber& depth);

    void Serialize(FDSRContextFields::Writer& out) const;
    void Deserialize(FDSRContextFields::Reader& in);

private:
    BDC_ERID m_tillageType;
    VariableNumber m_depth;
};
