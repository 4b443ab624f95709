#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/BaseDataElement.hpp"

// An XML element of TASKDATA.XML that no class recognises: its name, every
// attribute and its own nested unrecognised elements are kept and written
// back under the same parent, after the parent's recognised children. Text
// content and the position among recognised siblings are not kept.
class UnknownElement : public BaseDataElement {
public:
    UnknownElement() = default;
    ~UnknownElement() override = default;

    bool ReadXMLAttributes(const XMLPatternNode* node);
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name);
    // Nested unknown elements, then the attributes.
    void LoadChildren();
    void LoadUnknownElements();
    const std::vector<std::unique_ptr<UnknownElement>>& GetUnknownElements() const { return m_unknownElements; }

    std::int32_t WriteXML(QBXMLWRTRElement* parent) override;
    void BuildInsertStatement(TaskDataStatement* dst) override;
    void ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row) override;
    // An empty name fails, without a message.
    void Validate(bool& ok) override;

private:
    std::string m_name;
    std::vector<std::unique_ptr<UnknownElement>> m_unknownElements;
};
