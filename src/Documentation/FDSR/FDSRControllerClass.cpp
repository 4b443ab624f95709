#include "FDSR/FDSRControllerClass.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr const char* kFile = "Documentation\\FDSR\\FDSRControllerClass";
constexpr std::uint32_t kSerialControllersAbove = 17;

enum Midpoint { NONE, GALLONS_250, SEEDS_32000 };

// One catalogue row as the table gives it; the default midpoint becomes a
// number when the catalogue is built.
struct RowData {
    std::uint32_t controllerType;
    const char* make;
    const char* model;
    std::uint32_t modelType;
    std::uint8_t pa, ps, h;
    std::uint8_t channelFixed;
    std::uint8_t supPA, supPS, supT, supO, supH;
    std::uint32_t defaultChannel;
    std::uint32_t materialRule;
    std::uint8_t materialFixed;
    std::uint32_t defaultMaterial;
    Midpoint midpoint;
    std::uint8_t stepFixed;
    std::uint32_t defaultStep;
};

// Controller types 2 to 16 are the implements that report themselves on the
// bus; 18 and above are the serial controllers.
constexpr RowData kCatalogue[] = {
    {0, "", "", 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, NONE, 1, 0},
    {2, "", "", 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {11, "", "", 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {10, "", "", 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {3, "", "", 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {4, "", "", 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {5, "", "", 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {6, "", "", 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {7, "", "", 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {13, "", "", 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {12, "", "", 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {14, "", "", 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {16, "", "", 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, NONE, 0, 0},
    {18, "Raven", "440", 14, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, GALLONS_250, 0, 0},
    {18, "Raven", "450", 15, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, GALLONS_250, 0, 0},
    {18, "Raven", "460", 16, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, GALLONS_250, 0, 0},
    {18, "Raven", "660", 17, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 2, GALLONS_250, 0, 0},
    {18, "Raven", "Sidekick", 18, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, GALLONS_250, 0, 0},
    {28, "Quenby", "Orvex", 37, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, GALLONS_250, 0, 0},
    {19, "Rawson", "Accu-Rate", 19, 1, 0, 0, 1, 1, 1, 1, 1, 0, 2, 1, 0, 2, GALLONS_250, 0, 3},
    {19, "Rawson", "Accu-Rate", 19, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, SEEDS_32000, 0, 3},
    {19, "Rawson", "Accu-Plant", 20, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, SEEDS_32000, 0, 3},
    {23, "NewLeader", "MarkIII", 25, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 2, 0, 2, GALLONS_250, 1, 3},
    {23, "NewLeader", "MarkIV", 26, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 2, 0, 2, GALLONS_250, 1, 3},
    {21, "LHTechnologies", "LH5000", 22, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 2, GALLONS_250, 0, 0},
    {21, "LHTechnologies", "LH5000", 22, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, SEEDS_32000, 0, 0},
    {20, "Dickey John", "Seed Manager", 21, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, SEEDS_32000, 0, 0},
    {22, "Van Guard", "2500PIC", 23, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, SEEDS_32000, 0, 0},
    {22, "Van Guard", "2500SE", 24, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, SEEDS_32000, 0, 0},
    {24, "Amazone", "Amatron+", 27, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 2, GALLONS_250, 0, 0},
    {24, "Amazone", "Amatron+", 27, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, SEEDS_32000, 0, 0},
    {26, "Bogballe", "Calibrator", 29, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 2, GALLONS_250, 0, 0},
    {27, "Cormira", "Dosing Bridge", 38, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, GALLONS_250, 0, 0},
};

VariableNumber MidpointOf(Midpoint kind)
{
    VariableNumber number;
    StatusCode status = SC_SUCCESS;
    if (kind == GALLONS_250)
        status = number.SetValueWithUnitId(51, "gal1ac-1", 250.0);
    else if (kind == SEEDS_32000)
        status = number.SetValueWithUnitId(61, "seeds1ac-1", 32000.0);
    NRV_ASSERT(SC_SUCCESS == status, kFile);
    return number;
}

FDSRConfigDataObject* Configuration() { return FDSRTask::GetCurrentConfiguration(); }

std::vector<std::int32_t> LogTaskOperations()
{
    std::vector<std::int32_t> ids;
    FDSRConfigDataObjectReader(Configuration()).GetOperationIds(ids);
    return ids;
}

// Differs in the sense that counts for a save: the new number is valid and
// the old one is not, or both are and they compare unequal.
bool NumberChanged(const VariableNumber& now, const VariableNumber& before)
{
    return now.IsValid() && (!before.IsValid() || now.Compare(&before) != 0);
}

} // namespace

bool FDSRControllerClass::CatalogueRow::SupportsCategory(std::int32_t category) const
{
    switch (category) {
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION: return supports[0];
    case FDSR_OP_CATEGORY_SEEDING: return supports[1];
    case FDSR_OP_CATEGORY_TILLAGE: return supports[2];
    case FDSR_OP_CATEGORY_OTHER: return supports[3];
    case FDSR_OP_CATEGORY_HARVEST: return supports[4];
    default: return false;
    }
}

FDSRControllerClass::FDSRControllerClass()
{
    Reset();
    BuildCatalogue();
}

void FDSRControllerClass::BuildCatalogue()
{
    m_catalogue.reserve(std::size(kCatalogue));
    for (const RowData& r : kCatalogue)
        m_catalogue.push_back({r.controllerType, r.make, r.model, r.modelType, r.pa != 0, r.ps != 0,
                               r.channelFixed != 0, r.h != 0,
                               {r.supPA != 0, r.supPS != 0, r.supT != 0, r.supO != 0, r.supH != 0},
                               r.defaultChannel, r.materialRule, r.materialFixed != 0, r.defaultMaterial,
                               MidpointOf(r.midpoint), r.stepFixed != 0, r.defaultStep});
}

void FDSRControllerClass::Reset()
{
    m_controllerType = 0;
    m_modelType = 0;
    m_comPort = 0;
    m_channel = 0;
    m_materialType = 0;
    m_stepSize = 0;
    m_midpoint.Reset();
    m_controllerTypeName = NO_NAME;
    m_modelName = NO_NAME;
}

std::uint8_t FDSRControllerClass::GetPortAssigned(std::uint32_t comPort) const
{
    return IsKnownPort(comPort) ? m_portAssigned[comPort - 1] : 0;
}

void FDSRControllerClass::HandleMessage(const IPCMessage& message)
{
    if (message.Type() == MT_RS232_PORT_ASSIGNMENT)
        HandlePortAssignment(message.Word(20), message.Word(24));
}

const FDSRControllerClass::CatalogueRow* FDSRControllerClass::FindCatalogueRow(std::uint32_t controllerType,
                                                                               std::uint32_t modelType) const
{
    const std::int32_t category = FDSRGetOperationCategory(TabManagerClass::GetCurrentOperationId());
    for (const CatalogueRow& row : m_catalogue) {
        if (row.controllerType != controllerType || row.modelType != modelType)
            continue;
        switch (category) {
        case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
            if (row.choiceProductApplication)
                return &row;
            break;
        case FDSR_OP_CATEGORY_SEEDING:
            if (row.choicePlantingSeeding)
                return &row;
            break;
        case FDSR_OP_CATEGORY_HARVEST:
            if (row.choiceHarvest)
                return &row;
            break;
        case FDSR_OP_CATEGORY_NONE: return &row;
        default: return nullptr;  // tillage and other operations choose no controller
        }
    }
    return nullptr;
}

std::string FDSRControllerClass::GetControllerTypeName(std::uint32_t controllerType) const
{
    for (const CatalogueRow& row : m_catalogue)
        if (row.controllerType == controllerType)
            return row.make;
    return {};
}

std::string FDSRControllerClass::GetModelName(std::uint32_t modelType) const
{
    for (const CatalogueRow& row : m_catalogue)
        if (row.modelType == modelType)
            return row.model;
    return {};
}

void FDSRControllerClass::ApplyCatalogueDefaults()
{
    const CatalogueRow* row = FindCatalogueRow(m_controllerType, m_modelType);
    m_controllerTypeName = GetControllerTypeName(m_controllerType);
    m_modelName = GetModelName(m_modelType);
    if (m_controllerType == 0) {
        Reset();
        return;
    }
    if (row == nullptr || m_comPort == 0)
        return;
    if (row->channelFixed || m_channel == 0)
        m_channel = row->defaultChannel;
    m_materialType = SelectMaterialType(row->materialRule, m_materialType, row->defaultMaterial, row->materialFixed);
    ApplyDefaultMidpoint();
    if (row->stepSizeFixed || m_stepSize == 0)
        m_stepSize = row->defaultStepSize;
}

void FDSRControllerClass::RefreshLists() const
{
    // The pages that show these lists are not built; what they would offer
    // is computed from the rows the current operation may choose.
    std::vector<std::uint32_t> controllerTypes;
    std::vector<std::uint32_t> modelTypes;
    for (const CatalogueRow& row : m_catalogue) {
        if (row.controllerType <= kSerialControllersAbove ||
            FindCatalogueRow(row.controllerType, row.modelType) != &row)
            continue;
        controllerTypes.push_back(row.controllerType);
        if (row.controllerType == m_controllerType)
            modelTypes.push_back(row.modelType);
    }
}

std::uint32_t FDSRControllerClass::SelectMaterialType(std::uint32_t rule, std::uint32_t current,
                                                       std::uint32_t defaultMaterial, bool fixed)
{
    std::uint32_t value = fixed || current == 0 ? defaultMaterial : current;
    if (rule == 1 && value != 1 && value != 2)
        value = 2;
    else if (rule == 2 && value != 2 && value != 3)
        value = 2;
    return value;
}

void FDSRControllerClass::ApplyDefaultMidpoint()
{
    if (m_midpoint.IsValid())
        return;
    if (const CatalogueRow* row = FindCatalogueRow(m_controllerType, m_modelType))
        m_midpoint = row->defaultMidpoint;
}

bool FDSRControllerClass::IsPortUsable(std::uint32_t operationId, std::uint32_t comPort) const
{
    if (!IsKnownPort(comPort)) {
        DebugHistoryLog(FDSRLog(), "FDSRControllerClass::IsPortUsable - no COM port %u, operation %u has none",
                        comPort, operationId);
        return false;
    }
    if (m_portAssigned[comPort - 1] == 0)
        return false;
    FDSRConfigDataObjectReader reader(Configuration());
    std::vector<std::int32_t> ids;
    reader.GetOperationIds(ids);
    for (std::int32_t id : ids) {
        FDSRControllerParameters parameters;
        if (reader.GetControllerParameters(id, parameters) && parameters.ComPort == comPort)
            return static_cast<std::uint32_t>(id) == operationId;
    }
    return true;
}

void FDSRControllerClass::HandlePortAssignment(std::uint32_t comPort, std::uint32_t status)
{
    if (!IsKnownPort(comPort)) {
        DebugHistoryLog(FDSRLog(), "FDSRControllerClass::HandlePortAssignment - ignored for COM port %u", comPort);
        return;
    }
    m_portAssigned[comPort - 1] = static_cast<std::uint8_t>(status);
    if (status != 0)
        return;
    for (std::int32_t id : LogTaskOperations()) {
        LoadFromConfigRecord(static_cast<std::uint32_t>(id));
        SaveToConfigRecord(static_cast<std::uint32_t>(id), true);
    }
}

void FDSRControllerClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    Reset();
    FDSRControllerParameters parameters;
    if (!FDSRConfigDataObjectReader(Configuration())
             .GetControllerParameters(static_cast<std::int32_t>(operationId), parameters))
        return;
    m_comPort = parameters.ComPort;
    m_channel = parameters.Channel;
    m_controllerType = parameters.ControllerType;
    m_modelType = parameters.ControllerModelType;
    m_materialType = parameters.MaterialType;
    m_midpoint = parameters.Midpoint;
    m_stepSize = parameters.StepSize;
    if (m_comPort != 0 && !IsPortUsable(operationId, m_comPort))
        Reset();
}

bool FDSRControllerClass::SaveToConfigRecord(std::uint32_t operationId, bool publish)
{
    const auto op = static_cast<std::int32_t>(operationId);
    FDSRControllerParameters now(m_controllerType, m_modelType, m_comPort, operationId,
                                 FDSRTask::GetCurrentEquipmentWidth(), m_stepSize, m_channel, m_midpoint,
                                 m_materialType);
    {
        FDSRConfigDataObjectWriter writer(Configuration());
        FDSRControllerParameters before;
        if (!writer.GetControllerParameters(op, before))
            return false;
        NRV_ASSERT(now.OperationType == before.OperationType, kFile);
        if (now.ControllerType == before.ControllerType && now.ControllerModelType == before.ControllerModelType &&
            now.ComPort == before.ComPort && now.OperationType == before.OperationType &&
            now.StepSize == before.StepSize && now.Channel == before.Channel &&
            now.MaterialType == before.MaterialType && !NumberChanged(now.ImplementWidth, before.ImplementWidth) &&
            !NumberChanged(now.Midpoint, before.Midpoint))
            return false;
        writer.SetControllerParameters(op, now);
    }
    if (publish)
        if (FDSRTask* task = FDSRTask::GetInstance())
            task->PublishConfiguration();
    return true;
}

bool FDSRControllerClass::SupportsPrescription() const
{
    FDSRControllerParameters parameters;
    if (!FDSRConfigDataObjectReader(Configuration())
             .GetControllerParameters(static_cast<std::int32_t>(TabManagerClass::GetCurrentOperationId()),
                                      parameters))
        return true;
    return parameters.ControllerType != 20 && parameters.ControllerType != 22 &&
           parameters.ControllerModelType != 18 && parameters.ControllerModelType != 37;
}

bool FDSRControllerClass::IsProductMixTemplate(const BDC_ERID& product) const
{
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    BDC_ProductMixTemplateInterface* mix = nullptr;
    return root->GetProductMixTemplate(product, mix) == BDC_SUCCESS && mix != nullptr;
}
