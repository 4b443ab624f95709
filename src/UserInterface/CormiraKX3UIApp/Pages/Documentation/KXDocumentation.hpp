#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Controls/KXIDListField.hpp"
#include "CormiraKX3UIApp/Controls/KXISODocTargetRate.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIStringInputField.hpp"

class TaskConfigDataObject;
class TaskDataRunTimeObject;

// The easy-start step on which the operator chooses what the ISO
// documentation documents against: the task, a product (group and product)
// or a crop (crop type and variety), the target rate and a note. Every
// choice goes at once into the task configuration record, through which the
// documentation task learns it. A name typed into a list creates the record
// in the task data database.
class KXDocumentation : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 7213;
    static constexpr std::uint16_t kTaskList = 7259;
    static constexpr std::uint16_t kProductGroupList = 7276;
    static constexpr std::uint16_t kProductList = 7277;
    static constexpr std::uint16_t kCropTypeList = 7282;
    static constexpr std::uint16_t kVarietyList = 7283;
    static constexpr std::uint16_t kNoteField = 7522;
    static constexpr std::uint16_t kTotalsButton = 7338;
    static constexpr std::uint16_t kManageItem = 7228;
    static constexpr std::uint16_t kTaskPointer = 7268;
    static constexpr std::uint16_t kTaskPointed = 7269;
    static constexpr std::uint16_t kTotalsPointer = 7569;
    static constexpr std::uint16_t kProductSide = 7542;
    static constexpr std::uint16_t kCropSide = 7543;
    static constexpr std::uint16_t kAfterUnit = 7293;
    static constexpr std::uint8_t kManageIndex = 254;
    // The product that stands for none in the task data.
    static constexpr const char* kPlaceholderProduct = "-----";

    explicit KXDocumentation(UIHandlerRouter* router);
    ~KXDocumentation() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override;

    void LoadFromTaskConfig();
    void StoreToTaskConfig();
    void RefillLists();
    void UpdateTargetRate();
    void ApplyEquipmentChange();
    bool IsTaskSelected() const;
    std::uint32_t GetSelectedTaskID() const;
    void UpdatePageState();

    void SetDatabaseOpen(bool open) { m_databaseOpen = open; }
    void SetISOImplementConnected(bool connected) { m_isoImplement = connected; }
    void SetRecording(bool recording) { m_recording = recording; }
    bool IsDatabaseOpen() const { return m_databaseOpen; }
    bool IsISOImplementConnected() const { return m_isoImplement; }
    bool IsRecording() const { return m_recording; }
    TaskConfigDataObject* GetTaskConfig() const { return m_config; }

    // The coordinator's refresh request, counted.
    void Refresh()
    {
        ++m_refreshRequests;
        RequestRefresh(false);
    }
    int GetRefreshRequests() const { return m_refreshRequests; }

    std::int32_t GetPageState() const { return m_state; }
    bool ProductSideApplies() const { return m_productSide; }
    bool CropSideApplies() const { return m_cropSide; }
    KXIDListField& GetTaskList() { return m_taskList; }
    KXIDListField& GetProductGroupList() { return m_productGroupList; }
    KXIDListField& GetProductList() { return m_productList; }
    KXIDListField& GetCropTypeList() { return m_cropTypeList; }
    KXIDListField& GetVarietyList() { return m_varietyList; }
    KXISODocTargetRate& GetTargetRate() { return m_targetRate; }
    UIStringInputField& GetNoteField() { return m_noteField; }
    const TaskDataDisplayRecord& GetTargetRateRecord() const { return m_rate; }
    const std::string& GetNote() const { return m_note; }

    // The representations offered for the rate without an ISO implement.
    static std::vector<std::uint16_t> EquipmentRepresentations(std::uint32_t machineType, std::uint32_t implementType);
    static const std::vector<std::uint16_t>& AllRepresentations();

private:
    enum ListSlot { kTask, kGroup, kProduct, kCrop, kVariety, kSlots };

    void UpdateApplicability();
    void FillTaskList();
    void FillProductGroupLists();
    void FillProductList();
    void FillVarietyList();
    void ClearProductSelection();
    void ClearCropSelection();
    void TaskSelected(std::int32_t task);
    void UpdateTargetRateFromEquipment();
    void UpdateTargetRateFromImplement();
    void OfferRates(const std::vector<std::uint16_t>& tags);
    void StoreRate();
    void SetManageEntry(std::uint16_t list, bool hasItems);
    bool IsIgnoredPick(const KXIDListField& list, ListSlot slot) const;
    void FocusAfterTask();

    void OnTaskChosen(UINumberChangeEvent* event);
    void OnProductGroupChosen(UINumberChangeEvent* event);
    void OnProductChosen(UINumberChangeEvent* event);
    void OnCropTypeChosen(UINumberChangeEvent* event);
    void OnVarietyChosen(UINumberChangeEvent* event);
    void OnTaskTyped(UIStringChangeEvent* event);
    void OnProductGroupTyped(UIStringChangeEvent* event);
    void OnProductTyped(UIStringChangeEvent* event);
    void OnCropTypeTyped(UIStringChangeEvent* event);
    void OnVarietyTyped(UIStringChangeEvent* event);
    void OnRateValueChanged(UINumberChangeEvent* event);
    void OnRateUnitChanged(UINumberChangeEvent* event);
    void OnNoteChanged(UIStringChangeEvent* event);
    void OnTotalsButton(UIButtonActivationEvent* event);
    void OnNextButton(UIButtonActivationEvent* event);

    KXIDListField m_taskList;
    KXIDListField m_productGroupList;
    KXIDListField m_productList;
    KXIDListField m_cropTypeList;
    KXIDListField m_varietyList;
    KXISODocTargetRate m_targetRate;
    UIStringInputField m_noteField;
    UIIntegerDisposition m_stateDisposition{0};
    std::int32_t m_state = 0;
    std::array<int, kSlots> m_lastIndex{-1, -1, -1, -1, -1};
    std::int32_t m_task = 0;
    std::int32_t m_productGroup = 0;
    std::int32_t m_product = 0;
    std::int32_t m_cropType = 0;
    std::int32_t m_variety = 0;
    TaskDataDisplayRecord m_rate;
    std::string m_note;
    TaskConfigDataObject* m_config = nullptr;
    TaskDataRunTimeObject* m_runTime = nullptr;
    bool m_databaseOpen = false;
    bool m_isoImplement = false;
    bool m_recording = false;
    bool m_productSide = true;
    bool m_cropSide = true;
    int m_refreshRequests = 0;
    std::array<std::uint32_t, 15> m_handlers{};
};
