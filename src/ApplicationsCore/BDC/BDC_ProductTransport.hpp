#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_ProductTransportInterface.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// A task's transport of a product. Owned by its task.
class BDC_ProductTransport : public BDC_ProductTransportInterface {
public:
    // No validity check.
    OperationResult GetProductClass(DefinedTypeValue& value) const override;
    OperationResult GetProductRef(BDC_ERID& erid) const override;
    OperationResult SetProductClass(const DefinedTypeValue& value);
    OperationResult SetProductRef(const BDC_ERID& erid);
    // 4 (after its text) for a defined product the root does not know.
    OperationResult ResolveReferences();
    void CollectReferences(BDC_InclusionList* list) const;
    // "ProductTransport" with "machineNote" (always), "dtProductClass" and
    // "ProductRef".
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

private:
    BDC_EntityReference m_productRef;
    DefinedTypeValue m_productClass;
};
