/*
 * Abstract view of a farm, through which callers list, look up and create fields and reach the
 * client without knowing the concrete class.
 */
#pragma once

#include <vector>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"
#include "BDC/BDC_NameIDPair.hpp"

class BDC_ClientInterface;
class BDC_FieldInterface;

class BDC_FarmInterface : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
    virtual OperationResult GetFieldList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetField(const BDC_ERID& erid, BDC_FieldInterface*& field) = 0;
    // The ERID is an output: the implementation generates it and the caller uses it for later
    // lookups.
    virtual OperationResult NewField(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetClient(BDC_ClientInterface*& client) = 0;
};
