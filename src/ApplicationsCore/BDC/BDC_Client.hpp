#pragma once

#include "BDC/BDC_ClientInterface.hpp"

class BDC_Farm;

// A customer whose land is worked; owns its farms.
class BDC_Client : public BDC_ClientInterface {
public:
    BDC_Client(const std::string& name, const BDC_ERID& erid);
    ~BDC_Client() override;

    OperationResult GetFarmList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetFarm(const BDC_ERID& erid, BDC_FarmInterface*& farm) override;
    OperationResult NewFarm(const std::string& name, BDC_ERID& erid) override;

    // Appends and registers; 5 for null.
    OperationResult AddFarm(BDC_Farm* farm);
    // Takes the farm out of the list without destroying it.
    void RemoveFarm(BDC_Farm* farm);
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
    const std::vector<BDC_Farm*>& Farms() const { return m_farms; }

private:
    std::vector<BDC_Farm*> m_farms;
};
