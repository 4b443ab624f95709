#pragma once

#include "MappingEngine/MECellGrid.hpp"
#include "MappingEngine/MEGeometry.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cstdint>
#include <vector>

// The coverage of one path layer: a path of swath lines across the
// implement's width, split into up to 16 sections. Step k is the strip
// between swath lines k and k + 1 and carries one value per section, coloured
// through the legend; the cell index lets a drawing visit only what the view
// shows.
class MESectionCellGrid : public MECellGrid {
public:
    static constexpr std::int32_t kMaxSections = 16;
    static constexpr std::int32_t kMaxLegend = 16;
    static constexpr std::int32_t kVersion = 2;
    static constexpr std::uint8_t kSingleColour = 9;
    static constexpr std::uint8_t kMarkColour = 214;
    static constexpr std::uint8_t kNoColour = 255;
    // Status bits of a step's section.
    static constexpr std::uint8_t kMarkBit = 0x01;
    static constexpr std::uint8_t kNotDrawnBit = 0x02;

    struct Sections {
        std::int32_t count = 1;
        float swathWidth = 0.0f;
        float left[kMaxSections] = {};   // fractions of the swath width from its left end
        float right[kMaxSections] = {};
    };
    struct SectionEdge {
        float left;  // metres from the left end
        float right;
    };
    struct LegendEntry {
        float lower;
        float upper;
        std::uint8_t colour;
    };
    struct SwathLine {
        float leftX, leftY, rightX, rightY;
    };

    MESectionCellGrid(const Sections& sections, std::uint8_t coverageColour, float cellSize,
                      std::int32_t cellCapacity, std::int32_t intervalCapacity, std::int32_t requestedPoints);

    void Clear() override;
    bool Draw(MEView& view, VTGALWin32& surface) override;
    void Dump() const override;

    // Whether every array could be allocated and the section count is 1..16.
    bool IsUsable() const { return m_usable; }

    bool AddPoint(float x, float y, std::int32_t valueCount, const float* values, bool headingGiven, float headingX,
                  float headingY, std::uint32_t mark);
    bool EndRun();
    bool SetSingleSectionWidth(float width);
    bool SetSections(float width, std::int32_t count, const SectionEdge* edges);
    bool SetLegend(const LegendEntry* entries, std::int32_t count);
    void SetSingleColourMode(bool on) { m_singleColour = on; }
    void SetShowMarks(bool on) { m_showMarks = on; }
    void SetLivePosition(float x, float y, bool headingGiven, float headingX, float headingY);

    bool DrawLiveStep(MEView& view, VTGALWin32& surface);
    bool DrawRange(MEView& view, VTGALWin32& surface, std::int32_t firstStep, std::int32_t endStep);

    MEExtent GetExtent() const;
    MEPoint GetLastPosition() const { return m_lastPosition; }
    std::int32_t GetSteps() const { return m_steps; }
    std::int32_t GetPointCapacity() const { return m_pointCapacity; }
    std::int32_t GetSectionCount() const { return m_sections.count; }
    float GetSwathWidth() const { return m_sections.swathWidth; }
    const SwathLine& GetSwathLine(std::int32_t index) const { return m_swathLines[static_cast<std::size_t>(index)]; }
    std::uint8_t GetStatus(std::int32_t step, std::int32_t section) const;
    float GetValue(std::int32_t step, std::int32_t section) const;

    // The coverage record, version 2; Load also reads version 1.
    bool Store(MEByteSink& sink) const;
    bool Load(MEByteSource& source);

private:
    static std::int32_t CapacityFor(std::int32_t requested, std::int32_t sections);
    bool AllocateSteps();
    std::uint8_t Classify(std::uint8_t status, float value) const;
    void ClassifyAll();
    std::uint8_t ColourOf(std::uint8_t status) const;
    // The step from the last values, its mark and classification.
    void StoreStep(std::int32_t step, std::uint32_t mark, bool writeValues);
    void DrawStep(MEView& view, VTGALWin32& surface, std::int32_t step, bool runs);
    void DrawQuad(MEView& view, VTGALWin32& surface, const MEPoint quad[4], std::uint8_t colour) const;
    bool IsDrawn(std::uint8_t status) const { return (status & kNotDrawnBit) == 0; }
    static MEPoint Along(const SwathLine& line, float fraction);

    bool LoadVersion1(MEByteSource& source);
    bool LoadVersion2(MEByteSource& source);
    bool ReadCoverageColorIndex(MEByteSource& source);
    bool ReadNumberOfPoints(MEByteSource& source);
    bool Read2DummyBools(MEByteSource& source);
    bool ReadLegend(MEByteSource& source);
    bool ReadPoints(MEByteSource& source);
    bool ReadSectionInterval(MEByteSource& source);
    bool ReadValues(MEByteSource& source);
    bool ReadColorInfo(MEByteSource& source);

    bool m_usable = false;
    Sections m_sections;
    std::uint8_t m_coverageColour;
    MEPoint m_lastPosition;
    bool m_firstPointPending = true;
    MEPoint m_livePosition;
    MEPoint m_liveHeading;
    bool m_liveHeadingGiven = false;
    MEPoint m_lastMovement;
    float m_lastValues[kMaxSections] = {};
    bool m_swathLinePending = false;
    bool m_allSectionsOff = true;
    std::vector<std::uint8_t> m_drawStamps;
    std::int32_t m_pointCapacity = 0;
    std::int32_t m_steps = 0;
    std::uint8_t m_frameStamp = 0;
    std::vector<SwathLine> m_swathLines;
    std::vector<float> m_values;
    std::int32_t m_legendCount = 0;
    float m_legendLower[kMaxLegend] = {};
    float m_legendUpper[kMaxLegend] = {};
    std::uint8_t m_legendColour[kMaxLegend] = {};
    bool m_coloursDirty = true;
    std::vector<std::uint8_t> m_status;
    bool m_singleColour = true;
    bool m_showMarks = false;
};
