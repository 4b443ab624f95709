#pragma once

#include "ISO11783_Devices/DeviceStructureRecord.hpp"
#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceOperations.hpp"
#include "ISO11783_Devices/IsoImplementProfile.hpp"
#include "ImplementModel/ImplementBase.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ISO_DeviceCondensedWorkState;
class ISO_DeviceFunction;
class ISO_DeviceMeter;
class ISO_DeviceSection;
class TCE_DeviceConfigurationDescription;
class TCE_Interface;

// Bits of the result of a build. The manager deletes a device that returns
// one of the fatal ones and turns the others into notices for the operator.
enum ISO_DeviceBuildFlag : std::uint32_t {
    ISO_BUILD_NO_CHAINS = 0x1,
    ISO_BUILD_NO_METER = 0x2,
    ISO_BUILD_NO_WIDTH = 0x4,
    ISO_BUILD_SECTIONS_DISCARDED = 0x10,
    ISO_BUILD_TOO_MANY_SECTIONS = 0x20,
    ISO_BUILD_SECTION_WITHOUT_WIDTH = 0x80,
    ISO_BUILD_SECTION_WITHOUT_OFFSET = 0x100,
    ISO_BUILD_PRODUCT_FORM_MISMATCH = 0x200,
    ISO_BUILD_NO_FUNCTION = 0x400,
};
constexpr std::uint32_t ISO_BUILD_FATAL =
    ISO_BUILD_NO_CHAINS | ISO_BUILD_NO_METER | ISO_BUILD_TOO_MANY_SECTIONS;

// An implement that is a task-controller working set: built once from its
// activated device description into the implement model's sections and
// meters, with the functions and condensed work-state groups that switch
// them, and fed from then on by the working set's process data.
class ISO_Device : public ImplementBase, public ISO_DeviceOperations {
public:
    // A condensed work state carries 16 sections; the build takes at most one.
    static constexpr std::size_t kMaxSections = 16;
    static constexpr std::uint32_t kTimerPeriodMs = 200;
    // 6 s of timer ticks from activation to configured.
    static constexpr std::uint8_t kSettleTicks = 30;

    ISO_Device(TCE_Interface* engine, std::uint8_t node);
    ~ISO_Device() override;

    // Called once, right after construction. The description is only read
    // while this runs.
    std::uint32_t BuildFromDeviceDescription(const TCE_DeviceConfigurationDescription& description,
                                             const IsoImplementProfile& profile);

    std::string GetName() const { return m_name; }
    std::uint8_t GetNode() const { return m_handler.GetWorkingSet(); }
    bool IsDeviceSection() const { return m_deviceSection; }
    bool IsWorkStateOn() const { return m_workStateOn; }
    // Right end minus left end of the sections (mm), the centre line always
    // inside; 0 without sections.
    std::int64_t GetSectionExtent() const;
    void ApplyImplementWidth(std::int32_t mm);

    ISO_DeviceMeter* FindMeterByElement(std::uint16_t element) const;
    ISO_DeviceMeter* FindIsoMeterById(std::uint32_t id) const;
    ISO_DeviceSection* FindSectionByElement(std::uint16_t element) const;
    ISO_DeviceSection* FindSectionById(std::uint32_t id) const;
    ISO_DeviceCondensedWorkState* FindCondensedWorkState(std::uint16_t element, std::uint16_t ddi) const;
    ISO_DeviceFunction* FindFunctionByElement(std::uint16_t element) const;
    ISO_DeviceFunction* FindFunctionOfMeter(std::uint32_t meterId) const;

    // In lateral order once built.
    const std::vector<ISO_DeviceSection*>& GetSections() const { return m_sections; }
    const std::vector<ISO_DeviceFunction*>& GetFunctions() const { return m_functions; }
    const std::map<std::uint32_t, std::unique_ptr<ISO_DeviceCondensedWorkState>>&
    GetCondensedWorkStates() const
    {
        return m_condensedWorkStates;
    }
    ISO_DeviceDataUpdateHandler& GetHandler() { return m_handler; }

    // The working set's task status: measurements start once its task runs
    // and the device is activated.
    void SetWorkingSetTaskStatus(std::int32_t status);
    bool IsActivated() const { return m_activated; }

    // ImplementBase
    int SetUnitSystem(const char* name, bool notify) override;
    void HandleSectionCommand(const std::uint8_t* command) override;
    void OnSectionControlStateChange() override;
    void OnTimer(std::uint32_t timerId) override;
    void RestartConfiguration() override {}
    // Activation by the manager; the device reports itself configured once
    // its working set has had time to answer the first requests.
    void ConfigurationComplete() override;
    // Deactivation: what was built stays for a later activation.
    void Reset() override;
    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;

    // ISO_DeviceOperations
    void OnSectionValue(ISO_DeviceSection& section, BindingKind kind, std::int32_t value) override;
    void SetDeviceWorkState(std::int32_t value) override;
    void SetDeviceValue(std::int32_t value) override;
    void OnFunctionWorkState(ISO_DeviceFunction& function, std::int32_t value) override;
    void SetSectionWorkState(ISO_DeviceSection& section, std::int32_t value) override;
    bool IsWorking() const override { return m_workStateOn; }
    void OnTaskStatus(std::uint32_t status) override
    {
        SetWorkingSetTaskStatus(static_cast<std::int32_t>(status));
    }

    bool Controllable = false;

private:
    struct MeterDescription;
    static const MeterDescription kMeterDescriptions[RATE_GROUP_COUNT_OF_GROUPS];

    void InitDeviceWorkState();
    void BuildSections();
    void SetWorkingWidth();
    void BuildDeviceSection();
    void BuildFunctions(std::int32_t productForm);
    void BuildMeters();
    ISO_DeviceMeter* CreateMeter(const DeviceRateGroup& group, const MeterDescription& description,
                                 std::int32_t number, std::int32_t productForm);
    void LinkMeter(ISO_DeviceSection* section, ISO_DeviceMeter* meter, ISO_DeviceFunction* function);
    void LinkMetersBesideSections();
    // The function or device element nearest the element, the element
    // itself included; ELEMENT_NONE when no branch holds it.
    std::uint16_t NearestFunction(std::uint16_t element) const;
    void BuildCondensedWorkStates();
    void SortSections();
    void UpdateSectionControlCapability();
    void CheckFunctions();
    void SubscribeProcessData();
    void DeleteSections();
    // The implement model's view of each meter's sections, in lateral order.
    void ShareSectionsWithMeters();

    ISO_DeviceFunction* FunctionOf(const DeviceStructureRecord& chain) const;
    ISO_DeviceSection* SectionOf(const DeviceStructureRecord& chain) const;
    void EnterSection(std::unique_ptr<ISO_DeviceSection> section, std::uint16_t element);

    std::int32_t m_workingSetTaskStatus = 0;
    TCE_Interface* const m_engine;
    std::string m_name;
    bool m_deviceSection = false;
    ISO_DeviceDataUpdateHandler m_handler;
    std::vector<DeviceStructureRecord> m_chains;
    std::uint32_t m_flags = 0;
    IsoImplementProfile m_profile;
    std::map<std::uint16_t, ISO_DeviceMeter*> m_metersByElement;
    std::map<std::uint16_t, ISO_DeviceSection*> m_sectionsByElement;
    std::map<std::uint32_t, ISO_DeviceSection*> m_sectionsById;
    std::map<std::uint32_t, std::unique_ptr<ISO_DeviceCondensedWorkState>> m_condensedWorkStates;
    std::map<std::uint16_t, std::unique_ptr<ISO_DeviceFunction>> m_functionsByElement;
    std::map<std::uint32_t, ISO_DeviceMeter*> m_metersById;
    std::map<std::uint32_t, ISO_DeviceFunction*> m_functionOfMeter;
    DdiBinding m_deviceWorkState;
    bool m_workStateOn = true;
    DdiBinding m_deviceWidth;
    bool m_sectionControlCheck = false;
    std::vector<ISO_DeviceFunction*> m_functions;
    std::vector<std::shared_ptr<ISO_DeviceSection>> m_ownedSections;
    std::vector<ISO_DeviceSection*> m_sections;
    std::uint8_t m_settleTicks = 0;
    bool m_activated = false;
};
