#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"

#include <algorithm>

#include "BDC/BDC_ClientInterface.hpp"
#include "BDC/BDC_FarmInterface.hpp"
#include "BDC/BDC_FieldInterface.hpp"
#include "BDC/BDC_ConnectionDistance.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineDefinition.hpp"
#include "BDC/BDC_MachineInterface.hpp"
#include "BDC/BDC_MachineOffsets.hpp"
#include "BDC/BDC_MachineSettings.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CormiraKX3UIApp/Coordinators/KXCommitSetupData.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDocumentationWarningCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "MappingEngineProxy/PathLayer.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIPageManager.hpp"

namespace {

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;
constexpr std::uint32_t kImplement = 1;

// Defined-type domains and the members the setup state tests.
constexpr std::uint32_t kLateralDomain = 1008;
constexpr std::uint32_t kLateralLeft = 5028;
constexpr std::uint32_t kConnectionDomain = 1009;
constexpr std::uint32_t kConnection5148 = 5148;
constexpr std::uint32_t kAxleDomain = 1031;
constexpr std::uint32_t kAxleMember5143 = 5143;

// ISO documentation states of 0x020100B9.
constexpr std::uint32_t kUnsuitableTask = 3;
constexpr std::uint32_t kDocStateChanged = 4;
constexpr std::uint32_t kDocumentationSwitched = 5;

void LogError(const char* method)
{
    DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "KXSetupCoordinator::%s ERROR!\n", method);
}

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

BDC_SetupRoot* Root()
{
    KXMainCoordinator* main = Main();
    return main != nullptr ? main->BDCSetupData() : nullptr;
}

CSDRDataObject* CurrentSetup()
{
    KXMainCoordinator* main = Main();
    return main != nullptr ? main->CSDRSetupData() : nullptr;
}

bool IsDefined(const BDC_ERID& id) { return !id.IsUndefined(); }

}  // namespace

KXSetupCoordinator::KXSetupCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_modeSetupPage(router),
      m_fieldPage(router),
      m_documentationPage(router),
      m_totalsPage(router),
      m_implementOffsetsPage(router),
      m_implementSelectionPage(router),
      m_implementWidthPage(router),
      m_machinePage(router),
      m_machineOffsetsPage(router),
      m_recordingSourcePage(router, *this),
      m_runPageDisabled(router),
      m_setupWizardDisabledPopup(router, "SetupWizardDisabledPopup", 7190, 7191, kAccept, kNoButton, kNoButton),
      m_basicSetupFailedPopup(router, "BasicSetupFailedPopup", 7678, 7680, kAccept, kNoButton, kNoButton)
{
}

KXSetupCoordinator::~KXSetupCoordinator() = default;

// ---- Lists ----

bool KXSetupCoordinator::ListOf(const char* method, const BDC_ERID& input, RootList list,
                                std::vector<BDC_NameIDPair>& out)
{
    if (!IsDefined(input))
        return false;
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    if ((root->*list)(input, out) != 0) {
        LogError(method);
        return false;
    }
    return true;
}

bool KXSetupCoordinator::GetClients(std::vector<BDC_NameIDPair>& list)
{
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    if (root->GetClientList(list) != 0) {
        LogError("GetClients");
        return false;
    }
    return true;
}

bool KXSetupCoordinator::GetMachineTypes(std::vector<BDC_NameIDPair>& list)
{
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    if (root->GetMachineTypeList(list) != 0) {
        LogError("GetMachineTypes");
        return false;
    }
    return true;
}

bool KXSetupCoordinator::GetFarms(BDC_ERID client, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetFarms", client, &BDC_SetupRootInterface::GetFarmsOfClient, list);
}

bool KXSetupCoordinator::GetFields(BDC_ERID farm, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetFields", farm, &BDC_SetupRootInterface::GetFieldsOfFarm, list);
}

bool KXSetupCoordinator::GetMachineModels(BDC_ERID machineType, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetMachineModels", machineType, &BDC_SetupRootInterface::GetMachineModelsOfType, list);
}

bool KXSetupCoordinator::GetMachineNames(BDC_ERID machineModel, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetMachineNames", machineModel, &BDC_SetupRootInterface::GetMachinesOfModel, list);
}

bool KXSetupCoordinator::GetMachineNamesForType(BDC_ERID machineType, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetMachineNamesForType", machineType, &BDC_SetupRootInterface::GetMachinesOfType, list);
}

bool KXSetupCoordinator::GetImplementTypes(BDC_ERID machineType, std::vector<BDC_NameIDPair>& list)
{
    if (!IsDefined(machineType))
        return false;
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    OperationResult result = root->GetImplementTypesOfMachineType(machineType, list);
    // A machine type the root does not know may carry any implement.
    if (result == BDC_NO_DATA_FOUND)
        result = root->GetImplementTypeList(list);
    if (result != 0) {
        LogError("GetImplementTypes");
        return false;
    }
    return true;
}

bool KXSetupCoordinator::GetImplementModels(BDC_ERID implementType, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetImplementModels", implementType, &BDC_SetupRootInterface::GetImplementModelsOfType, list);
}

bool KXSetupCoordinator::GetImplementNames(BDC_ERID implementModel, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetImplementNames", implementModel, &BDC_SetupRootInterface::GetImplementsOfModel, list);
}

bool KXSetupCoordinator::GetImplementNamesForType(BDC_ERID implementType, std::vector<BDC_NameIDPair>& list)
{
    return ListOf("GetImplementNamesForType", implementType, &BDC_SetupRootInterface::GetImplementsOfType, list);
}

std::string KXSetupCoordinator::GetName(BDC_ERID entity)
{
    std::string name;
    if (!IsDefined(entity))
        return name;
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return name;
    BDC_SetupRootLock lock(root);
    if (root->GetName(entity, name) != 0) {
        LogError("GetName");
        name.clear();
    }
    return name;
}

// ---- New entities ----

namespace {

// One creation under the root's lock; on success the task data database is
// told under its own lock, which is never held together with the root's.
template <typename Create>
BDC_ERID CreateEntity(const char* method, Create create)
{
    BDC_ERID erid;
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return erid;
    BDC_SetupRootLock lock(root);
    if (create(*root, erid) != 0) {
        LogError(method);
        return BDC_ERID();
    }
    return erid;
}

}  // namespace

BDC_ERID KXSetupCoordinator::NewClient(const std::string& name)
{
    const BDC_ERID erid =
        CreateEntity("NewClient", [&](BDC_SetupRoot& root, BDC_ERID& out) { return root.NewClient(name, out); });
    // The setup entity stays whatever the database says.
    if (IsDefined(erid) && !KXTaskDataAccess::Get().NewCustomer(name, erid))
        LogError("NewClient - task data");
    return erid;
}

BDC_ERID KXSetupCoordinator::NewFarm(BDC_ERID client, const std::string& name)
{
    const BDC_ERID erid =
        CreateEntity("NewFarm", [&](BDC_SetupRoot& root, BDC_ERID& out) { return root.NewFarm(client, name, out); });
    if (IsDefined(erid) && !KXTaskDataAccess::Get().NewFarm(name, erid, client))
        LogError("NewFarm - task data");
    return erid;
}

BDC_ERID KXSetupCoordinator::NewField(BDC_ERID farm, const std::string& name)
{
    // The partfield names the farm's client too; read while the root is
    // locked, told to the database after.
    BDC_ERID client;
    const BDC_ERID erid = CreateEntity("NewField", [&](BDC_SetupRoot& root, BDC_ERID& out) {
        const OperationResult status = root.NewField(farm, name, out);
        BDC_FarmInterface* owner = nullptr;
        BDC_ClientInterface* ownerClient = nullptr;
        if (status == 0 && root.GetFarm(farm, owner) == 0 && owner != nullptr && owner->GetClient(ownerClient) == 0 &&
            ownerClient != nullptr)
            ownerClient->GetERID(client);
        return status;
    });
    // A new field has no area yet.
    if (IsDefined(erid) && !KXTaskDataAccess::Get().NewPartfield(name, 0, erid, client, farm))
        LogError("NewField - task data");
    return erid;
}

BDC_ERID KXSetupCoordinator::NewMachineType(const std::string& name)
{
    return CreateEntity("NewMachineType",
                        [&](BDC_SetupRoot& root, BDC_ERID& out) { return root.NewMachineType(name, out); });
}

BDC_ERID KXSetupCoordinator::NewMachineModel(BDC_ERID machineType, const std::string& name)
{
    return CreateEntity("NewMachineModel", [&](BDC_SetupRoot& root, BDC_ERID& out) {
        return root.NewMachineModel(name, out, machineType, nullptr);
    });
}

BDC_ERID KXSetupCoordinator::NewMachineName(BDC_ERID machineType, BDC_ERID machineModel, const std::string& name)
{
    return CreateEntity("NewMachineName", [&](BDC_SetupRoot& root, BDC_ERID& out) {
        return root.NewMachine(machineType, name, out, machineModel, std::string());
    });
}

BDC_ERID KXSetupCoordinator::NewImplementType(const std::string& name)
{
    return CreateEntity("NewImplementType", [&](BDC_SetupRoot& root, BDC_ERID& out) {
        // The root keeps implement types below a machine type: the one the
        // operator is setting up.
        return root.NewImplementType(name, out, m_machinePage.type);
    });
}

BDC_ERID KXSetupCoordinator::NewImplementModel(BDC_ERID implementType, const std::string& name)
{
    return CreateEntity("NewImplementModel", [&](BDC_SetupRoot& root, BDC_ERID& out) {
        return root.NewImplementModel(name, out, implementType, nullptr);
    });
}

BDC_ERID KXSetupCoordinator::NewImplementName(BDC_ERID implementType, BDC_ERID implementModel, const std::string& name)
{
    return CreateEntity("NewImplementName", [&](BDC_SetupRoot& root, BDC_ERID& out) {
        return root.NewImplement(implementType, name, out, implementModel);
    });
}

// ---- Selections in force ----

template <typename Read>
bool KXSetupCoordinator::ReadSelection(const char* method, bool log, Read read)
{
    CSDRDataObject* object = CurrentSetup();
    if (object == nullptr)
        return false;
    CSDRDataObjectReader reader(object);
    if (!read(reader)) {
        if (log)
            LogError(method);
        return false;
    }
    return true;
}

#define KX_SELECTION(method, log, call)                                                                                \
    bool KXSetupCoordinator::method(BDC_ERID& out)                                                                     \
    {                                                                                                                  \
        return ReadSelection(#method, log, [&](const CSDRDataObjectReader& r) { return r.call; });                     \
    }
KX_SELECTION(GetSelectedClient, true, GetClientERID(out))
KX_SELECTION(GetSelectedFarm, true, GetFarmERID(out))
KX_SELECTION(GetCurrentFieldERID, false, GetFieldERID(out))
KX_SELECTION(GetSelectedMachineType, true, GetMachineTypeERID(out))
KX_SELECTION(GetSelectedMachineModel, true, GetMachineModelERID(out))
KX_SELECTION(GetSelectedMachineName, true, GetMachineNameERID(out))
KX_SELECTION(GetSelectedImplementType, true, GetImplementTypeERID(out, kImplement))
KX_SELECTION(GetSelectedImplementModel, true, GetImplementModelERID(out, kImplement))
KX_SELECTION(GetSelectedImplementName, true, GetImplementNameERID(out, kImplement))
#undef KX_SELECTION

#define KX_NUMBER(method, call)                                                                                        \
    bool KXSetupCoordinator::method(VariableNumber& out)                                                               \
    {                                                                                                                  \
        return ReadSelection(#method, true, [&](const CSDRDataObjectReader& r) { return r.call; });                    \
    }
KX_NUMBER(GetMachineNonSteeringAxleToConnectionOffset, GetInlineConnectionPointOffset(out))
KX_NUMBER(GetImplementWidth, GetImplementWidth(out, kImplement))
KX_NUMBER(GetImplementNumberOfRows, GetImplementNumberOfRows(out, kImplement))
KX_NUMBER(GetImplementRowWidth, GetImplementRowWidth(out, kImplement))
KX_NUMBER(GetTrackSpacing, GetTrackSpacing(out, kImplement))
KX_NUMBER(GetTrackSpacingNumberOfRows, GetTrackSpacingNumberOfRows(out, kImplement))
KX_NUMBER(GetTrackSpacingRowWidth, GetTrackSpacingRowWidth(out, kImplement))
#undef KX_NUMBER

bool KXSetupCoordinator::GetConnectionType(BDC_ERID machine, DefinedTypeValue& out)
{
    if (!IsDefined(machine))
        return false;
    return ReadSelection("GetConnectionType", true,
                         [&](const CSDRDataObjectReader& r) { return r.GetConnectionType(out) && out.IsValid(); });
}

bool KXSetupCoordinator::GetIsHavestingMachine(bool& out)
{
    return ReadSelection("GetIsHavestingMachine", true, [&](const CSDRDataObjectReader& r) {
        std::uint8_t flag = 0;
        if (!r.GetIsHarvestingMachine(flag))
            return false;
        out = flag != 0;
        return true;
    });
}

bool KXSetupCoordinator::GetRowWidthUsed(bool& out)
{
    return ReadSelection("GetRowWidthUsed", true, [&](const CSDRDataObjectReader& r) {
        std::uint8_t flag = 0;
        if (!r.GetImplementRowWidthUsed(flag, kImplement))
            return false;
        out = flag != 0;
        return true;
    });
}

bool KXSetupCoordinator::GetMachineNonSteeringAxle(bool& setting, bool& supported)
{
    bool harvesting = false;
    GetIsHavestingMachine(harvesting);
    supported = !(GetUserSelectedMachineTypeEnum() == kMachineTypeNoAxle || harvesting);
    return ReadSelection("GetMachineNonSteeringAxle", true, [&](const CSDRDataObjectReader& r) {
        DefinedTypeValue axle;
        if (!r.GetNonSteeringAxleLocation(axle))
            return false;
        setting = !(axle == CSDRMakeDefined(kAxleDomain, kAxleMember5143));
        return true;
    });
}

namespace {

// Set unless the side is known to be the left one.
bool LateralFlagOf(bool read, const DefinedTypeValue& side)
{
    return !read || !CSDRIsMember(side, kLateralDomain, kLateralLeft);
}

}  // namespace

bool KXSetupCoordinator::GetMachineGPSOffsets(VariableNumber& lateral, bool& lateralFlag, VariableNumber& inlineOffset)
{
    return ReadSelection("GetMachineGPSOffsets", true, [&](const CSDRDataObjectReader& r) {
        DefinedTypeValue side;
        const bool sideRead = r.GetLateralReceiverOffsetType(side);
        lateralFlag = LateralFlagOf(sideRead, side);
        return r.GetLateralReceiverOffset(lateral) && r.GetInlineReceiverOffset(inlineOffset);
    });
}

bool KXSetupCoordinator::GetImplementOffsets(VariableNumber& lateral, bool& lateralFlag, VariableNumber& inlineOffset,
                                             VariableNumber& length, VariableNumber& front)
{
    return ReadSelection("GetImplementOffsets", true, [&](const CSDRDataObjectReader& r) {
        DefinedTypeValue side;
        const bool sideRead = r.GetImplementLateralControlPointOffsetType(side, kImplement);
        lateralFlag = LateralFlagOf(sideRead, side);
        return r.GetImplementLateralControlPointOffset(lateral, kImplement) &&
               r.GetImplementInlineControlPointOffset(inlineOffset, kImplement) &&
               r.GetImplementLength(length, kImplement) && r.GetImplementInlineFrontOffset(front, kImplement);
    });
}

// ---- Values of both objects ----

bool KXSetupCoordinator::NameOfSelection(const char* method, bool log, bool (KXSetupCoordinator::*select)(BDC_ERID&),
                                         std::string& out)
{
    BDC_ERID id;
    BDC_SetupRoot* root = nullptr;
    bool named = (this->*select)(id) && (root = Root()) != nullptr;
    if (named) {
        BDC_SetupRootLock lock(root);
        named = root->GetName(id, out) == 0;
    }
    if (!named && log)
        LogError(method);
    return named;
}

bool KXSetupCoordinator::GetSelectedClientName(std::string& out)
{
    return NameOfSelection("GetSelectedClientName", true, &KXSetupCoordinator::GetSelectedClient, out);
}

bool KXSetupCoordinator::GetSelectedFarmName(std::string& out)
{
    return NameOfSelection("GetSelectedFarmName", true, &KXSetupCoordinator::GetSelectedFarm, out);
}

bool KXSetupCoordinator::GetCurrentFieldName(std::string& out)
{
    return NameOfSelection("GetCurrentFieldName", false, &KXSetupCoordinator::GetCurrentFieldERID, out);
}

MachineType_E KXSetupCoordinator::MachineTypeValue(const BDC_ERID& type)
{
    BDC_SetupRoot* root = IsDefined(type) ? Root() : nullptr;
    if (root == nullptr)
        return 0;
    BDC_SetupRootLock lock(root);
    BDC_MachineType* record = nullptr;
    MachineType_E value = 0;
    if (root->GetMachineType(type, record) != 0 || record == nullptr)
        return 0;
    record->GetMachineTypeValue(value);
    return value;
}

ImplementType_E KXSetupCoordinator::ImplementTypeValue(const BDC_ERID& type)
{
    BDC_SetupRoot* root = IsDefined(type) ? Root() : nullptr;
    if (root == nullptr)
        return 0;
    BDC_SetupRootLock lock(root);
    BDC_ImplementType* record = nullptr;
    ImplementType_E value = 0;
    if (root->GetImplementType(type, record) != 0 || record == nullptr)
        return 0;
    record->GetImplementTypeValue(value);
    return value;
}

MachineType_E KXSetupCoordinator::GetSelectedMachineTypeEnum()
{
    BDC_ERID type;
    return GetSelectedMachineType(type) ? MachineTypeValue(type) : 0;
}

ImplementType_E KXSetupCoordinator::GetSelectedImplementTypeEnum()
{
    BDC_ERID type;
    return GetSelectedImplementType(type) ? ImplementTypeValue(type) : 0;
}

MachineType_E KXSetupCoordinator::GetUserSelectedMachineTypeEnum() { return MachineTypeValue(m_machinePage.type); }

ImplementType_E KXSetupCoordinator::GetUserSelectedImplementTypeEnum()
{
    return ImplementTypeValue(m_implementSelectionPage.type);
}

BDC_ERID KXSetupCoordinator::GetTagIDForMachineType()
{
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return BDC_ERID();
    BDC_SetupRootLock lock(root);
    BDC_MachineType* record = nullptr;
    if (root->FindMachineTypeByValue(kMachineTypeTagged, record) != 0 || record == nullptr) {
        LogError("GetTagIDForMachineType");
        return BDC_ERID();
    }
    BDC_ERID erid;
    record->GetERID(erid);
    return erid;
}

BDC_ERID KXSetupCoordinator::GetTagIDForImplementType()
{
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return BDC_ERID();
    BDC_SetupRootLock lock(root);
    BDC_ImplementType* record = nullptr;
    if (root->FindImplementTypeByValue(kImplementTypeTagged, record) != 0 || record == nullptr) {
        LogError("GetTagIDForImplementType");
        return BDC_ERID();
    }
    BDC_ERID erid;
    record->GetERID(erid);
    return erid;
}

namespace {

// A machine's settings record under the root's lock; false, logged, when
// there is no such machine or it has no record.
template <typename Read>
bool ReadMachineSettings(const char* method, const BDC_ERID& machine, Read read)
{
    BDC_SetupRoot* root = Root();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    BDC_MachineInterface* record = nullptr;
    BDC_MachineDefinition* definition = nullptr;
    BDC_MachineSettings* settings = nullptr;
    if (root->GetMachine(machine, record) != 0 || record == nullptr || record->GetMachineDefinition(definition) != 0 ||
        definition == nullptr || definition->GetMachineSettings(settings) != 0 || settings == nullptr) {
        LogError(method);
        return false;
    }
    read(*settings);
    return true;
}

// The map of the mapping coordinator's view that holds the fields' stored
// coverage, and the view's coverage layer, which the mapping support task
// makes and stores for each field.
constexpr std::size_t kFieldCoverageMap = 8;
constexpr const char* kCoverageLayer = "CoverageLayer";

}  // namespace

bool KXSetupCoordinator::GetMachineBDC(const BDC_ERID& machine, BDC_MachineSettings& out)
{
    return ReadMachineSettings("GetMachineBDC", machine, [&](const BDC_MachineSettings& settings) { out = settings; });
}

bool KXSetupCoordinator::GetMachineBDCOffsets(const BDC_ERID& machine, BDC_MachineOffsets& out)
{
    return ReadMachineSettings("GetMachineBDCOffsets", machine, [&](BDC_MachineSettings& settings) {
        BDC_MachineOffsets* offsets = nullptr;
        settings.GetOffsets(offsets);
        // The assignment merges into the connection distances the target
        // holds: those go first.
        out.Reset();
        out = *offsets;
    });
}

bool KXSetupCoordinator::GetMachineOffsetKinds(const BDC_ERID& machine, std::vector<DefinedTypeValue>& kinds)
{
    return ReadMachineSettings("GetMachineOffsetKinds", machine, [&](BDC_MachineSettings& settings) {
        BDC_MachineOffsets* offsets = nullptr;
        settings.GetOffsets(offsets);
        for (std::uint32_t i = 0; i < offsets->GetConnectionDistanceCount(); ++i) {
            BDC_ConnectionDistance* distance = nullptr;
            VariableNumber offset;
            DefinedTypeValue kind;
            if (offsets->GetConnectionDistance(i, distance) == 0 && distance != nullptr &&
                distance->GetOffset(offset) == 0 && offset.IsValid() && distance->GetConnectionType(kind) == 0 &&
                kind.IsValid())
                kinds.push_back(kind);
        }
    });
}

bool KXSetupCoordinator::SelectedFieldHasCoverage()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return false;
    KXMapView& view = main->GetMappingCoordinator().GetMapView();
    // Nothing registers a layer for the map in the running program: without
    // the view's own coverage layer no field would ever be asked about.
    PathLayer* layer = view.GetPathLayer(kFieldCoverageMap);
    if (layer == nullptr)
        layer = dynamic_cast<PathLayer*>(view.FindLayer(kCoverageLayer));
    if (layer == nullptr)
        return false;
    return layer->StoredLayerExists(BDC_UUID(BDC_ERID()).ToString(false).c_str(),
                                    BDC_UUID(m_fieldPage.field).ToString(false).c_str());
}

bool KXSetupCoordinator::GetSelectedISOTaskHandle(std::uint32_t& handle) const
{
    handle = m_documentationPage.GetSelectedTaskID();
    return handle != 0;
}

bool KXSetupCoordinator::GetSelectedISOTaskValue(std::size_t index, std::uint32_t& value) const
{
    value = 0;
    TaskConfigDataObject* config = m_documentationPage.GetTaskConfig();
    if (config == nullptr || index >= 5)
        return false;
    TaskConfigDataObjectLock lock(config);
    if (config->taskId == 0)
        return false;
    const std::int32_t values[] = {config->taskId, config->productGroupId, config->productId, config->cropTypeId,
                                   config->cropProductId};
    value = static_cast<std::uint32_t>(values[index]);
    return true;
}

// ---- Commits ----

bool KXSetupCoordinator::CommitField() { return KXCommitSetupData::CommitFieldChanges(); }
bool KXSetupCoordinator::CommitFieldFromTaskData() { return KXCommitSetupData::CommitFieldChangesFromTaskData(); }
bool KXSetupCoordinator::CommitMachine() { return KXCommitSetupData::CommitMachineChanges(); }
bool KXSetupCoordinator::CommitConnectionType() { return KXCommitSetupData::CommitImplementConnectionTypeChanges(); }
bool KXSetupCoordinator::CommitNonSteeringAxle() { return KXCommitSetupData::CommitNonSteeringAxleChange(); }
bool KXSetupCoordinator::CommitMachineOffsets() { return KXCommitSetupData::CommitMachineOffsetsChanges(); }
bool KXSetupCoordinator::CommitImplement() { return KXCommitSetupData::CommitImplementChanges(); }
bool KXSetupCoordinator::CommitImplementWidth() { return KXCommitSetupData::CommitImplementWidthChanges(); }
bool KXSetupCoordinator::CommitImplementOffsets() { return KXCommitSetupData::CommitImplementOffsetsChanges(); }
bool KXSetupCoordinator::CommitRecordingSource() { return KXCommitSetupData::CommitRecordingSourceChanges(); }
bool KXSetupCoordinator::CommitSetupComplete() { return KXCommitSetupData::CommitSetupCompleteToISODocBL(); }
bool KXSetupCoordinator::CommitDocumentationOff() { return KXCommitSetupData::CommitDocumentationOffToISODocBL(); }

// ---- Setup state ----

bool KXSetupCoordinator::IsFieldSelected()
{
    BDC_ERID field;
    return GetCurrentFieldERID(field) && IsDefined(field);
}

bool KXSetupCoordinator::IsFieldSetupComplete()
{
    if (IsFieldSelected())
        return true;
    BDC_ERID client;
    if (!GetSelectedClient(client) || IsDefined(client))
        return false;
    // The operator chose to work without a field.
    KXMainCoordinator* main = Main();
    return main != nullptr && !main->GetGeneralCoordinator().GetAppsSettings().GetSelectAFieldState();
}

bool KXSetupCoordinator::IsMachineSetupComplete()
{
    BDC_ERID machine;
    if (!GetSelectedMachineName(machine) || !IsDefined(machine))
        return false;
    DefinedTypeValue connection;
    return GetConnectionType(machine, connection) && !(connection == CSDRMakeDefined(kConnectionDomain));
}

bool KXSetupCoordinator::IsImplementSelected()
{
    BDC_ERID implement;
    return GetSelectedImplementName(implement) && IsDefined(implement);
}

bool KXSetupCoordinator::IsBasicSetupComplete()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->HasBDCSetupData() || !main->HasCSDRSetupData())
        return false;
    return IsFieldSetupComplete() && IsMachineSetupComplete() && IsImplementSelected();
}

bool KXSetupCoordinator::IsSetupComplete() { return IsBasicSetupComplete() && m_recordingSourceA != 0; }

bool KXSetupCoordinator::IsAnySetupDone()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->HasBDCSetupData() || !main->HasCSDRSetupData())
        return false;
    return IsFieldSelected() || IsMachineSetupComplete() || IsImplementSelected();
}

bool KXSetupCoordinator::MatchesConnectionType5148()
{
    BDC_ERID machine;
    DefinedTypeValue connection;
    return GetSelectedMachineName(machine) && GetConnectionType(machine, connection) &&
           CSDRIsMember(connection, kConnectionDomain, kConnection5148);
}

bool KXSetupCoordinator::CommitBasicWizardValues()
{
    return m_machinePage.CommitBasicValues() && m_machineOffsetsPage.CommitBasicValues() &&
           m_implementSelectionPage.CommitBasicValues() && m_implementOffsetsPage.CommitBasicValues() &&
           m_fieldPage.CommitBasicWizardValues();
}

// ---- Messages ----

namespace {

std::uint8_t ByteAt(const IPCMessage& message, std::size_t offset)
{
    return offset < message.Size() ? message.Bytes()[offset] : 0;
}

struct SetupMessage {
    std::uint32_t type;
    void (*handle)(KXSetupCoordinator&, const IPCMessage&);
};

const SetupMessage kMessages[] = {
    {MT_RECORD_STATE, [](KXSetupCoordinator& c, const IPCMessage& m) { c.SetRecordingStatus(ByteAt(m, 20)); }},
    {MT_RECORDING_SOURCE_SELECTION,
     [](KXSetupCoordinator& c, const IPCMessage& m) { c.SetRecordingSourceA(m.Word(20)); }},
    {MT_RECORDING_SOURCE_AVAILABILITY,
     [](KXSetupCoordinator& c, const IPCMessage& m) { c.SetRecordingSourceB(m.Word(20)); }},
    {MT_ISO_TASKDATA_DB_STATUS, [](KXSetupCoordinator& c, const IPCMessage& m) { c.SetTaskDataStatus(ByteAt(m, 20)); }},
    {MT_ISODOC_SETUP_STATUS, [](KXSetupCoordinator& c, const IPCMessage& m) { c.OnISODocumentationState(m.Word(20)); }},
    {MT_ISO_DEVICE_STATUS,
     [](KXSetupCoordinator& c, const IPCMessage& m) { c.SetImplementInterfacesByte(ByteAt(m, 21)); }},
    {MT_IMPLEMENT_STATE, [](KXSetupCoordinator& c, const IPCMessage& m) { c.OnRulesFlagsChanged(ByteAt(m, 20)); }},
};

}  // namespace

int KXSetupCoordinator::ProcessMessage(const IPCMessage& message)
{
    for (const SetupMessage& entry : kMessages) {
        if (entry.type == message.Type()) {
            entry.handle(*this, message);
            return 1;
        }
    }
    LogError("ProcessMessage");
    return 0;
}

void KXSetupCoordinator::SetRecordingStatus(std::uint8_t status)
{
    m_documentationPage.SetRecording(status != 0);
    m_documentationPage.Refresh();
}

void KXSetupCoordinator::SetRecordingSourceA(std::uint32_t source)
{
    m_recordingSourceA = source;
    m_recordingSourcePage.Refresh();
}

void KXSetupCoordinator::SetRecordingSourceB(std::uint32_t source)
{
    m_recordingSourceB = source;
    m_recordingSourcePage.Refresh();
}

void KXSetupCoordinator::SetTaskDataStatus(std::uint8_t status)
{
    m_machinePage.taskDataStatus = status;
    m_documentationPage.SetDatabaseOpen(status != 0);
}

void KXSetupCoordinator::OnISODocumentationState(std::uint32_t state)
{
    KXMainCoordinator* main = Main();
    switch (state) {
    case kUnsuitableTask:
        if (main != nullptr)
            main->GetDocumentationWarningCoordinator().ShowIncorrectDocTask();
        break;
    case kDocStateChanged:
        m_documentationPage.LoadFromTaskConfig();
        m_documentationPage.RefillLists();
        break;
    case kDocumentationSwitched:
        m_documentationPage.UpdateTargetRate();
        if (m_totalsPage.IsShown())
            m_totalsPage.RefreshTotals();
        break;
    default:
        break;
    }
}

void KXSetupCoordinator::SetImplementInterfacesByte(std::uint8_t value)
{
    m_documentationPage.SetISOImplementConnected(value != 0);
    m_documentationPage.Refresh();
}

void KXSetupCoordinator::OnRulesFlagsChanged(std::uint8_t bits)
{
    const bool bit0 = (bits & 0x1) != 0;
    const bool bit1 = (bits & 0x2) != 0;
    const bool bit2 = (bits & 0x4) != 0;
    if (bit0 != m_rulesFlag0 || bit1 != m_rulesFlag1) {
        m_rulesFlag0 = bit0;
        m_rulesFlag1 = bit1;
        m_machinePage.RequestRefresh(false);
        m_machineOffsetsPage.RequestRefresh(false);
        m_implementSelectionPage.Refresh();
        m_implementWidthPage.Refresh();
        m_totalsPage.RefreshList();
        m_documentationPage.ApplyEquipmentChange();
        m_documentationPage.Refresh();
        KXMainCoordinator* main = Main();
        // A wizard's steps may no longer fit the equipment; any other page,
        // above all the run page the operator drives by, stays in front as
        // an implement comes or goes.
        if (!IsSetupComplete() && main != nullptr && TheUIPageManager().GetWizardPages().IsActive()) {
            MaskManagerEndWizard();
            main->GetUICoordinator().LeaveEasyStart();
            main->GetUICoordinator().ShowMainPage();
        }
    }
    if (bit2 != m_rulesFlag2) {
        m_rulesFlag2 = bit2;
        m_implementWidthPage.Refresh();
    }
}

void KXSetupCoordinator::OnCurrentSetupChanged()
{
    m_fieldPage.Refresh();
    m_machinePage.RequestRefresh(false);
    m_machineOffsetsPage.RequestRefresh(false);
    m_implementWidthPage.Refresh();
    m_implementOffsetsPage.Refresh();
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    main->GetGeneralCoordinator().GetMainPage().RequestRefresh(false);
    main->GetMappingCoordinator().OnCurrentSetupChanged();
    if (!m_showRunPageOnNextUpdate)
        return;
    m_showRunPageOnNextUpdate = false;
    main->GetUICoordinator().ShowRunPage();
}

// ---- Refreshes and wizards ----

void KXSetupCoordinator::RefreshWizardPages()
{
    m_machinePage.RequestRefresh(false);
    m_machineOffsetsPage.RequestRefresh(false);
    m_implementSelectionPage.Refresh();
    m_implementOffsetsPage.Refresh();
    m_implementWidthPage.Refresh();
    m_recordingSourcePage.Refresh();
    m_documentationPage.Refresh();
    m_fieldPage.Refresh();
}

void KXSetupCoordinator::RefreshSteeringPages()
{
    m_fieldPage.Refresh();
    m_machinePage.RequestRefresh(false);
    m_machineOffsetsPage.RequestRefresh(false);
    m_implementSelectionPage.Refresh();
    m_implementWidthPage.Refresh();
    m_implementOffsetsPage.Refresh();
}

void KXSetupCoordinator::RefreshMachineDependentPages()
{
    m_machineOffsetsPage.RequestRefresh(false);
    m_implementSelectionPage.Refresh();
    m_documentationPage.Refresh();
}

void KXSetupCoordinator::RefreshImplementDependentPages()
{
    m_implementWidthPage.Refresh();
    m_implementOffsetsPage.Refresh();
    m_documentationPage.Refresh();
}

void KXSetupCoordinator::RefreshCurveRecordingPages()
{
    m_fieldPage.Refresh();
    m_machinePage.RequestRefresh(false);
    m_machineOffsetsPage.RequestRefresh(false);
    m_implementSelectionPage.Refresh();
    m_implementOffsetsPage.Refresh();
}

void KXSetupCoordinator::BuildWizard(std::uint32_t type)
{
    static const std::vector<const char*> kPages[] = {
        {"KXModeSetup"},
        {"KXImplementWidth"},
        {"KXField"},
        {"KXGuidanceTrackSelection"},
        {"KXDocumentation"},
        {"KXImplementWidth", "KXRecordingSource", "KXGuidanceTrackSelection"},
        {"KXMachine", "KXMachineOffsets"},
        {"KXImplementSelection", "KXImplementOffsets", "KXImplementWidth", "KXRecordingSource", "KXDocumentation",
         "KXField"},
        {"KXGuidanceTrackSelection"},
        {"KXBoundaryOffsets"},
    };
    const std::uint32_t kind = std::min<std::uint32_t>(type, kBoundaryOffsetsStep);
    // The first kinds open a wizard of their own; the others are the steps
    // that follow from a choice on the current page.
    const bool opensWizard = kind < kBasicSetupSteps;
    if (opensWizard)
        MaskManagerClearWizardPages();
    else
        MaskManagerRemoveWizardPagesAfterCurrent();
    RefreshWizardPages();
    if (kind == kBoundaryOffsetsStep)
        if (KXMainCoordinator* main = Main())
            main->GetBoundaryCoordinator().RefreshPage();
    // Machines of these types carry no implement whose offsets the operator sets.
    const MachineType_E chosen = kind == kImplementSteps ? GetUserSelectedMachineTypeEnum() : 0;
    const bool skipImplementOffsets = chosen == kMachineTypeNoAxle || chosen == kMachineTypeNoImplementOffsets;
    for (const char* page : kPages[kind]) {
        if (skipImplementOffsets && std::string(page) == "KXImplementOffsets")
            continue;
        MaskManagerAddWizardPage(page);
    }
    if (opensWizard)
        MaskManagerStartWizard();
}

void KXSetupCoordinator::ClearTaskDataFlags()
{
    m_machinePage.taskDataStatus = 0;
    m_documentationPage.SetDatabaseOpen(false);
}
