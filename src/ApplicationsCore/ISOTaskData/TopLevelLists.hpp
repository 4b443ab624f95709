#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"

// The lists of top-level elements a container (the document's root, an
// external file's contents) owns, one per kind: loaded from their tables with
// the container as parent, all before the first is written, and written in
// the order the kinds are given.
template <typename... Elements>
class TopLevelLists {
public:
    void Load(ElementRef owner)
    {
        std::apply([owner](auto&... list) { (list.Load(owner), ...); }, m_lists);
    }
    void Write(QBXMLWRTRElement& element) const
    {
        std::apply([&element](const auto&... list) { (list.Write(element), ...); }, m_lists);
    }
    // The elements stay the container's, until its next load.
    template <typename Element>
    std::vector<Element*> Get() const
    {
        return std::get<OwnedChildren<Element>>(m_lists).Get();
    }
    template <typename Element>
    void Add(std::unique_ptr<Element> element)
    {
        std::get<OwnedChildren<Element>>(m_lists).Add(std::move(element));
    }

private:
    std::tuple<OwnedChildren<Elements>...> m_lists;
};
