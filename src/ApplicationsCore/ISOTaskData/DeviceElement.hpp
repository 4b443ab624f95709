#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DevicePropertyElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"

// A device (DVC) under the root: one implement or controller, known by its
// working set master's NAME and the labels of its device description. Its
// elements, process data, properties and value presentations all stand
// directly under it. The NAME and labels are stored as 16 hexadecimal digits,
// which is what lookups of a stored device compare; a file carries the labels
// with 14.
class DeviceElement : public TableElement<DeviceElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DVC_ELEMENT_TYPE;
    static constexpr char kCode[] = "DVC";
    static constexpr const char* kTable = TASKDATA_DVC_ELEMENT_TABLE;

    DeviceElement() = default;

    static ElementAttributeTable<DeviceElement> Attributes();

    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetSoftwareVersion(const std::string& value) { Set(m_softwareVersion, value); }
    OptionalValue<std::string> GetSoftwareVersion() const { return m_softwareVersion; }
    // The NAME as one number, self-configurable address in bit 63.
    void SetWorkingSet(std::uint64_t name) { m_workingSet = {name, true}; }
    OptionalValue<std::uint64_t> GetWorkingSet() const { return m_workingSet; }
    void SetSerialNumber(const std::string& value) { Set(m_serialNumber, value); }
    OptionalValue<std::string> GetSerialNumber() const { return m_serialNumber; }
    // The 7 label bytes, the first most significant.
    void SetStructureLabel(std::uint64_t label) { m_structureLabel = {label, true}; }
    OptionalValue<std::uint64_t> GetStructureLabel() const { return m_structureLabel; }
    void SetLocalizationLabel(std::uint64_t label) { m_localizationLabel = {label, true}; }
    OptionalValue<std::uint64_t> GetLocalizationLabel() const { return m_localizationLabel; }

    void LoadDeviceElements() { m_elements.Load(GetElementId()); }
    void LoadProcessData() { m_processData.Load(GetElementId()); }
    void LoadProperties() { m_properties.Load(GetElementId()); }
    void LoadValuePresentations() { m_presentations.Load(GetElementId()); }
    std::vector<DeviceElementElement*> GetDeviceElements() const { return m_elements.Get(); }
    std::vector<DeviceProcessDataElement*> GetProcessData() const { return m_processData.Get(); }
    std::vector<DevicePropertyElement*> GetProperties() const { return m_properties.Get(); }
    std::vector<DeviceValuePresentationElement*> GetValuePresentations() const { return m_presentations.Get(); }
    void AddDeviceElement(std::unique_ptr<DeviceElementElement> element) { m_elements.Add(std::move(element)); }
    void AddProcessData(std::unique_ptr<DeviceProcessDataElement> data) { m_processData.Add(std::move(data)); }
    void AddProperty(std::unique_ptr<DevicePropertyElement> property) { m_properties.Add(std::move(property)); }
    void AddValuePresentation(std::unique_ptr<DeviceValuePresentationElement> presentation)
    {
        m_presentations.Add(std::move(presentation));
    }

    void LoadOwnedChildren()
    {
        LoadDeviceElements();
        LoadProcessData();
        LoadProperties();
        LoadValuePresentations();
    }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const
    {
        m_elements.Write(element);
        m_processData.Write(element);
        m_properties.Write(element);
        m_presentations.Write(element);
    }

private:
    OptionalValue<std::string> m_designator;
    OptionalValue<std::string> m_softwareVersion;
    OptionalValue<std::uint64_t> m_workingSet;
    OptionalValue<std::string> m_serialNumber;
    OptionalValue<std::uint64_t> m_structureLabel;
    OptionalValue<std::uint64_t> m_localizationLabel;
    OwnedChildren<DeviceElementElement> m_elements;
    OwnedChildren<DeviceProcessDataElement> m_processData;
    OwnedChildren<DevicePropertyElement> m_properties;
    OwnedChildren<DeviceValuePresentationElement> m_presentations;
};
