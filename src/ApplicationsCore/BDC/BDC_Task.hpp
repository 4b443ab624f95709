#pragma once

#include "BDC/BDC_TaskBase.hpp"

// A task of the root's task list.
class BDC_Task : public BDC_TaskBase {
public:
    BDC_Task(const std::string& name, const BDC_ERID& erid);
    ~BDC_Task() override;

    // "active".
    void WriteTaskAttributes(QBXMLWRTRElement* element) override;
    // "Task" below "Setup".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
};
