#pragma once

#include <memory>
#include <vector>

#include "BDC/BDC_32BitReference.hpp"
#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"

class BDC_Operation;
class BDC_OtherTransport;
class BDC_ProductTransport;

// What root tasks, plan tasks and job tasks share: operations, machine,
// implements, operator, crop, comment and transports.
class BDC_TaskBase : public BDC_TaskBaseInterface {
public:
    static constexpr std::uint32_t kNoCrop = 0xFFFFFFFF;

    BDC_TaskBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_TaskBase() override;

    void CollectReferences(BDC_InclusionList* list) override;
    // Operations, machine, implements, operator, transports; 4 when one
    // fails. The crop is looked up too: an unknown crop is logged only.
    OperationResult ResolveReferences() override;

    OperationResult GetComment(std::string& comment) const override;
    OperationResult SetComment(const std::string& comment) override;
    OperationResult GetCrop(BDC_CropInterface*& crop) const override;
    OperationResult GetMachine(BDC_MachineInterface*& machine) const override;
    OperationResult GetOperator(BDC_OperatorInterface*& anOperator) const override;
    OperationResult GetCropRef(std::uint32_t& cropId) const override;
    OperationResult GetMachineRef(BDC_ERID& erid) const override;
    OperationResult GetOperatorRef(BDC_ERID& erid) const override;
    OperationResult GetProductTransport(BDC_ProductTransportInterface*& transport) const override;
    OperationResult GetOtherTransport(BDC_OtherTransportInterface*& transport) const override;
    bool HasTransport() const override;
    OperationResult GetOperations(std::vector<BDC_OperationInterface*>& list) const override;
    OperationResult NewOperation(const DefinedTypeValue& operationClass, BDC_OperationInterface*& operation) override;
    OperationResult GetImplementRefs(std::vector<BDC_EntityReference*>& list) const override;
    OperationResult DeleteOperation(std::int32_t id) override;
    bool HasAssignments() const override;
    bool IsJobTask() const override { return m_jobTask; }
    // The kind's own attributes of the body; none here.
    virtual void WriteTaskAttributes(QBXMLWRTRElement* element);
    // The task owns the transport from then on; one it held before is
    // destroyed. Stamps.
    virtual OperationResult SetProductTransport(BDC_ProductTransport* transport);
    virtual OperationResult SetOtherTransport(BDC_OtherTransport* transport);

    OperationResult SetCropRef(std::uint32_t cropId);
    OperationResult SetMachineRef(const BDC_ERID& erid);
    OperationResult SetOperatorRef(const BDC_ERID& erid);
    // 3 when an implement with the ERID is held already.
    OperationResult AddImplementRef(const BDC_ERID& erid);
    // 5 for null; the task owns it (no stamp).
    OperationResult AddOperation(BDC_OperationInterface* operation);
    // The first operation with the id, or null.
    BDC_Operation* FindOperation(std::int32_t id) const;
    // The body of the task's element: attributes, references, operations,
    // comment, transports.
    void WriteTaskBody(QBXMLWRTRElement* element, const BDC_InclusionList* list, bool prefix);
    // The "Transport" element with the transports the task has, if any.
    void WriteTransportXML(QBXMLWRTRElement* element, bool prefix) const;

protected:
    void SetJobTask() { m_jobTask = true; }

private:
    std::vector<BDC_OperationInterface*> m_operations;
    std::string m_comment;
    BDC_32BitReference m_cropRef;
    BDC_EntityReference m_machineRef;
    BDC_EntityReference m_operatorRef;
    std::vector<std::unique_ptr<BDC_EntityReference>> m_implementRefs;
    std::unique_ptr<BDC_ProductTransport> m_productTransport;
    std::unique_ptr<BDC_OtherTransport> m_otherTransport;
    bool m_jobTask = false;
};
