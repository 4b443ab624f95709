/*
 * Implements what the kinds of task share: references kept by id or ERID, owned operations and
 * transports, and the body of the XML element. The reference setters store ids, and
 * ResolveReferences has to follow before GetCrop, GetMachine or GetOperator can find a newly named
 * object. Operations are raw pointers that the task owns and deletes, while implements and
 * transports sit in unique_ptr. A new operation gets its number from a scan of the tasks in the
 * setup root. WriteTaskBody fills an element the concrete kind has opened and calls back into that
 * kind for extra attributes.
 */
#include "BDC/BDC_TaskBase.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <set>
#include <string>

#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_MachineInterface.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_OperatorInterface.hpp"
#include "BDC/BDC_OtherTransport.hpp"
#include "BDC/BDC_ProductTransport.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

// The ids of every operation of every task the setup data hold.
std::set<std::int32_t> LiveOperationIds()
{
    // Ordered, so that FreeOperationId can read the largest number from the end.
    std::set<std::int32_t> ids;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    if (root == nullptr)
        return ids;
    // Just the tasks in this map are searched; the cast passes over entities of other kinds.
    for (const auto& entry : root->EridMap()) {
        auto* task = dynamic_cast<BDC_TaskBase*>(entry.second);
        if (task == nullptr)
            continue;
        // A fresh list for each task, because GetOperations appends. Its result can be ignored: a
        // task without operations leaves the list empty and the loop below does nothing.
        std::vector<BDC_OperationInterface*> operations;
        task->GetOperations(operations);
        for (const BDC_OperationInterface* operation : operations) {
            std::int32_t id = 0;
            operation->GetID(id);
            ids.insert(id);
            // Ids and group ids go into the same set because NewOperation uses one number for
            // both.
            operation->GetOperationGroupID(id);
            ids.insert(id);
        }
    }
    return ids;
}

// A value neither an id nor a group id of a live operation carries: one
// above the largest, or the first free one from 1 when that would overflow.
std::int32_t FreeOperationId()
{
    const std::set<std::int32_t> ids = LiveOperationIds();
    if (ids.empty())
        return 1;
    // The numbers {3, 7} give 8. A set holding just -1, the preset in ReadOperation, gives max(0,
    // 1) = 1, so a new id is at least 1. The test comes first because adding 1 to the largest
    // int32 would overflow.
    if (*ids.rbegin() < std::numeric_limits<std::int32_t>::max())
        return std::max(*ids.rbegin() + 1, 1);
    std::int32_t candidate = 1;
    // With {1, 2, 2147483647} the search passes 1 and 2 and stops at 3.
    while (ids.count(candidate) != 0)
        ++candidate;
    return candidate;
}

template <class Interface>
OperationResult ResolvedAs(const BDC_EntityReference& reference, Interface*& out)
{
    // A null entity also casts to null, so an unresolved reference and one to another kind get the
    // same answer, and out is not written.
    auto* found = dynamic_cast<Interface*>(reference.Entity());
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    out = found;
    return BDC_SUCCESS;
}

}  // namespace

BDC_TaskBase::BDC_TaskBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : BDC_TaskBaseInterface(name, erid, parent)
{
    // Marks the task as having no crop; ResolveReferences and WriteTaskBody test for this value
    // before they use the id.
    m_cropRef.SetID(kNoCrop);
}

BDC_TaskBase::~BDC_TaskBase()
{
    // Each turn takes one operation off the list, through DeleteOperation or by the fallback, so
    // the loop ends. The call reaches this class's DeleteOperation, since the derived part is
    // already destroyed.
    while (!m_operations.empty()) {
        std::int32_t id = 0;
        m_operations.front()->GetID(id);
        if (DeleteOperation(id) != BDC_SUCCESS) {
            delete m_operations.front();
            m_operations.erase(m_operations.begin());
        }
    }
}

void BDC_TaskBase::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    // The task adds its own references and lets its operations and transports add theirs; the crop
    // id is not among them.
    list->AddReference(m_machineRef);
    for (const auto& implement : m_implementRefs)
        list->AddReference(*implement);
    list->AddReference(m_operatorRef);
    for (BDC_OperationInterface* operation : m_operations)
        operation->CollectReferences(list);
    if (m_productTransport != nullptr)
        m_productTransport->CollectReferences(list);
    if (m_otherTransport != nullptr)
        m_otherTransport->CollectReferences(list);
}

OperationResult BDC_TaskBase::ResolveReferences()
{
    // Failures are noted rather than returned at once, so a bad operation or machine does not keep
    // the implements and the operator from being resolved and logged.
    bool failed = false;
    for (BDC_OperationInterface* operation : m_operations)
        if (operation->ResolveReferences() != BDC_SUCCESS)
            failed = true;
    if (m_machineRef.Resolve() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - MachineRef failed to resolve in Task \n");
        failed = true;
    }
    for (const auto& implement : m_implementRefs) {
        if (implement->Resolve() != BDC_SUCCESS) {
            DebugPrintf("Invalid Setup File - implementRef failed to resolve in Task \n");
            failed = true;
        }
    }
    if (m_operatorRef.Resolve() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - OperatorRef failed to resolve in Task \n");
        failed = true;
    }
    if (m_productTransport != nullptr && m_productTransport->ResolveReferences() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - ProductTransport failed to resolve in Task \n");
        failed = true;
    }
    if (m_otherTransport != nullptr && m_otherTransport->ResolveReferences() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - OtherTransport failed to resolve in Task \n");
        return BDC_NO_DATA_FOUND;
    }
    // The crop: an id no crop has is logged by the reference and fails nothing.
    std::uint32_t cropId = kNoCrop;
    m_cropRef.GetID(cropId);
    if (cropId != kNoCrop)
        m_cropRef.Resolve();
    return failed ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_TaskBase::GetComment(std::string& comment) const
{
    comment = m_comment;
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetComment(const std::string& comment)
{
    m_comment = comment;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::GetCrop(BDC_CropInterface*& crop) const
{
    BDC_Crop* found = m_cropRef.Entity();
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    crop = found;
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::GetMachine(BDC_MachineInterface*& machine) const
{
    return ResolvedAs(m_machineRef, machine);
}

OperationResult BDC_TaskBase::GetOperator(BDC_OperatorInterface*& anOperator) const
{
    return ResolvedAs(m_operatorRef, anOperator);
}

OperationResult BDC_TaskBase::GetCropRef(std::uint32_t& cropId) const { return m_cropRef.GetID(cropId); }

OperationResult BDC_TaskBase::GetMachineRef(BDC_ERID& erid) const { return m_machineRef.GetERID(erid); }

OperationResult BDC_TaskBase::GetOperatorRef(BDC_ERID& erid) const { return m_operatorRef.GetERID(erid); }

OperationResult BDC_TaskBase::GetProductTransport(BDC_ProductTransportInterface*& transport) const
{
    // Written before the test, so the caller gets null instead of an old pointer. The task still
    // owns the transport.
    transport = m_productTransport.get();
    return transport != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_TaskBase::GetOtherTransport(BDC_OtherTransportInterface*& transport) const
{
    transport = m_otherTransport.get();
    return transport != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

bool BDC_TaskBase::HasTransport() const { return m_productTransport != nullptr || m_otherTransport != nullptr; }

OperationResult BDC_TaskBase::GetOperations(std::vector<BDC_OperationInterface*>& list) const
{
    if (m_operations.empty())
        return BDC_NO_DATA_FOUND;
    // Appends, keeping what the caller's list held. A pointer stays usable until its operation is
    // deleted or the task is destroyed.
    list.insert(list.end(), m_operations.begin(), m_operations.end());
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::NewOperation(const DefinedTypeValue& operationClass,
                                           BDC_OperationInterface*& operation)
{
    // One number serves as id and group id, so a new operation starts in a group of its own.
    const std::int32_t id = FreeOperationId();
    auto* created = new (std::nothrow) BDC_Operation(id, id);
    if (created == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    created->SetOperationClass(operationClass);
    operation = created;
    // AddOperation refuses null alone, which was ruled out above; from here the task owns the
    // operation.
    return AddOperation(created);
}

OperationResult BDC_TaskBase::GetImplementRefs(std::vector<BDC_EntityReference*>& list) const
{
    if (m_implementRefs.empty())
        return BDC_NO_DATA_FOUND;
    for (const auto& implement : m_implementRefs)
        list.push_back(implement.get());
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::DeleteOperation(std::int32_t id)
{
    for (auto it = m_operations.begin(); it != m_operations.end(); ++it) {
        std::int32_t held = 0;
        (*it)->GetID(held);
        if (held == id) {
            BDC_OperationInterface* operation = *it;
            // Erased before the delete, so the list holds no dangling pointer while the
            // operation's destructor runs. The return follows at once because the iterator is no
            // longer usable.
            m_operations.erase(it);
            delete operation;
            return BDC_SUCCESS;
        }
    }
    return BDC_NO_DATA_FOUND;
}

bool BDC_TaskBase::HasAssignments() const
{
    // The crop, the comment and the transports do not count: a task with just those has no
    // assignments.
    return !m_operations.empty() || !m_implementRefs.empty() || !m_machineRef.ERID().IsUndefined() ||
           !m_operatorRef.ERID().IsUndefined();
}

void BDC_TaskBase::WriteTaskAttributes(QBXMLWRTRElement*) {}

OperationResult BDC_TaskBase::SetProductTransport(BDC_ProductTransport* transport)
{
    // Resetting a unique_ptr to the pointer it already holds would destroy the object and keep its
    // address, so the same transport is passed over. Null drops the transport.
    if (transport != m_productTransport.get())
        m_productTransport.reset(transport);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetOtherTransport(BDC_OtherTransport* transport)
{
    if (transport != m_otherTransport.get())
        m_otherTransport.reset(transport);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetCropRef(std::uint32_t cropId)
{
    // The id is not looked up here; kNoCrop takes the crop away again.
    m_cropRef.SetID(cropId);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetMachineRef(const BDC_ERID& erid)
{
    m_machineRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetOperatorRef(const BDC_ERID& erid)
{
    m_operatorRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::AddImplementRef(const BDC_ERID& erid)
{
    // Checked before anything is made, so a duplicate leaves both the list and the stamp as they
    // were.
    for (const auto& implement : m_implementRefs)
        if (implement->ERID() == erid)
            return BDC_WRITE_ERROR;
    auto implement = std::make_unique<BDC_EntityReference>();
    implement->SetERID(erid);
    m_implementRefs.push_back(std::move(implement));
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::AddOperation(BDC_OperationInterface* operation)
{
    if (operation == nullptr)
        return BDC_INVALID_ARGS;
    // The operation must come from new and be in no other list, since this task will delete it.
    // Equal ids are not refused; FindOperation and DeleteOperation then take the first.
    m_operations.push_back(operation);
    return BDC_SUCCESS;
}

BDC_Operation* BDC_TaskBase::FindOperation(std::int32_t id) const
{
    for (BDC_OperationInterface* operation : m_operations) {
        std::int32_t held = 0;
        operation->GetID(held);
        if (held == id)
            return dynamic_cast<BDC_Operation*>(operation);
    }
    return nullptr;
}

void BDC_TaskBase::WriteTaskBody(QBXMLWRTRElement* element, const BDC_InclusionList* list, bool prefix)
{
    // Attributes, including those from the kind's hook, go in before the first child element.
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element);
    std::uint32_t cropId = kNoCrop;
    m_cropRef.GetID(cropId);
    if (cropId != kNoCrop)
        element->AddAttribute("cropRef", std::to_string(cropId).c_str());
    WriteTaskAttributes(element);
    WriteERIDRefElement(element, "MachineRef", m_machineRef.ERID(), prefix);
    for (const auto& implement : m_implementRefs)
        WriteERIDRefElement(element, "ImplementRef", implement->ERID(), prefix);
    WriteERIDRefElement(element, "OperatorRef", m_operatorRef.ERID(), prefix);
    // WriteXML is called on the concrete class, so an operation of another class is passed over.
    for (BDC_OperationInterface* operation : m_operations)
        if (auto* written = dynamic_cast<BDC_Operation*>(operation))
            written->WriteXML(element, list, prefix);
    if (!m_comment.empty()) {
        const std::string name = MakeElementName("Comment", prefix);
        QBXMLWRTRElement comment;
        // Zero means the child was added; otherwise the comment is left out and writing goes on.
        if (element->AddChildElement(name.c_str(), &comment) == 0) {
            comment.AddText(m_comment.c_str());
            comment.Close();
        }
    }
    WriteTransportXML(element, prefix);
}

void BDC_TaskBase::WriteTransportXML(QBXMLWRTRElement* element, bool prefix) const
{
    // Keeps an empty element out of the XML of a task without transports.
    if (!HasTransport())
        return;
    const std::string name = MakeElementName("Transport", prefix);
    QBXMLWRTRElement transport;
    if (element->AddChildElement(name.c_str(), &transport) != 0)
        return;
    if (m_productTransport != nullptr)
        m_productTransport->WriteXML(&transport, prefix);
    if (m_otherTransport != nullptr)
        m_otherTransport->WriteXML(&transport, prefix);
    transport.Close();
}
