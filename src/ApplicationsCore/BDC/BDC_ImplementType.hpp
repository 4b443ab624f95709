#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EquipmentType.hpp"
#include "BDC/BDC_NameIDPair.hpp"

class BDC_InclusionList;
class BDC_Implement;
class BDC_ImplementInterface;
class BDC_ImplementModel;

// The number the rest of the system knows an implement type by ("refID").
using ImplementType_E = std::uint32_t;
enum : ImplementType_E {
    IMPLEMENT_TYPE_PLANTER = 1,
    IMPLEMENT_TYPE_SPRAYER = 4,
    IMPLEMENT_TYPE_FERTILIZER_APPLICATOR = 5,
    IMPLEMENT_TYPE_TILLAGE = 7,
    // The setup wizard's default, and the reports' choice for every other
    // kind of device.
    IMPLEMENT_TYPE_GENERAL = 22,
};

// A kind of implement (sprayer, planter ...); owns its implements.
class BDC_ImplementType : public BDC_EquipmentType {
public:
    BDC_ImplementType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_ImplementType() override;

    void RemoveImplement(BDC_EntityReplicationType* implement) override;

    ImplementType_E GetImplementTypeValue(ImplementType_E& value) const;
    ImplementType_E SetImplementTypeValue(ImplementType_E value);

    // Becomes the implement's owner, appends and registers. 5 for null.
    OperationResult AddImplement(BDC_Implement* implement);
    OperationResult NewImplement(const std::string& name, BDC_ERID& erid);
    OperationResult DeleteImplement(const BDC_ERID& erid);
    // 4 unless the implement is one of this type's.
    OperationResult GetImplement(const BDC_ERID& erid, BDC_ImplementInterface*& implement);
    OperationResult AddImplementModel(BDC_ImplementModel* model);
    void RemoveImplementModel(BDC_ImplementModel* model);
    OperationResult GetImplementList(std::vector<BDC_NameIDPair>& list) const;
    OperationResult GetImplementModelList(std::vector<BDC_NameIDPair>& list) const;

    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

    const std::vector<BDC_Implement*>& Implements() const { return m_implements; }
    const std::vector<BDC_ImplementModel*>& ImplementModels() const { return m_implementModels; }

private:
    std::vector<BDC_Implement*> m_implements;
    std::vector<BDC_ImplementModel*> m_implementModels;
    ImplementType_E m_typeValue = 0;
};
