#pragma once

#include "BDC/BDC_TaskBase.hpp"

class BDC_Field;

// A task planned for one field; owned by the field.
class BDC_PlanTask : public BDC_TaskBase {
public:
    BDC_PlanTask(const std::string& name, const BDC_ERID& erid, BDC_Field* field);
    ~BDC_PlanTask() override;

    // "PlanTask" inside its field's element.
    OperationResult WriteXML(QBXMLWRTRElement* fieldElement, const BDC_InclusionList* list, bool prefix);
};
