#pragma once

#include "BDC/BDC_UserDefinedTypeBase.hpp"

// One value of a user-defined type; owned by the type.
class BDC_UserDefinedTypeInstance : public BDC_UserDefinedTypeBase {
public:
    BDC_UserDefinedTypeInstance(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_UserDefinedTypeInstance() override;
};
