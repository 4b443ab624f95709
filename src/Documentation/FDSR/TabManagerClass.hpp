#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "FDSR/FDSROperationClass.hpp"
#include "TimerService/NRVTimer.hpp"

class FDSRControllerClass;
class FDSRHarvestClass;
class FDSRPrescriptionClass;
class IPCMessage;

// The documentation tabs: up to four operations documented at once, each
// with the object of its category and the equipment entry and meters it
// records. The tabs are rebuilt from the documentation equipment and the
// configured operations; the tabs in use are always the first ones.
class TabManagerClass : public FDSRUIBaseClass {
public:
    static constexpr std::uint32_t MAX_TABS = 4;
    static constexpr std::uint32_t TIMER_ID = 1000;
    static constexpr std::uint32_t TIMER_PERIOD_MS = 1000;
    static constexpr std::uint32_t HARVEST_PRODUCT_TYPE = 41;

    using Tabs = std::array<FDSRTabRecord, MAX_TABS>;

    explicit TabManagerClass(std::uint32_t queueId);
    ~TabManagerClass() override;

    static TabManagerClass* GetInstance();
    static void SetInstance(TabManagerClass* manager);
    // The operation id of the active tab; 20 when none is.
    static std::uint32_t GetCurrentOperationId();
    static void SetCurrentOperationId(std::uint32_t operationId);

    void HandleMessage(const IPCMessage& message) override;
    // Passes the record state on to the active tab's operation.
    void RefreshScreen(const IPCMessage& message) override;
    void OnTimer() override;

    void RebuildTabs();
    void BindSerialControllers();
    void PushMetersToConfiguration();
    void UpdateCurrentSummaryScreen();
    void SendHarvestLoadNumber();
    void StartTimer();
    void StopTimer();

    // Places a tab after the ones in use; false when it was refused (four in
    // use, or a second harvest tab).
    bool AddTab(std::uint32_t category, std::uint32_t operationId, std::uint32_t controllerType,
                std::uint32_t equipmentId, std::uint32_t productType, std::uint8_t unbound);
    void RemoveTab(std::uint32_t index);
    void RemoveTabByOperationId(std::uint32_t operationId);
    std::uint32_t NextFreeOperationId(std::uint32_t category) const;
    bool IsOperationIdInUse(std::uint32_t operationId) const;
    std::vector<std::int32_t> CollectOperationIds() const;

    const Tabs& GetTabs() const { return m_tabs; }
    std::uint32_t GetTabCount() const { return m_tabCount; }
    std::uint32_t GetActiveIndex() const { return m_activeIndex; }
    void SetActiveIndex(std::uint32_t index) { m_activeIndex = index < MAX_TABS ? index : 0; }
    FDSRControllerClass& GetController() const { return *m_controller; }
    FDSRPrescriptionClass& GetPrescription() const { return *m_prescription; }
    FDSRNoOperationClass& GetNoOperation() const { return *m_noOperation; }
    FDSROperationClass* OperationOf(std::uint32_t category) const;
    FDSRHarvestClass& GetHarvest() const { return *m_harvest; }
    const NRVTimer& GetTimer() const { return m_timer; }
    std::uint32_t GetHarvestType() const { return m_harvestType; }

private:
    void ResetTab(FDSRTabRecord& tab) const;
    void ResetTabs();
    void RefreshOperations();

    std::uint32_t m_activeIndex = 0;
    Tabs m_tabs;
    std::uint32_t m_tabCount = 0;
    // The type of the last harvest equipment the rebuild saw.
    std::uint32_t m_harvestType = 0;
    std::unique_ptr<FDSRPrescriptionClass> m_prescription;
    std::unique_ptr<FDSRControllerClass> m_controller;
    std::unique_ptr<FDSROperationClass> m_productApplication;
    std::unique_ptr<FDSROperationClass> m_plantingSeeding;
    std::unique_ptr<FDSROperationClass> m_tillage;
    std::unique_ptr<FDSROperationClass> m_other;
    std::unique_ptr<FDSRHarvestClass> m_harvest;
    std::unique_ptr<FDSRNoOperationClass> m_noOperation;
    NRVTimer m_timer;
};
