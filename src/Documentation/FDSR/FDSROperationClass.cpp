/*
 * Implements what the operation objects share: the rate settings of their category, the refresh of
 * controller and prescription, and the route by which a change reaches the summary screen and the
 * task. It also answers whether the controllers on the tabs support a category. The task and the
 * tab manager are looked up at each use and may be absent, and an operation may have no controller
 * or prescription.
 */
#include "FDSR/FDSROperationClass.hpp"

#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRPrescriptionClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

FDSROperationClass::FDSROperationClass(std::int32_t category, FDSRControllerClass* controller,
                                       FDSRPrescriptionClass* prescription)
    : m_category(category), m_controller(controller), m_prescription(prescription)
{
    if (category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION) {
        m_rateUnitId = "gal1ac-1";
        m_rateRepresentation = 50;
    }
    // Seeding is only marked as rated here; its unit and representation are set in the derived
    // constructor.
    if (category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION || category == FDSR_OP_CATEGORY_SEEDING)
        m_ratedProduct = 1;
}

void FDSROperationClass::RefreshConfigData(std::uint32_t operationId)
{
    FDSRUIBaseClass::RefreshConfigData(operationId);
    if (m_controller != nullptr) {
        m_controller->LoadFromConfigRecord(operationId);
        // The loaded state is written back at once; passing false keeps this refresh from asking
        // for a publish.
        m_controller->SaveToConfigRecord(operationId, false);
    }
    if (m_prescription != nullptr) {
        m_prescription->LoadFromConfigRecord(operationId);
        m_prescription->SaveToConfigRecord(operationId, false);
    }
}

void FDSROperationClass::RefreshPrescription()
{
    if (m_prescription != nullptr)
        m_prescription->RefreshPrescription();
}

void FDSRUIBaseClass::Publish()
{
    if (FDSRTask* task = FDSRTask::GetInstance())
        task->PublishConfiguration();
}

void FDSRUIBaseClass::RefreshSummaryAndPublish()
{
    // The screen is updated before publishing, and a missing tab manager does not stop the
    // publish.
    if (TabManagerClass* tabs = TabManagerClass::GetInstance())
        tabs->UpdateCurrentSummaryScreen();
    Publish();
}

bool FDSRNoOperationClass::AllControllersSupportCategory(std::int32_t category) const
{
    const TabManagerClass* tabs = TabManagerClass::GetInstance();
    if (tabs == nullptr || m_catalogue == nullptr)
        return true;
    for (const FDSRTabRecord& tab : tabs->GetTabs()) {
        if (tab.controllerType == 0)
            continue;
        const FDSRControllerClass::CatalogueRow* row = m_catalogue->FindCatalogueRow(tab.controllerType, 0);
        if (row != nullptr && !row->SupportsCategory(category))
            return false;
    }
    return true;
}
