#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/ExternalFileContentsElement.hpp"
#include "ISOTaskData/ExternalFileReferenceElement.hpp"

// The root of the task data ("ISO11783_TaskData", type 24, always id 1): the
// document's seven attributes in a row of its own, and everything that hangs
// from it. A root lives for one job: reading the document element of an
// import, writing the whole database into the document element of an export,
// or storing the default root when there was nothing to import.
class TaskDataElement : public BaseDataElement {
public:
    static constexpr std::int32_t kType = TASKDATA_ROOT_ELEMENT_TYPE;
    static constexpr std::int32_t kIdValue = 1;
    static constexpr const char* kTable = TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE;
    // The origin of a root nobody gave one; it is never written.
    static constexpr std::int32_t kDataTransferOriginNotSet = 3;
    // Files of every version up to this one are read: what the display does
    // not know of a later version is kept as unknown elements and attributes.
    static constexpr std::uint8_t kNewestVersionMajor = 4;
    // Makes this the root the display stores itself when it has none: id
    // 1, version 2.0, the display as management software and task
    // controller, data from the task controller (origin 2).
    void SetDisplayAttributes();

    // The export's order of the top-level kinds.
    using Lists = TopLevelLists<CodedCommentElement, CodedCommentGroupElement, ColourLegendElement, CropTypeElement,
                                CulturalPracticeElement, CustomerElement, FarmElement, DeviceElement,
                                OperationTechniqueElement, PartfieldElement, ProductElement, ProductGroupElement,
                                TaskElement, ValuePresentationElement, WorkerElement, ExternalFileReferenceElement>;

    TaskDataElement() = default;

    static ElementAttributeTable<TaskDataElement> Attributes();

    // Every attribute is read and every fault reported before the result.
    bool ReadXMLAttributes(const XMLPatternNode* node);
    // Writes into the given, already opened document element: the stored root
    // row's attributes, then every element reachable from it. Holds no lock
    // while a child writes; the caller must hold none.
    std::int32_t WriteXML(QBXMLWRTRElement* documentElement) override;
    void BuildInsertStatement(TaskDataStatement* dst) override;
    void ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row) override;
    void Validate(bool& ok) override;
    // The unknown elements and attributes and every list, for the root's own
    // type and id.
    void LoadChildren();

    void SetVersionMajor(std::uint8_t value) { m_versionMajor = {value, true}; }
    OptionalValue<std::uint8_t> GetVersionMajor() const { return m_versionMajor; }
    void SetVersionMinor(std::uint8_t value) { m_versionMinor = {value, true}; }
    OptionalValue<std::uint8_t> GetVersionMinor() const { return m_versionMinor; }
    void SetManagementSoftwareManufacturer(const std::string& value) { Set(m_managementSoftwareManufacturer, value); }
    OptionalValue<std::string> GetManagementSoftwareManufacturer() const { return m_managementSoftwareManufacturer; }
    void SetManagementSoftwareVersion(const std::string& value) { Set(m_managementSoftwareVersion, value); }
    OptionalValue<std::string> GetManagementSoftwareVersion() const { return m_managementSoftwareVersion; }
    void SetTaskControllerManufacturer(const std::string& value) { Set(m_taskControllerManufacturer, value); }
    OptionalValue<std::string> GetTaskControllerManufacturer() const { return m_taskControllerManufacturer; }
    void SetTaskControllerVersion(const std::string& value) { Set(m_taskControllerVersion, value); }
    OptionalValue<std::string> GetTaskControllerVersion() const { return m_taskControllerVersion; }
    void SetDataTransferOrigin(std::int32_t value) { m_dataTransferOrigin = value; }
    std::int32_t GetDataTransferOrigin() const { return m_dataTransferOrigin; }

    // The elements stay the root's, until its next load.
    template <typename Element>
    std::vector<Element*> Get() const
    {
        return m_lists.Get<Element>();
    }
    template <typename Element>
    void Add(std::unique_ptr<Element> element)
    {
        m_lists.Add(std::move(element));
    }
    const std::vector<std::unique_ptr<UnknownElement>>& GetUnknownElements() const { return m_unknownElements; }

private:
    static void Set(OptionalValue<std::string>& field, const std::string& value) { field = {TextUpToNul(value), true}; }
    // Back to a new root's state: no id, nothing set, no origin.
    void Clear();

    std::vector<std::unique_ptr<UnknownElement>> m_unknownElements;
    OptionalValue<std::uint8_t> m_versionMajor;
    OptionalValue<std::uint8_t> m_versionMinor;
    OptionalValue<std::string> m_managementSoftwareManufacturer;
    OptionalValue<std::string> m_managementSoftwareVersion;
    OptionalValue<std::string> m_taskControllerManufacturer;
    OptionalValue<std::string> m_taskControllerVersion;
    std::int32_t m_dataTransferOrigin = kDataTransferOriginNotSet;
    Lists m_lists;
};
