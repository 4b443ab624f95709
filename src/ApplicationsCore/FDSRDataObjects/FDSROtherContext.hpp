#pragma once

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRContextOperation.hpp"

// Operation types 16 to 19.
class FDSROtherContext : public FDSRContextOperation {
public:
    static constexpr std::uint32_t PAYLOAD_MAX_SIZE = FDSRContextFields::ID_SIZE;

    FDSROtherContext() = default;

    bool GetOtherOperationName(BDC_ERID& id) const;
    bool SetOtherOperationName(const BDC_ERID& id);

    void Serialize(FDSRContextFields::Writer& out) const;
    void Deserialize(FDSRContextFields::Reader& in);

private:
    BDC_ERID m_otherOperationName;
};
