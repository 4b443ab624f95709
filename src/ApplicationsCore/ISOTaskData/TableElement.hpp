#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/ElementAttributeTable.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/UnknownElement.hpp"

// The shape of an element whose attributes are all in its letter table:
// reading, storing, reading back, writing and the reference check all run
// over the table. Derived gives kType, kCode, kTable, Attributes() and, when
// it has a name that must not be empty, RequiredName with kEmptyNameMessage. An element that owns children of a known kind, or has
// a rule of its own, hides LoadOwnedChildren, WriteOwnedChildren or
// ValidateMore.
template <typename Derived>
class TableElement : public BaseDataElement {
public:
    bool ReadXMLAttributes(const XMLPatternNode* node)
    {
        bool ok = true;
        m_elementType = Derived::kType;
        if (node != nullptr) {
            ReadParentFromNode(node);
            ok = ReadTableAttributes(Self(), *node, Derived::Attributes(), Derived::kType);
        }
        Validate(ok);
        return ok;
    }

    void LoadUnknownElements() { LoadChildElements(TASKDATA_UNKNOWN_ELEMENT_TABLE, GetElementId(), m_unknownElements); }

    void LoadChildren()
    {
        LoadUnknownElements();
        LoadUnknownAttributes();
        Self().LoadOwnedChildren();
    }

    bool CheckReferences() { return CheckTableReferences(Self(), Derived::Attributes()); }

    std::int32_t WriteXML(QBXMLWRTRElement* parent) override
    {
        if (parent == nullptr)
            return 1;
        QBXMLWRTRElement element;
        parent->AddChildElement(Derived::kCode, &element);
        LoadChildren();
        WriteUnknownAttributes(element, WriteTableAttributes(Self(), element, Derived::Attributes()));
        Self().WriteOwnedChildren(element);
        for (const auto& child : m_unknownElements)
            child->WriteXML(&element);
        element.Close();
        return 1;
    }

    void BuildInsertStatement(TaskDataStatement* dst) override
    {
        if (dst == nullptr)
            return;
        dst->Clear();
        // Most attributes take one value, a reference two, a date six:
        // twice the count is a first size that rarely has to grow.
        dst->Reserve(4 + 2 * Derived::Attributes().size());
        dst->Append("INSERT INTO ").Append(Derived::kTable).Append(" VALUES (");
        AppendBaseValues(*dst);
        AppendTableValues(Self(), *dst, Derived::Attributes());
        dst->Append(");");
    }

    void ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row) override
    {
        if (result == nullptr)
            return;
        ReadBaseCells(*result, row);
        ReadTableCells(Self(), *result, row, Derived::Attributes());
    }

    // The name's length is tested, not whether it was given; an element
    // without a name has only its id checked.
    void Validate(bool& ok) override
    {
        if (m_elementIdValue == 0 || m_elementType != Derived::kType) {
            AddImportError(IMPORT_ERROR_VALIDATION, Derived::kType, "Invalid element id", m_elementIdValue);
            ok = false;
        }
        if constexpr (requires(Derived& element) { element.RequiredName(); }) {
            if (Self().RequiredName().value.empty()) {
                AddImportError(IMPORT_ERROR_VALIDATION, Derived::kType, Derived::kEmptyNameMessage,
                               m_elementIdValue);
                ok = false;
            }
        }
        Self().ValidateMore(ok);
    }

    const std::vector<std::unique_ptr<UnknownElement>>& GetUnknownElements() const { return m_unknownElements; }

protected:
    TableElement() = default;

    void LoadOwnedChildren() {}
    void WriteOwnedChildren(QBXMLWRTRElement&) {}
    void ValidateMore(bool&) {}

    // Setters keep a text up to its first NUL and mark it set.
    static void Set(OptionalValue<std::string>& field, const std::string& value) { field = {TextUpToNul(value), true}; }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    std::vector<std::unique_ptr<UnknownElement>> m_unknownElements;
};
