#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EquipmentType.hpp"

class BDC_Implement;
class BDC_ImplementModel;

using ImplementType_E = std::int32_t;

// A kind of implement (sprayer, planter ...); owns its implements.
class BDC_ImplementType : public BDC_EquipmentType {
public:
    BDC_ImplementType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_ImplementType() override;

    void RemoveImplement(BDC_EntityReplicationType* implement) override;

    OperationResult AddImplement(BDC_Implement* implement);
    OperationResult DeleteImplement(const BDC_ERID& erid);
    void AddImplementModel(BDC_ImplementModel* model);
    void RemoveImplementModel(BDC_ImplementModel* model);

    ImplementType_E GetTypeValue() const { return m_typeValue; }
    void SetTypeValue(ImplementType_E value) { m_typeValue = value; }
    const std::vector<BDC_Implement*>& Implements() const { return m_implements; }
    const std::vector<BDC_ImplementModel*>& ImplementModels() const { return m_implementModels; }

private:
    std::vector<BDC_Implement*> m_implements;
    std::vector<BDC_ImplementModel*> m_implementModels;
    ImplementType_E m_typeValue = 0;
};
