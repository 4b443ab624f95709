/*
 * Keeps a square north-up picture of a layer's coverage and copies it row by row onto a target
 * surface. ReportPosition only widens the bounds and notes the step count; the work waits for
 * Draw, which fits the window to the bounds, redraws everything or adds the steps since the last
 * drawing, and then samples the picture through the target's view. The private m_view has to match
 * the window, or new steps would land beside the old ones, so each change of the window goes
 * through AimView and sets m_redraw.
 */
#include "MappingEngine/METhumbnail.hpp"

#include "MappingEngine/MELayer.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngine/MESectionCellGrid.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Headings are radians counterclockwise from east, so a quarter turn is north.
constexpr double kNorthUp = 1.57079632675;

// Keeps the sign: 2.25 gives 0.25 and -2.25 gives -0.25.
float Fraction(float value) { return value - std::trunc(value); }

}  // namespace

METhumbnail::METhumbnail()
{
    Reset(0.0f, 0.0f);
    // Reset marks the thumbnail as in use; setting this back lets the first reported position
    // choose the window instead of (0, 0).
    m_empty = true;
}

void METhumbnail::AimView()
{
    m_view.SetPointOfInterest(m_origin.x, m_origin.y);
    m_view.SetCenter(m_origin.x, m_origin.y);
    m_view.SetScreenWidth(m_surfaceSize);
    m_view.Update();
}

void METhumbnail::Reset(float x, float y)
{
    m_surfaceSize = kInitialSize;
    m_drawnSteps = 0;
    m_totalSteps = 0;
    m_empty = false;
    m_origin = {x, y};
    m_view.SetHeading(kNorthUp);
    m_view.SetSurfaceSize(kSize, kSize);
    m_view.SetViewMode(MEView::VIEW_AERIAL_FIXED);
    m_view.SetZoom(1.0f);
    // AimView updates whichever camera is current, so the view mode and the surface size have to
    // be set before it.
    AimView();
    // The upper left corner, with y growing north: for (100, 50) the window starts at (-350, 500),
    // and the scale is 1024 / 900, about 1.14 pixels per metre.
    m_location = {x - kInitialSize / 2, y + kInitialSize / 2};
    m_scale = kSize / kInitialSize;
    m_min = m_max = {x, y};
    m_redraw = true;
    m_dxErr = m_dyErr = 0.0f;
}

void METhumbnail::Clear()
{
    m_drawnSteps = 0;
    m_totalSteps = 0;
    m_redraw = true;
    // The old window stays in place until the next ReportPosition sees this flag and calls Reset.
    m_empty = true;
}

void METhumbnail::ReportPosition(std::int32_t steps, float x, float y)
{
    if (m_empty)
        Reset(x, y);
    m_totalSteps = steps;
    TakeIn(x, y);
}

// The bounds only widen here, except when they collapse: with x from 0 to 4970, a position at 4980
// needs 5020 m with its margin, so the box becomes the 5000 m square around m_current.
void METhumbnail::TakeIn(float x, float y)
{
    m_min.x = std::min(m_min.x, x - kMargin);
    m_min.y = std::min(m_min.y, y - kMargin);
    m_max.x = std::max(m_max.x, x + kMargin);
    m_max.y = std::max(m_max.y, y + kMargin);
    if (std::max(m_max.x - m_min.x, m_max.y - m_min.y) > kCollapseSize) {
        // Past this the picture would be too coarse to be worth copying: it
        // keeps only the ground around the machine.
        m_min = {m_current.x - kCollapseHalf, m_current.y - kCollapseHalf};
        m_max = {m_current.x + kCollapseHalf, m_current.y + kCollapseHalf};
        m_redraw = true;
    }
}

void METhumbnail::FitWindow(const MEPoint& pointOfInterest)
{
    // Set before TakeIn, which centres a collapsed box on it.
    m_current = pointOfInterest;
    TakeIn(pointOfInterest.x, pointOfInterest.y);
    Refit();
}

void METhumbnail::Refit()
{
    const float left = m_location.x;
    const float top = m_location.y;
    const float size = m_surfaceSize;
    const bool pastLeft = m_min.x < left;
    const bool pastBottom = m_min.y < top - size;
    const bool pastRight = m_max.x > left + size;
    const bool pastTop = m_max.y > top;
    if (!pastLeft && !pastBottom && !pastRight && !pastTop)
        return;
    // Take bounds of -40 to 470 in x and -40 to 40 in y against a window of 900 at (-450, 450).
    // The extent is 510 and 1.25 times that is 637.5, so d stays 900. The right side is passed, so
    // the new left edge is -40 and the spare room lies to the right, up to 860. The window does
    // not shrink here.
    const float extent = std::max(m_max.x - m_min.x, m_max.y - m_min.y);
    const float d = kGrowth * extent > size ? kGrowth * extent : size;
    float newLeft = left;
    if (pastRight)
        newLeft = m_min.x;
    else if (pastLeft)
        newLeft = m_max.x - d;
    float newTop = top;
    // Going past the top pins the lower edge to m_min.y and leaves the spare room above; going
    // past the bottom does the reverse.
    if (pastTop)
        newTop = m_min.y + d;
    else if (pastBottom)
        newTop = m_max.y;
    // The shift in picture pixels at the new scale, of which only the part below one pixel is
    // carried to the next move. From -450 to -40 with d 900 and nothing carried it is -466.49,
    // which leaves -0.49.
    m_dxErr = Fraction((left - newLeft) / d * kSize + m_dxErr);
    m_dyErr = Fraction((newTop - top) / d * kSize + m_dyErr);
    m_surfaceSize = d;
    m_location = {newLeft, newTop};
    m_scale = kSize / d;
    m_origin = {newLeft + d / 2, newTop - d / 2};
    AimView();
    m_redraw = true;
}

void METhumbnail::Redraw(MESectionCellGrid* grid)
{
    m_surface.SetClipRect(0, 0, kSize, kSize);
    m_surface.FillRect(kBackgroundColour, 0, 0, kSize, kSize);
    MEMapEngine* engine = MEMapEngine::GetEngine();
    if (const std::int32_t raster = MEView::GetBackgroundRasterLayer(); raster != 0 && engine != nullptr) {
        if (MELayer* layer = engine->FindLayer(raster)) {
            const MEExtent& extent = layer->GetExtent();
            // The raster's corners join the bounds before anything is projected, because Refit may
            // move m_view. It may also set m_redraw again, which is why that flag is cleared last.
            TakeIn(extent.minX, extent.minY);
            TakeIn(extent.maxX, extent.maxY);
            Refit();
            layer->Draw(m_view, m_surface);
            // The layer was handed the surface and may have changed the clip; the coverage needs
            // the whole picture.
            m_surface.SetClipRect(0, 0, kSize, kSize);
        }
    }
    const std::int32_t steps = grid != nullptr ? grid->GetSteps() : 0;
    if (grid != nullptr)
        grid->DrawRange(m_view, m_surface, 0, steps);
    // Takes the grid's own count, so the next Draw adds only steps that come after these.
    m_drawnSteps = m_totalSteps = steps;
    m_redraw = false;
}

bool METhumbnail::Draw(MEView& view, VTGALWin32& target, MESectionCellGrid* grid)
{
    if (!m_surfaceCreated) {
        // A failed creation leaves the flag false, so the next Draw tries again.
        m_surfaceCreated = m_surface.Create(kSize, kSize);
        if (!m_surfaceCreated)
            return false;
        m_surface.FillRect(kBackgroundColour, 0, 0, kSize, kSize);
        m_redraw = true;
    }
    FitWindow(view.GetParams().pointOfInterest);
    if (m_redraw) {
        Redraw(grid);
    } else if (m_drawnSteps != m_totalSteps && grid != nullptr) {
        m_view.Update();
        // With 120 steps drawn and 125 reported and present, DrawRange gets 120 and 125, and the
        // older pixels stay untouched.
        const std::int32_t end = std::min(m_totalSteps, grid->GetSteps());
        if (m_drawnSteps < end)
            grid->DrawRange(m_view, m_surface, m_drawnSteps, end);
        m_drawnSteps = m_totalSteps;
    }
    // Tested only after the update, so the picture keeps up even while the view leaves it no rows.
    if (view.GetScreenYonY() < 1 || grid == nullptr)
        return false;
    CopyRows(view, target);
    return true;
}

// Each target row is a line across the ground; the picture is sampled along
// it, so the straight rows of the aerial views and the slanted ones of the
// perspective view are copied alike.
void METhumbnail::CopyRows(MEView& view, VTGALWin32& target) const
{
    const std::int32_t width = target.GetWidth();
    const std::int32_t first = view.GetViewMode() == MEView::VIEW_PERSPECTIVE ? MECamera::kSkyRows : 0;
    const std::int32_t end = std::min(view.GetScreenYonY(), target.GetHeight());
    const VTRect& clip = target.GetClipRect();
    const std::uint8_t* picture = m_surface.GetPixels();
    const std::int32_t stride = m_surface.GetStride();
    std::uint8_t* pixels = target.GetPixels();
    const std::int32_t targetStride = target.GetStride();
    if (picture == nullptr || pixels == nullptr || width < 1)
        return;
    const std::int32_t fromX = std::max(clip.GetX(), 0);
    const std::int32_t toX = std::min(clip.GetRight(), width);
    for (std::int32_t r = std::max({first, clip.GetY(), 0}); r < std::min(end, clip.GetBottom()); ++r) {
        MEPoint left;
        MEPoint right;
        view.ScreenToWorld(VTPoint{0, r}, left);
        view.ScreenToWorld(VTPoint{width - 1, r}, right);
        const double u0 = (static_cast<double>(left.x) - m_location.x) * m_scale;
        // Picture rows run downwards while y grows north, hence top minus y. With the corner at
        // (-450, 450) and a scale of 1024 / 900, the world point (0, 0) falls on sample (512,
        // 512).
        const double v0 = (static_cast<double>(m_location.y) - left.y) * m_scale;
        const double u1 = (static_cast<double>(right.x) - m_location.x) * m_scale;
        const double v1 = (static_cast<double>(m_location.y) - right.y) * m_scale;
        // The first and last pixels are width - 1 steps apart; a target one pixel wide has no step
        // to divide by.
        const double du = width > 1 ? (u1 - u0) / (width - 1) : 0.0;
        const double dv = width > 1 ? (v1 - v0) / (width - 1) : 0.0;
        std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(r) * targetStride;
        // Inside the picture a sample is not negative, so truncation is its
        // floor, and a sample is inside exactly when its floor is: no floor
        // call per pixel.
        for (std::int32_t x = fromX; x < toX; ++x) {
            // Computed from x instead of summed up, so rounding does not build up along the row
            // and a clipped start needs no correction.
            const double u = u0 + du * x;
            const double v = v0 + dv * x;
            row[x] = u >= 0.0 && v >= 0.0 && u < kSize && v < kSize
                         ? picture[static_cast<std::ptrdiff_t>(v) * stride + static_cast<std::ptrdiff_t>(u)]
                         : kBackgroundColour;
        }
    }
}

void METhumbnail::Dump() const
{
    DebugPrintf("Bounds Min (%0.2f,%0.2f)\n", static_cast<double>(m_min.x), static_cast<double>(m_min.y));
    DebugPrintf("Bounds Max (%0.2f,%0.2f)\n", static_cast<double>(m_max.x), static_cast<double>(m_max.y));
}

bool METhumbnail::Store(MEByteSink& sink) const
{
    // The order is the record layout that Load reads back by index: 12 floats, 48 bytes. b is
    // written only for pairs. The first failed write ends the record, with the earlier fields
    // already handed to the sink.
    struct Field {
        float a;
        float b;
        bool pair;
        const char* message;
    } fields[] = {
        {m_location.x, m_location.y, true, "METhumbnail::Store failed to write Location\n"},
        {m_origin.x, m_origin.y, true, "METhumbnail::Store failed to write Origin\n"},
        {m_surfaceSize, 0.0f, false, "METhumbnail::Store failed to write SurfaceSize\n"},
        {m_scale, 0.0f, false, "METhumbnail::Store failed to write Scale\n"},
        {m_min.x, m_min.y, true, "METhumbnail::Store failed to write Min\n"},
        {m_max.x, m_max.y, true, "METhumbnail::Store failed to write Max\n"},
        {m_dxErr, 0.0f, false, "METhumbnail::Store failed to write DxErr\n"},
        {m_dyErr, 0.0f, false, "METhumbnail::Store failed to write DyErr\n"},
    };
    for (const Field& f : fields) {
        if (!sink.WriteF32(f.a) || (f.pair && !sink.WriteF32(f.b))) {
            DebugPrintf("%s", f.message);
            return false;
        }
    }
    return true;
}

bool METhumbnail::Load(MEByteSource& source)
{
    // Emptied first, so each early return below leaves a thumbnail that the next ReportPosition
    // resets.
    m_drawnSteps = 0;
    m_totalSteps = 0;
    m_redraw = true;
    m_empty = true;
    float values[12];
    for (float& value : values)
        if (!source.ReadF32(value))
            return false;
    // The window is what every later fit divides by; a record without a
    // usable one is damaged.
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    // NaN has been refused by now, so this turns away zero and negative sizes.
    if (!(values[4] > 0.0f))
        return false;
    m_location = {values[0], values[1]};
    m_origin = {values[2], values[3]};
    m_surfaceSize = values[4];
    m_scale = values[5];
    m_min = {values[6], values[7]};
    m_max = {values[8], values[9]};
    m_dxErr = values[10];
    m_dyErr = values[11];
    // Keeps the next ReportPosition from resetting the loaded window. Pixels and step counts are
    // not in the record, so the next Draw has to paint the picture afresh.
    m_empty = false;
    AimView();
    m_redraw = true;
    return true;
}
