#pragma once

#include <string>

#include "BDC/BDC_EntityReplicationType.hpp"

class BDC_EntityReplicationNamedType : public BDC_EntityReplicationType {
public:
    BDC_EntityReplicationNamedType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_EntityReplicationNamedType() override = default;

    void WriteXMLAttributes(QBXMLWRTRElement* element) override;
    virtual OperationResult GetName(std::string& name) const;
    virtual OperationResult SetName(const std::string& name);

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};
