#pragma once

#include "BDC/BDC_PrescriptionLayerRefInterface.hpp"

class QBXMLWRTRElement;

// The prescription layer a job field definition applies; its ERID is never
// resolved against the setup data.
class BDC_PrescriptionLayerRef : public BDC_PrescriptionLayerRefInterface {
public:
    explicit BDC_PrescriptionLayerRef(const BDC_ERID& erid) : m_erid(erid) {}

    OperationResult GetERID(BDC_ERID& erid) const override;
    OperationResult GetOperationID(std::int32_t& id) const override;
    OperationResult GetRepresentation(std::string& representation) const override;
    OperationResult SetOperationID(std::int32_t id) override;
    OperationResult SetRepresentation(const std::string& representation) override;

    // "PrescriptionLayerRef" with "eridRef", "operationID", "representation".
    OperationResult WriteXML(QBXMLWRTRElement* parent, bool prefix) const;

private:
    const BDC_ERID m_erid;
    std::int32_t m_operationID = 0;
    std::string m_representation;
};
