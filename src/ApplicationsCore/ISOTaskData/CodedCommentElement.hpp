#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ISOTaskData/CodedCommentListValueElement.hpp"
#include "ISOTaskData/TableElement.hpp"

// A coded comment (CCT), directly under the root: a comment the operator
// picks, with its scope, its group and the values it offers.
class CodedCommentElement : public TableElement<CodedCommentElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CCT_ELEMENT_TYPE;
    static constexpr char kCode[] = "CCT";
    static constexpr const char* kTable = TASKDATA_CCT_ELEMENT_TABLE;
    static constexpr char kEmptyNameMessage[] = "Designator attribute is empty";
    // A scope of 4 was not given: it is never written.
    static constexpr std::int32_t kUngivenScope = 4;

    CodedCommentElement() = default;

    static ElementAttributeTable<CodedCommentElement> Attributes();
    const OptionalValue<std::string>& RequiredName() const { return m_designator; }

    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetScope(std::int32_t scope) { m_scope = scope; }
    std::int32_t GetScope() const { return m_scope; }
    void SetGroupIdRef(std::int32_t type, std::int32_t idValue) { m_groupIdRef = {type, idValue}; }
    ElementRef GetGroupIdRef() const { return m_groupIdRef; }

    // The list values stay the coded comment's, until its next load.
    std::vector<CodedCommentListValueElement*> GetListValues() const { return m_listValues.Get(); }
    void AddListValue(std::unique_ptr<CodedCommentListValueElement> value) { m_listValues.Add(std::move(value)); }
    void LoadListValues() { m_listValues.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadListValues(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_listValues.Write(element); }
    // Only the scopes ISO 11783-10 defines: 1, 2 and 3.
    void ValidateMore(bool& ok);

private:
    OptionalValue<std::string> m_designator;
    std::int32_t m_scope = kUngivenScope;
    ElementRef m_groupIdRef;
    OwnedChildren<CodedCommentListValueElement> m_listValues;
};
