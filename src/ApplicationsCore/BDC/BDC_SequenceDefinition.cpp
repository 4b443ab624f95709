#include "BDC/BDC_SequenceDefinition.hpp"

BDC_SequenceDefinition::BDC_SequenceDefinition(const std::string& name, const BDC_ERID& erid)
    : BDC_EntityReplicationNamedType(name, erid, nullptr)
{
}
