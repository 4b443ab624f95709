#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_OtherTransportInterface.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// A task's transport of something else than a product: an instance of a
// user-defined type (the "OtherTransportType" list). Owned by its task.
class BDC_OtherTransport : public BDC_OtherTransportInterface {
public:
    OperationResult GetUserDefinedTypeInstanceRef(BDC_ERID& erid) const override;
    OperationResult SetUserDefinedTypeInstanceRef(const BDC_ERID& erid);
    // 4 for a defined reference the root does not know; prints nothing.
    OperationResult ResolveReferences();
    void CollectReferences(BDC_InclusionList* list) const;
    // "OtherTransport" with "machineNote" (always) and its reference element.
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

private:
    BDC_EntityReference m_userDefinedTypeInstanceRef;
};
