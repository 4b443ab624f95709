#pragma once

#include <memory>

#include "BDC/BDC_TaskBaseInterface.hpp"

class BDC_OtherTransport;
class BDC_ProductTransport;

// What root tasks, plan tasks and job tasks share.
class BDC_TaskBase : public BDC_TaskBaseInterface {
public:
    BDC_TaskBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_TaskBase() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;

    OperationResult GetComment(std::string& comment) const override;
    OperationResult SetComment(const std::string& comment) override;
    // 4 and null when the task has none.
    OperationResult GetProductTransport(BDC_ProductTransportInterface*& transport) const override;
    OperationResult GetOtherTransport(BDC_OtherTransportInterface*& transport) const override;
    bool HasTransport() const override;
    // The task owns the transport from then on; one it held before is
    // destroyed. Stamps.
    virtual OperationResult SetProductTransport(BDC_ProductTransport* transport);
    virtual OperationResult SetOtherTransport(BDC_OtherTransport* transport);

    // The "Transport" element with the transports the task has, if any.
    void WriteTransportXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    std::string m_comment;
    std::unique_ptr<BDC_ProductTransport> m_productTransport;
    std::unique_ptr<BDC_OtherTransport> m_otherTransport;
};
