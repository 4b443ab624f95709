#pragma once

#include "ImplementModel/ImplementElement.hpp"
#include "ImplementModel/ImplementSection.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One product channel of an implement: its rate elements (each created once,
// when the controller reports it has that value), its sections, whether it can
// take rates from a map and its on/off state. The meter owns its elements and
// sections.
class ImplementMeter {
public:
    ImplementMeter(std::int32_t number, std::int32_t kind, std::int32_t busType, std::int32_t representation,
                   const std::string& unitDomainId, std::int32_t lastValue);
    virtual ~ImplementMeter();
    ImplementMeter(const ImplementMeter&) = delete;
    ImplementMeter& operator=(const ImplementMeter&) = delete;

    // Each creates its element once and returns it; asking again is reported
    // and answers the element that exists. The control element starts
    // disabled until a prescription enables it.
    ImplementElement* CreateTargetElement(double maximum, double resolution);
    ImplementElement* CreateMeasuredElement(double maximum, double resolution);
    ImplementElement* CreateMeteredElement(double maximum, double resolution);
    ImplementElement* CreateControlElement(double maximum, double resolution);
    ImplementElement* CreatePresentationElement(double maximum, double resolution);

    ImplementSection* AddSection();
    void SetSectionsRequested(bool requested);

    // The source unit of the meter's rates, e.g. "g1ha-1".
    const std::string& GetMeterUofMDomainId() const { return UnitDomainId; }
    std::uint32_t GetMeterId() const { return MeterId; }
    bool IsOn() const;
    // The member tag of the meter state (5067, 5068, 5069); 0 while unset.
    std::uint32_t GetStateTag() const;

    std::uint32_t MeterId;
    std::int32_t MeterNumber;
    // Kind 4 (harvest) adds the turn-out percentage to the measured value.
    std::int32_t Kind;
    std::int32_t BusType;
    // Domain tag of the rate representation; families also choose the
    // display unit by it.
    std::int32_t Representation;
    std::string UnitDomainId;
    std::unique_ptr<ImplementElement> TargetElement;
    std::unique_ptr<ImplementElement> MeasuredElement;
    std::unique_ptr<ImplementElement> MeteredElement;
    std::unique_ptr<ImplementElement> ControlElement;
    std::unique_ptr<ImplementElement> PresentationElement;
    // Shared: an ISO device's section may belong to several of its meters.
    using SectionList = std::vector<std::shared_ptr<ImplementSection>>;
    SectionList Sections;
    std::int32_t MapControl;
    std::int32_t LastValue;
    DefinedTypeValue MeterState; // 1013: 5067 on, 5068 fault, 5069 off
    VariableNumber MeterWidth;   // representation 26, "mm"; unset until reported

private:
    ImplementElement* Create(std::unique_ptr<ImplementElement>& slot, double maximum, double resolution,
                             const char* existsText, const char* failedText);
};
