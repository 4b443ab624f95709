#include "UISupport/UIManager.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "UISupport/MaskManager.hpp"

namespace {

constexpr std::uint16_t kWorkingSet = 256;
constexpr std::uint8_t kDataMaskType = 1;
constexpr std::uint8_t kAlarmMaskType = 2;
constexpr std::uint32_t kMaxStringLength = 256;
constexpr std::uint32_t kStringHeader = 5;
constexpr std::uint8_t kObjectPoolTransfer = 0x11;
constexpr std::uint8_t kPictureGraphicAttribute = 0xC9;
constexpr std::uint8_t kVariableReferenceAttribute = 6;

std::atomic<UIPoolAcquireFunction> g_acquire{nullptr};
std::atomic<UIPoolReleaseFunction> g_release{nullptr};

// Per thread: a thread that holds the pool counts its nested locks; only the
// outermost one waits for the pool and gives it back.
thread_local std::uint32_t t_depth = 0;
thread_local VIObjectPool* t_pool = nullptr;

// Runs send with the client's context when there is a client.
template <class Send> void WithClient(Send send)
{
    if (VIAPIContext* context = UIManager::GetVIClient())
        send(context);
    UIManager::ReleaseVIClient();
}

std::uint32_t Masked(std::uint32_t value, std::uint8_t bits)
{
    return bits >= 32 ? value : value & ((1u << bits) - 1u);
}

}  // namespace

void UIManagerSetPoolAccess(UIPoolAcquireFunction acquire, UIPoolReleaseFunction release)
{
    g_acquire = acquire;
    g_release = release;
}

VIObjectPool* UIManager::LockPool()
{
    if (t_depth == 0) {
        const UIPoolAcquireFunction acquire = g_acquire.load();
        t_pool = acquire != nullptr ? acquire() : nullptr;
    }
    ++t_depth;
    return t_pool;
}

void UIManager::UnlockPool()
{
    if (t_depth == 0)
        return;
    if (--t_depth != 0)
        return;
    // Only a pool that was had is given back.
    if (t_pool != nullptr)
        if (const UIPoolReleaseFunction release = g_release.load())
            release();
    t_pool = nullptr;
}

VIAPIContext* UIManager::GetVIClient()
{
    VIObjectPool* pool = LockPool();
    VI* vi = pool != nullptr ? pool->GetVI() : nullptr;
    return vi != nullptr ? &vi->GetContext() : nullptr;
}

std::vector<std::uint16_t> UIManager::GetVisibleMasks()
{
    std::vector<std::uint16_t> masks;
    VIObjectPool* pool = LockPool();
    if (VI* vi = pool != nullptr ? pool->GetVI() : nullptr)
        masks = vi->GetVisibleMasks(true);
    UnlockPool();
    return masks;
}

void UIManager::AddVisibleMask(std::uint16_t mask)
{
    VIObjectPool* pool = LockPool();
    if (VI* vi = pool != nullptr ? pool->GetVI() : nullptr)
        vi->AddVisibleMask(mask);
    UnlockPool();
}

void UIManager::SelectInputObject(std::uint16_t id)
{
    WithClient([&](VIAPIContext* c) { VIAPI_FocusInputObject(id, c); });
}

void UIManager::ActivateInputObject(std::uint16_t id)
{
    WithClient([&](VIAPIContext* c) { VIAPI_SelectInputObject(id, c); });
}

namespace {

// The masks asked for whose answers have not come yet, oldest first; a
// pool sent again may swallow answers, so the list is kept short.
constexpr std::size_t kMostMasksAwaited = 16;
std::mutex g_awaitedLock;
std::deque<std::uint16_t> g_awaitedMasks;

}  // namespace

void UIManager::ChangeActiveMask(DataMask mask)
{
    WithClient([&](VIAPIContext* c) {
        if (VIAPI_ChangeActiveMask(kWorkingSet, mask, c) != 0)
            return;
        std::lock_guard guard(g_awaitedLock);
        if (g_awaitedMasks.size() == kMostMasksAwaited)
            g_awaitedMasks.pop_front();
        g_awaitedMasks.push_back(mask);
    });
}

void UIManager::TakeChangeActiveMaskResponse(const std::uint8_t* bytes, std::int32_t length)
{
    constexpr std::int32_t kErrorAt = 3;
    if (bytes == nullptr || length <= kErrorAt)
        return;
    const auto active = static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8);
    std::uint16_t refused = 0xFFFF;
    {
        std::lock_guard guard(g_awaitedLock);
        if (g_awaitedMasks.empty())
            return;
        if (bytes[kErrorAt] != 0) {
            refused = g_awaitedMasks.front();
            g_awaitedMasks.pop_front();
        } else {
            // An accepted mask also accounts for any older answer lost on the way.
            const auto taken = std::find(g_awaitedMasks.begin(), g_awaitedMasks.end(), active);
            g_awaitedMasks.erase(g_awaitedMasks.begin(),
                                 taken == g_awaitedMasks.end() ? g_awaitedMasks.begin() + 1 : taken + 1);
        }
    }
    if (refused != 0xFFFF)
        MaskManagerRefuseShownPage(refused);
}

void UIManager::ChangeSoftKeyMask(DataMask mask, SoftKeyMask softKeys)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeSoftKeyMask(kDataMaskType, mask, softKeys, c); });
}

void UIManager::ChangeSoftKeyMask(AlarmMask mask, SoftKeyMask softKeys)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeSoftKeyMask(kAlarmMaskType, mask, softKeys, c); });
}

void UIManager::SetRegionMask(std::uint8_t region, std::uint16_t mask)
{
    WithClient([&](VIAPIContext* c) { VIAPI_SendProprietary65(region, mask, c); });
}

void UIManager::ShowHideObject(std::uint16_t id, bool show)
{
    WithClient([&](VIAPIContext* c) { show ? VIAPI_ShowObject(id, c) : VIAPI_HideObject(id, c); });
}

void UIManager::EnableDisableObject(std::uint16_t id, bool enable)
{
    WithClient([&](VIAPIContext* c) { enable ? VIAPI_EnableObject(id, c) : VIAPI_DisableObject(id, c); });
}

void UIManager::ChangeVariableReference(OutputString id, StringVariable variable)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute(id, kVariableReferenceAttribute, variable, c); });
}

void UIManager::ChangeListItem(InputList list, std::uint16_t item, std::uint8_t index)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeListItem(list, index, item, c); });
}

void UIManager::ChangeInputBooleanValue(std::uint16_t id, bool flag) { ChangeNumericValue(id, flag ? 1 : 0); }

void UIManager::ChangeInputListValue(std::uint16_t id, std::uint32_t index)
{
    // A list index is one byte; the upper bytes go as zero.
    ChangeNumericValue(id, index & 0xFF);
}

void UIManager::ChangeInputNumberValue(std::uint16_t id, std::uint32_t value) { ChangeNumericValue(id, value); }
void UIManager::ChangeOutputNumberValue(std::uint16_t id, std::uint32_t value) { ChangeNumericValue(id, value); }

void UIManager::ChangeNumericValue(std::uint16_t id, std::uint32_t value)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeNumericValue(id, value, c); });
}

void UIManager::ChangeNumericValueShort(std::uint16_t id, std::uint16_t value)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeNumericValueShort(id, value, c); });
}

void UIManager::ChangeMeterValue(std::uint16_t id, std::uint16_t value) { ChangeNumericValueShort(id, value); }
void UIManager::ChangeLinearBarGraphValue(std::uint16_t id, std::uint16_t value) { ChangeNumericValueShort(id, value); }
void UIManager::ChangeArchedBarGraphValue(std::uint16_t id, std::uint16_t value) { ChangeNumericValueShort(id, value); }

void UIManager::ChangeBackgroundColour(std::uint16_t id, std::uint8_t colour)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeBackgroundColour(id, colour, c); });
}

void UIManager::ChangeFontAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                     std::uint8_t style)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeFontAttributes(id, colour, size, type, style, c); });
}

void UIManager::ChangeLineAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t width, std::uint16_t art)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeLineAttributes(id, colour, width, art, c); });
}

void UIManager::ChangeFillAttributes(std::uint16_t id, std::uint8_t type, std::uint8_t colour, std::uint16_t pattern)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeFillAttributes(id, type, colour, pattern, c); });
}

void UIManager::ChangeEndPoint(std::uint16_t id, std::uint16_t width, std::uint16_t height, std::uint8_t direction)
{
    WithClient([&](VIAPIContext* c) {
        VIAPI_ChangeEndPoint(id, std::uint32_t(width) | std::uint32_t(height) << 16, direction, c);
    });
}

void UIManager::ChangePriority(AlarmMask mask, std::uint8_t priority)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangePriority(mask, priority, c); });
}

void UIManager::ControlAudioSignal(std::uint8_t activations, std::uint16_t frequency, std::uint16_t onTime,
                                   std::uint16_t offTime)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ControlAudioSignal(activations, frequency, onTime, offTime, c); });
}

void UIManager::SetAudioVolume(std::uint8_t percent)
{
    WithClient([&](VIAPIContext* c) { VIAPI_SetAudioVolume(percent, c); });
}

void UIManager::ChangeChildLocation(std::uint16_t parent, std::uint16_t child, std::int32_t dx, std::int32_t dy)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeChildLocation(parent, child, dx, dy, c); });
}

void UIManager::ChangeChildPosition(std::uint16_t parent, std::uint16_t child, std::uint16_t x, std::uint16_t y)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeChildPosition(parent, child, x, y, c); });
}

void UIManager::ChangeSize(std::uint16_t id, std::uint16_t width, std::uint16_t height)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeSize(id, std::uint32_t(width) | std::uint32_t(height) << 16, c); });
}

void UIManager::ChangeMaskSize(std::uint16_t id, std::uint16_t width, std::uint16_t height, std::uint8_t extra)
{
    WithClient([&](VIAPIContext* c) {
        VIAPI_ChangeSizeExtended(id, std::uint32_t(width) | std::uint32_t(height) << 16, extra, c);
    });
}

void UIManager::EndOfObjectPool()
{
    WithClient([](VIAPIContext* c) { VIAPI_EndOfObjectPool(c); });
}

void UIManager::SendEscape()
{
    WithClient([](VIAPIContext* c) { VIAPI_ESC(c); });
}

void UIManager::ChangeStringValue(std::uint16_t id, const char* text, std::uint32_t length)
{
    if (text == nullptr)
        return;
    const std::uint32_t sent = std::min(length, kMaxStringLength);
    std::uint8_t buffer[kStringHeader + kMaxStringLength];
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeStringValue(buffer, sizeof buffer, id, text, sent, c); });
}

void UIManager::ChangeStringValue(std::uint16_t id, const std::string& text)
{
    ChangeStringValue(id, text.data(), static_cast<std::uint32_t>(text.size()));
}

void UIManager::RequestStringValue(std::uint16_t id)
{
    WithClient([&](VIAPIContext* c) { VIAPI_SendProprietary66(id, c); });
}

void UIManager::ChangeMaskObjectAttribute(DataMask mask, std::uint16_t object, char letter)
{
    WithClient([&](VIAPIContext* c) {
        VIAPI_ChangeAttribute205(mask, object, static_cast<std::uint8_t>(letter), c);
    });
}

void UIManager::ChangeAttribute(std::uint16_t id, std::uint8_t attribute, std::uint32_t value)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute(id, attribute, value, c); });
}

void UIManager::ChangeAttribute203(std::uint16_t id, std::uint16_t value)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute203(id, value, c); });
}

void UIManager::SetContainerFlag(Container container, bool flag)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute209(container, flag, c); });
}

void UIManager::SendContainerCommand(Container container)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute211(container, c); });
}

void UIManager::ChangePictureGraphicAttribute201(PictureGraphic id, std::uint32_t value)
{
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute(id, kPictureGraphicAttribute, value, c); });
}

void UIManager::EnqueueDequeueMCAlarm(std::uint8_t action, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                      std::uint16_t d)
{
    WithClient([&](VIAPIContext* context) { VIAPI_EnqueueDequeueMCAlarm(action, a, b, c, d, context); });
}

void UIManager::MCAlarmShortCommand(std::uint16_t id)
{
    WithClient([&](VIAPIContext* c) { VIAPI_EnqueueDequeueMCAlarmShort(id, c); });
}

void UIManager::TransferObjects(const std::uint8_t* records, std::uint32_t length)
{
    if (records == nullptr || length == 0)
        return;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length + 1);
    bytes.push_back(kObjectPoolTransfer);
    bytes.insert(bytes.end(), records, records + length);
    WithClient([&](VIAPIContext* c) {
        VIAPI_SendObjectPool({bytes.data(), static_cast<std::uint32_t>(bytes.size())}, c);
    });
}

void UIManager::ChangeNumericValueShortIfChanged(std::uint16_t id, std::uint16_t* cache, std::uint16_t value)
{
    if (cache == nullptr || *cache == value)
        return;
    *cache = value;
    ChangeNumericValueShort(id, value);
}

void UIManager::ChangeMaskObjectAttributeIfChanged(DataMask mask, char letter, std::uint16_t* cache,
                                                   std::uint16_t object)
{
    ChangeAttribute205IfChanged(mask, letter, cache, object);
}

void UIManager::ChangeMaskObjectAttributeIfChanged(AlarmMask mask, char letter, std::uint16_t* cache,
                                                   std::uint16_t object)
{
    ChangeAttribute205IfChanged(mask, letter, cache, object);
}

void UIManager::ChangeAttribute205IfChanged(std::uint16_t mask, char letter, std::uint16_t* cache,
                                            std::uint16_t object)
{
    if (cache == nullptr || *cache == object)
        return;
    *cache = object;
    WithClient([&](VIAPIContext* c) {
        VIAPI_ChangeAttribute205(mask, object, static_cast<std::uint8_t>(letter), c);
    });
}


void UIManager::ChangeVariableReferenceIfChanged(OutputString id, std::uint16_t* cache, StringVariable variable)
{
    if (cache == nullptr || *cache == variable.id)
        return;
    *cache = variable.id;
    ChangeVariableReference(id, variable);
}

void UIManager::ChangeInputNumberOptions2(kx3::PoolObject<kx3::VTType::InputNumber> id, bool first, bool second)
{
    ChangeObjectAttribute(id, 15, 8, (first ? 1u : 0u) | (second ? 2u : 0u));
}

void UIManager::ChangeObjectAttribute(std::uint16_t id, std::uint8_t attribute, std::uint8_t bits,
                                      std::uint32_t value)
{
    // Angles travel in the terminal's 2-degree steps, as the engine's own
    // angle builders send them.
    const std::uint32_t sent = bits == 0 ? (value / 2) & 0xFF : Masked(value, bits);
    WithClient([&](VIAPIContext* c) { VIAPI_ChangeAttribute(id, attribute, sent, c); });
}
