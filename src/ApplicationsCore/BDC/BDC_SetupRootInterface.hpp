/*
 * Gives tasks an abstract view of the setup data, so that they depend on operations and not on how
 * the root stores its entities. Callers name entities by ERID, crops by a 32-bit number, and get
 * back an OperationResult with the real answer in a reference parameter. Typically a list
 * operation supplies names and IDs, and a Get operation turns one ID into an entity pointer for
 * use under the lock. New operations take a name and return an ERID, while Add operations take an
 * entity that exists already. A pure virtual added here must be implemented in BDC_SetupRoot, or
 * that class becomes abstract and cannot be created.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Name32BitIDPair.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_Types.hpp"
#include "BDC/BDC_VINTagIDPair.hpp"
#include "IPC/IPCCommonDataObject.hpp"

// Forward declarations keep the entity headers out of every task that includes this interface. To
// call a method on a pointer it receives, a task must include that entity's or interface's own
// header.
class BDC_EntityReplicationType;
class BDC_Brand;
class BDC_Chemical;
class BDC_ChemicalInterface;
class BDC_ChemicalType;
class BDC_Client;
class BDC_ClientInterface;
class BDC_CropInterface;
class BDC_CropVarietyInterface;
class BDC_FarmInterface;
class BDC_FertilizerInterface;
class BDC_FertilizerType;
class BDC_FieldInterface;
class BDC_FlagType;
class BDC_FlagTypeInterface;
class BDC_ImplementInterface;
class BDC_ImplementModel;
class BDC_ImplementType;
class BDC_JobType;
class BDC_JobTypeInterface;
class BDC_MachineInterface;
class BDC_MachineModel;
class BDC_MachineType;
class BDC_Operator;
class BDC_OperatorInterface;
class BDC_PhoneType;
class BDC_ProductDetails;
class BDC_ProductDetailsInterface;
class BDC_ProductMixTemplate;
class BDC_ProductMixTemplateInterface;
class BDC_SequenceDefinition;
class BDC_TankFillCalculatorMixTemplate;
class BDC_TankFillCalculatorMixTemplateInterface;
class BDC_Task;
class BDC_TaskBaseInterface;
class BDC_TillageType;

using MachineType_E = std::uint32_t;
using ImplementType_E = std::uint32_t;

// How every task reaches the setup data: through these operations, under
// BDC_SetupRootLock. Entity pointers handed out are valid while the lock is
// held; name lists, VIN tags and ERIDs are copies and may be kept. Lists are
// appended to the caller's vector, which is not cleared first.
class BDC_SetupRootInterface : public IPCCommonDataObject {
public:
    using IPCCommonDataObject::IPCCommonDataObject;
    // The destructor is virtual through the base class, so deleting through a pointer to this
    // interface would run the destructor of the root. The root's block comes from a partition,
    // however, and is given back with DestroyStatic and not with delete.
    ~BDC_SetupRootInterface() override = default;

    // Takes the output by pointer, while GetName takes a reference. The key is the crop number and
    // not an ERID.
    virtual OperationResult GetCropName(std::uint32_t cropId, std::string* name) = 0;
    virtual OperationResult GetName(const BDC_ERID& erid, std::string& name) = 0;
    // Both parameters are BDC_ERIDs and only the second is written. Swapping two variables still
    // compiles, and would then overwrite the instance's ERID.
    virtual OperationResult GetUserDefinedTypeOfInstance(const BDC_ERID& instance, BDC_ERID& type) = 0;
    virtual OperationResult GetClientList(std::vector<BDC_NameIDPair>& list) = 0;
    // The output is a reference to a pointer, so the caller's variable must be exactly a
    // BDC_ClientInterface*; a BDC_Client* variable does not bind. Copy what is needed from the
    // client before the lock is released, as the pointer must not be kept.
    virtual OperationResult GetClient(const BDC_ERID& erid, BDC_ClientInterface*& client) = 0;
    virtual OperationResult GetFarmsOfClient(const BDC_ERID& client, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetFarm(const BDC_ERID& erid, BDC_FarmInterface*& farm) = 0;
    virtual OperationResult GetFieldsOfFarm(const BDC_ERID& farm, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetField(const BDC_ERID& erid, BDC_FieldInterface*& field) = 0;
    virtual OperationResult AddClient(BDC_Client* client) = 0;
    virtual OperationResult NewClient(const std::string& name, BDC_ERID& erid) = 0;
    // The owner's ERID comes first, the new farm's comes back last. To build a whole chain, pass
    // the ERID that NewClient returned to NewFarm, and the one NewFarm returned to NewField.
    virtual OperationResult NewFarm(const BDC_ERID& client, const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult NewField(const BDC_ERID& farm, const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult DeleteClient(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteFarm(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteField(const BDC_ERID& erid) = 0;
    virtual OperationResult AddPhoneType(BDC_PhoneType* phoneType) = 0;
    virtual OperationResult NewPhoneType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddImplementType(BDC_ImplementType* implementType) = 0;
    // Here the ERID being referred to stands after the output, the reverse of NewFarm and
    // NewField. With variables of the same class the compiler does not notice a swap.
    virtual OperationResult NewImplementType(const std::string& name, BDC_ERID& erid, const BDC_ERID& machineType) = 0;
    virtual OperationResult AddMachineType(BDC_MachineType* machineType) = 0;
    virtual OperationResult NewMachineType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddBrand(BDC_Brand* brand) = 0;
    virtual OperationResult NewBrand(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddChemicalType(BDC_ChemicalType* chemicalType) = 0;
    virtual OperationResult NewChemicalType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddFertilizerType(BDC_FertilizerType* fertilizerType) = 0;
    virtual OperationResult NewFertilizerType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddTask(BDC_Task* task) = 0;
    virtual OperationResult NewTask(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddFlagType(BDC_FlagType* flagType) = 0;
    virtual OperationResult NewFlagType(const std::string& name, BDC_ERID& erid) = 0;
    // Three of the four parameters are ERIDs: the type, then the output, then the model. A swap of
    // these compiles, so check the order at each call.
    virtual OperationResult NewImplement(const BDC_ERID& implementType, const std::string& name, BDC_ERID& erid,
                                         const BDC_ERID& implementModel) = 0;
    // The name and the serial number are both strings, in second and last place; exchanging them
    // compiles and would give the machine the wrong name.
    virtual OperationResult NewMachine(const BDC_ERID& machineType, const std::string& name, BDC_ERID& erid,
                                       const BDC_ERID& machineModel, const std::string& serialNumber) = 0;
    virtual OperationResult GetProductMixTemplateList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult AddProductMixTemplate(BDC_ProductMixTemplate* productMixTemplate) = 0;
    virtual OperationResult NewProductMixTemplate(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetProductMixTemplate(const BDC_ERID& erid, BDC_ProductMixTemplateInterface*& mix) = 0;
    virtual OperationResult GetCropVariety(const BDC_ERID& erid, BDC_CropVarietyInterface*& variety) = 0;
    virtual OperationResult GetFertilizer(const BDC_ERID& erid, BDC_FertilizerInterface*& fertilizer) = 0;
    virtual OperationResult GetChemical(const BDC_ERID& erid, BDC_ChemicalInterface*& chemical) = 0;
    // The type is given as an ERID but the parent as an entity pointer. That pointer has to be
    // obtained under the same hold of the lock as this call, because it may be stale once the lock
    // has been released in between.
    virtual OperationResult NewImplementModel(const std::string& name, BDC_ERID& erid, const BDC_ERID& implementType,
                                              BDC_EntityReplicationType* parent) = 0;
    virtual OperationResult AddImplementModel(BDC_ImplementModel* implementModel) = 0;
    virtual OperationResult AddMachineModel(BDC_MachineModel* machineModel) = 0;
    virtual OperationResult NewMachineModel(const std::string& name, BDC_ERID& erid, const BDC_ERID& machineType,
                                            BDC_EntityReplicationType* parent) = 0;
    // From here the outputs are the concrete classes and not interfaces, as they are for
    // sequences, models and most of the type lookups. The rule on pointers under the lock is the
    // same.
    virtual OperationResult GetSequence(const BDC_ERID& erid, BDC_SequenceDefinition*& sequence) = 0;
    virtual OperationResult GetMachineModel(const BDC_ERID& erid, BDC_MachineModel*& model) = 0;
    virtual OperationResult GetImplementModel(const BDC_ERID& erid, BDC_ImplementModel*& model) = 0;
    virtual OperationResult AddSequenceDefinition(BDC_SequenceDefinition* sequenceDefinition) = 0;
    virtual OperationResult NewSequenceDefinition(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetMachineModelList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetImplementModelList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetSequenceDefinitionList(std::vector<BDC_NameIDPair>& list) = 0;
    // The key is the model's ERID, whereas GetMachinesOfType expects that of a type. Both are
    // plain BDC_ERIDs, so the compiler cannot tell a wrong one.
    virtual OperationResult GetMachinesOfModel(const BDC_ERID& model, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetMachineModelsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetImplementsOfModel(const BDC_ERID& model, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetImplementModelsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetPhoneTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetImplementTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetMachineTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetImplementsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetImplementTypesOfMachineType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) = 0;
    // Because results are appended, one vector can gather several types: three machines of one
    // type and two of another leave five entries. Asking for the same type twice leaves its
    // machines in the vector twice, so clear it before reusing it for a fresh answer.
    virtual OperationResult GetMachinesOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) = 0;
    // Uses a pair type of its own, so the result cannot share a vector with the name lists.
    virtual OperationResult GetVINTagIDPairList(std::vector<BDC_VINTagIDPair>& list) = 0;
    virtual OperationResult GetBrandList(std::vector<BDC_NameIDPair>& list) = 0;
    // Crops come with 32-bit numbers in place of ERIDs, and the number in a pair is the key that
    // GetCrop, GetCropName and GetBrandsOfCrop take.
    virtual OperationResult GetCropList(std::vector<BDC_Name32BitIDPair>& list) = 0;
    virtual OperationResult GetFertilizerTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    // The flag has no default, so each caller has to decide whether the carrier type belongs in
    // its list.
    virtual OperationResult GetChemicalTypeList(std::vector<BDC_NameIDPair>& list, bool includeCarrier) = 0;
    virtual OperationResult GetTaskList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetFlagTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetPhoneType(const BDC_ERID& erid, BDC_PhoneType*& phoneType) = 0;
    virtual OperationResult GetImplementType(const BDC_ERID& erid, BDC_ImplementType*& implementType) = 0;
    virtual OperationResult GetMachineType(const BDC_ERID& erid, BDC_MachineType*& machineType) = 0;
    virtual OperationResult GetImplement(const BDC_ERID& erid, BDC_ImplementInterface*& implement) = 0;
    virtual OperationResult GetMachine(const BDC_ERID& erid, BDC_MachineInterface*& machine) = 0;
    virtual OperationResult GetBrand(const BDC_ERID& erid, BDC_Brand*& brand) = 0;
    virtual OperationResult GetCrop(std::uint32_t cropId, BDC_CropInterface*& crop) = 0;
    virtual OperationResult GetFertilizerType(const BDC_ERID& erid, BDC_FertilizerType*& fertilizerType) = 0;
    virtual OperationResult GetChemicalType(const BDC_ERID& erid, BDC_ChemicalType*& chemicalType) = 0;
    virtual OperationResult GetTask(const BDC_ERID& erid, BDC_TaskBaseInterface*& task) = 0;
    virtual OperationResult GetFlagType(const BDC_ERID& erid, BDC_FlagTypeInterface*& flagType) = 0;
    virtual OperationResult GetTillageType(const BDC_ERID& erid, BDC_TillageType*& tillageType) = 0;
    virtual OperationResult DeletePhoneType(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteImplementType(const BDC_ERID& erid) = 0;
    // The one delete here that is not tied to a kind. Machines, implements and machine types have
    // no delete operation of their own in this interface.
    virtual OperationResult DeleteEntity(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteBrand(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteFertilizerType(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteChemicalType(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteTask(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteFlagType(const BDC_ERID& erid) = 0;
    virtual OperationResult DeleteTillageType(const BDC_ERID& erid) = 0;
    virtual OperationResult AddOperator(BDC_Operator* anOperator) = 0;
    virtual OperationResult NewOperator(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetOperatorList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetOperator(const BDC_ERID& erid, BDC_OperatorInterface*& anOperator) = 0;
    virtual OperationResult DeleteOperator(const BDC_ERID& erid) = 0;
    // Accepts the common base class, though GetTillageType hands out a BDC_TillageType. The
    // compiler does not check the kind at this point, so the caller must.
    virtual OperationResult AddTillageType(BDC_EntityReplicationType* instance) = 0;
    virtual OperationResult NewTillageType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddResidueMgmtType(BDC_EntityReplicationType* instance) = 0;
    virtual OperationResult NewResidueMgmtType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddOtherType(BDC_EntityReplicationType* instance) = 0;
    virtual OperationResult NewOtherType(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult AddUserDefinedTypeInstance(BDC_EntityReplicationType* instance,
                                                       const BDC_ERID& type) = 0;
    // The type comes first here but last in AddUserDefinedTypeInstance. Type and output are both
    // ERIDs, which makes a mixed-up call easy to write and silent to compile.
    virtual OperationResult NewUserDefinedTypeInstance(const BDC_ERID& type, const std::string& name,
                                                       BDC_ERID& erid) = 0;
    virtual OperationResult AddTillagePractice(BDC_EntityReplicationType* instance) = 0;
    virtual OperationResult NewTillagePractice(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetTillageTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetResidueMgmtTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetUserDefinedTypeInstanceList(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetOtherTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetTillagePracticeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewLoadNameGrain(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetLoadNameGrainList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewLoadNameCotton(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetLoadNameCottonList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewLoadNameForage(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetLoadNameForageList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewLoadDestination(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetLoadDestinationList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewLoadDestinationCotton(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetLoadDestinationCottonList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewLoadDestinationForage(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetLoadDestinationForageList(std::vector<BDC_NameIDPair>& list) = 0;
    // These questions answer with a bool and have no result code. A caller that must tell an
    // unknown ERID from one of another kind needs a lookup that returns an OperationResult.
    virtual bool IsTillagePractice(const BDC_ERID& erid) = 0;
    virtual bool IsTillageType(const BDC_ERID& erid) = 0;
    virtual bool IsOtherType(const BDC_ERID& erid) = 0;
    // A slot of its own beside IsOtherType. Do not replace it by the negated IsOtherType without
    // comparing how the two answer an ERID that is not registered.
    virtual bool IsNotOtherType(const BDC_ERID& erid) = 0;
    virtual bool IsResidueMgmtType(const BDC_ERID& erid) = 0;
    virtual OperationResult GetBrandsOfCrop(std::uint32_t cropId, std::vector<BDC_NameIDPair>& list) = 0;
    // Mixes the two kinds of key: the crop by its number, the brand by its ERID. GetBrandsOfCrop
    // supplies the brand ERIDs that go with a crop.
    virtual OperationResult GetVarietiesOfCropAndBrand(std::uint32_t cropId, const BDC_ERID& brand,
                                                       std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetCarrierList(std::vector<BDC_NameIDPair>& list) = 0;
    // A carrier is passed as a BDC_Chemical; there is no carrier class. GetCarrierList is the way
    // to list them apart from other chemicals.
    virtual OperationResult AddCarrier(BDC_Chemical* chemical) = 0;
    virtual OperationResult NewCarrier(const std::string& name, BDC_ERID& erid) = 0;
    // Hands out the BDC_Chemical itself, in spite of its name; GetChemical is the operation that
    // hands out a BDC_ChemicalInterface.
    virtual OperationResult GetChemicalInterface(const BDC_ERID& erid, BDC_Chemical*& chemical) = 0;
    // MachineType_E and ImplementType_E are both aliases of std::uint32_t, so the compiler accepts
    // an implement value here, and a machine value in the next operation.
    virtual OperationResult FindMachineTypeByValue(MachineType_E value, BDC_MachineType*& machineType) = 0;
    virtual OperationResult FindImplementTypeByValue(ImplementType_E value, BDC_ImplementType*& implementType) = 0;
    // The status questions are not const, so they cannot be called through a const reference or
    // pointer to the interface.
    virtual bool IsLoaded() = 0;
    virtual bool IsChanged() = 0;
    virtual std::uint32_t GetLoadStatus() = 0;
    virtual void SetLoadStatus(std::uint32_t status) = 0;
    virtual OperationResult GetJobTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetJobType(const BDC_ERID& erid, BDC_JobTypeInterface*& jobType) = 0;
    virtual OperationResult AddJobType(BDC_JobType* jobType) = 0;
    virtual OperationResult NewJobType(const std::string& name, BDC_ERID& erid) = 0;
    // Mix templates of this kind are listed by ERID alone, and the matching New operation takes no
    // name. A caller that needs something to show has to fetch each template and ask it.
    virtual OperationResult GetTankFillCalculatorMixTemplateERIDs(std::vector<BDC_ERID>& list) = 0;
    virtual OperationResult GetTankFillCalculatorMixTemplate(const BDC_ERID& erid,
                                                             BDC_TankFillCalculatorMixTemplateInterface*& mix) = 0;
    virtual OperationResult AddTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mix) = 0;
    virtual OperationResult NewTankFillCalculatorMixTemplate(BDC_ERID& erid) = 0;
    virtual OperationResult GetOtherTransportTypeList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult NewOtherTransportType(const std::string& name, BDC_ERID& erid) = 0;
    // Returns no ERID and takes no client, unlike NewFarm and NewField. A caller that goes on to
    // work with the new entities has to look up their ERIDs.
    virtual OperationResult NewFarmAndField(const std::string& name) = 0;
    virtual void ResolveClientFarmField(const std::string& name) = 0;
    virtual OperationResult AddProductDetails(BDC_ProductDetails* productDetails) = 0;
    virtual OperationResult NewProductDetails(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult GetProductDetailsList(std::vector<BDC_NameIDPair>& list) = 0;
    virtual OperationResult GetProductDetails(const BDC_ERID& erid, BDC_ProductDetailsInterface*& details) = 0;
    // Last in the order of slots. An operation appended after it leaves the numbers of the earlier
    // ones unchanged, while one inserted further up shifts those that follow.
    virtual OperationResult DeleteProductDetails(const BDC_ERID& erid) = 0;
};
