/*
 * Shows an 8-bit palette frame buffer in an SDL window and turns SDL input into calls on the
 * caller's event handler. Open must succeed before painting shows anything; after that the caller
 * alternates between pumping events and painting. Changes to the frame or the backlight can come
 * from other threads: they leave a mark and wake the waiting loop, and the next paint does the
 * drawing. Waking has two routes, an eventfd and a registered SDL event, because SDL's own wait
 * does not watch the descriptor.
 */
#include "DisplayWindow/DisplayWindow.hpp"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sys/eventfd.h>
#include <unistd.h>
#include <mutex>

#include "Cabshell/BspInput.hpp"
#include "Cabshell/Palette.hpp"
#include "Cabshell/WindowServices.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

// One host key and the display key it stands for. The two names serve only the help text, so a new
// row changes both the mapping and the help.
struct KeyMapping {
    SDL_Keycode key;
    std::uint32_t virtualKey;
    const char* hostName;
    const char* bezelName;
};

constexpr KeyMapping kKeyTable[] = {
    {SDLK_UP, VK_UP, "Up arrow", "up"},
    {SDLK_DOWN, VK_DOWN, "Down arrow", "down"},
    {SDLK_ESCAPE, VK_ESCAPE, "Escape", "escape (cancel)"},
    {SDLK_RETURN, VK_ENTER, "Return", "enter"},
    {SDLK_KP_ENTER, VK_ENTER, "Keypad Enter", "enter"},
    {SDLK_HOME, VK_HOME, "Home", "home"},
    {SDLK_F9, VK_MENU_F9, "F9", "menu"},
};

// Returns 0 for a key with no mapping, which callers take as "ignore". SDL's letter codes are
// consecutive, so SDLK_c gives VK_A + 2.
std::uint32_t VirtualKeyOf(SDL_Keycode key)
{
    for (const auto& m : kKeyTable)
        if (m.key == key)
            return m.virtualKey;
    if (key >= SDLK_a && key <= SDLK_z)
        return VK_A + static_cast<std::uint32_t>(key - SDLK_a);
    return 0;
}

}  // namespace

struct DisplayWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Cursor* waitCursor = nullptr;
    SDL_Cursor* crossCursor = nullptr;
    // Opaque ARGB colour for each frame byte at full light; filled once in Open and the source
    // from which the lit table is made.
    Uint32 argb[256] = {};
    // The palette as the backlight shows it, made again at the next paint
    // after the light changed.
    Uint32 lit[256] = {};
    std::atomic<bool> lightOn{true};
    std::atomic<std::uint32_t> lightLevel{255};
    // Starts true so that the first paint fills the lit table, which is all zero until then.
    std::atomic<bool> lightChanged{true};
    bool sdlStarted = false;
    // Wakes a headless wait; written from any thread and from signal handlers.
    int wakeFd = -1;
    // Wakes SDL's own wait when there is a display.
    std::mutex wakeEventLock;
    Uint32 wakeEvent = 0;
    bool wakeEventReady = false;
};

DisplayWindow::DisplayWindow() : m_impl(std::make_unique<Impl>())
{
    // Non-blocking, so neither a wake nor the read that clears it can stall its thread. The
    // descriptor lives as long as the object, not just while the window is open.
    m_impl->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

DisplayWindow::~DisplayWindow()
{
    Close();
    if (m_impl->wakeFd >= 0)
        ::close(m_impl->wakeFd);
}

// Limited to a plain write because it may run in a signal handler, where taking a mutex or calling
// SDL is not allowed.
void DisplayWindow::WakeFromSignal()
{
    const std::uint64_t one = 1;
    if (m_impl->wakeFd >= 0)
        (void)!::write(m_impl->wakeFd, &one, sizeof one);
}

void DisplayWindow::Wake()
{
    WakeFromSignal();
    // Held across the push so that Close, which clears the flag under the same lock, cannot shut
    // SDL down in the middle of it.
    std::lock_guard<std::mutex> guard(m_impl->wakeEventLock);
    if (m_impl->wakeEventReady) {
        SDL_Event e{};
        e.type = m_impl->wakeEvent;
        SDL_PushEvent(&e);
    }
}

int DisplayWindow::WakeDescriptor() const { return m_impl->wakeFd; }

// One read returns the counter and resets it to zero, so any number of earlier wakes are cleared
// together. With none pending it returns at once.
void DisplayWindow::TakeWake()
{
    std::uint64_t count;
    if (m_impl->wakeFd >= 0)
        (void)!::read(m_impl->wakeFd, &count, sizeof count);
}

// On failure it returns false and leaves what was already made in place; Close, also run by the
// destructor, releases it.
bool DisplayWindow::Open(FrameBuffer& frame)
{
    m_frame = &frame;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // The dummy driver is chosen only when neither display variable has a value and no driver was
    // named. A driver set by the user is kept, and naming "dummy" gives a headless run even with a
    // display present.
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0') && chosen == nullptr)
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    chosen = std::getenv("SDL_VIDEODRIVER");
    m_headless = chosen != nullptr && std::string(chosen) == "dummy";

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        DebugPrintf("Cabshell: ERROR - cannot start the video system (%s)\n", SDL_GetError());
        return false;
    }
    m_impl->sdlStarted = true;
    if (!m_headless) {
        std::lock_guard<std::mutex> guard(m_impl->wakeEventLock);
        m_impl->wakeEvent = SDL_RegisterEvents(1);
        // SDL returns (Uint32)-1 when it has no event numbers left; wakes then use the descriptor
        // alone.
        m_impl->wakeEventReady = m_impl->wakeEvent != static_cast<Uint32>(-1);
    }
    m_impl->window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, FrameBuffer::kWidth,
                                      FrameBuffer::kHeight, SDL_WINDOW_SHOWN);
    if (m_impl->window == nullptr) {
        DebugPrintf("Cabshell: ERROR - cannot create the window (%s)\n", SDL_GetError());
        return false;
    }
    m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (m_impl->renderer != nullptr)
        m_impl->texture = SDL_CreateTexture(m_impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            FrameBuffer::kWidth, FrameBuffer::kHeight);
    // Also covers a failed renderer, since the texture is then never created and stays null.
    if (m_impl->texture == nullptr) {
        DebugPrintf("Cabshell: ERROR - cannot create the window's surface (%s)\n", SDL_GetError());
        return false;
    }
    const auto& palette = DisplayPalette();
    // Packs each entry as ARGB to match the texture format: red 0x12, green 0x34, blue 0x56
    // becomes 0xFF123456.
    for (int i = 0; i < 256; ++i)
        m_impl->argb[i] = 0xFF000000u | static_cast<Uint32>(palette[i].red) << 16 |
                          static_cast<Uint32>(palette[i].green) << 8 | palette[i].blue;
    // Hidden at start; when shown, it is the wait cursor.
    m_impl->waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    m_impl->crossCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    if (m_impl->waitCursor != nullptr)
        SDL_SetCursor(m_impl->waitCursor);
    SDL_ShowCursor(SDL_DISABLE);
    SetMousePresent(!m_headless);
    // The observer captures this object, so Close has to remove it before the object goes away.
    frame.SetDirtyObserver([this] { Wake(); });
    frame.InvalidateAll();
    return true;
}

// Can be called repeatedly, or after an Open that failed half-way: each handle is checked and then
// set to null.
void DisplayWindow::Close()
{
    if (m_frame != nullptr)
        m_frame->SetDirtyObserver(nullptr);
    {
        std::lock_guard<std::mutex> guard(m_impl->wakeEventLock);
        m_impl->wakeEventReady = false;
    }
    SetMousePresent(false);
    for (SDL_Cursor** cursor : {&m_impl->waitCursor, &m_impl->crossCursor}) {
        if (*cursor != nullptr)
            SDL_FreeCursor(*cursor);
        *cursor = nullptr;
    }
    // The order matters: a renderer takes its textures with it when destroyed, so the texture goes
    // first and the window last.
    if (m_impl->texture != nullptr)
        SDL_DestroyTexture(m_impl->texture);
    if (m_impl->renderer != nullptr)
        SDL_DestroyRenderer(m_impl->renderer);
    if (m_impl->window != nullptr)
        SDL_DestroyWindow(m_impl->window);
    m_impl->texture = nullptr;
    m_impl->renderer = nullptr;
    m_impl->window = nullptr;
    if (m_impl->sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        m_impl->sdlStarted = false;
    }
}

void DisplayWindow::Paint()
{
    if (m_impl->texture == nullptr || m_frame == nullptr)
        return;
    FrameBuffer::Rect dirty = m_frame->TakeDirty();
    // The flag is cleared before the values are read, while SetBacklight stores them before
    // setting it. A change arriving in between therefore sets the flag again and gets its own
    // repaint.
    if (m_impl->lightChanged.exchange(false)) {
        const bool on = m_impl->lightOn.load();
        const std::uint32_t level = m_impl->lightLevel.load();
        for (int i = 0; i < 256; ++i)
            m_impl->lit[i] = LitPixel(m_impl->argb[i], on, level);
        dirty = FrameBuffer::Rect{0, 0, FrameBuffer::kWidth, FrameBuffer::kHeight};
    }
    if (dirty.Empty())
        return;
    SDL_Rect area{dirty.x, dirty.y, dirty.width, dirty.height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m_impl->texture, &area, &pixels, &pitch) != 0)
        return;
    const std::uint8_t* source = m_frame->Pixels();
    // Looked up once, not per pixel: unoptimised, the lookup through the
    // pointer to the window's state was most of a repaint's time.
    const auto& lit = m_impl->lit;
    std::unique_lock<std::mutex> drawing(m_frame->DrawLock());
    for (int row = 0; row < dirty.height; ++row) {
        // The locked pixels begin at the dirty area's corner, while the frame is addressed from
        // its own origin. For an area at x 10, y 5, row 0 reads from 5 * kStride + 10 and writes
        // from offset 0. The pitch is in bytes, hence the byte pointer.
        auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) + row * pitch);
        const std::uint8_t* in = source + static_cast<std::size_t>(dirty.y + row) * FrameBuffer::kStride + dirty.x;
        for (int x = 0; x < dirty.width; ++x)
            out[x] = lit[in[x]];
    }
    drawing.unlock();
    SDL_UnlockTexture(m_impl->texture);
    SDL_RenderCopy(m_impl->renderer, m_impl->texture, nullptr, nullptr);
    SDL_RenderPresent(m_impl->renderer);
}

// Scales each colour channel and keeps alpha opaque. Levels above 255 count as 255. At level 64
// the factor is (64/255)^(1/2.2), about 0.53, so a channel of 255 becomes 136.
std::uint32_t DisplayWindow::LitPixel(std::uint32_t argb, bool on, std::uint32_t level)
{
    if (!on)
        return 0xFF000000u;
    // The eye sees a panel at a quarter of its light as about half as
    // bright, so the levels are shown through the display gamma: night and
    // dim levels stay readable, and level 0 is dark.
    const double factor = std::pow(std::min<std::uint32_t>(level, 255) / 255.0, 1.0 / 2.2);
    const auto scale = [&](int shift) {
        return static_cast<std::uint32_t>(std::lround(((argb >> shift) & 0xFFu) * factor)) << shift;
    };
    return 0xFF000000u | scale(16) | scale(8) | scale(0);
}

void DisplayWindow::SetBacklight(bool on, std::uint32_t level)
{
    // The driver is told the same level again at times: only a change
    // repaints the whole window.
    const bool wasOn = m_impl->lightOn.exchange(on);
    const std::uint32_t wasLevel = m_impl->lightLevel.exchange(level);
    if (wasOn == on && wasLevel == level)
        return;
    m_impl->lightChanged = true;
    Wake();
}

// Waits up to timeoutMs for a first event, or just polls when it is 0 or less, then handles
// everything queued before returning. Cursor requests are applied here first, so they take effect
// on the thread that runs SDL; a negative value means none is waiting.
void DisplayWindow::PumpEvents(Events& events, int timeoutMs)
{
    if (const int cursor = TakeCursorRequest(); cursor >= 0 && m_impl->window != nullptr)
        SDL_ShowCursor(cursor != 0 ? SDL_ENABLE : SDL_DISABLE);
    if (const int shape = TakeCursorShapeRequest(); shape >= 0 && m_impl->window != nullptr) {
        SDL_Cursor* cursor = shape == static_cast<int>(CursorShape::Cross) ? m_impl->crossCursor : m_impl->waitCursor;
        if (cursor != nullptr)
            SDL_SetCursor(cursor);
    }
    SDL_Event e;
    if (timeoutMs > 0 ? !SDL_WaitEventTimeout(&e, timeoutMs) : !SDL_PollEvent(&e))
        return;
    do {
        switch (e.type) {
        case SDL_QUIT:
            events.OnClose();
            break;
        case SDL_WINDOWEVENT:
            // The window system has lost some of the picture, so the whole frame is marked for the
            // next paint.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED && m_frame != nullptr)
                m_frame->InvalidateAll();
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                events.OnClose();
            break;
        case SDL_KEYDOWN:
            // Alt+F4 is the window's close command.
            if (e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT) != 0) {
                // SDL can report one closing as both a window close and a quit, so OnClose must
                // cope with being called more than once.
                events.OnClose();
            } else if (std::uint32_t vk = VirtualKeyOf(e.key.keysym.sym); vk != 0) {
                events.OnKeyDown(vk, e.key.repeat != 0);
            }
            break;
        case SDL_KEYUP:
            if (std::uint32_t vk = VirtualKeyOf(e.key.keysym.sym); vk != 0)
                events.OnKeyUp(vk);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
            // The window has the frame's size and is not resizable, so the mouse position is
            // already a frame position.
            if (e.button.button == SDL_BUTTON_LEFT)
                events.OnLeftButton(pressed, e.button.x, e.button.y);
            else if (e.button.button == SDL_BUTTON_RIGHT)
                events.OnRightButton(pressed);
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                events.OnMiddleButton(pressed);
            break;
        }
        case SDL_MOUSEWHEEL:
            events.OnWheel(e.wheel.y);
            break;
        // The wake event ends up here: its only job was to end the wait.
        default:
            break;
        }
    } while (SDL_PollEvent(&e));
}

std::string DisplayWindow::KeyTableText()
{
    std::string text = "Keys (host key -> display key):\n";
    for (const auto& m : kKeyTable)
        text += "  " + std::string(m.hostName) + " -> " + m.bezelName + "\n";
    // These lines are written by hand because letters, mouse and Alt+F4 are not in the key table;
    // keep them in step with VirtualKeyOf and PumpEvents.
    text += "  A..Z -> letter keys A..Z\n";
    text += "  Left mouse button -> touch; right button -> escape; middle button -> enter; wheel -> up/down\n";
    text += "  Alt+F4 -> close the program\n";
    return text;
}
