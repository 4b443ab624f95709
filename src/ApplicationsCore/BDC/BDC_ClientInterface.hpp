#pragma once

#include "BDC/BDC_Participant.hpp"

class BDC_FarmInterface;

class BDC_ClientInterface : public BDC_Participant {
public:
    using BDC_Participant::BDC_Participant;
    virtual OperationResult GetFarmList(std::vector<BDC_NameIDPair>& list) = 0;
    // 4 unless the ERID names a farm of this client.
    virtual OperationResult GetFarm(const BDC_ERID& erid, BDC_FarmInterface*& farm) = 0;
    virtual OperationResult NewFarm(const std::string& name, BDC_ERID& erid) = 0;
};
