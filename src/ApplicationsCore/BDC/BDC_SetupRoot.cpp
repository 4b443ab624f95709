/*
 * Holds the setup data: one static root owns lists of entities and finds them through a map by
 * ERID, and crops through a second map by number. Adding puts an entity into its list and map;
 * deleting mostly finds it in the map and destroys it, and its destructor then unlinks it through
 * the removal calls here. Sequence definitions and the two kinds of model are unlinked by the root
 * first. The lookups cast to the wanted kind under rules that differ in what they leave in the
 * output. After a load, ResolveReferences links the entities or clears everything.
 */
#include "BDC/BDC_SetupRoot.hpp"

#include <atomic>
#include <new>

#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_FlagType.hpp"
#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_Operator.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "BDC/BDC_ProductDetails.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "BDC/BDC_Task.hpp"
#include "BDC/BDC_TillageType.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/PlacementOperators.hpp"

// The fixed client, farm and field are recognised by these values alone, so the three must stay
// different from each other and unchanged: entities stored under an old value would no longer be
// found by ResolveClientFarmField.
const BDC_ERID FixedClientERID = BDC_ERID::FromWords(0x8275ec1f, 0x00b74f2b, 0xbf02bd4c, 0xed9786e0);
const BDC_ERID FixedFarmERID = BDC_ERID::FromWords(0x8275ec1f, 0x00b74f2b, 0xbf02bd5c, 0xed9786e1);
const BDC_ERID FixedFieldERID = BDC_ERID::FromWords(0x8275ec1f, 0x00b74f2b, 0xbf02bd6c, 0xed9786e2);

namespace {

constexpr const char* kSourceFile = "applicationscore\\bdc\\BDC_SetupRoot";

// Read by every task without the lock: the root never moves while it lives.
std::atomic<BDC_SetupRoot*> s_staticSetupRoot{nullptr};
// The partition that the static root was built in, needed to give its memory back. It is set
// before the root is built and cleared by the root's destructor.
std::atomic<MemoryPartition*> s_partition{nullptr};

}  // namespace

// Empties a list of a kind whose destructor does not unlink it. Each entity leaves the list and
// the map while it is still alive, because UnregisterEntity reads its ERID, and is deleted last.
template <class T>
void BDC_SetupRoot::TakeOutAndDestroy(std::vector<T*>& list)
{
    while (!list.empty()) {
        T* first = list.front();
        list.erase(list.begin());
        UnregisterEntity(first);
        delete first;
    }
    // Swapping with an empty vector gives the list's memory back; clear() would keep the capacity.
    std::vector<T*>().swap(list);
}

// --- Static instance ---

BDC_SetupRoot* BDC_SetupRoot::CreateStatic(IPCDataObjectManager* owner, MemoryPartition* partitionRHS)
{
    // The assertions report misuse, and the tests after them still give an answer should
    // AssertionFailed return: an existing root is handed back unchanged, and a null partition
    // gives null.
    if (s_partition.load() != nullptr)
        AssertionFailed("NULL == partition", kSourceFile, 666);
    if (partitionRHS == nullptr)
        AssertionFailed("NULL != partitionRHS", kSourceFile, 667);
    if (s_staticSetupRoot.load() != nullptr)
        AssertionFailed("NULL == staticSetupRoot", kSourceFile, 668);
    if (s_staticSetupRoot.load() != nullptr)
        return s_staticSetupRoot.load();
    if (partitionRHS == nullptr)
        return nullptr;
    // Stored ahead of the root, so it is already there while the constructor runs. If the
    // allocation fails it is cleared again, and a later call starts afresh.
    s_partition.store(partitionRHS);
    BDC_SetupRoot* root = new (*partitionRHS) BDC_SetupRoot(owner);
    if (root == nullptr) {
        AssertionFailed("NULL != staticSetupRoot", kSourceFile, 677);
        s_partition.store(nullptr);
        return nullptr;
    }
    // Published only when construction is complete, so that a task reading the pointer without the
    // lock cannot get a half-built root.
    s_staticSetupRoot.store(root);
    return root;
}

// For callers that require a root: a missing one is asserted, and null comes back if the assertion
// returns.
BDC_SetupRoot* BDC_SetupRoot::GetStatic()
{
    BDC_SetupRoot* root = s_staticSetupRoot.load();
    if (root == nullptr)
        AssertionFailed("NULL != staticSetupRoot", kSourceFile, 656);
    return root;
}

// The quiet form for callers that can do without a root, such as a seed lot's destructor, which
// may run when there is none.
BDC_SetupRoot* BDC_SetupRoot::StaticOrNull() { return s_staticSetupRoot.load(); }

void BDC_SetupRoot::DestroyStatic()
{
    BDC_SetupRoot* root = s_staticSetupRoot.load();
    // Read before the destructor runs, because the destructor clears s_partition and the memory
    // could then not be freed.
    MemoryPartition* partition = s_partition.load();
    if (root == nullptr)
        return;
    // The root was placed in a partition and not on the ordinary heap, so it is destroyed by an
    // explicit destructor call followed by the partition's Free, never by delete.
    root->~BDC_SetupRoot();
    if (partition != nullptr)
        partition->Free(root);
}

BDC_SetupRoot::BDC_SetupRoot(IPCDataObjectManager* owner) : BDC_SetupRootInterface(owner) {}

BDC_SetupRoot::~BDC_SetupRoot()
{
    // A failed exchange overwrites its first argument, so it works on a copy of this. A root that
    // is not the static one therefore leaves both static pointers as they are.
    BDC_SetupRoot* self = this;
    if (s_staticSetupRoot.compare_exchange_strong(self, nullptr))
        s_partition.store(nullptr);
}

// --- Clearing ---

void BDC_SetupRoot::PrepareUpdateMessage() { Initialize(); }

// Destroys the entities list by list and then empties both maps. The load flag and load status are
// not set in this body, so a caller that clears because of a failure sets them itself, as
// ResolveReferences does. Other tasks may be reading the lists, so the caller takes the lock
// first.
void BDC_SetupRoot::Initialize()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    // Each list's first element is destroyed directly, not looked up by its
    // ERID: a twin ERID would lead the lookup to another entity and the loop
    // would never end.
    BDC_DestroyAll(m_clients);
    BDC_DestroyAll(m_operators);
    BDC_DestroyAll(m_chemicalTypes);
    BDC_DestroyAll(m_fertilizerTypes);
    BDC_DestroyAll(m_crops);
    BDC_DestroyAll(m_phoneTypes);
    BDC_DestroyAll(m_tasks);
    BDC_DestroyAll(m_flagTypes);
    BDC_DestroyAll(m_brands);
    BDC_DestroyAll(m_userDefinedTypes);
    BDC_DestroyAll(m_machineTypes);
    BDC_DestroyAll(m_implementTypes);
    BDC_DestroyAll(m_productMixTemplates);
    // These three do not leave the root by themselves.
    TakeOutAndDestroy(m_sequenceDefinitions);
    TakeOutAndDestroy(m_machineModels);
    TakeOutAndDestroy(m_implementModels);
    BDC_DestroyAll(m_jobTypes);
    BDC_DestroyAll(m_tankFillCalculatorMixTemplates);
    BDC_DestroyAll(m_productDetails);
    // Every destroyed entity took itself out; what could still stand here
    // would point at freed entities.
    std::vector<BDC_Machine*>().swap(m_machines);
    m_eridMap.clear();
    m_cropIdMap.clear();
}

// --- Lookups and registration ---

BDC_EntityReplicationType* BDC_SetupRoot::FindEntity(const BDC_ERID& erid) const
{
    // An unknown ERID gives null, and dynamic_cast turns null into null. That is why callers can
    // cast the answer directly and test once for both a missing entity and one of another kind.
    auto it = m_eridMap.find(erid);
    return it != m_eridMap.end() ? it->second : nullptr;
}

// Looks in the map, which serves deletion and GetCropName; GetCrop and the brand and variety lists
// scan the crop list through CropInListById instead. Both must therefore be kept in step when a
// crop comes or goes.
BDC_Crop* BDC_SetupRoot::FindCropById(std::uint32_t id) const
{
    auto it = m_cropIdMap.find(id);
    return it != m_cropIdMap.end() ? it->second : nullptr;
}

void BDC_SetupRoot::RegisterEntity(BDC_EntityReplicationType* entity)
{
    if (entity == nullptr)
        return;
    BDC_ERID erid;
    // An entity that has no ERID to give stays out of the map and cannot be looked up. For an ERID
    // already present, emplace keeps the first entity and does not replace it.
    if (entity->GetERID(erid) == BDC_SUCCESS)
        m_eridMap.emplace(erid, entity);
}

// Must be called while the entity is still alive, since its ERID is the key.
void BDC_SetupRoot::UnregisterEntity(const BDC_EntityReplicationType* entity)
{
    if (entity == nullptr)
        return;
    auto it = m_eridMap.find(entity->ERID());
    // The pointer is compared as well as the key: when two entities share an ERID, the one that is
    // not in the map must not remove the other's entry as it goes.
    if (it != m_eridMap.end() && it->second == entity)
        m_eridMap.erase(it);
}

// Answers how many entries went, 0 or 1. As with entities, a crop whose number is held by another
// crop leaves that entry in place.
std::size_t BDC_SetupRoot::UnregisterCropId(std::uint32_t id, const BDC_Crop* crop)
{
    auto it = m_cropIdMap.find(id);
    if (it == m_cropIdMap.end() || it->second != crop)
        return 0;
    m_cropIdMap.erase(it);
    return 1;
}

// --- Common forms of add, new and delete ---

template <class T>
OperationResult BDC_SetupRoot::AddToList(std::vector<T*>& list, T* entity)
{
    // Null is refused before the list changes, so the loops over the lists do not meet a null from
    // here.
    if (entity == nullptr)
        return BDC_INVALID_ARGS;
    // From here on the list owns the entity, and clearing the root will destroy it. The list is
    // not searched first, so an entity must be added just once.
    list.push_back(entity);
    RegisterEntity(entity);
    return BDC_SUCCESS;
}

// Deletes through the map, and only if the entity is a T: an ERID of another kind gives 4 and
// destroys nothing. The list is not touched here, so this form suits only kinds whose destructor
// takes them out of the root.
template <class T>
OperationResult BDC_SetupRoot::DeleteOfClass(const BDC_ERID& erid)
{
    T* entity = dynamic_cast<T*>(FindEntity(erid));
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    delete entity;
    return BDC_SUCCESS;
}

// Common form for kinds built from a name and an ERID alone. The member pointer passes the new
// entity to that kind's own Add method, which knows the list.
template <class T>
OperationResult BDC_SetupRoot::NewNamed(const std::string& name, BDC_ERID& erid,
                                        OperationResult (BDC_SetupRoot::*add)(T*))
{
    // The caller's ERID is replaced before the allocation, so it has changed even when the answer
    // is 1.
    erid = BDC_UUID().Generate().GetERID();
    T* entity = new (std::nothrow) T(name, erid);
    if (entity == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return (this->*add)(entity);
}

// --- Clients, farms, fields ---

OperationResult BDC_SetupRoot::AddClient(BDC_Client* client) { return AddToList(m_clients, client); }

OperationResult BDC_SetupRoot::NewClient(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddClient);
}

// The farm goes to its client and not into a list of the root. The client is looked up first, so
// with an unknown client the answer is 4 and the caller's ERID stays as it was.
OperationResult BDC_SetupRoot::NewFarm(const BDC_ERID& clientERID, const std::string& name, BDC_ERID& erid)
{
    auto* client = dynamic_cast<BDC_Client*>(FindEntity(clientERID));
    if (client == nullptr)
        return BDC_NO_DATA_FOUND;
    erid = BDC_UUID().Generate().GetERID();
    auto* farm = new (std::nothrow) BDC_Farm(name, erid, client);
    if (farm == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    client->AddFarm(farm);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::NewField(const BDC_ERID& farmERID, const std::string& name, BDC_ERID& erid)
{
    // The parent must be a farm: the ERID of a client is found in the map, but the cast gives null
    // and the answer is 4.
    auto* farm = dynamic_cast<BDC_Farm*>(FindEntity(farmERID));
    if (farm == nullptr)
        return BDC_NO_DATA_FOUND;
    erid = BDC_UUID().Generate().GetERID();
    auto* field = new (std::nothrow) BDC_Field(name, erid, farm);
    if (field == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    farm->AddField(field);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::DeleteClient(const BDC_ERID& erid) { return DeleteOfClass<BDC_Client>(erid); }
// The class given here guards the call: with the ERID of a field it answers 4 and the field stays.
OperationResult BDC_SetupRoot::DeleteFarm(const BDC_ERID& erid) { return DeleteOfClass<BDC_Farm>(erid); }
OperationResult BDC_SetupRoot::DeleteField(const BDC_ERID& erid) { return DeleteOfClass<BDC_Field>(erid); }

// --- Named types, tasks, products ---

OperationResult BDC_SetupRoot::AddPhoneType(BDC_PhoneType* phoneType) { return AddToList(m_phoneTypes, phoneType); }
OperationResult BDC_SetupRoot::NewPhoneType(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddPhoneType);
}

OperationResult BDC_SetupRoot::AddBrand(BDC_Brand* brand) { return AddToList(m_brands, brand); }
OperationResult BDC_SetupRoot::NewBrand(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddBrand);
}

OperationResult BDC_SetupRoot::AddChemicalType(BDC_ChemicalType* chemicalType)
{
    return AddToList(m_chemicalTypes, chemicalType);
}
OperationResult BDC_SetupRoot::NewChemicalType(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddChemicalType);
}

OperationResult BDC_SetupRoot::AddFertilizerType(BDC_FertilizerType* fertilizerType)
{
    return AddToList(m_fertilizerTypes, fertilizerType);
}
OperationResult BDC_SetupRoot::NewFertilizerType(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddFertilizerType);
}

OperationResult BDC_SetupRoot::AddTask(BDC_Task* task) { return AddToList(m_tasks, task); }
OperationResult BDC_SetupRoot::NewTask(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddTask);
}

OperationResult BDC_SetupRoot::AddFlagType(BDC_FlagType* flagType) { return AddToList(m_flagTypes, flagType); }
OperationResult BDC_SetupRoot::NewFlagType(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddFlagType);
}

OperationResult BDC_SetupRoot::AddOperator(BDC_Operator* anOperator) { return AddToList(m_operators, anOperator); }
OperationResult BDC_SetupRoot::NewOperator(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddOperator);
}

OperationResult BDC_SetupRoot::AddProductMixTemplate(BDC_ProductMixTemplate* productMixTemplate)
{
    return AddToList(m_productMixTemplates, productMixTemplate);
}
OperationResult BDC_SetupRoot::NewProductMixTemplate(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddProductMixTemplate);
}

OperationResult BDC_SetupRoot::AddProductDetails(BDC_ProductDetails* productDetails)
{
    return AddToList(m_productDetails, productDetails);
}
OperationResult BDC_SetupRoot::NewProductDetails(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddProductDetails);
}

OperationResult BDC_SetupRoot::AddSequenceDefinition(BDC_SequenceDefinition* sequenceDefinition)
{
    return AddToList(m_sequenceDefinitions, sequenceDefinition);
}
OperationResult BDC_SetupRoot::NewSequenceDefinition(const std::string& name, BDC_ERID& erid)
{
    return NewNamed(name, erid, &BDC_SetupRoot::AddSequenceDefinition);
}

OperationResult BDC_SetupRoot::AddJobType(BDC_JobType* jobType) { return AddToList(m_jobTypes, jobType); }

// Does not use NewNamed, because the status and the sequence number have to be set before the job
// joins the list.
OperationResult BDC_SetupRoot::NewJobType(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* job = new (std::nothrow) BDC_JobType(name, erid);
    if (job == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    job->SetStatus(BDC_JobType::kStatusPlanned);
    std::uint32_t largest = 0;
    // The new job takes the largest number in use plus one: jobs numbered 3 and 7 and one without
    // a number give 8, and an empty list gives 1. Gaps are not filled. The new job is not in the
    // list yet, so it does not count itself.
    for (BDC_JobType* other : m_jobTypes) {
        std::uint32_t sequence = 0;
        if (other != nullptr && other->GetJobSequence(sequence) == BDC_SUCCESS && sequence > largest)
            largest = sequence;
    }
    job->SetJobSequence(largest + 1);
    return AddJobType(job);
}

OperationResult BDC_SetupRoot::AddTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate)
{
    return AddToList(m_tankFillCalculatorMixTemplates, mixTemplate);
}

// These templates have no name, so the ERID alone builds them and NewNamed does not fit.
OperationResult BDC_SetupRoot::NewTankFillCalculatorMixTemplate(BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* mixTemplate = new (std::nothrow) BDC_TankFillCalculatorMixTemplate(erid);
    if (mixTemplate == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddTankFillCalculatorMixTemplate(mixTemplate);
}

// Crops are filed by number and not by ERID, so AddToList is not used: this method makes no entry
// in the ERID map, and FindEntity will not find a crop through it.
OperationResult BDC_SetupRoot::AddCrop(BDC_Crop* crop)
{
    if (crop == nullptr)
        return BDC_INVALID_ARGS;
    m_crops.push_back(crop);
    // For a number already in the map, emplace keeps the earlier crop, while the list above now
    // holds both.
    m_cropIdMap.emplace(crop->Id(), crop);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::AddUserDefinedType(BDC_UserDefinedType* type)
{
    return AddToList(m_userDefinedTypes, type);
}

// Adds to a flat list over the machines of all types, which GetVINTagIDPairList walks. The list
// does not own them: clearing drops its pointers without deleting. The machine must not be null,
// because that walk reads each one unchecked.
OperationResult BDC_SetupRoot::AddToMachineList(BDC_Machine* machine)
{
    m_machines.push_back(machine);
    return BDC_SUCCESS;
}

// --- Equipment ---

OperationResult BDC_SetupRoot::AddMachineType(BDC_MachineType* machineType)
{
    return AddToList(m_machineTypes, machineType);
}

OperationResult BDC_SetupRoot::NewMachineType(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    // The constructor takes a parent as its third argument, which NewNamed does not supply; a
    // machine type made here has none.
    auto* type = new (std::nothrow) BDC_MachineType(name, erid, nullptr);
    if (type == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddMachineType(type);
}

OperationResult BDC_SetupRoot::AddImplementType(BDC_ImplementType* implementType)
{
    return AddToList(m_implementTypes, implementType);
}

OperationResult BDC_SetupRoot::NewImplementType(const std::string& name, BDC_ERID& erid,
                                                const BDC_ERID& machineTypeERID)
{
    auto* machineType = dynamic_cast<BDC_MachineType*>(FindEntity(machineTypeERID));
    // An unknown machine type answers 1 here, the same as a failed allocation, whereas
    // NewImplement answers 4 for an unknown implement type.
    if (machineType == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    erid = BDC_UUID().Generate().GetERID();
    auto* type = new (std::nothrow) BDC_ImplementType(name, erid, machineType);
    if (type == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddImplementType(type);
}

OperationResult BDC_SetupRoot::NewImplement(const BDC_ERID& implementTypeERID, const std::string& name, BDC_ERID& erid,
                                            const BDC_ERID& implementModelERID)
{
    auto* type = dynamic_cast<BDC_ImplementType*>(FindEntity(implementTypeERID));
    if (type == nullptr)
        return BDC_NO_DATA_FOUND;
    erid = BDC_UUID().Generate().GetERID();
    auto* implement = new (std::nothrow) BDC_Implement(name, erid, type);
    if (implement == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    // An undefined model ERID means that no model was chosen, so the reference is left unset.
    if (!implementModelERID.IsUndefined())
        implement->SetImplementModelRef(implementModelERID);
    type->AddImplement(implement);
    // Comes last, when the model reference is set and the implement is with its type. The result
    // is not passed on: the implement has been created, and the call succeeds even if its model
    // cannot be found.
    implement->ResolveReferences();
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::NewMachine(const BDC_ERID& machineTypeERID, const std::string& name, BDC_ERID& erid,
                                          const BDC_ERID& machineModelERID, const std::string& serialNumber)
{
    auto* type = dynamic_cast<BDC_MachineType*>(FindEntity(machineTypeERID));
    if (type == nullptr)
        return BDC_NO_DATA_FOUND;
    erid = BDC_UUID().Generate().GetERID();
    auto* machine = new (std::nothrow) BDC_Machine(name, erid, type);
    if (machine == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    // The model and the serial number are both optional; an undefined ERID or an empty text leaves
    // the machine's own value alone.
    if (!machineModelERID.IsUndefined())
        machine->SetMachineModelRef(machineModelERID);
    if (!serialNumber.empty())
        machine->SetSerialNumber(serialNumber);
    type->AddMachine(machine);
    // Resolved after the machine has joined its type; as with implements, a model that cannot be
    // found does not fail the call.
    machine->ResolveReferences();
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::AddMachineModel(BDC_MachineModel* machineModel)
{
    return AddToList(m_machineModels, machineModel);
}

OperationResult BDC_SetupRoot::NewMachineModel(const std::string& name, BDC_ERID& erid,
                                               const BDC_ERID& machineTypeERID, BDC_EntityReplicationType* parent)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* model = new (std::nothrow) BDC_MachineModel(name, erid, parent);
    if (model == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    // Set before the model is resolved below, since resolving works on the references already
    // stored. The type is not checked here, so an unknown machine type does not stop the model
    // from being made.
    model->SetMachineTypeRef(machineTypeERID);
    // The answer is that of the adding; what ResolveReferences returns afterwards is dropped.
    const OperationResult result = AddMachineModel(model);
    model->ResolveReferences();
    return result;
}

OperationResult BDC_SetupRoot::AddImplementModel(BDC_ImplementModel* implementModel)
{
    return AddToList(m_implementModels, implementModel);
}

OperationResult BDC_SetupRoot::NewImplementModel(const std::string& name, BDC_ERID& erid,
                                                 const BDC_ERID& implementTypeERID, BDC_EntityReplicationType* parent)
{
    erid = BDC_UUID().Generate().GetERID();
    auto* model = new (std::nothrow) BDC_ImplementModel(name, erid, parent);
    if (model == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    // Takes the same steps as for a machine model: store the type reference, add the model, then
    // resolve, and answer with the result of the adding.
    model->SetImplementTypeRef(implementTypeERID);
    const OperationResult result = AddImplementModel(model);
    model->ResolveReferences();
    return result;
}

// --- Deletes ---

OperationResult BDC_SetupRoot::DeletePhoneType(const BDC_ERID& erid) { return DeleteOfClass<BDC_PhoneType>(erid); }
OperationResult BDC_SetupRoot::DeleteImplementType(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_ImplementType>(erid);
}
OperationResult BDC_SetupRoot::DeleteEntity(const BDC_ERID& erid)
{
    // These kinds leave the root through their own deletes only; destroyed
    // here directly they would stay in their list.
    BDC_EntityReplicationType* entity = FindEntity(erid);
    // An unknown ERID gives null, fails all three casts and falls through to the last line, which
    // answers 4.
    if (dynamic_cast<BDC_SequenceDefinition*>(entity) != nullptr)
        return DeleteSequenceDefinition(erid);
    if (dynamic_cast<BDC_MachineModel*>(entity) != nullptr)
        return DeleteMachineModel(erid);
    if (dynamic_cast<BDC_ImplementModel*>(entity) != nullptr)
        return DeleteImplementModel(erid);
    // With the base class as T the cast accepts any other kind, so this deletes whatever entity
    // the ERID names and leaves the unlinking to its destructor.
    return DeleteOfClass<BDC_EntityReplicationType>(erid);
}
OperationResult BDC_SetupRoot::DeleteBrand(const BDC_ERID& erid) { return DeleteOfClass<BDC_Brand>(erid); }
OperationResult BDC_SetupRoot::DeleteFertilizerType(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_FertilizerType>(erid);
}
OperationResult BDC_SetupRoot::DeleteChemicalType(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_ChemicalType>(erid);
}
OperationResult BDC_SetupRoot::DeleteTask(const BDC_ERID& erid) { return DeleteOfClass<BDC_Task>(erid); }
OperationResult BDC_SetupRoot::DeleteFlagType(const BDC_ERID& erid) { return DeleteOfClass<BDC_FlagType>(erid); }
OperationResult BDC_SetupRoot::DeleteTillageType(const BDC_ERID& erid) { return DeleteOfClass<BDC_TillageType>(erid); }
OperationResult BDC_SetupRoot::DeleteOperator(const BDC_ERID& erid) { return DeleteOfClass<BDC_Operator>(erid); }
OperationResult BDC_SetupRoot::DeleteProductDetails(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_ProductDetails>(erid);
}
OperationResult BDC_SetupRoot::DeleteJobType(const BDC_ERID& erid) { return DeleteOfClass<BDC_JobType>(erid); }
OperationResult BDC_SetupRoot::DeleteTankFillCalculatorMixTemplate(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_TankFillCalculatorMixTemplate>(erid);
}
OperationResult BDC_SetupRoot::DeleteUserDefinedType(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_UserDefinedType>(erid);
}
OperationResult BDC_SetupRoot::DeleteProductMixTemplate(const BDC_ERID& erid)
{
    return DeleteOfClass<BDC_ProductMixTemplate>(erid);
}

// Goes by the number map, since crops are not filed by ERID here. The crop's destructor is
// expected to leave both the list and the map, through RemoveCrop and UnregisterCropId.
OperationResult BDC_SetupRoot::DeleteCrop(std::uint32_t id)
{
    BDC_Crop* crop = FindCropById(id);
    if (crop == nullptr)
        return BDC_NO_DATA_FOUND;
    delete crop;
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::DeleteSequenceDefinition(const BDC_ERID& erid)
{
    auto* definition = dynamic_cast<BDC_SequenceDefinition*>(FindEntity(erid));
    if (definition == nullptr)
        return BDC_NO_DATA_FOUND;
    // The order matters: the definition leaves the list and then the map, which needs its ERID,
    // before it is freed. Left in the list, it would be deleted a second time when the root is
    // cleared.
    RemoveSequenceDefinition(definition);
    UnregisterEntity(definition);
    delete definition;
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::DeleteMachineModel(const BDC_ERID& erid)
{
    auto* model = dynamic_cast<BDC_MachineModel*>(FindEntity(erid));
    if (model == nullptr)
        return BDC_NO_DATA_FOUND;
    // A machine model does not unlink itself either, so it leaves the list and the map here, while
    // it is still alive.
    RemoveMachineModel(model);
    UnregisterEntity(model);
    delete model;
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::DeleteImplementModel(const BDC_ERID& erid)
{
    auto* model = dynamic_cast<BDC_ImplementModel*>(FindEntity(erid));
    if (model == nullptr)
        return BDC_NO_DATA_FOUND;
    // Same order as for machine models: list, map, then delete.
    RemoveImplementModel(model);
    UnregisterEntity(model);
    delete model;
    return BDC_SUCCESS;
}

// --- The fixed client, farm and field ---

OperationResult BDC_SetupRoot::NewFarmAndField(const std::string& name)
{
    // The fixed client stands for all three: if it is present nothing is created, whether or not
    // the farm and the field are there.
    if (FindEntity(FixedClientERID) != nullptr)
        return BDC_CONSTRAINT_ERROR;
    auto* client = new (std::nothrow) BDC_Client(name, FixedClientERID);
    // Each step is tried only if the one before it worked, so the single test of the field below
    // covers all three allocations. If the farm fails, the field is null too, and deleting the
    // null farm does nothing.
    auto* farm = client != nullptr ? new (std::nothrow) BDC_Farm(name, FixedFarmERID, client) : nullptr;
    auto* field = farm != nullptr ? new (std::nothrow) BDC_Field(name, FixedFieldERID, farm) : nullptr;
    if (field == nullptr) {
        // Not added anywhere yet: their destructors find nothing to unlink.
        delete farm;
        delete client;
        return BDC_CONSTRAINT_ERROR;
    }
    // Linked from the top down, so each parent is in its place before it receives its child.
    AddClient(client);
    client->AddFarm(farm);
    farm->AddField(field);
    return BDC_SUCCESS;
}

// Renames the fixed three when all are present and of the right kind. Otherwise it leaves the work
// to NewFarmAndField, which creates them only while the fixed client is absent.
void BDC_SetupRoot::ResolveClientFarmField(const std::string& name)
{
    auto* client = dynamic_cast<BDC_Client*>(FindEntity(FixedClientERID));
    auto* farm = dynamic_cast<BDC_Farm*>(FindEntity(FixedFarmERID));
    auto* field = dynamic_cast<BDC_Field*>(FindEntity(FixedFieldERID));
    if (client != nullptr && farm != nullptr && field != nullptr) {
        client->SetName(name);
        farm->SetName(name);
        field->SetName(name);
        return;
    }
    NewFarmAndField(name);
}

// --- List removal ---

void BDC_SetupRoot::RemoveClient(BDC_Client* client) { BDC_EraseFromList(m_clients, client); }
// Like the other removals here, this drops the pointer from one list and neither deletes the crop
// nor touches a map; the number entry goes through UnregisterCropId.
void BDC_SetupRoot::RemoveCrop(BDC_Crop* crop) { BDC_EraseFromList(m_crops, crop); }
void BDC_SetupRoot::RemovePhoneType(BDC_PhoneType* phoneType) { BDC_EraseFromList(m_phoneTypes, phoneType); }
void BDC_SetupRoot::RemoveImplementType(BDC_ImplementType* implementType)
{
    BDC_EraseFromList(m_implementTypes, implementType);
}
void BDC_SetupRoot::RemoveMachineType(BDC_MachineType* machineType) { BDC_EraseFromList(m_machineTypes, machineType); }
// Concerns the flat list of all machines; the list that a machine type keeps of its own machines
// is separate.
void BDC_SetupRoot::RemoveMachineFromList(BDC_Machine* machine) { BDC_EraseFromList(m_machines, machine); }
void BDC_SetupRoot::RemoveBrand(BDC_Brand* brand) { BDC_EraseFromList(m_brands, brand); }
void BDC_SetupRoot::RemoveFertilizerType(BDC_FertilizerType* fertilizerType)
{
    BDC_EraseFromList(m_fertilizerTypes, fertilizerType);
}
void BDC_SetupRoot::RemoveChemicalType(BDC_ChemicalType* chemicalType)
{
    BDC_EraseFromList(m_chemicalTypes, chemicalType);
}
void BDC_SetupRoot::RemoveTask(BDC_Task* task) { BDC_EraseFromList(m_tasks, task); }
void BDC_SetupRoot::RemoveFlagType(BDC_FlagType* flagType) { BDC_EraseFromList(m_flagTypes, flagType); }
void BDC_SetupRoot::RemoveOperator(BDC_Operator* anOperator) { BDC_EraseFromList(m_operators, anOperator); }
void BDC_SetupRoot::RemoveProductMixTemplate(BDC_ProductMixTemplate* productMixTemplate)
{
    BDC_EraseFromList(m_productMixTemplates, productMixTemplate);
}
void BDC_SetupRoot::RemoveUserDefinedType(BDC_UserDefinedType* type) { BDC_EraseFromList(m_userDefinedTypes, type); }
// Called by DeleteSequenceDefinition before the delete, because a definition does not call it from
// its own destructor. The same holds for the two model removals below.
void BDC_SetupRoot::RemoveSequenceDefinition(BDC_SequenceDefinition* sequenceDefinition)
{
    BDC_EraseFromList(m_sequenceDefinitions, sequenceDefinition);
}
void BDC_SetupRoot::RemoveMachineModel(BDC_MachineModel* machineModel)
{
    BDC_EraseFromList(m_machineModels, machineModel);
}
void BDC_SetupRoot::RemoveImplementModel(BDC_ImplementModel* implementModel)
{
    BDC_EraseFromList(m_implementModels, implementModel);
}
void BDC_SetupRoot::RemoveProductDetails(BDC_ProductDetails* productDetails)
{
    BDC_EraseFromList(m_productDetails, productDetails);
}
void BDC_SetupRoot::RemoveJobType(BDC_JobType* jobType) { BDC_EraseFromList(m_jobTypes, jobType); }
void BDC_SetupRoot::RemoveTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate)
{
    BDC_EraseFromList(m_tankFillCalculatorMixTemplates, mixTemplate);
}

// --- After a load ---

OperationResult BDC_SetupRoot::ResolveReferences()
{
    // The loop walks the live map, so an entity must not add or remove map entries while it
    // resolves its references.
    bool failed = false;
    // Every entity is asked, so that each broken reference is logged.
    for (auto& entry : m_eridMap)
        if (entry.second->ResolveReferences() != BDC_SUCCESS)
            failed = true;
    if (!failed)
        return BDC_SUCCESS;
    // The lock covers the clearing, so that a task holding it, such as the setup file writer,
    // never serializes entities that are being destroyed.
    BDC_SetupRootLock lock(this);
    // Goes down before the data does. A single broken reference is enough: with 200 entities and
    // one that fails, all 200 are destroyed and the load counts as a bad file.
    m_loaded = false;
    Initialize();
    m_loadStatus = BDC_LOAD_STATUS_BAD_FILE;
    return BDC_NO_DATA_FOUND;
}

// --- Status fields ---

void BDC_SetupRoot::SetAppsDataVersion(std::uint16_t major, std::uint16_t minor)
{
    m_appsDataVersionMajor = major;
    m_appsDataVersionMinor = minor;
}

void BDC_SetupRoot::GetAppsDataVersion(std::uint16_t& major, std::uint16_t& minor) const
{
    major = m_appsDataVersionMajor;
    minor = m_appsDataVersionMinor;
}

void BDC_SetupRoot::SetSchemaVersion(const std::string& major, const std::string& minor)
{
    // Kept as text, unlike the apps data version above, which is held as two 16-bit numbers.
    m_schemaVersionMajor = major;
    m_schemaVersionMinor = minor;
}

void BDC_SetupRoot::SetMinVersion(const std::string& major, const std::string& minor)
{
    m_minVersionMajor = major;
    m_minVersionMinor = minor;
}

// --- Answer rules of the lookups ---

template <class T>
OperationResult BDC_SetupRoot::RuleS(const BDC_ERID& erid, T*& out) const
{
    // This rule answers 4 for an unknown ERID and for another kind alike, and leaves the output
    // untouched in both cases. A caller that tests the pointer instead of the result must set it
    // to null first.
    T* found = dynamic_cast<T*>(FindEntity(erid));
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    out = found;
    return BDC_SUCCESS;
}

// Answers as RuleS does, but logs when the entity exists and is of another kind. An unknown ERID
// stays silent.
template <class T>
OperationResult BDC_SetupRoot::RuleSLogged(const BDC_ERID& erid, T*& out, const char* failure) const
{
    BDC_EntityReplicationType* entity = FindEntity(erid);
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    T* found = dynamic_cast<T*>(entity);
    if (found == nullptr) {
        // The text is passed as an argument and not as the format, so a percent sign in it would
        // be printed as it stands.
        DebugPrintf("%s", failure);
        return BDC_NO_DATA_FOUND;
    }
    out = found;
    return BDC_SUCCESS;
}

// Answers 4 in both failures, but they differ in the output: an unknown ERID leaves it untouched,
// while an entity of another kind sets it to null.
template <class T>
OperationResult BDC_SetupRoot::RuleP(const BDC_ERID& erid, T*& out) const
{
    BDC_EntityReplicationType* entity = FindEntity(erid);
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    out = dynamic_cast<T*>(entity);
    return out != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

// Here an entity of another kind is a success with a null output. Callers must test the pointer as
// well as the result; only an unknown ERID gives 4, and then the output keeps its old value.
template <class T>
OperationResult BDC_SetupRoot::RuleN(const BDC_ERID& erid, T*& out) const
{
    BDC_EntityReplicationType* entity = FindEntity(erid);
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    out = dynamic_cast<T*>(entity);
    return BDC_SUCCESS;
}

// Adds to RuleN that an unknown ERID also sets the output to null. The pointer is thus null
// whenever nothing usable was found, though another kind still answers 0.
template <class T>
OperationResult BDC_SetupRoot::RuleZ(const BDC_ERID& erid, T*& out) const
{
    if (FindEntity(erid) == nullptr) {
        out = nullptr;
        return BDC_NO_DATA_FOUND;
    }
    return RuleN(erid, out);
}

// Lists the children of one user-defined type. If the ERID is unknown or names something else, the
// answer is 4 and the list is left as it came; otherwise the type's own result is returned.
OperationResult BDC_SetupRoot::RuleU(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) const
{
    auto* asType = dynamic_cast<BDC_UserDefinedType*>(FindEntity(type));
    if (asType == nullptr)
        return BDC_NO_DATA_FOUND;
    return asType->GetChildList(list);
}

// Looks at the direct parent only, not further up. An unknown entity and one without a parent both
// give false.
bool BDC_SetupRoot::RuleB(const BDC_ERID& erid, const BDC_ERID& builtInType) const
{
    BDC_EntityReplicationType* entity = FindEntity(erid);
    BDC_EntityReplicationType* parent = entity != nullptr ? entity->GetParent() : nullptr;
    return parent != nullptr && parent->ERID() == builtInType;
}

// Scans in list order, so of two crops with the same number the one added first is found.
BDC_Crop* BDC_SetupRoot::CropInListById(std::uint32_t cropId) const
{
    for (BDC_Crop* crop : m_crops)
        if (crop->Id() == cropId)
            return crop;
    return nullptr;
}

// --- Names and lists ---

OperationResult BDC_SetupRoot::GetCropName(std::uint32_t cropId, std::string* name)
{
    // A missing output is answered with 1 before the lookup, so it takes precedence over an
    // unknown crop.
    if (name == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    BDC_Crop* crop = FindCropById(cropId);
    if (crop == nullptr)
        return BDC_NO_DATA_FOUND;
    *name = crop->Name();
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetName(const BDC_ERID& erid, std::string& name)
{
    // An entity of a kind that carries no name fails the cast and is answered like an unknown
    // ERID.
    auto* named = dynamic_cast<BDC_EntityReplicationNamedType*>(FindEntity(erid));
    if (named == nullptr)
        return BDC_NO_DATA_FOUND;
    name = named->Name();
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetUserDefinedTypeOfInstance(const BDC_ERID& instance, BDC_ERID& type)
{
    auto* asInstance = dynamic_cast<BDC_UserDefinedTypeInstance*>(FindEntity(instance));
    // The type of an instance is simply its parent, so an instance without one has no type to
    // report and answers 4.
    if (asInstance == nullptr || asInstance->GetParent() == nullptr)
        return BDC_NO_DATA_FOUND;
    type = asInstance->GetParent()->ERID();
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetClientList(std::vector<BDC_NameIDPair>& list)
{
    // Having no clients is still a success, unlike GetCropList and GetJobTypeList, which answer 4
    // when they have nothing.
    BDC_AppendSortedNames(list, m_clients);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetClient(const BDC_ERID& erid, BDC_ClientInterface*& client)
{
    return RuleS(erid, client);
}

OperationResult BDC_SetupRoot::GetFarmsOfClient(const BDC_ERID& client, std::vector<BDC_NameIDPair>& list)
{
    auto* asClient = dynamic_cast<BDC_Client*>(FindEntity(client));
    if (asClient == nullptr)
        return BDC_NO_DATA_FOUND;
    // Reads the client's own farms; the root has no list of farms to filter.
    BDC_AppendSortedNames(list, asClient->Farms());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetFarm(const BDC_ERID& erid, BDC_FarmInterface*& farm) { return RuleS(erid, farm); }

OperationResult BDC_SetupRoot::GetFieldsOfFarm(const BDC_ERID& farm, std::vector<BDC_NameIDPair>& list)
{
    auto* asFarm = dynamic_cast<BDC_Farm*>(FindEntity(farm));
    if (asFarm == nullptr)
        return BDC_NO_DATA_FOUND;
    BDC_AppendSortedNames(list, asFarm->Fields());
    return BDC_SUCCESS;
}

// If the ERID names something other than a field, the answer is 4 and the pointer is set to null;
// GetFarm and GetClient would leave it as it was.
OperationResult BDC_SetupRoot::GetField(const BDC_ERID& erid, BDC_FieldInterface*& field) { return RuleP(erid, field); }

OperationResult BDC_SetupRoot::GetProductMixTemplateList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_productMixTemplates);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetProductMixTemplate(const BDC_ERID& erid, BDC_ProductMixTemplateInterface*& mix)
{
    // An entity of another kind answers 0 with a null pointer, so test the pointer before using
    // it.
    return RuleN(erid, mix);
}

OperationResult BDC_SetupRoot::GetCropVariety(const BDC_ERID& erid, BDC_CropVarietyInterface*& variety)
{
    return RuleS(erid, variety);
}

OperationResult BDC_SetupRoot::GetFertilizer(const BDC_ERID& erid, BDC_FertilizerInterface*& fertilizer)
{
    return RuleS(erid, fertilizer);
}

OperationResult BDC_SetupRoot::GetChemical(const BDC_ERID& erid, BDC_ChemicalInterface*& chemical)
{
    return RuleS(erid, chemical);
}

OperationResult BDC_SetupRoot::GetSequence(const BDC_ERID& erid, BDC_SequenceDefinition*& sequence)
{
    // The message appears only when the ERID names an entity that is not a sequence.
    return RuleSLogged(erid, sequence,
                       "In BDC_SetupRoot::GetSequence: Dynamic Cast to BDC_SequenceDefinition Failed.");
}

OperationResult BDC_SetupRoot::GetMachineModel(const BDC_ERID& erid, BDC_MachineModel*& model)
{
    return RuleSLogged(erid, model, "In BDC_SetupRoot::GetMachineModel: Dynamic Cast to BDC_MachineModel Failed.");
}

OperationResult BDC_SetupRoot::GetImplementModel(const BDC_ERID& erid, BDC_ImplementModel*& model)
{
    return RuleSLogged(erid, model,
                       "In BDC_SetupRoot::GetImplementModel: Dynamic Cast to BDC_ImplementModel Failed.");
}

OperationResult BDC_SetupRoot::GetMachineModelList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_machineModels);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetImplementModelList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_implementModels);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetSequenceDefinitionList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_sequenceDefinitions);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetMachinesOfModel(const BDC_ERID& model, std::vector<BDC_NameIDPair>& list)
{
    BDC_MachineModel* asModel = nullptr;
    // Goes through the logged lookup, so asking with the ERID of another kind leaves a message as
    // well as answering 4.
    if (GetMachineModel(model, asModel) != BDC_SUCCESS)
        return BDC_NO_DATA_FOUND;
    BDC_AppendSortedNames(list, asModel->Machines());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetMachineModelsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list)
{
    auto* asType = dynamic_cast<BDC_MachineType*>(FindEntity(type));
    if (asType == nullptr)
        return BDC_NO_DATA_FOUND;
    // Lists the models that the type itself knows, and not the root's whole list of machine
    // models.
    BDC_AppendSortedNames(list, asType->MachineModels());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetImplementsOfModel(const BDC_ERID& model, std::vector<BDC_NameIDPair>& list)
{
    BDC_ImplementModel* asModel = nullptr;
    if (GetImplementModel(model, asModel) != BDC_SUCCESS)
        return BDC_NO_DATA_FOUND;
    BDC_AppendSortedNames(list, asModel->Implements());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetImplementModelsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list)
{
    auto* asType = dynamic_cast<BDC_ImplementType*>(FindEntity(type));
    if (asType == nullptr)
        return BDC_NO_DATA_FOUND;
    BDC_AppendSortedNames(list, asType->ImplementModels());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetPhoneTypeList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_phoneTypes);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetImplementTypeList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_implementTypes);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetMachineTypeList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_machineTypes);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetImplementsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list)
{
    auto* asType = dynamic_cast<BDC_ImplementType*>(FindEntity(type));
    if (asType == nullptr)
        return BDC_NO_DATA_FOUND;
    BDC_AppendSortedNames(list, asType->Implements());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetImplementTypesOfMachineType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list)
{
    auto* asType = dynamic_cast<BDC_MachineType*>(FindEntity(type));
    if (asType == nullptr)
        return BDC_NO_DATA_FOUND;
    // The type builds the list itself, so its result is returned and not a fixed success.
    return asType->GetImplementTypeList(list);
}

OperationResult BDC_SetupRoot::GetMachinesOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list)
{
    auto* asType = dynamic_cast<BDC_MachineType*>(FindEntity(type));
    if (asType == nullptr)
        return BDC_NO_DATA_FOUND;
    BDC_AppendSortedNames(list, asType->Machines());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetVINTagIDPairList(std::vector<BDC_VINTagIDPair>& list)
{
    for (const BDC_Machine* machine : m_machines) {
        // Made anew for each machine and empty at first, so a machine whose serial number cannot
        // be read is skipped and does not inherit the previous one's.
        std::string serialNumber;
        machine->GetSerialNumber(serialNumber);
        // A pair needs both halves. A machine with a serial number but an ERID of zero is left
        // out, and so is one with an ERID and no serial number.
        if (!serialNumber.empty() && machine->ERID().IsNotEqualToNumber(0))
            list.emplace_back(serialNumber, machine->ERID());
    }
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetBrandList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_brands);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetCropList(std::vector<BDC_Name32BitIDPair>& list)
{
    if (m_crops.empty())
        return BDC_NO_DATA_FOUND;
    // Crops come out in list order with their 32-bit number in place of an ERID.
    for (const BDC_Crop* crop : m_crops)
        list.emplace_back(crop->Name(), crop->Id());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetFertilizerTypeList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_fertilizerTypes);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetChemicalTypeList(std::vector<BDC_NameIDPair>& list, bool includeCarrier)
{
    BDC_AppendSortedNames(list, m_chemicalTypes);
    if (!includeCarrier) {
        // The carrier is taken out after the names are collected. It need not be there, and
        // erasing end() is undefined, hence the test; one entry at most is removed.
        auto carrier = std::find_if(list.begin(), list.end(),
                                    [](const BDC_NameIDPair& pair) { return pair.GetID() == CarrierERID; });
        if (carrier != list.end())
            list.erase(carrier);
    }
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetTaskList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_tasks);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetFlagTypeList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_flagTypes);
    return BDC_SUCCESS;
}

// --- One entity by ERID ---

OperationResult BDC_SetupRoot::GetPhoneType(const BDC_ERID& erid, BDC_PhoneType*& phoneType)
{
    return RuleN(erid, phoneType);
}
OperationResult BDC_SetupRoot::GetImplementType(const BDC_ERID& erid, BDC_ImplementType*& implementType)
{
    // Stricter than GetMachineType next to it: an ERID of another kind answers 4 here, where
    // GetMachineType answers 0 with null.
    return RuleP(erid, implementType);
}
OperationResult BDC_SetupRoot::GetMachineType(const BDC_ERID& erid, BDC_MachineType*& machineType)
{
    return RuleN(erid, machineType);
}
OperationResult BDC_SetupRoot::GetImplement(const BDC_ERID& erid, BDC_ImplementInterface*& implement)
{
    return RuleN(erid, implement);
}
OperationResult BDC_SetupRoot::GetMachine(const BDC_ERID& erid, BDC_MachineInterface*& machine)
{
    return RuleN(erid, machine);
}
OperationResult BDC_SetupRoot::GetBrand(const BDC_ERID& erid, BDC_Brand*& brand) { return RuleN(erid, brand); }

OperationResult BDC_SetupRoot::GetCrop(std::uint32_t cropId, BDC_CropInterface*& crop)
{
    // Scans the list and not the number map; on a miss the caller's pointer is left alone.
    BDC_Crop* found = CropInListById(cropId);
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    crop = found;
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetFertilizerType(const BDC_ERID& erid, BDC_FertilizerType*& fertilizerType)
{
    return RuleN(erid, fertilizerType);
}
OperationResult BDC_SetupRoot::GetChemicalType(const BDC_ERID& erid, BDC_ChemicalType*& chemicalType)
{
    return RuleN(erid, chemicalType);
}
OperationResult BDC_SetupRoot::GetTask(const BDC_ERID& erid, BDC_TaskBaseInterface*& task) { return RuleN(erid, task); }
OperationResult BDC_SetupRoot::GetFlagType(const BDC_ERID& erid, BDC_FlagTypeInterface*& flagType)
{
    return RuleN(erid, flagType);
}
OperationResult BDC_SetupRoot::GetTillageType(const BDC_ERID& erid, BDC_TillageType*& tillageType)
{
    return RuleN(erid, tillageType);
}

OperationResult BDC_SetupRoot::GetOperatorList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_operators);
    return BDC_SUCCESS;
}
OperationResult BDC_SetupRoot::GetOperator(const BDC_ERID& erid, BDC_OperatorInterface*& anOperator)
{
    return RuleN(erid, anOperator);
}

// --- Built-in type lists ---

OperationResult BDC_SetupRoot::GetTillageTypeList(std::vector<BDC_NameIDPair>& list)
{
    // The built-in type is looked up like any other entity, so the answer is 4 until that type has
    // been added to the root.
    return RuleU(TillageTypeERID, list);
}
OperationResult BDC_SetupRoot::GetResidueMgmtTypeList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(ResidueMgmtTypeERID, list);
}
OperationResult BDC_SetupRoot::GetUserDefinedTypeInstanceList(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list)
{
    // The general form, in which the caller picks the type; the other lists in this group do the
    // same with a fixed ERID.
    return RuleU(type, list);
}
OperationResult BDC_SetupRoot::GetTillagePracticeList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(TillagePracticeERID, list);
}
OperationResult BDC_SetupRoot::GetLoadNameGrainList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(LoadNameGrainERID, list);
}
OperationResult BDC_SetupRoot::GetLoadNameCottonList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(LoadNameCottonERID, list);
}
OperationResult BDC_SetupRoot::GetLoadNameForageList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(LoadNameForageERID, list);
}
OperationResult BDC_SetupRoot::GetLoadDestinationList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(LoadDestinationERID, list);
}
OperationResult BDC_SetupRoot::GetLoadDestinationCottonList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(LoadDestinationCottonERID, list);
}
OperationResult BDC_SetupRoot::GetLoadDestinationForageList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(LoadDestinationForageERID, list);
}
OperationResult BDC_SetupRoot::GetOtherTransportTypeList(std::vector<BDC_NameIDPair>& list)
{
    return RuleU(OtherTransportTypeERID, list);
}

bool BDC_SetupRoot::IsTillagePractice(const BDC_ERID& erid) { return RuleB(erid, TillagePracticeERID); }
bool BDC_SetupRoot::IsTillageType(const BDC_ERID& erid) { return RuleB(erid, TillageTypeERID); }
bool BDC_SetupRoot::IsOtherType(const BDC_ERID& erid) { return RuleB(erid, OtherTypeERID); }
bool BDC_SetupRoot::IsResidueMgmtType(const BDC_ERID& erid) { return RuleB(erid, ResidueMgmtTypeERID); }

// Not the opposite of IsOtherType: for an unknown ERID, or an entity without a parent, both give
// false. Only an entity whose parent is some other type gives true.
bool BDC_SetupRoot::IsNotOtherType(const BDC_ERID& erid)
{
    BDC_EntityReplicationType* entity = FindEntity(erid);
    BDC_EntityReplicationType* parent = entity != nullptr ? entity->GetParent() : nullptr;
    return parent != nullptr && parent->ERID() != OtherTypeERID;
}

// --- Crops by id ---

OperationResult BDC_SetupRoot::GetBrandsOfCrop(std::uint32_t cropId, std::vector<BDC_NameIDPair>& list)
{
    BDC_Crop* crop = CropInListById(cropId);
    if (crop == nullptr)
        return BDC_NO_DATA_FOUND;
    // The crop builds the list and its result is passed on; the root only finds the crop.
    return crop->GetVarietyBrandList(list);
}

OperationResult BDC_SetupRoot::GetVarietiesOfCropAndBrand(std::uint32_t cropId, const BDC_ERID& brand,
                                                          std::vector<BDC_NameIDPair>& list)
{
    BDC_Crop* crop = CropInListById(cropId);
    if (crop == nullptr)
        return BDC_NO_DATA_FOUND;
    return crop->GetVarietiesOfBrand(brand, list);
}

OperationResult BDC_SetupRoot::GetChemicalInterface(const BDC_ERID& erid, BDC_Chemical*& chemical)
{
    // Differs from GetChemical for an ERID of another kind: given a fertilizer's, GetChemical
    // answers 4 and leaves the pointer alone, while this answers 0 and sets it to null.
    return RuleN(erid, chemical);
}

OperationResult BDC_SetupRoot::FindMachineTypeByValue(MachineType_E value, BDC_MachineType*& machineType)
{
    MachineType_E found = 0;
    for (BDC_MachineType* type : m_machineTypes) {
        if (type != nullptr && type->GetMachineTypeValue(found) == value) {
            machineType = type;
            return BDC_SUCCESS;
        }
    }
    return BDC_NO_DATA_FOUND;
}

OperationResult BDC_SetupRoot::FindImplementTypeByValue(ImplementType_E value, BDC_ImplementType*& implementType)
{
    ImplementType_E found = 0;
    for (BDC_ImplementType* type : m_implementTypes) {
        if (type != nullptr && type->GetImplementTypeValue(found) == value) {
            implementType = type;
            return BDC_SUCCESS;
        }
    }
    return BDC_NO_DATA_FOUND;
}

// --- Status, jobs, tank-fill mixes, product details ---

bool BDC_SetupRoot::IsLoaded() { return m_loaded; }
bool BDC_SetupRoot::IsChanged() { return m_changed; }
std::uint32_t BDC_SetupRoot::GetLoadStatus() { return m_loadStatus; }
void BDC_SetupRoot::SetLoadStatus(std::uint32_t status) { m_loadStatus = status; }

OperationResult BDC_SetupRoot::GetJobTypeList(std::vector<BDC_NameIDPair>& list)
{
    // No jobs at all is answered with 4. Otherwise they are listed in the order of the list, not
    // by sequence number.
    if (m_jobTypes.empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_JobType* job : m_jobTypes)
        list.emplace_back(job->Name(), job->ERID());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetJobType(const BDC_ERID& erid, BDC_JobTypeInterface*& jobType)
{
    // Sets the pointer to null on any failed lookup, so here testing the pointer alone is enough.
    return RuleZ(erid, jobType);
}

OperationResult BDC_SetupRoot::GetTankFillCalculatorMixTemplateERIDs(std::vector<BDC_ERID>& list)
{
    if (m_tankFillCalculatorMixTemplates.empty())
        return BDC_NO_DATA_FOUND;
    // These templates have no name to pair with, so their ERIDs alone are listed.
    for (const BDC_TankFillCalculatorMixTemplate* mix : m_tankFillCalculatorMixTemplates)
        list.push_back(mix->ERID());
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetTankFillCalculatorMixTemplate(const BDC_ERID& erid,
                                                                BDC_TankFillCalculatorMixTemplateInterface*& mix)
{
    return RuleZ(erid, mix);
}

OperationResult BDC_SetupRoot::GetProductDetailsList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_productDetails);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetProductDetails(const BDC_ERID& erid, BDC_ProductDetailsInterface*& details)
{
    // On failure the pointer keeps its old value, unlike the job and tank-fill lookups above, so
    // rely on the result.
    return RuleS(erid, details);
}
