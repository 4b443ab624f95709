/*
 * Looks up entities of the setup data by ID and writes task notes, operator licences, and machine
 * and implement settings, all through the one root that SetSetupRoot installs. Lookups run under
 * the root's lock and copy out IDs, values or strings. Settings are reached from the entity over
 * its definition; the helpers that walk this path take no lock and expect a root, so their callers
 * check the root and lock it first. Reads lay what they find over the caller's record, while
 * settings writes first create a missing definition or settings and mark the entity modified.
 */
#include "CSDR/CSDR_BDCInterface.hpp"

#include "BDC/BDC_ClientInterface.hpp"
#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_FarmInterface.hpp"
#include "BDC/BDC_FieldInterface.hpp"
#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_ImplementInterface.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementOffsets.hpp"
#include "BDC/BDC_ImplementSettings.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineDefinition.hpp"
#include "BDC/BDC_MachineInterface.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineOffsets.hpp"
#include "BDC/BDC_MachineSettings.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_OffsetPoint.hpp"
#include "BDC/BDC_OperatorInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "BDC/BDC_WidthSetting.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRValues.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

// The sort of entity behind a target. The targets of the three implements share three kinds,
// because their IDs are looked up the same way whatever the implement's position.
enum class Kind {
    None,
    Client,
    Farm,
    Field,
    Task,
    Operator,
    MachineType,
    MachineModel,
    Machine,
    ImplementType,
    ImplementModel,
    Implement
};

// A target outside the list gives None, and the methods that switch on the kind then answer false
// instead of searching among the wrong entities. For example, TARGET_IMPLEMENT2_MODEL and
// TARGET_IMPLEMENT3_MODEL both give ImplementModel, while TARGET_IMPLEMENT2_NAME gives Implement.
Kind KindOfTarget(std::uint32_t target)
{
    switch (target) {
    case TARGET_CLIENT:
        return Kind::Client;
    case TARGET_FARM:
        return Kind::Farm;
    case TARGET_FIELD:
        return Kind::Field;
    case TARGET_TASK:
        return Kind::Task;
    case TARGET_OPERATOR:
        return Kind::Operator;
    case TARGET_MACHINE_TYPE:
        return Kind::MachineType;
    case TARGET_MACHINE_MODEL:
        return Kind::MachineModel;
    case TARGET_MACHINE_NAME:
        return Kind::Machine;
    case TARGET_IMPLEMENT1_TYPE:
    case TARGET_IMPLEMENT2_TYPE:
    case TARGET_IMPLEMENT3_TYPE:
        return Kind::ImplementType;
    case TARGET_IMPLEMENT1_MODEL:
    case TARGET_IMPLEMENT2_MODEL:
    case TARGET_IMPLEMENT3_MODEL:
        return Kind::ImplementModel;
    case TARGET_IMPLEMENT1_NAME:
    case TARGET_IMPLEMENT2_NAME:
    case TARGET_IMPLEMENT3_NAME:
        return Kind::Implement;
    default:
        return Kind::None;
    }
}

// The default-constructed ID is the answer for nothing found; IsUndefined recognises it.
BDC_ERID Undefined()
{
    return BDC_ERID();
}

// Null gives the undefined ID, so a caller may pass on what a getter delivered without testing it.
// The status of GetERID is dropped: id starts out undefined and stays so if nothing is written to
// it.
template <typename Entity> BDC_ERID IdOf(const Entity* entity)
{
    BDC_ERID id;
    if (entity != nullptr)
        entity->GetERID(id);
    return id;
}

// A value read from the setup data replaces the record's only when it was
// there to read.
void ReadSigned(OperationResult status, const VariableNumber& distance, const DefinedTypeValue& direction,
                VariableNumber& outDistance, DefinedTypeValue& outDirection)
{
    // Distance and direction are replaced together or not at all. A new distance beside an old
    // direction could put the point on the opposite side.
    if (status != BDC_SUCCESS)
        return;
    outDistance = distance;
    outDirection = direction;
}

// Reads through get into locals, so a getter that writes something and then fails cannot spoil the
// record. ReadSigned takes the locals by reference and therefore sees what get filled in,
// whichever order the arguments are evaluated in.
template <typename Getter>
void LoadSigned(Getter get, VariableNumber& outDistance, DefinedTypeValue& outDirection)
{
    VariableNumber distance;
    DefinedTypeValue direction;
    ReadSigned(get(distance, direction), distance, direction, outDistance, outDirection);
}

// The same rule for a value without direction: the record keeps what it held unless the read
// succeeds. This is what lets a caller fill a record with defaults first and load over them.
template <typename Getter> void LoadPlain(Getter get, VariableNumber& out)
{
    VariableNumber value;
    if (get(value) == BDC_SUCCESS)
        out = value;
}

// Each value is read on its own, so a block that has a distance but no row count replaces the
// distance and leaves the rows as they were. The use-rows flag is not read here;
// LoadImplementWidths takes it from one block only.
void LoadWidthBlock(BDC_WidthSetting* block, VariableNumber& distance, VariableNumber& rows,
                    VariableNumber& rowWidth)
{
    if (block == nullptr)
        return;
    LoadPlain([&](VariableNumber& v) { return block->GetDistance(v); }, distance);
    LoadPlain([&](VariableNumber& v) { return block->GetNumberOfRows(v); }, rows);
    LoadPlain([&](VariableNumber& v) { return block->GetRowWidth(v); }, rowWidth);
}

// Values that are not set are skipped, so an empty row count leaves the block's own count in place
// instead of erasing it. The flag has no empty state and is written whenever there is a block.
void StoreWidthBlock(BDC_WidthSetting* block, const VariableNumber& distance, const VariableNumber& rows,
                     const VariableNumber& rowWidth, bool useRows)
{
    if (block == nullptr)
        return;
    if (distance.IsValid())
        block->SetDistance(distance);
    if (rows.IsValid())
        block->SetNumberOfRows(rows);
    if (rowWidth.IsValid())
        block->SetRowWidth(rowWidth);
    block->SetUseRows(useRows);
}

// A block of an entity that the entity may lack: the one there, or, with
// create, a new one.
template <typename Block, typename Get, typename Make>
Block* GetOrCreate(bool present, bool create, Get get, Make make)
{
    Block* block = nullptr;
    // With create, presence decides between get and make, so a block that exists is reused and not
    // replaced. Without create, get is called even for an absent block and its failure becomes
    // null. For example, present false with create true calls make, and present false with create
    // false calls get.
    if (present || !create)
        return get(block) == BDC_SUCCESS ? block : nullptr;
    return make(block) == BDC_SUCCESS ? block : nullptr;
}

} // namespace

CSDR_BDCInterface::~CSDR_BDCInterface()
{
    m_root = nullptr;
}

// Runs fn under the setup root's lock and returns its result; without a root it returns false and
// fn is not called, so fn may use m_root unchecked. The lock object lives until fn has returned.
// What fn returns must not depend on the lock still being held, so hand out copies and not entity
// pointers.
template <typename Fn> bool CSDR_BDCInterface::Locked(Fn fn) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    return fn();
}

// Null is accepted and leaves the interface without a root; lookups then give their not-found
// results until another root is set. The result tells whether there is a root now, not whether it
// differs from the one before.
bool CSDR_BDCInterface::SetSetupRoot(BDC_SetupRoot* root)
{
    m_root = root;
    return m_root != nullptr;
}

// ---- Types by value ----

std::uint32_t CSDR_BDCInterface::GetMachineTypeERID(std::uint32_t value, BDC_ERID& erid) const
{
    // Cleared before the first exit, so a caller that ignores the status does not carry on with
    // the ID of an earlier lookup. The result is an SC_ status code and must be compared with
    // SC_SUCCESS, not used as a truth value like the bool results of the other lookups.
    erid = Undefined();
    if (m_root == nullptr)
        return SC_FAIL;
    BDC_SetupRootLock lock(m_root);
    BDC_MachineType* type = nullptr;
    if (m_root->FindMachineTypeByValue(value, type) != BDC_SUCCESS || type == nullptr ||
        type->GetERID(erid) != BDC_SUCCESS) {
        // GetERID was handed erid and may be the very step that failed, so anything it wrote is
        // wiped again.
        erid = Undefined();
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

// Follows GetMachineTypeERID step by step, with the same status codes and the same undefined ID on
// failure.
std::uint32_t CSDR_BDCInterface::GetImplementTypeERID(std::uint32_t value, BDC_ERID& erid) const
{
    erid = Undefined();
    if (m_root == nullptr)
        return SC_FAIL;
    BDC_SetupRootLock lock(m_root);
    BDC_ImplementType* type = nullptr;
    if (m_root->FindImplementTypeByValue(value, type) != BDC_SUCCESS || type == nullptr ||
        type->GetERID(erid) != BDC_SUCCESS) {
        erid = Undefined();
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

// The reverse of GetMachineTypeERID, but with a bool result. An undefined ID is refused before the
// root is locked or searched.
bool CSDR_BDCInterface::GetMachineTypeValue(const BDC_ERID& type, std::uint32_t& value) const
{
    value = 0;
    if (type.IsUndefined() || m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_MachineType* machineType = nullptr;
    if (m_root->GetMachineType(type, machineType) != BDC_SUCCESS || machineType == nullptr)
        return false;
    // From here on the result is true, which says that the type was found. The getter's status is
    // not looked at: v starts at 0, and that is what the caller receives if nothing is written to
    // it.
    MachineType_E v = 0;
    machineType->GetMachineTypeValue(v);
    value = v;
    return true;
}

// Has the contract of GetMachineTypeValue: value is 0 whenever the result is false, so the result,
// not the value, tells whether the type exists.
bool CSDR_BDCInterface::GetImplementTypeValue(const BDC_ERID& type, std::uint32_t& value) const
{
    value = 0;
    if (type.IsUndefined() || m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_ImplementType* implementType = nullptr;
    if (m_root->GetImplementType(type, implementType) != BDC_SUCCESS || implementType == nullptr)
        return false;
    ImplementType_E v = 0;
    implementType->GetImplementTypeValue(v);
    value = v;
    return true;
}

// ---- Existence and relations ----

bool CSDR_BDCInterface::IsDefined(std::uint32_t target, const BDC_ERID& erid) const
{
    // The target decides among which entities the ID is searched: the same ID is looked up as a
    // farm for TARGET_FARM and as a field for TARGET_FIELD. An ID counts as defined only if the
    // lookup succeeds and also delivers an entity. A target without a kind answers false.
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    switch (KindOfTarget(target)) {
    case Kind::Client: {
        BDC_ClientInterface* e = nullptr;
        return m_root->GetClient(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::Farm: {
        BDC_FarmInterface* e = nullptr;
        return m_root->GetFarm(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::Field: {
        BDC_FieldInterface* e = nullptr;
        return m_root->GetField(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::Task: {
        BDC_TaskBaseInterface* e = nullptr;
        return m_root->GetTask(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::Operator: {
        BDC_OperatorInterface* e = nullptr;
        return m_root->GetOperator(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::MachineType: {
        BDC_MachineType* e = nullptr;
        return m_root->GetMachineType(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::MachineModel: {
        BDC_MachineModel* e = nullptr;
        return m_root->GetMachineModel(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::Machine: {
        BDC_MachineInterface* e = nullptr;
        return m_root->GetMachine(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::ImplementType: {
        BDC_ImplementType* e = nullptr;
        return m_root->GetImplementType(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::ImplementModel: {
        BDC_ImplementModel* e = nullptr;
        return m_root->GetImplementModel(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::Implement: {
        BDC_ImplementInterface* e = nullptr;
        return m_root->GetImplement(erid, e) == BDC_SUCCESS && e != nullptr;
    }
    case Kind::None:
        break;
    }
    return false;
}

// Checks one step of the client, farm and field chain. kind 2 compares a farm's client with
// parent, kind 3 compares a field's farm with it, and other kinds answer false. A field is
// compared with its farm only, so to test it against a client the caller has to go through the
// farm.
bool CSDR_BDCInterface::BelongsTo(std::uint32_t kind, const BDC_ERID& child, const BDC_ERID& parent) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    if (kind == 2) {
        BDC_FarmInterface* farm = nullptr;
        BDC_ClientInterface* client = nullptr;
        // The client is not tested for null here because IdOf turns null into the undefined ID,
        // which is then compared with parent like any other.
        return m_root->GetFarm(child, farm) == BDC_SUCCESS && farm != nullptr &&
               farm->GetClient(client) == BDC_SUCCESS && IdOf(client) == parent;
    }
    if (kind == 3) {
        BDC_FieldInterface* field = nullptr;
        BDC_FarmInterface* farm = nullptr;
        return m_root->GetField(child, field) == BDC_SUCCESS && field != nullptr &&
               field->GetFarm(farm) == BDC_SUCCESS && IdOf(farm) == parent;
    }
    return false;
}

// Walks from the field up to its farm and on to the farm's client. Both results are cleared before
// field is used, so the caller must not pass the same object as field and as one of the results.
void CSDR_BDCInterface::GetClientAndFarmOfField(const BDC_ERID& field, BDC_ERID& client, BDC_ERID& farm) const
{
    client = Undefined();
    farm = Undefined();
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    BDC_FieldInterface* fieldEntity = nullptr;
    BDC_FarmInterface* farmEntity = nullptr;
    if (m_root->GetField(field, fieldEntity) != BDC_SUCCESS || fieldEntity == nullptr ||
        fieldEntity->GetFarm(farmEntity) != BDC_SUCCESS || farmEntity == nullptr)
        return;
    // The farm is stored before the client is looked for, so a farm whose client cannot be read is
    // still reported. The caller can get both IDs, the farm alone, or neither.
    farm = IdOf(farmEntity);
    BDC_ClientInterface* clientEntity = nullptr;
    if (farmEntity->GetClient(clientEntity) == BDC_SUCCESS && clientEntity != nullptr)
        client = IdOf(clientEntity);
}

// Type and model are read independently: a machine without a model still gives its type, and the
// other way round. Both are undefined when the machine is not found. They are cleared before the
// lookup, so machine must not be the same object as type or model.
void CSDR_BDCInterface::GetTypeAndModelOfMachine(const BDC_ERID& machine, BDC_ERID& type,
                                                 BDC_ERID& model) const
{
    type = Undefined();
    model = Undefined();
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    BDC_MachineInterface* entity = nullptr;
    if (m_root->GetMachine(machine, entity) != BDC_SUCCESS || entity == nullptr)
        return;
    BDC_MachineType* machineType = nullptr;
    if (entity->GetMachineType(machineType) == BDC_SUCCESS)
        type = IdOf(machineType);
    BDC_MachineModel* machineModel = nullptr;
    if (entity->GetMachineModel(machineModel) == BDC_SUCCESS)
        model = IdOf(machineModel);
}

// Works as GetTypeAndModelOfMachine does, for an implement: either ID may come back undefined on
// its own, and implement must not be the same object as one of the results.
void CSDR_BDCInterface::GetTypeAndModelOfImplement(const BDC_ERID& implement, BDC_ERID& type,
                                                   BDC_ERID& model) const
{
    type = Undefined();
    model = Undefined();
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    BDC_ImplementInterface* entity = nullptr;
    if (m_root->GetImplement(implement, entity) != BDC_SUCCESS || entity == nullptr)
        return;
    BDC_ImplementType* implementType = nullptr;
    if (entity->GetImplementType(implementType) == BDC_SUCCESS)
        type = IdOf(implementType);
    BDC_ImplementModel* implementModel = nullptr;
    if (entity->GetImplementModel(implementModel) == BDC_SUCCESS)
        model = IdOf(implementModel);
}

// Takes the status of the call that fills the list along with the list, so a lookup and its search
// fit in one expression. The list has to stay a reference: callers make the filling call in the
// argument list itself, and the reference shows its outcome whichever argument is evaluated first,
// where a copy could be taken while the list is still empty.
bool CSDR_BDCInterface::ListHas(std::uint32_t status, const std::vector<BDC_NameIDPair>& list,
                                const BDC_ERID& wanted) const
{
    if (status != BDC_SUCCESS)
        return false;
    for (const BDC_NameIDPair& pair : list) {
        if (pair.GetID() == wanted)
            return true;
    }
    return false;
}

// The target names the type, not the entity: TARGET_MACHINE_TYPE asks whether a machine is among
// those of the type, and each of the three implement type targets asks the same of an implement.
// Model and name targets answer false. A failed list lookup also answers false, so false does not
// prove that the entity has another type.
bool CSDR_BDCInterface::IsOfType(std::uint32_t target, const BDC_ERID& type, const BDC_ERID& entity) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    std::vector<BDC_NameIDPair> list;
    switch (KindOfTarget(target)) {
    case Kind::MachineType:
        return ListHas(m_root->GetMachinesOfType(type, list), list, entity);
    case Kind::ImplementType:
        return ListHas(m_root->GetImplementsOfType(type, list), list, entity);
    default:
        return false;
    }
}

// The counterpart of IsOfType for models. Here the target must be a model target; a type target,
// which IsOfType takes, answers false.
bool CSDR_BDCInterface::IsOfModel(std::uint32_t target, const BDC_ERID& model, const BDC_ERID& entity) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    std::vector<BDC_NameIDPair> list;
    switch (KindOfTarget(target)) {
    case Kind::MachineModel:
        return ListHas(m_root->GetMachinesOfModel(model, list), list, entity);
    case Kind::ImplementModel:
        return ListHas(m_root->GetImplementsOfModel(model, list), list, entity);
    default:
        return false;
    }
}

// Although a model is being tested, the target must be that of the type, as in IsOfType. Passing
// TARGET_MACHINE_MODEL falls to the default and answers false.
bool CSDR_BDCInterface::IsModelOfType(std::uint32_t target, const BDC_ERID& type, const BDC_ERID& model) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    std::vector<BDC_NameIDPair> list;
    switch (KindOfTarget(target)) {
    case Kind::MachineType:
        return ListHas(m_root->GetMachineModelsOfType(type, list), list, model);
    case Kind::ImplementType:
        return ListHas(m_root->GetImplementModelsOfType(type, list), list, model);
    default:
        return false;
    }
}

// True means that the lookup succeeded, and the list may still be empty. The list is not cleared
// here and is left alone when the machine type is undefined or there is no root, so the caller
// should pass an empty one.
bool CSDR_BDCInterface::GetImplementTypesOfMachineType(const BDC_ERID& machineType,
                                                       std::vector<BDC_NameIDPair>& list) const
{
    if (machineType.IsUndefined() || m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    return m_root->GetImplementTypesOfMachineType(machineType, list) == BDC_SUCCESS;
}

// A machine type that lists implement types allows exactly those. One that lists none, or whose
// list cannot be read, sets no limit, and then any type in the general list is allowed. For
// example, with two listed types a third is refused even if the general list has it, but with zero
// listed types it is accepted.
bool CSDR_BDCInterface::IsImplementTypeAllowed(const BDC_ERID& machineType,
                                               const BDC_ERID& implementType) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    std::vector<BDC_NameIDPair> list;
    if (m_root->GetImplementTypesOfMachineType(machineType, list) == BDC_SUCCESS && !list.empty())
        return ListHas(BDC_SUCCESS, list, implementType);
    // The lookup above may have failed after adding entries, and those must not count as part of
    // the general list.
    list.clear();
    return ListHas(m_root->GetImplementTypeList(list), list, implementType);
}

// Succeeds only when the choice is forced: one listed type gives its ID, while zero or two give
// false and the undefined ID. Unlike IsImplementTypeAllowed it does not fall back to the general
// list, so a machine type that sets no limit has no only type.
bool CSDR_BDCInterface::GetOnlyImplementType(const BDC_ERID& machineType, BDC_ERID& implementType) const
{
    implementType = Undefined();
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    std::vector<BDC_NameIDPair> list;
    if (m_root->GetImplementTypesOfMachineType(machineType, list) != BDC_SUCCESS || list.size() != 1)
        return false;
    implementType = list.front().GetID();
    return true;
}

// Has no status to return, so an empty name stands for both an unknown ID and an absent root. The
// name is cleared again after a failed lookup so that no partly written text is left in it.
void CSDR_BDCInterface::GetName(const BDC_ERID& erid, std::string& name) const
{
    name.clear();
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    if (m_root->GetName(erid, name) != BDC_SUCCESS)
        name.clear();
}

// ---- Task and operator ----

bool CSDR_BDCInterface::TaskHasContent(const BDC_ERID& task) const
{
    // A task has content once it names at least one operation, implement, machine or operator.
    // Notes are not looked at, so a task with nothing but a comment counts as empty.
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_TaskBaseInterface* entity = nullptr;
    if (m_root->GetTask(task, entity) != BDC_SUCCESS || entity == nullptr)
        return false;
    std::vector<BDC_OperationInterface*> operations;
    std::vector<BDC_EntityReference*> implements;
    BDC_ERID machine;
    BDC_ERID anOperator;
    // The statuses of these four reads are dropped on purpose of the test below: the lists start
    // empty and the IDs undefined, so a reference that is not delivered counts as absent.
    entity->GetOperations(operations);
    entity->GetImplementRefs(implements);
    entity->GetMachineRef(machine);
    entity->GetOperatorRef(anOperator);
    return !operations.empty() || !implements.empty() || !machine.IsUndefined() || !anOperator.IsUndefined();
}

// On failure for want of a root or task, notes keeps the caller's text; it is not cleared as
// GetName does with its result. Use it only when the result is true.
bool CSDR_BDCInterface::GetTaskNotes(const BDC_ERID& task, std::string& notes) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_TaskBaseInterface* entity = nullptr;
    return m_root->GetTask(task, entity) == BDC_SUCCESS && entity != nullptr &&
           entity->GetComment(notes) == BDC_SUCCESS;
}

// Does nothing when there is no root or the task is unknown, and the caller is not told. The
// method can be const because it changes the setup data behind the root and not this object.
void CSDR_BDCInterface::SetTaskNotes(const BDC_ERID& task, const std::string& notes) const
{
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    BDC_TaskBaseInterface* entity = nullptr;
    if (m_root->GetTask(task, entity) == BDC_SUCCESS && entity != nullptr)
        entity->SetComment(notes);
}

// The result tells whether the task was found, not whether it has a machine. A known task without
// a machine gives true and an undefined ID; an unknown task gives false and an undefined ID.
// Callers that need a machine must test the ID as well.
bool CSDR_BDCInterface::GetTaskMachine(const BDC_ERID& task, BDC_ERID& machine) const
{
    machine = Undefined();
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_TaskBaseInterface* entity = nullptr;
    if (m_root->GetTask(task, entity) != BDC_SUCCESS || entity == nullptr)
        return false;
    if (entity->GetMachineRef(machine) != BDC_SUCCESS)
        machine = Undefined();
    return true;
}

// Keeps the same distinction as GetTaskMachine: true with an undefined ID means that the task
// exists but no operator could be read from it.
bool CSDR_BDCInterface::GetTaskOperator(const BDC_ERID& task, BDC_ERID& anOperator) const
{
    anOperator = Undefined();
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_TaskBaseInterface* entity = nullptr;
    if (m_root->GetTask(task, entity) != BDC_SUCCESS || entity == nullptr)
        return false;
    if (entity->GetOperatorRef(anOperator) != BDC_SUCCESS)
        anOperator = Undefined();
    return true;
}

// Appends to implements without clearing it, so a vector that already holds one ID and a task with
// two implements end up as three entries. A task without implement references gives false, unlike
// GetTaskMachine, where a missing machine still gives true.
bool CSDR_BDCInterface::GetTaskImplements(const BDC_ERID& task, std::vector<BDC_ERID>& implements) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_TaskBaseInterface* entity = nullptr;
    std::vector<BDC_EntityReference*> refs;
    if (m_root->GetTask(task, entity) != BDC_SUCCESS || entity == nullptr ||
        entity->GetImplementRefs(refs) != BDC_SUCCESS || refs.empty())
        return false;
    // Null references are skipped, which closes the gap they leave: first, null, third comes out
    // as two IDs with the third in second place. A position in the result is therefore not always
    // the position in the task.
    for (const BDC_EntityReference* ref : refs) {
        if (ref != nullptr)
            implements.push_back(ref->ERID());
    }
    return true;
}

// True means that the operator was found. The status of the licence read is dropped, and license
// is not cleared here, so pass an empty string to be able to recognise a missing licence.
bool CSDR_BDCInterface::GetOperatorLicense(const BDC_ERID& anOperator, std::string& license) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_OperatorInterface* entity = nullptr;
    if (m_root->GetOperator(anOperator, entity) != BDC_SUCCESS || entity == nullptr)
        return false;
    entity->GetOperatorLicense(license);
    return true;
}

// Like SetTaskNotes, it has no effect and gives no notice when the operator cannot be found.
void CSDR_BDCInterface::SetOperatorLicense(const BDC_ERID& anOperator, const std::string& license) const
{
    if (m_root == nullptr)
        return;
    BDC_SetupRootLock lock(m_root);
    BDC_OperatorInterface* entity = nullptr;
    if (m_root->GetOperator(anOperator, entity) == BDC_SUCCESS && entity != nullptr)
        entity->SetOperatorLicense(license);
}

// ---- Machine settings ----

BDC_MachineSettings* CSDR_BDCInterface::GetMachineSettings(const BDC_ERID& machine, bool create) const
{
    // Needs a root and a held lock, both of which the caller provides. The returned pointer
    // belongs to the setup data and is meant to be used under that same lock. Null means that the
    // machine is unknown or that a level below it is absent or could not be made.
    BDC_MachineInterface* entity = nullptr;
    if (m_root->GetMachine(machine, entity) != BDC_SUCCESS || entity == nullptr)
        return nullptr;
    // The levels are made from the top down, since the settings are created by the definition.
    // With create false nothing is added to the machine, which keeps the read methods free of side
    // effects.
    auto* definition = GetOrCreate<BDC_MachineDefinition>(
        entity->HasMachineDefinition(), create,
        [&](BDC_MachineDefinition*& d) { return entity->GetMachineDefinition(d); },
        [&](BDC_MachineDefinition*& d) { return entity->CreateMachineDefinition(d); });
    if (definition == nullptr)
        return nullptr;
    return GetOrCreate<BDC_MachineSettings>(
        definition->HasMachineSettings(), create,
        [&](BDC_MachineSettings*& b) { return definition->GetMachineSettings(b); },
        [&](BDC_MachineSettings*& b) { return definition->CreateMachineSettings(b); });
}

// There is no create option: the settings of a model are only read here, and the write methods
// work on machines. Like GetMachineSettings, it relies on the caller for the root and the lock.
BDC_MachineSettings* CSDR_BDCInterface::GetMachineModelSettings(const BDC_ERID& model) const
{
    BDC_MachineModel* entity = nullptr;
    BDC_MachineDefinition* definition = nullptr;
    BDC_MachineSettings* settings = nullptr;
    if (m_root->GetMachineModel(model, entity) != BDC_SUCCESS || entity == nullptr ||
        entity->GetMachineDefinition(definition) != BDC_SUCCESS || definition == nullptr ||
        definition->GetMachineSettings(settings) != BDC_SUCCESS)
        return nullptr;
    return settings;
}

// Shared by machines and models. The result says whether a hitch type was read, not whether
// offsets were: with false, the offsets may still have been replaced. Null settings leave
// everything as it was, including axleLocation, which otherwise always gets a value.
bool CSDR_BDCInterface::ReadMachineSettingsFrom(BDC_MachineSettings* settings, MachineOffsetSettings& offsets,
                                                DefinedTypeValue& hitchType,
                                                DefinedTypeValue& axleLocation) const
{
    if (settings == nullptr)
        return false;
    DefinedTypeValue hitch;
    const bool hasHitch = settings->GetHitchType(hitch) == BDC_SUCCESS;
    // This has to come before the offsets are read, because the connection distance below is
    // looked up by hitch type.
    if (hasHitch)
        hitchType = hitch;
    BDC_MachineOffsets* block = nullptr;
    if (settings->GetOffsets(block) == BDC_SUCCESS && block != nullptr) {
        LoadSigned([&](VariableNumber& d,
                       DefinedTypeValue& s) { return block->GetReceiverOffsetWithDirection(d, s); },
                   offsets.receiverLateralOffset, offsets.receiverLateralOffsetSide);
        LoadSigned(
            [&](VariableNumber& d, DefinedTypeValue& s) {
                return block->GetGPSToNonSteeringAxleOffsetWithDirection(d, s);
            },
            offsets.receiverInlineOffset, offsets.receiverInlineOffsetDirection);
        // The key is the hitch type just read or, if there was none, the one the caller passed in.
        // The caller's hitchType is thus an input as well as a result, and should hold a sensible
        // default before the call.
        const DefinedTypeValue key = hitchType;
        LoadSigned([&](VariableNumber& d,
                       DefinedTypeValue& s) { return block->GetConnectionDistanceByType(d, s, key); },
                   offsets.connectionInlineOffset, offsets.connectionInlineOffsetDirection);
        LoadPlain([&](VariableNumber& v) { return block->GetMachineReceiverVerticalOffset(v); },
                  offsets.receiverVerticalOffset);
        DefinedTypeValue axle;
        // A successful read is not enough: the value may carry the type without a member. In that
        // case, as when the read fails, member 5144 is used, so the caller never gets an axle
        // location without a choice made.
        if (block->GetNonSteeringAxleLocation(axle) == BDC_SUCCESS && axle.GetEnumerationMember() != nullptr)
            axleLocation = axle;
        else
            axleLocation = CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE, 5144);
    } else {
        // Settings without an offsets block get the same default member, while the offsets
        // themselves keep the caller's values.
        axleLocation = CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE, 5144);
    }
    return hasHitch;
}

// Fetches the settings without creating them, so reading a machine never adds an empty definition
// to it. False can mean no root, no settings or just no hitch type.
bool CSDR_BDCInterface::ReadMachineSettings(const BDC_ERID& machine, MachineOffsetSettings& offsets,
                                            DefinedTypeValue& hitchType, DefinedTypeValue& axleLocation) const
{
    return Locked([&] {
        return ReadMachineSettingsFrom(GetMachineSettings(machine, false), offsets, hitchType, axleLocation);
    });
}

// Same results as ReadMachineSettings, taken from the machine model's settings. Both overlay the
// records they are given, so values the model lacks stay as the caller had them.
bool CSDR_BDCInterface::ReadMachineModelSettings(const BDC_ERID& model, MachineOffsetSettings& offsets,
                                                 DefinedTypeValue& hitchType,
                                                 DefinedTypeValue& axleLocation) const
{
    return Locked([&] {
        return ReadMachineSettingsFrom(GetMachineModelSettings(model), offsets, hitchType, axleLocation);
    });
}

// Reads the distance stored for the hitch type the caller names, whatever hitch type the settings
// hold. That allows the distance of a newly chosen hitch to be looked up before it is stored. The
// locals keep distance and direction unchanged when there is no distance for that type.
bool CSDR_BDCInterface::ReadConnectionDistance(BDC_MachineSettings* settings, VariableNumber& distance,
                                               DefinedTypeValue& direction, const DefinedTypeValue& hitchType)
{
    BDC_MachineOffsets* block = nullptr;
    if (settings == nullptr || settings->GetOffsets(block) != BDC_SUCCESS || block == nullptr)
        return false;
    VariableNumber d;
    DefinedTypeValue s;
    if (block->GetConnectionDistanceByType(d, s, hitchType) != BDC_SUCCESS)
        return false;
    distance = d;
    direction = s;
    return true;
}

// Leaves distance and direction alone on false, so the caller can try the model next with
// ReadMachineModelConnectionDistance and the same variables.
bool CSDR_BDCInterface::ReadMachineConnectionDistance(const BDC_ERID& machine, VariableNumber& distance,
                                                      DefinedTypeValue& direction,
                                                      const DefinedTypeValue& hitchType) const
{
    return Locked([&] {
        return ReadConnectionDistance(GetMachineSettings(machine, false), distance, direction, hitchType);
    });
}

bool CSDR_BDCInterface::ReadMachineModelConnectionDistance(const BDC_ERID& model, VariableNumber& distance,
                                                           DefinedTypeValue& direction,
                                                           const DefinedTypeValue& hitchType) const
{
    return Locked([&] {
        return ReadConnectionDistance(GetMachineModelSettings(model), distance, direction, hitchType);
    });
}

// Looks the machine up again by ID, because callers hold only its settings at this point. Needs a
// root and a held lock, and reports false if the machine is unknown.
bool CSDR_BDCInterface::MarkMachineModified(const BDC_ERID& machine) const
{
    BDC_MachineInterface* entity = nullptr;
    if (m_root->GetMachine(machine, entity) != BDC_SUCCESS || entity == nullptr)
        return false;
    entity->MarkModified();
    entity->SetModified(true);
    return true;
}

// Creates a missing definition and settings on the way, so even a machine that had none can be
// written. The result covers the mark, the hitch type and the axle location; a refused offset does
// not show in it. A caller that must know whether an offset was taken has to read it back.
bool CSDR_BDCInterface::WriteMachineSettings(const BDC_ERID& machine, const MachineOffsetSettings& offsets,
                                             const DefinedTypeValue& hitchType,
                                             const DefinedTypeValue& axleLocation) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_MachineSettings* settings = GetMachineSettings(machine, true);
    if (settings == nullptr)
        return false;
    // The machine is marked before the values are written, since the lookup with create may
    // already have changed it. It therefore stays marked even when the missing offsets block below
    // ends the write with false.
    const bool marked = MarkMachineModified(machine);
    BDC_MachineOffsets* block = nullptr;
    if (settings->GetOffsets(block) != BDC_SUCCESS || block == nullptr)
        return false;
    // Each value on its own: a refused one does not stop the others.
    block->SetReceiverOffsetWithDirection(offsets.receiverLateralOffset, offsets.receiverLateralOffsetSide);
    block->SetGPSToNonSteeringAxleOffsetWithDirection(offsets.receiverInlineOffset,
                                                      offsets.receiverInlineOffsetDirection);
    // The distance is filed under the hitch type that is stored a few lines further down. Both
    // must be the same value, because ReadMachineSettingsFrom uses the stored hitch type as the
    // key to find the distance again.
    block->SetConnectionDistance(offsets.connectionInlineOffset, offsets.connectionInlineOffsetDirection,
                                 hitchType);
    block->SetMachineReceiverVerticalOffset(offsets.receiverVerticalOffset);
    const bool hitchStored = settings->SetHitchType(hitchType) == BDC_SUCCESS;
    const bool axleStored = block->SetNonSteeringAxleLocation(axleLocation) == BDC_SUCCESS;
    return marked && hitchStored && axleStored;
}

// ---- Implement settings ----

BDC_ImplementSettings* CSDR_BDCInterface::GetImplementSettings(const BDC_ERID& implement, bool create) const
{
    // Follows the path of GetMachineSettings for an implement: the definition first, then its
    // settings, each made only with create. The caller provides the root and the lock, and null
    // means that some level is not there.
    BDC_ImplementInterface* entity = nullptr;
    if (m_root->GetImplement(implement, entity) != BDC_SUCCESS || entity == nullptr)
        return nullptr;
    auto* definition = GetOrCreate<BDC_ImplementDefinition>(
        entity->HasImplementDefinition(), create,
        [&](BDC_ImplementDefinition*& d) { return entity->GetImplementDefinition(d); },
        [&](BDC_ImplementDefinition*& d) { return entity->CreateImplementDefinition(d); });
    if (definition == nullptr)
        return nullptr;
    return GetOrCreate<BDC_ImplementSettings>(
        definition->HasImplementSettings(), create,
        [&](BDC_ImplementSettings*& b) { return definition->GetImplementSettings(b); },
        [&](BDC_ImplementSettings*& b) { return definition->CreateImplementSettings(b); });
}

// Any missing level gives null, which the load helpers accept and turn into false. Nothing is
// created, so a model without settings stays as it is.
BDC_ImplementSettings* CSDR_BDCInterface::GetImplementModelSettings(const BDC_ERID& model) const
{
    BDC_ImplementModel* entity = nullptr;
    BDC_ImplementDefinition* definition = nullptr;
    BDC_ImplementSettings* settings = nullptr;
    if (m_root->GetImplementModel(model, entity) != BDC_SUCCESS || entity == nullptr ||
        entity->GetImplementDefinition(definition) != BDC_SUCCESS || definition == nullptr ||
        definition->GetImplementSettings(settings) != BDC_SUCCESS)
        return nullptr;
    return settings;
}

// True means that there is an offsets block, even if it holds none of the points or values.
// Whatever is absent keeps the caller's value, so the record should hold its defaults before the
// call.
bool CSDR_BDCInterface::LoadImplementOffsets(BDC_ImplementSettings* settings,
                                             ImplementOffsetSettings& offsets)
{
    BDC_ImplementOffsets* block = nullptr;
    if (settings == nullptr || settings->GetOffsets(block) != BDC_SUCCESS || block == nullptr)
        return false;
    BDC_OffsetPoint* control = nullptr;
    // The points are optional parts of the block. Without a control point its two offsets are
    // passed over and loading goes on with the front offset; the rear connection point is treated
    // the same way.
    if (block->GetControlPoint(control) == BDC_SUCCESS && control != nullptr) {
        LoadSigned([&](VariableNumber& d,
                       DefinedTypeValue& s) { return control->GetLateralOffsetWithDirection(d, s); },
                   offsets.controlPointLateralOffset, offsets.controlPointLateralOffsetSide);
        LoadSigned([&](VariableNumber& d,
                       DefinedTypeValue& s) { return control->GetInlineOffsetWithDirection(d, s); },
                   offsets.controlPointInlineOffset, offsets.controlPointInlineOffsetDirection);
    }
    LoadSigned([&](VariableNumber& d,
                   DefinedTypeValue& s) { return block->GetImplementFrontOffsetWithDirection(d, s); },
               offsets.frontOffset, offsets.frontOffsetDirection);
    LoadPlain([&](VariableNumber& v) { return block->GetImplementLength(v); }, offsets.implementLength);
    BDC_OffsetPoint* rear = nullptr;
    if (block->GetRearConnectionPoint(rear) == BDC_SUCCESS && rear != nullptr) {
        LoadSigned(
            [&](VariableNumber& d, DefinedTypeValue& s) { return rear->GetLateralOffsetWithDirection(d, s); },
            offsets.rearConnectionLateralOffset, offsets.rearConnectionLateralOffsetSide);
        LoadSigned(
            [&](VariableNumber& d, DefinedTypeValue& s) { return rear->GetInlineOffsetWithDirection(d, s); },
            offsets.rearConnectionInlineOffset, offsets.rearConnectionInlineOffsetDirection);
    }
    return true;
}

// Stricter than LoadImplementOffsets: the receiver point itself must exist for the result to be
// true, so the caller can tell an implement without a receiver point from one with it. The offsets
// inside an existing point may still be missing and then keep the caller's values.
bool CSDR_BDCInterface::LoadImplementReceiverPoint(BDC_ImplementSettings* settings,
                                                   ImplementReceiverPointSettings& point)
{
    BDC_ImplementOffsets* block = nullptr;
    BDC_OffsetPoint* receiver = nullptr;
    if (settings == nullptr || settings->GetOffsets(block) != BDC_SUCCESS || block == nullptr ||
        block->GetReceiverPoint(receiver) != BDC_SUCCESS || receiver == nullptr)
        return false;
    LoadSigned(
        [&](VariableNumber& d, DefinedTypeValue& s) { return receiver->GetLateralOffsetWithDirection(d, s); },
        point.lateralOffset, point.lateralOffsetSide);
    LoadSigned(
        [&](VariableNumber& d, DefinedTypeValue& s) { return receiver->GetInlineOffsetWithDirection(d, s); },
        point.inlineOffset, point.inlineOffsetDirection);
    return true;
}

// True as soon as there are settings, whatever widths they hold. Each missing width leaves its
// part of the record untouched.
bool CSDR_BDCInterface::LoadImplementWidths(BDC_ImplementSettings* settings, ImplementWidthSettings& widths)
{
    if (settings == nullptr)
        return false;
    BDC_WidthSetting* width = nullptr;
    if (settings->GetImplementWidth(width) == BDC_SUCCESS && width != nullptr) {
        LoadWidthBlock(width, widths.implementWidth, widths.implementWidthRows,
                       widths.implementWidthRowWidth);
        // The record has one flag for both blocks, and the implement width's is the one that
        // counts. The track spacing's flag is not read, so it cannot override this one;
        // WriteImplementWidths stores the same flag in both.
        widths.useRows = width->GetUseRows();
    }
    BDC_WidthSetting* spacing = nullptr;
    // No null test is needed here, because LoadWidthBlock ignores a null block. The implement
    // width above needs its own, as its flag is read directly.
    if (settings->GetTrackSpacing(spacing) == BDC_SUCCESS)
        LoadWidthBlock(spacing, widths.trackSpacing, widths.trackSpacingRows, widths.trackSpacingRowWidth);
    LoadPlain([&](VariableNumber& v) { return settings->GetPhysicalImplementWidth(v); },
              widths.physicalImplementWidth);
    return true;
}

// This and the five reads after it pair one way of finding the settings, by implement or by model,
// with one load helper. They never create anything, and false also covers the case of no root.
bool CSDR_BDCInterface::ReadImplementOffsets(const BDC_ERID& implement,
                                             ImplementOffsetSettings& offsets) const
{
    return Locked([&] { return LoadImplementOffsets(GetImplementSettings(implement, false), offsets); });
}

// Because loading overlays the record, the order of calls sets the priority: reading the model
// first and the implement second lets the implement's own values win where it has any.
bool CSDR_BDCInterface::ReadImplementModelOffsets(const BDC_ERID& model,
                                                  ImplementOffsetSettings& offsets) const
{
    return Locked([&] { return LoadImplementOffsets(GetImplementModelSettings(model), offsets); });
}

bool CSDR_BDCInterface::ReadImplementReceiverPoint(const BDC_ERID& implement,
                                                   ImplementReceiverPointSettings& point) const
{
    return Locked([&] { return LoadImplementReceiverPoint(GetImplementSettings(implement, false), point); });
}

// False leaves point as it was, so a model without a receiver point does not disturb values
// already in the record.
bool CSDR_BDCInterface::ReadImplementModelReceiverPoint(const BDC_ERID& model,
                                                        ImplementReceiverPointSettings& point) const
{
    return Locked([&] { return LoadImplementReceiverPoint(GetImplementModelSettings(model), point); });
}

bool CSDR_BDCInterface::ReadImplementWidths(const BDC_ERID& implement, ImplementWidthSettings& widths) const
{
    return Locked([&] { return LoadImplementWidths(GetImplementSettings(implement, false), widths); });
}

bool CSDR_BDCInterface::ReadImplementModelWidths(const BDC_ERID& model, ImplementWidthSettings& widths) const
{
    return Locked([&] { return LoadImplementWidths(GetImplementModelSettings(model), widths); });
}

// The counterpart of MarkMachineModified, with the same need for a root and a held lock.
bool CSDR_BDCInterface::MarkImplementModified(const BDC_ERID& implement) const
{
    BDC_ImplementInterface* entity = nullptr;
    if (m_root->GetImplement(implement, entity) != BDC_SUCCESS || entity == nullptr)
        return false;
    entity->MarkModified();
    entity->SetModified(true);
    return true;
}

// Creates missing settings first, as WriteMachineSettings does. The result tells only that the
// implement was found and marked; a width that the setup data refuse does not turn it to false.
bool CSDR_BDCInterface::WriteImplementWidths(const BDC_ERID& implement,
                                             const ImplementWidthSettings& widths) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_ImplementSettings* settings = GetImplementSettings(implement, true);
    if (settings == nullptr)
        return false;
    const bool marked = MarkImplementModified(implement);
    // Both pointers start as null and the getters' statuses are not tested, because
    // StoreWidthBlock does nothing with a null block. An absent track spacing thus does not keep
    // the implement width from being stored.
    BDC_WidthSetting* width = nullptr;
    BDC_WidthSetting* spacing = nullptr;
    settings->GetImplementWidth(width);
    settings->GetTrackSpacing(spacing);
    StoreWidthBlock(width, widths.implementWidth, widths.implementWidthRows, widths.implementWidthRowWidth,
                    widths.useRows);
    StoreWidthBlock(spacing, widths.trackSpacing, widths.trackSpacingRows, widths.trackSpacingRowWidth,
                    widths.useRows);
    settings->SetPhysicalImplementWidth(widths.physicalImplementWidth);
    return marked;
}

// The result is false if the settings or the offsets block cannot be had, and otherwise tells only
// whether the implement was marked. The statuses of the single writes are dropped, so one refused
// offset does not stop those after it.
bool CSDR_BDCInterface::WriteImplementOffsets(const BDC_ERID& implement,
                                              const ImplementOffsetSettings& offsets) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_ImplementSettings* settings = GetImplementSettings(implement, true);
    if (settings == nullptr)
        return false;
    const bool marked = MarkImplementModified(implement);
    BDC_ImplementOffsets* block = nullptr;
    if (settings->GetOffsets(block) != BDC_SUCCESS || block == nullptr)
        return false;
    // The control point is looked up and not created, so its two offsets are written only where
    // the block already has one. The rear connection point below is obtained through its create
    // call instead.
    BDC_OffsetPoint* control = nullptr;
    if (block->GetControlPoint(control) == BDC_SUCCESS && control != nullptr) {
        control->SetLateralOffsetWithDirection(offsets.controlPointLateralOffset,
                                               offsets.controlPointLateralOffsetSide);
        control->SetInlineOffsetWithDirection(offsets.controlPointInlineOffset,
                                              offsets.controlPointInlineOffsetDirection);
    }
    block->SetImplementFrontOffsetWithDirection(offsets.frontOffset, offsets.frontOffsetDirection);
    block->SetImplementLength(offsets.implementLength);
    // Signed, like every other offset: it is read back signed, and a plain
    // write would turn a point behind or left of the implement into one
    // ahead or right of it.
    BDC_OffsetPoint* rear = nullptr;
    if (block->CreateRearConnectionPoint(rear) == BDC_SUCCESS && rear != nullptr) {
        rear->SetLateralOffsetWithDirection(offsets.rearConnectionLateralOffset,
                                            offsets.rearConnectionLateralOffsetSide);
        rear->SetInlineOffsetWithDirection(offsets.rearConnectionInlineOffset,
                                           offsets.rearConnectionInlineOffsetDirection);
    }
    return marked;
}

// Obtains the receiver point through its create call, so an implement that had none can be given
// one. After that, LoadImplementReceiverPoint, which needs the point to exist, can read the
// offsets back.
bool CSDR_BDCInterface::WriteImplementReceiverPoint(const BDC_ERID& implement,
                                                    const ImplementReceiverPointSettings& point) const
{
    if (m_root == nullptr)
        return false;
    BDC_SetupRootLock lock(m_root);
    BDC_ImplementSettings* settings = GetImplementSettings(implement, true);
    if (settings == nullptr)
        return false;
    const bool marked = MarkImplementModified(implement);
    BDC_ImplementOffsets* block = nullptr;
    BDC_OffsetPoint* receiver = nullptr;
    // Reached with the implement already marked, so a false from here does not mean that the
    // implement was left unmarked.
    if (settings->GetOffsets(block) != BDC_SUCCESS || block == nullptr ||
        block->CreateReceiverPoint(receiver) != BDC_SUCCESS || receiver == nullptr)
        return false;
    // Each offset goes in with its side or direction, matching the signed reads in
    // LoadImplementReceiverPoint.
    receiver->SetLateralOffsetWithDirection(point.lateralOffset, point.lateralOffsetSide);
    receiver->SetInlineOffsetWithDirection(point.inlineOffset, point.inlineOffsetDirection);
    return marked;
}
