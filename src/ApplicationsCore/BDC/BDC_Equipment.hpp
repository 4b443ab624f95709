#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

// What machines and implements share.
class BDC_Equipment : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;

    // The named-state attributes, then "serialNumber" (even when empty).
    void WriteXMLAttributes(QBXMLWRTRElement* element) override;

    OperationResult GetSerialNumber(std::string& serialNumber) const;
    OperationResult SetSerialNumber(const std::string& serialNumber);

private:
    std::string m_serialNumber;
};
