#pragma once

#include "ISO11783_Devices/DdiBinding.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCE_DETObject;
class TCE_DeviceConfigurationDescription;
class TCE_DeviceDescriptionObjectBase;

// Standard DDIs the analysis files (ISO 11783-11 data dictionary). Those
// the display only keeps for the device, without giving them a meaning of
// its own, are named by the place they take.
enum StandardDdi : std::uint16_t {
    DDI_SETPOINT_VOLUME_PER_AREA = 1,
    DDI_ACTUAL_VOLUME_PER_AREA = 2,
    DDI_SETPOINT_MASS_PER_AREA = 6,
    DDI_ACTUAL_MASS_PER_AREA = 7,
    DDI_SETPOINT_COUNT_PER_AREA = 11,
    DDI_ACTUAL_COUNT_PER_AREA = 12,
    DDI_ACTUAL_WORKING_WIDTH = 67,
    DDI_DEFAULT_WORKING_WIDTH = 68,
    DDI_MAXIMUM_WORKING_WIDTH = 70,
    DDI_BIN_CONTENT_71 = 71,
    DDI_ACTUAL_VOLUME_CONTENT = 72,
    DDI_MAXIMUM_VOLUME_CONTENT = 73,
    DDI_ACTUAL_MASS_CONTENT = 74,
    DDI_MAXIMUM_MASS_CONTENT = 75,
    DDI_ACTUAL_COUNT_CONTENT = 76,
    DDI_TOTAL_VOLUME = 80,
    DDI_TOTAL_MASS = 81,
    DDI_TOTAL_COUNT = 82,
    DDI_YIELD_TOTAL_COUNT = 91,
    DDI_RATE_GROUP_112 = 112,
    DDI_TOTAL_AREA = 116,
    DDI_EFFECTIVE_TOTAL_TIME = 119,
    DDI_SINGLE_121 = 121,
    DDI_DEVICE_ELEMENT_OFFSET_X = 134,
    DDI_DEVICE_ELEMENT_OFFSET_Y = 135,
    DDI_DEVICE_ELEMENT_OFFSET_Z = 136,
    DDI_ACTUAL_WORK_STATE = 141,
    DDI_CONNECTOR_TYPE = 157,
    DDI_SECTION_CONTROL_STATE = 160,
    DDI_CONDENSED_WORK_STATE_1_16 = 161,
    DDI_CONDENSED_WORK_STATE_241_256 = 176,
    DDI_BIN_178 = 178,
    DDI_ACTUAL_CULTURAL_PRACTICE = 179,
    DDI_PROPRIETARY_GROUP_180 = 180,
};

// The maker's own DDIs the analysis files.
enum ProprietaryDdi : std::uint16_t {
    DDI_OWN_CONDENSED_WORK_STATE_FIRST = 0xE000,
    DDI_OWN_CONDENSED_WORK_STATE_LAST = 0xE007,
    DDI_OWN_SINGLE = 0xE00B,
    DDI_OWN_DEVICE_VALUE = 0xE00E,
    DDI_OWN_GROUP_1 = 0xE013,
    DDI_OWN_GROUP_2 = 0xE015,
    DDI_OWN_GROUP_3 = 0xE018,
    DDI_OWN_GROUP_4 = 0xE017,
};

// A product rate: the element that first carried one of its DDIs, that
// element's work state, and the setpoint and actual bindings. The spacing
// group keeps its one binding as the setpoint.
struct DeviceRateGroup {
    std::uint16_t groupElement = ELEMENT_NONE;
    DdiBinding workState;
    DdiBinding setpoint;
    DdiBinding actual;
};

enum RateGroupIndex : std::size_t {
    RATE_GROUP_MASS = 0,
    RATE_GROUP_VOLUME = 1,
    RATE_GROUP_COUNT = 2,
    RATE_GROUP_SPACING = 3,
    RATE_GROUP_COUNT_OF_GROUPS = 4,
};

// An element of a branch: its number and its type.
struct BranchElement {
    std::uint16_t number = ELEMENT_NONE;
    std::uint32_t type = 0;
};

// One branch of the device element tree (a leaf element and its parents up
// to the device element): for every value the display understands the first
// binding that offered it.
struct DeviceStructureRecord {
    // The elements walked, the leaf first.
    std::vector<BranchElement> branch;

    // Section of the branch: the nearest section element.
    std::uint16_t sectionElement = ELEMENT_NONE;
    std::uint16_t unitCount = 0;
    DdiBinding sectionActualWidth;  // 67
    DdiBinding sectionMaximumWidth; // 70
    DdiBinding sectionDefaultWidth; // 68
    DdiBinding sectionWorkState;    // 141
    DdiBinding sectionOffsetX;      // 134
    DdiBinding sectionOffsetY;      // 135

    std::array<DeviceRateGroup, RATE_GROUP_COUNT_OF_GROUPS> rateGroups{};

    DdiBinding deviceValue; // 0xE00E

    // Mass content as a rate: first binding the maximum (75), second the
    // actual (74).
    DdiBinding contentMaximumMass; // 75
    DdiBinding contentActualMass;  // 74
    DdiBinding contentWorkState;

    // 81, 80, 82, 116, 119, 91
    std::array<DdiBinding, 6> totals{};

    // Working width of the device element: 67, 70, 68.
    std::array<DdiBinding, 3> deviceGeometry{};

    // 0xE013, 0xE015, 0xE018, 0xE017, 180
    std::array<DdiBinding, 5> proprietary{};

    std::uint16_t binElement = ELEMENT_NONE;
    std::string binDesignator;
    // 178, 71, 72, 73, 75, 76
    std::array<DdiBinding, 6> bin{};

    // Offsets X, Y, Z of the navigation reference element.
    std::array<DdiBinding, 3> navigationReference{};
    // Offsets X, Y, Z and the connector type of the connector element.
    std::array<DdiBinding, 4> connector{};

    // 121, 0xE00B
    std::array<DdiBinding, 2> single{};

    // Sections 1-16 ... 241-256 (161 to 176; the maker's 0xE000 to 0xE007
    // stand for the first eight).
    std::array<DdiBinding, 16> condensedWorkStates{};

    // The work state (141) met last on the branch, on any element.
    DdiBinding lastWorkState;
    DdiBinding sectionControl;    // 160
    DdiBinding deviceWorkState;   // 141 of the device element
    DdiBinding functionWorkState; // 179

    std::uint16_t deviceElement = ELEMENT_NONE;
    std::uint16_t navigationReferenceElement = ELEMENT_NONE;
    std::uint16_t connectorElement = ELEMENT_NONE;
};

// The analysis, as the device runs it over each branch.
void AnalyseElement(DeviceStructureRecord& record, const TCE_DETObject& element,
                    std::uint16_t manufacturerCode);
void ApplyElementRules(DeviceStructureRecord& record, const TCE_DETObject& element);
void ApplySlotRules(DeviceStructureRecord& record, const TCE_DETObject& element,
                    std::uint16_t manufacturerCode);
// False for an object that is neither a process data object nor a property.
bool ReadDdiSource(const TCE_DeviceDescriptionObjectBase& object, const TCE_DETObject& element,
                   std::uint16_t manufacturerCode, DdiSourceInfo& info);
// Offers one object to every slot rule.
void ApplySlotRules(DeviceStructureRecord& record, const DdiSourceInfo& info);

// One record per element without child elements, analysed from that element
// up to the device element with the device object's manufacturer code; a
// branch that never reaches a device element gives no record.
std::vector<DeviceStructureRecord> AnalyseDeviceDescription(const TCE_DeviceConfigurationDescription& pool);
