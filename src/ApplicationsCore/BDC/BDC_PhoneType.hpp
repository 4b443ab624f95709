#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

// The kind of a phone number (office, mobile ...).
class BDC_PhoneType : public BDC_EntityReplicationNamedStateType {
public:
    BDC_PhoneType(const std::string& name, const BDC_ERID& erid);
    ~BDC_PhoneType() override;
};
