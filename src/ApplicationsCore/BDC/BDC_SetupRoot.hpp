/*
 * Keeps the display's setup data in memory and lets an entity be reached in two ways: through
 * ordered lists of raw pointers, or through maps keyed by ERID or crop number. Callers come in
 * through the virtual operations of BDC_SetupRootInterface, whose lookups share a few private
 * answer rules and whose simple New operations can share one private template that hands the new
 * entity to an Add method. Loader adds, list removals and status setters are plain methods outside
 * that interface. CreateStatic comes first; at the end Initialize must delete the entities before
 * DestroyStatic, because the lists do not free what they point to.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"
#include "BDC/BDC_SetupRootInterface.hpp"

// The bare names are enough because this header handles these classes by pointer only. A source
// file that calls one, deletes one or converts it to BDC_EntityReplicationType needs the full
// class: from the name alone the compiler knows neither its base class nor its destructor.
class MemoryPartition;
class BDC_InclusionList;
class QBXMLWRTRElement;
class BDC_EntityReplicationType;
class BDC_Brand;
class BDC_ChemicalType;
class BDC_Client;
class BDC_Crop;
class BDC_Farm;
class BDC_FertilizerType;
class BDC_Field;
class BDC_FlagType;
class BDC_ImplementModel;
class BDC_ImplementType;
class BDC_JobType;
class BDC_Machine;
class BDC_MachineModel;
class BDC_MachineType;
class BDC_Operator;
class BDC_PhoneType;
class BDC_ProductDetails;
class BDC_ProductMixTemplate;
class BDC_SequenceDefinition;
class BDC_TankFillCalculatorMixTemplate;
class BDC_Task;
class BDC_UserDefinedType;

// The answer of GetMessageType. A constexpr at namespace scope has internal linkage, so several
// source files can include this header without a clash of definitions.
constexpr std::uint32_t MT_BDC_SETUP_DATA = 0x02010001;

// The fixed client, farm and field every display has.
extern const BDC_ERID FixedClientERID;
// Declared here, defined in one source file. A static initialiser in another source file must not
// count on these objects being constructed already, since the order between source files is not
// fixed.
extern const BDC_ERID FixedFarmERID;
extern const BDC_ERID FixedFieldERID;

// All setup data of the display, one object for the program, shared with
// every task that reads or changes setup data under BDC_SetupRootLock. The
// root lists the top-level entities; the rest hang below their owners. Every
// entity with an ERID is registered in the ERID map while it lives.
class BDC_SetupRoot : public BDC_SetupRootInterface {
public:
    // Places the one root in the partition. A second call returns the root
    // that exists.
    static BDC_SetupRoot* CreateStatic(IPCDataObjectManager* owner, MemoryPartition* partitionRHS);
    // For code that expects the root to exist. It takes neither owner nor partition, so it cannot
    // stand in for CreateStatic; where a missing root is an ordinary case, StaticOrNull is the one
    // to ask.
    static BDC_SetupRoot* GetStatic();
    // The root, or null without reporting: for code that may run before it
    // exists or after it is gone.
    static BDC_SetupRoot* StaticOrNull();
    // Runs the destructor and gives the block back; the entities must be
    // deleted with Initialize first.
    static void DestroyStatic();

    // Needs the owner alone; the partition matters to CreateStatic, which places the block. The
    // explicit keyword keeps an owner pointer from turning silently into a temporary root.
    explicit BDC_SetupRoot(IPCDataObjectManager* owner);
    // Destroying a vector of raw pointers releases its array and not the entities behind the
    // pointers. Entities still listed at this point would lose their last holder, hence the rule
    // that Initialize runs first.
    ~BDC_SetupRoot() override;

    // The data-object preparation of the update message, then every entity
    // deleted. The flags and the load status stay.
    void PrepareUpdateMessage() override;
    // Since the flags keep their values, m_loaded can still be true over empty lists afterwards. A
    // caller that wants the root to count as not loaded has to call SetLoaded(false) as well.
    void Initialize();
    std::uint32_t GetMessageType() const override { return MT_BDC_SETUP_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(BDC_SetupRoot); }
    // Both sizes are compile-time constants. sizeof counts the vector, map and string objects
    // themselves but not the elements they keep on the heap, so an empty root and one with a
    // thousand clients give the same number.
    std::uint32_t GetUpdateSize() const override { return sizeof(BDC_SetupRoot); }

    // --- Lookups ---
    BDC_EntityReplicationType* FindEntity(const BDC_ERID& erid) const;
    // Crops have a 32-bit number as their key, apart from the ERIDs the other lookups use. The two
    // key spaces have separate maps, so a crop number never has to be turned into an ERID.
    BDC_Crop* FindCropById(std::uint32_t id) const;

    // --- Registration ---
    // An ERID already registered keeps its first entity.
    void RegisterEntity(BDC_EntityReplicationType* entity);
    // Erases the entry only when it maps to this entity: a twin that carries
    // the same ERID keeps its registration.
    void UnregisterEntity(const BDC_EntityReplicationType* entity);
    // Takes the number separately from the crop, as the number is the key in m_cropIdMap. A map
    // holds a key once, so at most one entry can go for one call.
    std::size_t UnregisterCropId(std::uint32_t id, const BDC_Crop* crop);

    // --- The interface (slots 19 to 175) ---
    OperationResult GetCropName(std::uint32_t cropId, std::string* name) override;
    // The slot numbers count the virtuals in the order the interface declares them: GetCropName is
    // 19, GetName is 20, and so on to DeleteProductDetails at 175. Reordering the overrides here
    // changes nothing; inserting an entry in the interface moves every slot behind it.
    OperationResult GetName(const BDC_ERID& erid, std::string& name) override;
    OperationResult GetUserDefinedTypeOfInstance(const BDC_ERID& instance, BDC_ERID& type) override;
    OperationResult GetClientList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetClient(const BDC_ERID& erid, BDC_ClientInterface*& client) override;
    OperationResult GetFarmsOfClient(const BDC_ERID& client, std::vector<BDC_NameIDPair>& list) override;
    // The root has no list of farms or fields, as they hang below their client and farm. Reaching
    // one by ERID therefore depends on its registration in the ERID map.
    OperationResult GetFarm(const BDC_ERID& erid, BDC_FarmInterface*& farm) override;
    OperationResult GetFieldsOfFarm(const BDC_ERID& farm, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetField(const BDC_ERID& erid, BDC_FieldInterface*& field) override;
    // The caller passes a raw pointer and the root later deletes what it holds in Initialize. An
    // added entity must therefore not be a local variable or belong to someone else who also
    // deletes it.
    OperationResult AddClient(BDC_Client* client) override;
    OperationResult NewClient(const std::string& name, BDC_ERID& erid) override;
    OperationResult NewFarm(const BDC_ERID& client, const std::string& name, BDC_ERID& erid) override;
    OperationResult NewField(const BDC_ERID& farm, const std::string& name, BDC_ERID& erid) override;
    OperationResult DeleteClient(const BDC_ERID& erid) override;
    OperationResult DeleteFarm(const BDC_ERID& erid) override;
    OperationResult DeleteField(const BDC_ERID& erid) override;
    OperationResult AddPhoneType(BDC_PhoneType* phoneType) override;
    OperationResult NewPhoneType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddImplementType(BDC_ImplementType* implementType) override;
    OperationResult NewImplementType(const std::string& name, BDC_ERID& erid, const BDC_ERID& machineType) override;
    OperationResult AddMachineType(BDC_MachineType* machineType) override;
    OperationResult NewMachineType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddBrand(BDC_Brand* brand) override;
    OperationResult NewBrand(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddChemicalType(BDC_ChemicalType* chemicalType) override;
    OperationResult NewChemicalType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddFertilizerType(BDC_FertilizerType* fertilizerType) override;
    OperationResult NewFertilizerType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddTask(BDC_Task* task) override;
    OperationResult NewTask(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddFlagType(BDC_FlagType* flagType) override;
    OperationResult NewFlagType(const std::string& name, BDC_ERID& erid) override;
    OperationResult NewImplement(const BDC_ERID& implementType, const std::string& name, BDC_ERID& erid, const BDC_ERID& implementModel) override;
    OperationResult NewMachine(const BDC_ERID& machineType, const std::string& name, BDC_ERID& erid, const BDC_ERID& machineModel, const std::string& serialNumber) override;
    OperationResult GetProductMixTemplateList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult AddProductMixTemplate(BDC_ProductMixTemplate* productMixTemplate) override;
    OperationResult NewProductMixTemplate(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetProductMixTemplate(const BDC_ERID& erid, BDC_ProductMixTemplateInterface*& mix) override;
    OperationResult GetCropVariety(const BDC_ERID& erid, BDC_CropVarietyInterface*& variety) override;
    OperationResult GetFertilizer(const BDC_ERID& erid, BDC_FertilizerInterface*& fertilizer) override;
    OperationResult GetChemical(const BDC_ERID& erid, BDC_ChemicalInterface*& chemical) override;
    OperationResult NewImplementModel(const std::string& name, BDC_ERID& erid, const BDC_ERID& implementType, BDC_EntityReplicationType* parent) override;
    OperationResult AddImplementModel(BDC_ImplementModel* implementModel) override;
    OperationResult AddMachineModel(BDC_MachineModel* machineModel) override;
    OperationResult NewMachineModel(const std::string& name, BDC_ERID& erid, const BDC_ERID& machineType, BDC_EntityReplicationType* parent) override;
    // This is slot 64: it stands 45 entries after GetCropName, and 19 + 45 = 64. GetMachineModel
    // and GetImplementModel follow as 65 and 66, so these three are the lookups that RuleSLogged
    // is meant for.
    OperationResult GetSequence(const BDC_ERID& erid, BDC_SequenceDefinition*& sequence) override;
    OperationResult GetMachineModel(const BDC_ERID& erid, BDC_MachineModel*& model) override;
    OperationResult GetImplementModel(const BDC_ERID& erid, BDC_ImplementModel*& model) override;
    OperationResult AddSequenceDefinition(BDC_SequenceDefinition* sequenceDefinition) override;
    OperationResult NewSequenceDefinition(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetMachineModelList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetImplementModelList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetSequenceDefinitionList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetMachinesOfModel(const BDC_ERID& model, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetMachineModelsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetImplementsOfModel(const BDC_ERID& model, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetImplementModelsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetPhoneTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetImplementTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetMachineTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetImplementsOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetImplementTypesOfMachineType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetMachinesOfType(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetVINTagIDPairList(std::vector<BDC_VINTagIDPair>& list) override;
    OperationResult GetBrandList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetCropList(std::vector<BDC_Name32BitIDPair>& list) override;
    OperationResult GetFertilizerTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetChemicalTypeList(std::vector<BDC_NameIDPair>& list, bool includeCarrier) override;
    OperationResult GetTaskList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetFlagTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetPhoneType(const BDC_ERID& erid, BDC_PhoneType*& phoneType) override;
    OperationResult GetImplementType(const BDC_ERID& erid, BDC_ImplementType*& implementType) override;
    OperationResult GetMachineType(const BDC_ERID& erid, BDC_MachineType*& machineType) override;
    OperationResult GetImplement(const BDC_ERID& erid, BDC_ImplementInterface*& implement) override;
    OperationResult GetMachine(const BDC_ERID& erid, BDC_MachineInterface*& machine) override;
    OperationResult GetBrand(const BDC_ERID& erid, BDC_Brand*& brand) override;
    OperationResult GetCrop(std::uint32_t cropId, BDC_CropInterface*& crop) override;
    OperationResult GetFertilizerType(const BDC_ERID& erid, BDC_FertilizerType*& fertilizerType) override;
    OperationResult GetChemicalType(const BDC_ERID& erid, BDC_ChemicalType*& chemicalType) override;
    OperationResult GetTask(const BDC_ERID& erid, BDC_TaskBaseInterface*& task) override;
    OperationResult GetFlagType(const BDC_ERID& erid, BDC_FlagTypeInterface*& flagType) override;
    OperationResult GetTillageType(const BDC_ERID& erid, BDC_TillageType*& tillageType) override;
    OperationResult DeletePhoneType(const BDC_ERID& erid) override;
    OperationResult DeleteImplementType(const BDC_ERID& erid) override;
    OperationResult DeleteEntity(const BDC_ERID& erid) override;
    OperationResult DeleteBrand(const BDC_ERID& erid) override;
    OperationResult DeleteFertilizerType(const BDC_ERID& erid) override;
    OperationResult DeleteChemicalType(const BDC_ERID& erid) override;
    OperationResult DeleteTask(const BDC_ERID& erid) override;
    OperationResult DeleteFlagType(const BDC_ERID& erid) override;
    OperationResult DeleteTillageType(const BDC_ERID& erid) override;
    OperationResult AddOperator(BDC_Operator* anOperator) override;
    OperationResult NewOperator(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetOperatorList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetOperator(const BDC_ERID& erid, BDC_OperatorInterface*& anOperator) override;
    OperationResult DeleteOperator(const BDC_ERID& erid) override;
    // The parameter is the common base class, so the compiler accepts an entity of another kind
    // here without complaint. The caller has to pass the right kind; the same holds for the
    // residue, other-type and tillage-practice adds.
    OperationResult AddTillageType(BDC_EntityReplicationType* instance) override;
    OperationResult NewTillageType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddResidueMgmtType(BDC_EntityReplicationType* instance) override;
    OperationResult NewResidueMgmtType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddOtherType(BDC_EntityReplicationType* instance) override;
    OperationResult NewOtherType(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddUserDefinedTypeInstance(BDC_EntityReplicationType* instance, const BDC_ERID& type) override;
    OperationResult NewUserDefinedTypeInstance(const BDC_ERID& type, const std::string& name, BDC_ERID& erid) override;
    OperationResult AddTillagePractice(BDC_EntityReplicationType* instance) override;
    OperationResult NewTillagePractice(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetTillageTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetResidueMgmtTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetUserDefinedTypeInstanceList(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetOtherTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetTillagePracticeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewLoadNameGrain(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetLoadNameGrainList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewLoadNameCotton(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetLoadNameCottonList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewLoadNameForage(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetLoadNameForageList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewLoadDestination(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetLoadDestinationList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewLoadDestinationCotton(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetLoadDestinationCottonList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewLoadDestinationForage(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetLoadDestinationForageList(std::vector<BDC_NameIDPair>& list) override;
    bool IsTillagePractice(const BDC_ERID& erid) override;
    bool IsTillageType(const BDC_ERID& erid) override;
    bool IsOtherType(const BDC_ERID& erid) override;
    bool IsNotOtherType(const BDC_ERID& erid) override;
    bool IsResidueMgmtType(const BDC_ERID& erid) override;
    OperationResult GetBrandsOfCrop(std::uint32_t cropId, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetVarietiesOfCropAndBrand(std::uint32_t cropId, const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetCarrierList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult AddCarrier(BDC_Chemical* chemical) override;
    OperationResult NewCarrier(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetChemicalInterface(const BDC_ERID& erid, BDC_Chemical*& chemical) override;
    OperationResult FindMachineTypeByValue(MachineType_E value, BDC_MachineType*& machineType) override;
    OperationResult FindImplementTypeByValue(ImplementType_E value, BDC_ImplementType*& implementType) override;
    bool IsLoaded() override;
    bool IsChanged() override;
    std::uint32_t GetLoadStatus() override;
    void SetLoadStatus(std::uint32_t status) override;
    OperationResult GetJobTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetJobType(const BDC_ERID& erid, BDC_JobTypeInterface*& jobType) override;
    OperationResult AddJobType(BDC_JobType* jobType) override;
    OperationResult NewJobType(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetTankFillCalculatorMixTemplateERIDs(std::vector<BDC_ERID>& list) override;
    OperationResult GetTankFillCalculatorMixTemplate(const BDC_ERID& erid, BDC_TankFillCalculatorMixTemplateInterface*& mix) override;
    OperationResult AddTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mix) override;
    OperationResult NewTankFillCalculatorMixTemplate(BDC_ERID& erid) override;
    OperationResult GetOtherTransportTypeList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult NewOtherTransportType(const std::string& name, BDC_ERID& erid) override;
    OperationResult NewFarmAndField(const std::string& name) override;
    // Returns nothing, unlike NewFarmAndField, so a caller that needs the outcome has to look it
    // up afterwards.
    void ResolveClientFarmField(const std::string& name) override;
    OperationResult AddProductDetails(BDC_ProductDetails* productDetails) override;
    OperationResult NewProductDetails(const std::string& name, BDC_ERID& erid) override;
    OperationResult GetProductDetailsList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetProductDetails(const BDC_ERID& erid, BDC_ProductDetailsInterface*& details) override;
    OperationResult DeleteProductDetails(const BDC_ERID& erid) override;

    // --- Slots only the setup data model calls ---
    void RemoveJobType(BDC_JobType* jobType);
    // The interface offers AddJobType and NewJobType but no delete. Code that holds only a
    // BDC_SetupRootInterface pointer cannot call this; it needs the root's own type.
    OperationResult DeleteJobType(const BDC_ERID& erid);
    void RemoveTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate);
    OperationResult DeleteTankFillCalculatorMixTemplate(const BDC_ERID& erid);
    // The interface publishes the New and the list operation for other transport types, not this
    // add. The base-class parameter again leaves the choice of the right kind to the caller.
    OperationResult AddOtherTransportType(BDC_EntityReplicationType* instance);
    OperationResult CreateOtherTransportTypeDefinition();

    // The built-in lists, made on their first use: 0, or 1 when the list
    // cannot be made. The ERID is not checked for being taken.
    OperationResult CreateUserDefinedType(const std::string& name, const BDC_ERID& erid);
    // The create methods without parameters share one signature on purpose of use:
    // NewBuiltInMember takes such a method as a member pointer and can call it when the list is
    // missing. Adding a parameter to one of them would stop it from fitting there.
    OperationResult CreateTillageTypeList();
    OperationResult CreateResidueMgmtTypeList();
    OperationResult CreateOtherTypeList();
    OperationResult CreateTillagePracticeList();
    OperationResult CreateCarrierType();

    // Outside the published interface: the loader's adds and Initialize's deletes.
    OperationResult AddCrop(BDC_Crop* crop);
    // A type added here can carry an ERID that is registered already. RegisterEntity then leaves
    // the first entity in the map, so lookups by that ERID go on finding the earlier one although
    // both may stand in a list.
    OperationResult AddUserDefinedType(BDC_UserDefinedType* type);
    OperationResult AddToMachineList(BDC_Machine* machine);
    // The odd one among the deletes: its key is the crop number and not an ERID, in line with the
    // other crop operations.
    OperationResult DeleteCrop(std::uint32_t id);
    OperationResult DeleteUserDefinedType(const BDC_ERID& erid);
    OperationResult DeleteProductMixTemplate(const BDC_ERID& erid);
    OperationResult DeleteSequenceDefinition(const BDC_ERID& erid);
    OperationResult DeleteMachineModel(const BDC_ERID& erid);
    OperationResult DeleteImplementModel(const BDC_ERID& erid);

    // --- List removal: the entity itself leaves its list, others stay in order ---
    void RemoveClient(BDC_Client* client);
    // A crop can be held in m_crops and in m_cropIdMap. Leaving the list does not by itself clear
    // the number map, so a crop about to be destroyed must leave both, or FindCropById could
    // return a dangling pointer.
    void RemoveCrop(BDC_Crop* crop);
    void RemovePhoneType(BDC_PhoneType* phoneType);
    void RemoveImplementType(BDC_ImplementType* implementType);
    void RemoveMachineType(BDC_MachineType* machineType);
    // The counterpart of AddToMachineList. Both concern m_machines, the root's flat list, which is
    // separate from the machines that are listed by type or by model.
    void RemoveMachineFromList(BDC_Machine* machine);
    void RemoveBrand(BDC_Brand* brand);
    void RemoveFertilizerType(BDC_FertilizerType* fertilizerType);
    void RemoveChemicalType(BDC_ChemicalType* chemicalType);
    void RemoveTask(BDC_Task* task);
    void RemoveFlagType(BDC_FlagType* flagType);
    void RemoveOperator(BDC_Operator* anOperator);
    void RemoveProductMixTemplate(BDC_ProductMixTemplate* productMixTemplate);
    void RemoveUserDefinedType(BDC_UserDefinedType* type);
    void RemoveSequenceDefinition(BDC_SequenceDefinition* sequenceDefinition);
    void RemoveMachineModel(BDC_MachineModel* machineModel);
    void RemoveImplementModel(BDC_ImplementModel* implementModel);
    void RemoveProductDetails(BDC_ProductDetails* productDetails);

    // The content of "Setup": the header, then every list in the file's
    // order; with an inclusion list only the entities it holds.
    void SerializeToXML(QBXMLWRTRElement* setup, const BDC_InclusionList* list, bool prefix);

    // Every entity's references after a load. When one fails, all setup data
    // are dropped, loaded is cleared and the load status becomes 33.
    OperationResult ResolveReferences();

    // --- Status fields ---
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    // The flag setters are not part of the interface: other tasks can ask IsLoaded and IsChanged
    // there, but only code with the root's own type can set the two flags. SetLoadStatus, in
    // contrast, is published.
    void SetChanged(bool changed) { m_changed = changed; }
    std::uint32_t GetFileCRC() const { return m_fileCRC; }
    // Only stores the number. It computes nothing, compares nothing and leaves m_changed as it is,
    // so the caller has to keep the CRC and the changed flag in step.
    void SetFileCRC(std::uint32_t crc) { m_fileCRC = crc; }
    void SetAppsDataVersion(std::uint16_t major, std::uint16_t minor);
    // Both halves come back through references, so the caller needs two std::uint16_t variables; a
    // wider integer does not bind to these parameters.
    void GetAppsDataVersion(std::uint16_t& major, std::uint16_t& minor) const;
    // The schema version is kept as text, unlike the numeric apps data version. Comparing the
    // strings gives text order, in which "10" comes before "9", so an order test has to convert
    // them to numbers first.
    void SetSchemaVersion(const std::string& major, const std::string& minor);
    // No accessor hands these two strings out again; only the class's own code can read them.
    void SetMinVersion(const std::string& major, const std::string& minor);
    // Returns a reference to the member, not a copy. Its text can change with the next
    // SetSchemaVersion, so copy it if it must outlast the lock.
    const std::string& GetSchemaVersionMajor() const { return m_schemaVersionMajor; }
    const std::string& GetSchemaVersionMinor() const { return m_schemaVersionMinor; }

    // Read access to the lists for the writer and the tests.
    const std::vector<BDC_Client*>& Clients() const { return m_clients; }
    // These accessors return the live vector. An add or delete during a loop over it can
    // invalidate the iterators, so a loop that deletes should run over a copy. The const protects
    // the list only: the entities behind the pointers can still be changed through it.
    const std::vector<BDC_Operator*>& Operators() const { return m_operators; }
    const std::vector<BDC_PhoneType*>& PhoneTypes() const { return m_phoneTypes; }
    const std::vector<BDC_Brand*>& Brands() const { return m_brands; }
    const std::vector<BDC_FlagType*>& FlagTypes() const { return m_flagTypes; }
    const std::vector<BDC_Crop*>& Crops() const { return m_crops; }
    const std::vector<BDC_Machine*>& Machines() const { return m_machines; }
    const std::vector<BDC_MachineType*>& MachineTypes() const { return m_machineTypes; }
    const std::vector<BDC_ImplementType*>& ImplementTypes() const { return m_implementTypes; }
    const std::vector<BDC_JobType*>& JobTypes() const { return m_jobTypes; }
    const std::vector<BDC_UserDefinedType*>& UserDefinedTypes() const { return m_userDefinedTypes; }
    const std::vector<BDC_ChemicalType*>& ChemicalTypes() const { return m_chemicalTypes; }
    const std::vector<BDC_FertilizerType*>& FertilizerTypes() const { return m_fertilizerTypes; }
    const std::vector<BDC_Task*>& Tasks() const { return m_tasks; }
    const std::vector<BDC_ProductMixTemplate*>& ProductMixTemplates() const { return m_productMixTemplates; }
    const std::vector<BDC_SequenceDefinition*>& SequenceDefinitions() const { return m_sequenceDefinitions; }
    const std::vector<BDC_MachineModel*>& MachineModels() const { return m_machineModels; }
    const std::vector<BDC_ImplementModel*>& ImplementModels() const { return m_implementModels; }
    const std::vector<BDC_TankFillCalculatorMixTemplate*>& TankFillCalculatorMixTemplates() const
    {
        return m_tankFillCalculatorMixTemplates;
    }
    const std::vector<BDC_ProductDetails*>& ProductDetailsList() const { return m_productDetails; }
    // Iteration follows the order of the ERIDs, not the order in which entities were added. Code
    // that needs the order of addition has to use the lists.
    const std::map<BDC_ERID, BDC_EntityReplicationType*>& EridMap() const { return m_eridMap; }
    const std::map<std::uint32_t, BDC_Crop*>& CropIdMap() const { return m_cropIdMap; }

private:
    // The answer rules of the interface's lookups, one per letter.
    template <class T>
    OperationResult RuleS(const BDC_ERID& erid, T*& out) const;
    // The compiler takes T from the caller's pointer: GetBrand gives BDC_Brand, GetClient gives
    // BDC_ClientInterface. The letter decides how a failed lookup is answered, so moving a method
    // to another rule changes what its callers see.
    template <class T>
    OperationResult RuleP(const BDC_ERID& erid, T*& out) const;
    template <class T>
    OperationResult RuleN(const BDC_ERID& erid, T*& out) const;
    template <class T>
    OperationResult RuleZ(const BDC_ERID& erid, T*& out) const;
    // Fills a list instead of handing out one entity; its parameters match those of
    // GetUserDefinedTypeInstanceList, with the type's ERID as the key.
    OperationResult RuleU(const BDC_ERID& type, std::vector<BDC_NameIDPair>& list) const;
    // Takes the built-in type as a second ERID, so questions such as IsTillageType and
    // IsResidueMgmtType can share one body and differ only in that argument.
    bool RuleB(const BDC_ERID& erid, const BDC_ERID& builtInType) const;
    // S with the log line of slots 64 to 66 on a wrong kind.
    template <class T>
    OperationResult RuleSLogged(const BDC_ERID& erid, T*& out, const char* failure) const;
    // List and number map can disagree. If two crops carry number 7, m_crops can hold both while
    // m_cropIdMap has room for one, so this method and FindCropById need not return the same crop.
    BDC_Crop* CropInListById(std::uint32_t cropId) const;

    // T is deduced from the list and from the entity, and both must give the same class. Passing a
    // BDC_Brand with the list of tasks therefore fails to compile.
    template <class T>
    OperationResult AddToList(std::vector<T*>& list, T* entity);
    // T appears in no parameter, so each call has to name the class explicitly, as in
    // DeleteOfClass<BDC_Brand>(erid).
    template <class T>
    OperationResult DeleteOfClass(const BDC_ERID& erid);
    // Takes the list by reference so that it can be emptied. An entity must be out of the list
    // before its memory goes; otherwise the list would hold a dangling pointer for as long as the
    // other destructors run.
    template <class T>
    void TakeOutAndDestroy(std::vector<T*>& list);
    // A member of a built-in list, the list made first when it is missing.
    template <class List, class Member, class Add>
    OperationResult NewBuiltInMember(const std::string& name, BDC_ERID& erid, const BDC_ERID& listERID,
                                     OperationResult (BDC_SetupRoot::*create)(), Add add);
    // Receives the list's name and ERID where NewBuiltInMember receives a create method. These are
    // the two arguments CreateUserDefinedType needs, so one body can serve load names and load
    // destinations for grain, cotton and forage.
    OperationResult NewLoadListMember(const std::string& name, BDC_ERID& erid, const char* listName,
                                      const BDC_ERID& listERID);
    // T comes from the member pointer: with &BDC_SetupRoot::AddBrand it is BDC_Brand. An Add
    // method whose parameter is the common base class would give that base as T, not the concrete
    // kind.
    template <class T>
    OperationResult NewNamed(const std::string& name, BDC_ERID& erid, OperationResult (BDC_SetupRoot::*add)(T*));

    std::string m_schemaVersionMajor;
    std::string m_schemaVersionMinor;
    std::string m_minVersionMajor;
    std::string m_minVersionMinor;
    std::vector<BDC_Client*> m_clients;
    // The first entity under an ERID wins. If A and then B register the same ERID, lookups give A,
    // and unregistering B leaves the entry alone. Once A is unregistered the ERID finds nothing,
    // even if B still lives, unless B is registered again.
    std::map<BDC_ERID, BDC_EntityReplicationType*> m_eridMap;
    std::map<std::uint32_t, BDC_Crop*> m_cropIdMap;
    std::vector<BDC_Crop*> m_crops;
    std::vector<BDC_PhoneType*> m_phoneTypes;
    std::vector<BDC_ImplementType*> m_implementTypes;
    std::vector<BDC_MachineType*> m_machineTypes;
    std::vector<BDC_Machine*> m_machines;
    std::vector<BDC_Brand*> m_brands;
    std::vector<BDC_FertilizerType*> m_fertilizerTypes;
    std::vector<BDC_ChemicalType*> m_chemicalTypes;
    std::vector<BDC_Task*> m_tasks;
    std::vector<BDC_FlagType*> m_flagTypes;
    std::vector<BDC_Operator*> m_operators;
    std::vector<BDC_ProductMixTemplate*> m_productMixTemplates;
    // Tillage types, residue types, tillage practices, load names and the like have no vectors of
    // their own in the root. The lists made through CreateUserDefinedType are user-defined types,
    // with their members below them.
    std::vector<BDC_UserDefinedType*> m_userDefinedTypes;
    std::vector<BDC_SequenceDefinition*> m_sequenceDefinitions;
    std::vector<BDC_MachineModel*> m_machineModels;
    std::vector<BDC_ImplementModel*> m_implementModels;
    std::vector<BDC_JobType*> m_jobTypes;
    std::vector<BDC_TankFillCalculatorMixTemplate*> m_tankFillCalculatorMixTemplates;
    std::vector<BDC_ProductDetails*> m_productDetails;
    // Separate from m_loadStatus: a failed ResolveReferences clears this flag and sets the status
    // to 33, and a reader may look at either.
    bool m_loaded = false;
    bool m_changed = false;
    std::uint32_t m_fileCRC = 0xFFFFFFFF;
    // Starts as loaded although m_loaded starts as false. On a fresh root the status alone
    // therefore does not show that data are present; the flag has to be asked too.
    std::uint32_t m_loadStatus = BDC_LOAD_STATUS_LOADED;
    std::uint16_t m_appsDataVersionMajor = 0;
    std::uint16_t m_appsDataVersionMinor = 0;
};
