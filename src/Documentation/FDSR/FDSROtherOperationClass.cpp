/*
 * Keeps the chosen entry of an operation in the other category together with the value the setup
 * data give for it. The configuration stores only the entry; each load looks the value up again,
 * and a screen refresh is such a load for the current operation.
 */
#include "FDSR/FDSROtherOperationClass.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

FDSROtherOperationClass::FDSROtherOperationClass(FDSRControllerClass* controller)
    : FDSROperationClass(FDSR_OP_CATEGORY_OTHER, controller, nullptr)
{
}

void FDSROtherOperationClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    m_entry = BDC_ERID();
    m_entryValue = BDC_ERID();
    // The temporary reader is gone at the end of this statement, before the setup root's lock is
    // taken.
    FDSRConfigDataObjectReader(FDSRTask::GetCurrentConfiguration())
        .GetOtherNameERID(static_cast<std::int32_t>(operationId), m_entry);
    if (m_entry.IsUndefined())
        return;
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    bool held = false;
    if (root != nullptr) {
        BDC_SetupRootLock lock(root);
        held = root->GetUserDefinedTypeOfInstance(m_entry, m_entryValue) == BDC_SUCCESS;
    }
    // A missing setup root counts like an unknown entry, so no entry survives a load unconfirmed.
    if (!held) {
        m_entry = BDC_ERID();
        m_entryValue = BDC_ERID();
    }
}

bool FDSROtherOperationClass::SaveToConfigRecord(std::uint32_t operationId, bool publish)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        BDC_ERID stored;
        // Nothing is written when the stored entry cannot be read or already matches; otherwise
        // the setter's result decides whether a change is reported.
        if (writer.GetOtherNameERID(op, stored) && !(stored == m_entry))
            changed = writer.SetOtherName(op, m_entry);
    }
    if (changed && publish)
        Publish();
    return changed;
}

void FDSROtherOperationClass::RefreshScreen(const IPCMessage&) { UpdateSummaryScreen(0, FDSRTabRecord{}); }

void FDSROtherOperationClass::UpdateSummaryScreen(std::uint32_t, const FDSRTabRecord&)
{
    LoadFromConfigRecord(TabManagerClass::GetCurrentOperationId());
}
