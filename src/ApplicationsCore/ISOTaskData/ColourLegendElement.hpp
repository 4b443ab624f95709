#pragma once

#include <memory>
#include <vector>

#include "ISOTaskData/ColourRangeElement.hpp"
#include "ISOTaskData/DesignatedElement.hpp"

// A colour legend (CLD), directly under the root: a default colour and the
// colour ranges it owns.
class ColourLegendElement : public TableElement<ColourLegendElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CLD_ELEMENT_TYPE;
    static constexpr char kCode[] = "CLD";
    static constexpr const char* kTable = TASKDATA_CLD_ELEMENT_TABLE;

    ColourLegendElement() = default;

    static ElementAttributeTable<ColourLegendElement> Attributes();

    void SetDefaultColour(std::uint8_t colour) { m_defaultColour = {colour, true}; }
    OptionalValue<std::uint8_t> GetDefaultColour() const { return m_defaultColour; }

    // The ranges stay the legend's, until its next load.
    std::vector<ColourRangeElement*> GetColourRanges() const { return m_ranges.Get(); }
    void AddColourRange(std::unique_ptr<ColourRangeElement> range) { m_ranges.Add(std::move(range)); }
    void LoadColourRanges() { m_ranges.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadColourRanges(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_ranges.Write(element); }

private:
    OptionalValue<std::uint8_t> m_defaultColour;
    OwnedChildren<ColourRangeElement> m_ranges;
};
