#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

// What machines and implements share.
class BDC_Equipment : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;

    OperationResult GetSerialNumber(std::string& serialNumber) const;
    OperationResult SetSerialNumber(const std::string& serialNumber);

private:
    std::string m_serialNumber;
};
