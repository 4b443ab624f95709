#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QBXMLWRTRElement;
class TaskDataStatement;
class XMLPatternNode;
struct TaskDataQueryResult;

// {element type number, element id value}: an element's identity, its
// parent's, and every reference attribute. Not set while the type is 0.
struct ElementRef {
    std::int32_t type = 0;
    std::int32_t id = 0;

    bool IsSet() const { return type != 0; }
    bool operator==(const ElementRef&) const = default;
};

// An optional attribute: its value and whether the file or a setter gave one.
template <typename T>
struct OptionalValue {
    T value{};
    bool isSet = false;
};

// An XML attribute the element's class does not define, kept and written back.
struct UnknownAttribute {
    std::string Name;
    std::string Value;
};

// The attributes the import puts on a node of the parsed tree once it has
// stored its element, so that the node's children find their parent.
inline constexpr char TASKDATA_VENDOR_ELEMENT_ID[] = "Quenby_DB_ElementId";
inline constexpr char TASKDATA_VENDOR_ELEMENT_TYPE[] = "Quenby_DB_ElementType";

// The base of every task data element class: a short-lived view of one row of
// its table or one element of TASKDATA.XML. The database is the store; an
// object loads its children and unknown attributes when it writes itself.
// Loaders take their own accessor, so callers must hold none.
class BaseDataElement {
public:
    BaseDataElement() = default;
    virtual ~BaseDataElement() = default;
    BaseDataElement(const BaseDataElement&) = delete;
    BaseDataElement& operator=(const BaseDataElement&) = delete;

    // Writes the element under parent (nothing with a null parent); 1.
    virtual std::int32_t WriteXML(QBXMLWRTRElement* parent) = 0;
    // Replaces dst by the element's INSERT; nothing with a null dst.
    virtual void BuildInsertStatement(TaskDataStatement* dst) = 0;
    // From data row 1..rowCount of the result; nothing with a null result.
    virtual void ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row) = 0;
    // Clears ok (never sets it) and reports each rule that fails.
    virtual void Validate(bool& ok) = 0;

    void SetElementTypeAndId(std::int32_t type, std::int32_t idValue);
    ElementRef GetElementId() const { return {m_elementType, m_elementIdValue}; }
    void SetParentTypeAndId(std::int32_t type, std::int32_t idValue);
    ElementRef GetParentId() const { return {m_parentType, m_parentIdValue}; }

    std::uint32_t GetUnknownAttributeCount() const { return static_cast<std::uint32_t>(m_unknownAttributes.size()); }
    const std::vector<UnknownAttribute>& GetUnknownAttributes() const { return m_unknownAttributes; }
    // Name and value end at their first NUL.
    void AddUnknownAttribute(UnknownAttribute attribute);
    // Nothing when dst is null or the index is not below the count.
    void BuildUnknownAttributeInsertStatement(TaskDataStatement* dst, std::uint32_t index) const;
    // Replaces the list by the attributes stored for this element, in the
    // order they were stored.
    void LoadUnknownAttributes();

    // Whether a node attribute is one of the import's own: a file's copy is
    // dropped (and logged), never kept as an unknown attribute.
    bool IsVendorAttributeName(const char* name) const;

protected:
    // The parent pair from the vendor attributes of the node's parent; 0, 0
    // without them.
    void ReadParentFromNode(const XMLPatternNode* node);
    // The four common columns, each followed by ", ".
    void AppendBaseValues(TaskDataStatement& statement) const;
    // Cells 0 to 3 of the row.
    void ReadBaseCells(const TaskDataQueryResult& result, std::int32_t row);
    // Skips (and logs) an attribute without a name or with a name already
    // written on the element: a database copied from elsewhere may hold one,
    // and a file with a name twice is not XML.
    void WriteUnknownAttributes(QBXMLWRTRElement& element, std::vector<std::string> written) const;

    std::int32_t m_elementType = 0;
    std::int32_t m_elementIdValue = 0;
    std::int32_t m_parentType = 0;
    std::int32_t m_parentIdValue = 0;
    std::vector<UnknownAttribute> m_unknownAttributes;
};

// The rows of a child table whose parent is the given element, in the order
// the file numbered them: positive ids ascending, then the ids handed out on
// the display (-1, -2, ...). Each row fills a new Child; the list is replaced.
void LoadChildRows(const char* childTable, ElementRef parent,
                   const std::function<void(const TaskDataQueryResult&, std::int32_t row)>& takeRow);

template <typename Child>
void LoadChildElements(const char* childTable, ElementRef parent, std::vector<std::unique_ptr<Child>>& children)
{
    children.clear();
    LoadChildRows(childTable, parent, [&children](const TaskDataQueryResult& result, std::int32_t row) {
        auto child = std::make_unique<Child>();
        child->ReadFromTableRow(&result, row);
        children.push_back(std::move(child));
    });
}
