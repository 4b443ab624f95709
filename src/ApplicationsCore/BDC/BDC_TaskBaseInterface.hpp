#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class BDC_OtherTransportInterface;
class BDC_ProductTransportInterface;

class BDC_TaskBaseInterface : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
    virtual OperationResult GetComment(std::string& comment) const = 0;
    virtual OperationResult SetComment(const std::string& comment) = 0;
    virtual OperationResult GetProductTransport(BDC_ProductTransportInterface*& transport) const = 0;
    virtual OperationResult GetOtherTransport(BDC_OtherTransportInterface*& transport) const = 0;
    virtual bool HasTransport() const = 0;
};
