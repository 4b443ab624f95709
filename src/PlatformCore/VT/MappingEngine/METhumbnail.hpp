#pragma once

#include "MappingEngine/MEByteStream.hpp"
#include "MappingEngine/MEGeometry.hpp"
#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cstdint>

class MESectionCellGrid;

// A 1024 x 1024 top-down picture of one path layer's coverage, kept up to
// date step by step. A view that shows a large area (or the far part of a
// perspective view) copies rows of it instead of drawing every step. Its
// window follows the coverage and the machine, growing by a quarter beyond
// them so that it seldom has to move; every move redraws the picture.
class METhumbnail {
public:
    static constexpr std::int32_t kSize = 1024;
    static constexpr std::uint8_t kBackgroundColour = 145;
    static constexpr float kMargin = 40.0f;
    static constexpr float kCollapseSize = 5000.0f;
    static constexpr float kCollapseHalf = 2500.0f;
    static constexpr float kGrowth = 1.25f;
    static constexpr float kInitialSize = 900.0f;
    static constexpr std::uint32_t kRecordSize = 48;

    METhumbnail();
    virtual ~METhumbnail() = default;
    METhumbnail(const METhumbnail&) = delete;
    METhumbnail& operator=(const METhumbnail&) = delete;

    void Reset(float x, float y);
    void Clear();
    void MarkForRedraw() { m_redraw = true; }
    // A position of the layer: every point and every end of a run.
    void ReportPosition(std::int32_t steps, float x, float y);
    // Brings the picture up to date and copies it onto the rows the view's
    // camera leaves to it; false when nothing was copied.
    bool Draw(MEView& view, VTGALWin32& target, MESectionCellGrid* grid);
    virtual void Dump() const;

    bool Store(MEByteSink& sink) const;
    // A short record leaves the thumbnail empty.
    bool Load(MEByteSource& source);

    MEPoint GetLocation() const { return m_location; }
    MEPoint GetOrigin() const { return m_origin; }
    float GetSurfaceSize() const { return m_surfaceSize; }
    float GetScale() const { return m_scale; }
    MEPoint GetMin() const { return m_min; }
    MEPoint GetMax() const { return m_max; }
    bool IsEmpty() const { return m_empty; }
    const VTGALWin32& GetPicture() const { return m_surface; }

private:
    void TakeIn(float x, float y);
    void FitWindow(const MEPoint& pointOfInterest);
    void Refit();
    void AimView();
    void Redraw(MESectionCellGrid* grid);
    void CopyRows(MEView& view, VTGALWin32& target) const;

    MEView m_view;
    VTGALWin32 m_surface;
    bool m_surfaceCreated = false;
    MEPoint m_location;
    MEPoint m_origin;
    float m_surfaceSize = kInitialSize;
    float m_scale = kSize / kInitialSize;
    MEPoint m_min;
    MEPoint m_max;
    std::int32_t m_drawnSteps = 0;
    std::int32_t m_totalSteps = 0;
    float m_dxErr = 0.0f;
    float m_dyErr = 0.0f;
    bool m_redraw = true;
    bool m_empty = true;
    MEPoint m_current;
};
