#include "FDSR/FDSRTillageClass.hpp"

#include <algorithm>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {
constexpr const char* kNoName = "-----";
}

FDSRTillageClass::FDSRTillageClass(FDSRControllerClass* controller)
    : FDSROperationClass(FDSR_OP_CATEGORY_TILLAGE, controller, nullptr)
{
    Reset();
}

// The number type keeps no domain without a value, so "no depth" is a number
// without either.
void FDSRTillageClass::Reset()
{
    m_tillageType = BDC_ERID();
    m_tillageTypeName = kNoName;
    m_depth.Reset();
}

void FDSRTillageClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    Reset();
    const auto op = static_cast<std::int32_t>(operationId);
    FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
    reader.GetTillageTypeERID(op, m_tillageType);
    if (!m_tillageType.IsUndefined()) {
        bool found = false;
        if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
            BDC_SetupRootLock lock(root);
            std::vector<BDC_NameIDPair> types;
            root->GetTillageTypeList(types);
            const auto it = std::find_if(types.begin(), types.end(),
                                         [&](const BDC_NameIDPair& p) { return p.GetID() == m_tillageType; });
            if (it != types.end()) {
                found = true;
                m_tillageTypeName = it->GetName();
            }
        }
        if (!found)
            m_tillageType = BDC_ERID();
    }
    VariableNumber depth;
    if (reader.GetOperationValue(op, 0, 0, depth))
        m_depth = depth;
}

bool FDSRTillageClass::SaveToConfigRecord(std::uint32_t operationId, bool publish)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        BDC_ERID stored;
        if (writer.GetTillageTypeERID(op, stored) && !(stored == m_tillageType))
            changed = writer.SetTillageType(op, m_tillageType);
        if (m_depth.IsValid())
            writer.SetElementValue(op, 0, 0, m_depth);
    }
    if (changed && publish)
        Publish();
    return changed;
}

void FDSRTillageClass::RefreshScreen(const IPCMessage&) { UpdateSummaryScreen(0, FDSRTabRecord{}); }

void FDSRTillageClass::UpdateSummaryScreen(std::uint32_t, const FDSRTabRecord&)
{
    LoadFromConfigRecord(TabManagerClass::GetCurrentOperationId());
    if (m_tillageType.IsUndefined())
        return;
    if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
        BDC_SetupRootLock lock(root);
        std::string name;
        if (root->GetName(m_tillageType, name) == BDC_SUCCESS)
            m_tillageTypeName = name;
    }
}
