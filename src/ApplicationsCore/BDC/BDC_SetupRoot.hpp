#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"
#include "IPC/IPCCommonDataObject.hpp"

class MemoryPartition;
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

constexpr std::uint32_t MT_BDC_SETUP_DATA = 0x02010001;

// The fixed client, farm and field every display has.
extern const BDC_ERID FixedClientERID;
extern const BDC_ERID FixedFarmERID;
extern const BDC_ERID FixedFieldERID;

// All setup data of the display, one object for the program, shared with
// every task that reads or changes setup data under BDC_SetupRootLock. The
// root lists the top-level entities; the rest hang below their owners. Every
// entity with an ERID is registered in the ERID map while it lives.
class BDC_SetupRoot : public IPCCommonDataObject {
public:
    // Places the one root in the partition. A second call returns the root
    // that exists.
    static BDC_SetupRoot* CreateStatic(IPCDataObjectManager* owner, MemoryPartition* partitionRHS);
    static BDC_SetupRoot* GetStatic();
    // The root, or null without reporting: for code that may run before it
    // exists or after it is gone.
    static BDC_SetupRoot* StaticOrNull();
    // Runs the destructor and gives the block back; the entities must be
    // deleted with Initialize first.
    static void DestroyStatic();

    explicit BDC_SetupRoot(IPCDataObjectManager* owner);
    ~BDC_SetupRoot() override;

    // The data-object preparation of the update message, then every entity
    // deleted. The flags and the load status stay.
    void PrepareUpdateMessage() override;
    void Initialize();
    std::uint32_t GetMessageType() const override { return MT_BDC_SETUP_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(BDC_SetupRoot); }
    std::uint32_t GetUpdateSize() const override { return sizeof(BDC_SetupRoot); }

    // --- Lookups ---
    BDC_EntityReplicationType* FindEntity(const BDC_ERID& erid) const;
    BDC_Crop* FindCropById(std::uint32_t id) const;

    // --- Registration ---
    // An ERID already registered keeps its first entity.
    void RegisterEntity(BDC_EntityReplicationType* entity);
    // Erases the entry only when it maps to this entity: a twin that carries
    // the same ERID keeps its registration.
    void UnregisterEntity(const BDC_EntityReplicationType* entity);
    std::size_t UnregisterCropId(std::uint32_t id, const BDC_Crop* crop);

    // --- Add, new, delete ---
    OperationResult AddClient(BDC_Client* client);
    OperationResult NewClient(const std::string& name, BDC_ERID& erid);
    OperationResult NewFarm(const BDC_ERID& clientERID, const std::string& name, BDC_ERID& erid);
    OperationResult NewField(const BDC_ERID& farmERID, const std::string& name, BDC_ERID& erid);
    OperationResult DeleteClient(const BDC_ERID& erid);
    OperationResult DeleteFarm(const BDC_ERID& erid);
    OperationResult DeleteField(const BDC_ERID& erid);
    OperationResult AddPhoneType(BDC_PhoneType* phoneType);
    OperationResult NewPhoneType(const std::string& name, BDC_ERID& erid);
    OperationResult AddImplementType(BDC_ImplementType* implementType);
    OperationResult NewImplementType(const std::string& name, BDC_ERID& erid, const BDC_ERID& machineTypeERID);
    OperationResult AddMachineType(BDC_MachineType* machineType);
    OperationResult NewMachineType(const std::string& name, BDC_ERID& erid);
    OperationResult AddBrand(BDC_Brand* brand);
    OperationResult NewBrand(const std::string& name, BDC_ERID& erid);
    OperationResult AddChemicalType(BDC_ChemicalType* chemicalType);
    OperationResult NewChemicalType(const std::string& name, BDC_ERID& erid);
    OperationResult AddFertilizerType(BDC_FertilizerType* fertilizerType);
    OperationResult NewFertilizerType(const std::string& name, BDC_ERID& erid);
    OperationResult AddTask(BDC_Task* task);
    OperationResult NewTask(const std::string& name, BDC_ERID& erid);
    OperationResult AddFlagType(BDC_FlagType* flagType);
    OperationResult NewFlagType(const std::string& name, BDC_ERID& erid);
    OperationResult NewImplement(const BDC_ERID& implementTypeERID, const std::string& name, BDC_ERID& erid,
                                 const BDC_ERID& implementModelERID);
    OperationResult NewMachine(const BDC_ERID& machineTypeERID, const std::string& name, BDC_ERID& erid,
                               const BDC_ERID& machineModelERID, const std::string& serialNumber);
    OperationResult AddProductMixTemplate(BDC_ProductMixTemplate* productMixTemplate);
    OperationResult NewProductMixTemplate(const std::string& name, BDC_ERID& erid);
    OperationResult NewImplementModel(const std::string& name, BDC_ERID& erid, const BDC_ERID& implementTypeERID,
                                      BDC_EntityReplicationType* parent);
    OperationResult AddImplementModel(BDC_ImplementModel* implementModel);
    OperationResult AddMachineModel(BDC_MachineModel* machineModel);
    OperationResult NewMachineModel(const std::string& name, BDC_ERID& erid, const BDC_ERID& machineTypeERID,
                                    BDC_EntityReplicationType* parent);
    OperationResult AddSequenceDefinition(BDC_SequenceDefinition* sequenceDefinition);
    OperationResult NewSequenceDefinition(const std::string& name, BDC_ERID& erid);
    OperationResult DeletePhoneType(const BDC_ERID& erid);
    OperationResult DeleteImplementType(const BDC_ERID& erid);
    OperationResult DeleteEntity(const BDC_ERID& erid);
    OperationResult DeleteBrand(const BDC_ERID& erid);
    OperationResult DeleteFertilizerType(const BDC_ERID& erid);
    OperationResult DeleteChemicalType(const BDC_ERID& erid);
    OperationResult DeleteTask(const BDC_ERID& erid);
    OperationResult DeleteFlagType(const BDC_ERID& erid);
    OperationResult DeleteTillageType(const BDC_ERID& erid);
    OperationResult AddOperator(BDC_Operator* anOperator);
    OperationResult NewOperator(const std::string& name, BDC_ERID& erid);
    OperationResult DeleteOperator(const BDC_ERID& erid);
    bool IsLoaded() const { return m_loaded; }
    bool IsChanged() const { return m_changed; }
    std::uint32_t GetLoadStatus() const { return m_loadStatus; }
    void SetLoadStatus(std::uint32_t status) { m_loadStatus = status; }
    OperationResult AddJobType(BDC_JobType* jobType);
    OperationResult NewJobType(const std::string& name, BDC_ERID& erid);
    OperationResult AddTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate);
    OperationResult NewTankFillCalculatorMixTemplate(BDC_ERID& erid);
    OperationResult NewFarmAndField(const std::string& name);
    void ResolveClientFarmField(const std::string& name);
    OperationResult AddProductDetails(BDC_ProductDetails* productDetails);
    OperationResult NewProductDetails(const std::string& name, BDC_ERID& erid);
    OperationResult DeleteProductDetails(const BDC_ERID& erid);
    void RemoveJobType(BDC_JobType* jobType);
    OperationResult DeleteJobType(const BDC_ERID& erid);
    void RemoveTankFillCalculatorMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate);
    OperationResult DeleteTankFillCalculatorMixTemplate(const BDC_ERID& erid);

    // Outside the published interface: the loader's adds and Initialize's deletes.
    OperationResult AddCrop(BDC_Crop* crop);
    OperationResult AddUserDefinedType(BDC_UserDefinedType* type);
    OperationResult AddToMachineList(BDC_Machine* machine);
    OperationResult DeleteCrop(std::uint32_t id);
    OperationResult DeleteUserDefinedType(const BDC_ERID& erid);
    OperationResult DeleteProductMixTemplate(const BDC_ERID& erid);
    OperationResult DeleteSequenceDefinition(const BDC_ERID& erid);
    OperationResult DeleteMachineModel(const BDC_ERID& erid);
    OperationResult DeleteImplementModel(const BDC_ERID& erid);

    // --- List removal: the entity itself leaves its list, others stay in order ---
    void RemoveClient(BDC_Client* client);
    void RemoveCrop(BDC_Crop* crop);
    void RemovePhoneType(BDC_PhoneType* phoneType);
    void RemoveImplementType(BDC_ImplementType* implementType);
    void RemoveMachineType(BDC_MachineType* machineType);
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

    // Every entity's references after a load. When one fails, all setup data
    // are dropped, loaded is cleared and the load status becomes 33.
    OperationResult ResolveReferences();

    // --- Status fields ---
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    void SetChanged(bool changed) { m_changed = changed; }
    std::uint32_t GetFileCRC() const { return m_fileCRC; }
    void SetFileCRC(std::uint32_t crc) { m_fileCRC = crc; }
    void SetAppsDataVersion(std::uint16_t major, std::uint16_t minor);
    void GetAppsDataVersion(std::uint16_t& major, std::uint16_t& minor) const;
    void SetSchemaVersion(const std::string& major, const std::string& minor);
    void SetMinVersion(const std::string& major, const std::string& minor);
    const std::string& GetSchemaVersionMajor() const { return m_schemaVersionMajor; }
    const std::string& GetSchemaVersionMinor() const { return m_schemaVersionMinor; }

    // Read access to the lists for the writer and the tests.
    const std::vector<BDC_Client*>& Clients() const { return m_clients; }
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
    const std::map<BDC_ERID, BDC_EntityReplicationType*>& EridMap() const { return m_eridMap; }
    const std::map<std::uint32_t, BDC_Crop*>& CropIdMap() const { return m_cropIdMap; }

private:
    template <class T>
    OperationResult AddToList(std::vector<T*>& list, T* entity);
    template <class T>
    OperationResult DeleteOfClass(const BDC_ERID& erid);
    template <class T>
    void TakeOutAndDestroy(std::vector<T*>& list);
    template <class T>
    OperationResult NewNamed(const std::string& name, BDC_ERID& erid, OperationResult (BDC_SetupRoot::*add)(T*));

    std::string m_schemaVersionMajor;
    std::string m_schemaVersionMinor;
    std::string m_minVersionMajor;
    std::string m_minVersionMinor;
    std::vector<BDC_Client*> m_clients;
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
    std::vector<BDC_UserDefinedType*> m_userDefinedTypes;
    std::vector<BDC_SequenceDefinition*> m_sequenceDefinitions;
    std::vector<BDC_MachineModel*> m_machineModels;
    std::vector<BDC_ImplementModel*> m_implementModels;
    std::vector<BDC_JobType*> m_jobTypes;
    std::vector<BDC_TankFillCalculatorMixTemplate*> m_tankFillCalculatorMixTemplates;
    std::vector<BDC_ProductDetails*> m_productDetails;
    bool m_loaded = false;
    bool m_changed = false;
    std::uint32_t m_fileCRC = 0xFFFFFFFF;
    std::uint32_t m_loadStatus = BDC_LOAD_STATUS_LOADED;
    std::uint16_t m_appsDataVersionMajor = 0;
    std::uint16_t m_appsDataVersionMinor = 0;
};
