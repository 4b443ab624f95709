#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FDSR/FDSRUIBaseClass.hpp"

class FDSRControllerClass;
class FDSRPrescriptionClass;
class FDSROperationClass;

// One documentation tab: an operation, the object that handles its
// category and the equipment entry and meters it records.
struct FDSRTabRecord {
    FDSROperationClass* operation = nullptr;
    std::uint32_t category = 5;
    std::uint32_t operationId = 20;
    // 0 for a tab kept from the configuration.
    std::uint32_t equipmentId = 0;
    std::vector<std::uint32_t> meterIds;
    std::uint8_t unbound = 1;
    // A controller type of the rate controller catalogue; 0 when unbound.
    std::uint32_t controllerType = 0;
    // The product type of the tab's first meter; 41 for harvest tabs.
    std::uint32_t productType = 0;
};

// Base of the operation objects: one object per category serves every
// operation id of that category, which each call names.
class FDSROperationClass : public FDSRUIBaseClass {
public:
    FDSROperationClass(std::int32_t category, FDSRControllerClass* controller, FDSRPrescriptionClass* prescription);

    // The base refresh, then the controller's and the prescription's for the
    // same operation.
    void RefreshConfigData(std::uint32_t operationId) override;
    // Reloads what the shown tab's summary screen holds, for the current
    // operation id whatever the arguments say.
    virtual void UpdateSummaryScreen(std::uint32_t /*tabIndex*/, const FDSRTabRecord& /*tab*/) {}
    // Every second for the active tab and the first harvest tab.
    virtual void UpdatePeriodicValues(std::uint32_t /*operationId*/, std::uint32_t /*controllerType*/) {}
    // The prescription of the operation, for those that have one.
    virtual void RefreshPrescription();

    std::int32_t GetCategory() const { return m_category; }
    const std::string& GetRateUnitId() const { return m_rateUnitId; }
    std::uint32_t GetRateRepresentation() const { return m_rateRepresentation; }
    bool IsRatedProduct() const { return m_ratedProduct != 0; }
    FDSRControllerClass* GetController() const { return m_controller; }

protected:
    std::int32_t m_category;
    std::string m_rateUnitId;
    std::uint32_t m_rateRepresentation = 0;
    FDSRControllerClass* m_controller;
    FDSRPrescriptionClass* m_prescription;
    std::uint8_t m_ratedProduct = 0;
};

// The tab of no operation.
class FDSRNoOperationClass : public FDSROperationClass {
public:
    explicit FDSRNoOperationClass(FDSRControllerClass* controller)
        : FDSROperationClass(5, controller, nullptr), m_catalogue(controller)
    {
    }
    // Every tab that names a controller supports the category. A controller
    // the catalogue holds no row for (nor does it for any controller while a
    // tillage or other operation is current) is taken as supporting it.
    bool AllControllersSupportCategory(std::int32_t category) const;

private:
    FDSRControllerClass* m_catalogue;
};
