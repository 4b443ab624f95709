#pragma once

#include "BDC/BDC_EntityReplicationNamedType.hpp"

// A named sequence of machine functions. Its delete operation takes it out of
// the root before it is destroyed.
class BDC_SequenceDefinition : public BDC_EntityReplicationNamedType {
public:
    BDC_SequenceDefinition(const std::string& name, const BDC_ERID& erid);
    ~BDC_SequenceDefinition() override = default;
};
