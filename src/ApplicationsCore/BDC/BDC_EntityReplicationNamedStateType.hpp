#pragma once

#include "BDC/BDC_EntityReplicationNamedType.hpp"

// A named entity the operator can hide from selection without deleting it.
class BDC_EntityReplicationNamedStateType : public BDC_EntityReplicationNamedType {
public:
    BDC_EntityReplicationNamedStateType(const std::string& name, const BDC_ERID& erid,
                                        BDC_EntityReplicationType* parent);
    ~BDC_EntityReplicationNamedStateType() override = default;

    void WriteXMLAttributes(QBXMLWRTRElement* element) override;

    bool GetActive() const { return m_active; }
    // Stamps like every persisted attribute.
    OperationResult SetActive(bool active);

private:
    bool m_active = true;
};
