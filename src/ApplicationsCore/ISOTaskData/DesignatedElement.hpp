#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/TableElement.hpp"

// An element that is nothing but its id and its designator (B). Derived
// gives kType, kCode, kTable, the ISO names kIdName and kDesignatorName, and
// kDesignatorLimit, the longest designator a file may give.
template <typename Derived>
class DesignatedElement : public TableElement<Derived> {
public:
    static constexpr char kEmptyNameMessage[] = "Designator attribute is empty";

    static ElementAttributeTable<Derived> Attributes()
    {
        using Kind = ElementAttributeKind;
        static const std::array<ElementAttribute<Derived>, 2> kRows{{
            {"A", Derived::kIdName, "ElementIdValue", Kind::XmlId, true, Derived::kType, 0},
            {"B", Derived::kDesignatorName, "Designator", Kind::Text, true, 0, Derived::kDesignatorLimit,
             &DesignatedElement::m_designator},
        }};
        return kRows;
    }
    const OptionalValue<std::string>& RequiredName() const { return m_designator; }

    // No length is checked here: the limit holds for files only.
    void SetDesignator(const std::string& value) { this->Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }

protected:
    DesignatedElement() = default;

    OptionalValue<std::string> m_designator;
};

// Children of one known kind that an element owns: loaded from their table by
// their parent, handed out as plain pointers the owner keeps, and written in
// the order they were loaded.
template <typename Child>
class OwnedChildren {
public:
    void Load(ElementRef parent) { LoadChildElements(Child::kTable, parent, m_children); }
    void Write(QBXMLWRTRElement& element) const
    {
        for (const auto& child : m_children)
            child->WriteXML(&element);
    }
    std::vector<Child*> Get() const
    {
        std::vector<Child*> children;
        for (const auto& child : m_children)
            children.push_back(child.get());
        return children;
    }
    void Add(std::unique_ptr<Child> child)
    {
        if (child)
            m_children.push_back(std::move(child));
    }
    // The first loaded, null when there is none.
    Child* First() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    // This child alone, or none.
    void Replace(std::unique_ptr<Child> child)
    {
        m_children.clear();
        Add(std::move(child));
    }

private:
    std::vector<std::unique_ptr<Child>> m_children;
};

// At most one child of a known kind: held only when exactly one row stands
// under its owner, so that a second row never makes the owner write two.
template <typename Child>
class SingleOwnedChild {
public:
    void Load(ElementRef parent)
    {
        m_child.reset();
        std::vector<std::unique_ptr<Child>> rows;
        LoadChildElements(Child::kTable, parent, rows);
        if (rows.size() == 1)
            m_child = std::move(rows.front());
    }
    void Write(QBXMLWRTRElement& element) const
    {
        if (m_child)
            m_child->WriteXML(&element);
    }
    Child* Get() const { return m_child.get(); }
    void Set(std::unique_ptr<Child> child) { m_child = std::move(child); }

private:
    std::unique_ptr<Child> m_child;
};
