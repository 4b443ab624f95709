/*
 * Implements an 8-bit surface of palette indices, with fills, blends and blits, and its copy to
 * the window. Create allocates the pixels and a table of row offsets; until it succeeds, drawing
 * calls do nothing but report an error. Most drawing cuts its rectangle down with Clipped and then
 * works row by row, so SetEdges has to run after every change to the clip or size. BlitToScreen
 * copies into the window's frame buffer under that buffer's lock. The back buffer mutex is shared
 * by all surfaces and exists between InitializeShared and DestroyShared.
 */
#include "VTGAL/VTGALWin32.hpp"

#include "Cabshell/BusyCursor.hpp"
#include "Cabshell/WindowServices.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "VTGAL/VTGALTables.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Atomic because LockBackBuffer reads it without taking g_sharedLock. Null means there is no
// mutex, and locking then does nothing.
std::atomic<MutualExclusionSemaphore*> g_backBufferMutex{nullptr};
std::mutex g_sharedLock;  // InitializeShared against DestroyShared

}  // namespace

// --- Shared state ---

void VTGALWin32::InitializeShared()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    // A repeated call keeps the existing mutex, which another thread may be holding.
    if (g_backBufferMutex.load() == nullptr)
        g_backBufferMutex = new MutualExclusionSemaphore("VTGALBackBufferMutex");
    // The colour tables are built here rather than on the first draw.
    VTGALShadeTable();
}

void VTGALWin32::DestroyShared()
{
    std::lock_guard<std::mutex> lock(g_sharedLock);
    // The pointer is cleared before the delete, so later LockBackBuffer calls find null. Threads
    // already using the mutex have to be finished with it first.
    delete g_backBufferMutex.exchange(nullptr);
}

// Waits without a time limit, so each call with true needs a matching call with false.
void VTGALWin32::LockBackBuffer(bool lock)
{
    MutualExclusionSemaphore* mutex = g_backBufferMutex.load();
    if (mutex == nullptr)
        return;
    if (lock)
        mutex->Take(SEMAPHORE_WAIT_FOREVER);
    else
        mutex->Give();
}

// --- Surface ---

bool VTGALWin32::Create(std::int32_t width, std::int32_t height, const std::uint8_t* initialPixels)
{
    // The old surface goes first, so every failure below leaves an invalid surface of size 0. The
    // sizes are cleared before SetEdges because it intersects the clip with them.
    m_pixels.reset();
    m_rowOffsets.reset();
    m_width = m_height = m_stride = 0;
    SetEdges();
    if (width < 0 || height < 0)
        return false;
    // A zero size is raised to one pixel, whereas a negative one has already been refused.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Rows are padded to a multiple of four bytes: a width of 5 gives 8, and a width of 8 stays 8.
    const std::int64_t stride = (std::int64_t{width} + 3) & ~std::int64_t{3};
    const std::int64_t bytes = stride * height;
    // Beyond a 32-bit row offset the row table cannot address the pixels.
    if (bytes > 0x7FFFFFFF)
        return false;
    // The trailing parentheses zero the pixels, so a surface without initial data starts with
    // index 0 throughout. The nothrow form turns lack of memory into a false result.
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[bytes]());
    std::unique_ptr<std::int32_t[]> rows(new (std::nothrow) std::int32_t[height]);
    if (!pixels || !rows)
        return false;
    for (std::int32_t r = 0; r < height; ++r)
        rows[r] = static_cast<std::int32_t>(r * stride);
    // The initial data needs the same row padding and has to hold stride x height bytes.
    if (initialPixels != nullptr)
        std::memcpy(pixels.get(), initialPixels, static_cast<std::size_t>(bytes));
    // The members change only once both allocations have succeeded.
    m_pixels = std::move(pixels);
    m_rowOffsets = std::move(rows);
    m_width = width;
    m_height = height;
    m_stride = static_cast<std::int32_t>(stride);
    SetClipRect(0, 0, width, height);
    return true;
}

// Ignores the clip. The 0 returned outside the surface cannot be told from a pixel of colour 0.
std::uint8_t VTGALWin32::GetPixel(std::int32_t x, std::int32_t y) const
{
    if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return Row(y)[x];
}

// Recomputes both edge arrays from m_clip. Their order differs: m_clipEdges holds top, left,
// right, bottom, while m_drawEdges holds left, top, right, bottom.
void VTGALWin32::SetEdges()
{
    m_clipEdges[0] = m_clip.GetY();
    m_clipEdges[1] = m_clip.GetX();
    m_clipEdges[2] = m_clip.GetRight();
    m_clipEdges[3] = m_clip.GetBottom();
    // The surface bounds too: a pixel clip set from outside may reach past them.
    VTRect bounds = m_clip;
    if (bounds.Intersect(VTRect(0, 0, m_width, m_height))) {
        m_drawEdges[0] = bounds.GetX();
        m_drawEdges[1] = bounds.GetY();
        m_drawEdges[2] = bounds.GetRight();
        m_drawEdges[3] = bounds.GetBottom();
    } else {
        // With no overlap, equal edges describe an empty area.
        m_drawEdges[0] = m_drawEdges[1] = m_drawEdges[2] = m_drawEdges[3] = 0;
    }
}

// Sets the pixel clip and the text clip together, both cut to the surface.
void VTGALWin32::SetClipRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    VTRect clip(x, y, width, height);
    clip.Intersect(VTRect(0, 0, m_width, m_height));
    m_clip = clip;
    m_textClip = clip;
    SetEdges();
}

// Leaves the text clip alone and stores the rectangle uncut, so m_clip may be larger than the
// surface while m_drawEdges is not.
void VTGALWin32::SetPixelClipRect(const VTRect& clip)
{
    m_clip = clip;
    SetEdges();
}

void VTGALWin32::IntersectPixelClipRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    m_clip.Intersect(VTRect(x, y, width, height));
    SetEdges();
}

// --- Pixels and fills ---

bool VTGALWin32::Point(std::uint8_t colour, std::int32_t x, std::int32_t y)
{
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - Point() called on invalid surface.\n");
        return false;
    }
    // A single point is clipped as a 1 x 1 rectangle, so it follows the same edges as the fills.
    if (Clipped(x, y, 1, 1).IsEmpty())
        return false;
    Row(y)[x] = colour;
    return true;
}

void VTGALWin32::FillRect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, const VTGALWin32* pattern)
{
    if (width < 1 || height < 1)
        return;
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - FillRect() called on invalid surface.\n");
        return;
    }
    const VTRect r = Clipped(x, y, width, height);
    if (r.IsEmpty())
        return;
    // An invalid pattern falls back to the plain colour.
    if (pattern == nullptr || !pattern->IsValid()) {
        // Borders and outlines fill one-pixel columns and points: a store
        // each rather than a call.
        if (r.GetWidth() == 1) {
            for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row)
                Row(row)[r.GetX()] = colour;
            return;
        }
        for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row)
            std::memset(Row(row) + r.GetX(), colour, static_cast<std::size_t>(r.GetWidth()));
        return;
    }
    const std::int32_t pw = pattern->m_width, ph = pattern->m_height;
    for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row) {
        // The pattern is anchored to the surface origin, not to the rectangle, so neighbouring
        // fills join without a seam.
        const std::uint8_t* source = pattern->Row(row % ph);
        std::uint8_t* out = Row(row);
        std::int32_t column = r.GetX();
        // Runs of up to one pattern row at a time.
        while (column < r.GetRight()) {
            const std::int32_t start = column % pw;
            // With a pattern 8 wide and column 13, the run starts at 5 and covers 3 pixels, and
            // the next starts a new tile at 16. The right edge can cut it shorter.
            const std::int32_t run = std::min(pw - start, r.GetRight() - column);
            std::memcpy(out + column, source + start, static_cast<std::size_t>(run));
            column += run;
        }
    }
}

void VTGALWin32::AlphaBlendRect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height)
{
    if (width < 1 || height < 1)
        return;
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - AlphaBlendRect() called on invalid surface.\n");
        return;
    }
    const VTGALColourTable& table = VTGALBlendTable(VTGALBlendForRect(colour));
    const VTRect r = Clipped(x, y, width, height);
    for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row) {
        std::uint8_t* out = Row(row);
        // Each pixel is replaced by its table entry, so blending the same area twice tints it
        // twice.
        for (std::int32_t column = r.GetX(); column < r.GetRight(); ++column)
            out[column] = table[out[column]];
    }
}

void VTGALWin32::DitherRect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height)
{
    if (width < 1 || height < 1)
        return;
    if (!IsValid()) {
        DebugPrintf("VTGAL: ERROR - DitherRect() called on invalid surface, or invalid params.\n");
        return;
    }
    const VTRect r = Clipped(x, y, width, height);
    for (std::int32_t row = r.GetY(); row < r.GetBottom(); ++row) {
        std::uint8_t* out = Row(row);
        // Picks the columns where column + row is odd: from x = 10, row 4 starts at 11 and row 5
        // at 10. Since this depends on surface coordinates alone, adjoining rectangles continue
        // one checkerboard.
        for (std::int32_t column = r.GetX() + ((r.GetX() + row + 1) & 1); column < r.GetRight(); column += 2)
            out[column] = colour;
    }
}

// --- Blits ---

void VTGALWin32::Blit(const std::uint8_t* buffer, std::size_t size)
{
    // The buffer has to use the surface's own row padding: 5 x 10 pixels need 8 x 10 = 80 bytes.
    // The copy covers the whole surface whatever the clip.
    const std::size_t rowBytes = (static_cast<std::size_t>(m_width) + 3) & ~std::size_t{3};
    if (buffer == nullptr || !IsValid() || size < rowBytes * static_cast<std::size_t>(m_height)) {
        DebugPrintf("VTGAL: ERROR - Blit(pBuffer) called on invalid surface, or invalid params.\n");
        return;
    }
    for (std::int32_t row = 0; row < m_height; ++row)
        std::memcpy(Row(row), buffer + rowBytes * static_cast<std::size_t>(row), static_cast<std::size_t>(m_width));
}

void VTGALWin32::Blit(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      const VTGALWin32& source, std::int32_t sourceX, std::int32_t sourceY, bool transparent,
                      std::uint8_t key)
{
    if (!IsValid() || !source.IsValid()) {
        DebugPrintf("VTGAL: ERROR - Blit() called on invalid surface.\n");
        return;
    }
    // A source start left of or above the source moves the destination with it.
    if (sourceX < 0) {
        // With sourceX = -3, x = 10 and width = 20, the copy becomes x = 13, width = 17 and
        // sourceX = 0.
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    VTRect r = Clipped(x, y, width, height);
    if (r.IsEmpty())
        return;
    // What the clip took off the left and top is skipped in the source too, so the visible part
    // does not shift.
    sourceX += r.GetX() - x;
    sourceY += r.GetY() - y;
    // Can be zero or negative when the source start lies past its edge. The loops then do nothing,
    // and the test before memmove keeps a negative count from turning into a huge size.
    const std::int32_t columns = std::min(r.GetWidth(), source.m_width - sourceX);
    const std::int32_t rows = std::min(r.GetHeight(), source.m_height - sourceY);
    for (std::int32_t j = 0; j < rows; ++j) {
        const std::uint8_t* in = source.Row(sourceY + j) + sourceX;
        std::uint8_t* out = Row(r.GetY() + j) + r.GetX();
        if (!transparent) {
            if (columns > 0)
                std::memmove(out, in, static_cast<std::size_t>(columns));
            continue;
        }
        // Pixels equal to the key leave the destination as it was.
        for (std::int32_t i = 0; i < columns; ++i)
            if (in[i] != key)
                out[i] = in[i];
    }
}

void VTGALWin32::StretchBlit(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             const VTGALWin32& source, std::int32_t sourceX, std::int32_t sourceY,
                             std::int32_t sourceWidth, std::int32_t sourceHeight, bool transparent, std::uint8_t key)
{
    if (!IsValid() || width <= 0 || height <= 0) {
        DebugPrintf("VTGAL: ERROR - StretchBlit() called on invalid surface.\n");
        return;
    }
    // Source step per destination pixel, with 16 fraction bits: stretching 10 columns to 20 gives
    // 32768, so destination pixel 3 reads source column (3 x 32768) >> 16 = 1.
    const std::int64_t xs = (std::int64_t{sourceWidth} * 65536) / width;
    const std::int64_t ys = (std::int64_t{sourceHeight} * 65536) / height;
    const VTRect r = Clipped(x, y, width, height);
    std::int64_t sx = sourceX, sy = sourceY;
    // Turns the destination pixels lost to the clip into source columns, so clipping does not
    // change the scale or shift the picture.
    if (r.GetX() > x)
        sx += (static_cast<std::uint64_t>(xs) * static_cast<std::uint64_t>(r.GetX() - x)) >> 16;
    if (r.GetY() > y)
        sy += (static_cast<std::uint64_t>(ys) * static_cast<std::uint64_t>(r.GetY() - y)) >> 16;
    // Unlike in Blit, a negative source start is moved to 0 without moving the destination.
    sx = std::max<std::int64_t>(sx, 0);
    sy = std::max<std::int64_t>(sy, 0);
    if (!source.IsValid() || r.IsEmpty() || std::min<std::int64_t>(sourceWidth, source.m_width - sx) <= 0)
        return;
    for (std::int32_t j = 0; j < r.GetHeight(); ++j) {
        const std::int64_t row = sy + ((j * ys) >> 16);
        // Destination rows beyond the end of the source keep their old pixels, as do columns
        // further down.
        if (row >= source.m_height)
            break;
        const std::uint8_t* in = source.Row(static_cast<std::int32_t>(row));
        std::uint8_t* out = Row(r.GetY() + j) + r.GetX();
        for (std::int32_t i = 0; i < r.GetWidth(); ++i) {
            const std::int64_t column = sx + ((i * xs) >> 16);
            if (column >= source.m_width)
                break;
            const std::uint8_t p = in[column];
            if (!transparent || p != key)
                out[i] = p;
        }
    }
}

// --- The window ---

bool VTGALWin32::BlitToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                              const VTGALWin32& source, std::int32_t sourceX, std::int32_t sourceY)
{
    FrameBuffer* frame = GetWindowDC();
    if (frame == nullptr || !source.IsValid())
        return false;
    // Clip to the source surface, then to the window, moving the other side along.
    VTRect from(sourceX, sourceY, width, height);
    from.Intersect(VTRect(0, 0, source.m_width, source.m_height));
    // Follows the cut made to the source: sourceX = -4 and x = 10 leave from at 0 and move the
    // destination to 14.
    VTRect to(x + (from.GetX() - sourceX), y + (from.GetY() - sourceY), from.GetWidth(), from.GetHeight());
    if (!to.Intersect(VTRect(0, 0, FrameBuffer::kWidth, FrameBuffer::kHeight)))
        return false;
    // Derived from the final destination, so it accounts for both cuts: with to at 14 in that
    // case, -4 + (14 - 10) = 0.
    const std::int32_t fromX = sourceX + (to.GetX() - x);
    const std::int32_t fromY = sourceY + (to.GetY() - y);
    {
        // The lock covers just the copy and is released at the closing brace, before Invalidate
        // reports the changed area.
        std::lock_guard<std::mutex> drawing(frame->DrawLock());
        for (std::int32_t j = 0; j < to.GetHeight(); ++j)
            std::memcpy(frame->Pixels() + static_cast<std::size_t>(to.GetY() + j) * FrameBuffer::kStride + to.GetX(),
                        source.Row(fromY + j) + fromX, static_cast<std::size_t>(to.GetWidth()));
    }
    frame->Invalidate({to.GetX(), to.GetY(), to.GetWidth(), to.GetHeight()});
    return true;
}

// --- Busy cursor ---

void VTGALWin32::BusyCursor(bool busy) { BusyCursorRequest(busy); }
void VTGALWin32::SetBusyCursorEnabled(bool enabled) { BusyCursorSetEnabled(enabled); }
bool VTGALWin32::IsBusyCursorShown() { return BusyCursorIsShown(); }
void VTGALWin32::UpdateBusyCursor() { BusyCursorUpdate(); }
