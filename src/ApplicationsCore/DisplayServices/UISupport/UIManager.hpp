#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTPoolWriter/PoolObject.hpp"

class VIObjectPool;
struct VIAPIContext;

// How the user interface reaches the display services' pool: registered by
// the display services task (a recording client in tests), so that this
// module needs no link up to it. acquire waits for the pool and returns
// nothing when there is none; release follows every acquire.
using UIPoolAcquireFunction = VIObjectPool* (*)();
using UIPoolReleaseFunction = void (*)();
void UIManagerSetPoolAccess(UIPoolAcquireFunction acquire, UIPoolReleaseFunction release);

// Objects the user interface defines while it runs (ids 30001 to 39999) are
// not in the generated pool; this is where such an id takes its type.
// Any other id yields 0xFFFF, which no object of the pool has.
template <kx3::VTType Type> constexpr kx3::PoolObject<Type> UIRunTimeObject(std::uint16_t id)
{
    return {static_cast<std::uint16_t>(id >= 30001 && id <= 39999 ? id : 0xFFFF)};
}

// Change Attribute of the standard attributes: {object type, operation name,
// attribute id, value bits}. Angles go in degrees.
#define UI_MANAGER_ATTRIBUTES(X)                                                                                    \
    X(DataMask, BackgroundColour, 1, 8)                                                                            \
    X(AlarmMask, BackgroundColour, 1, 8)                                                                           \
    X(AlarmMask, SoftKeyMask, 2, 16)                                                                               \
    X(AlarmMask, Priority, 3, 8)                                                                                   \
    X(AlarmMask, AcousticSignal, 4, 8)                                                                             \
    X(SoftKeyMask, BackgroundColour, 1, 8)                                                                         \
    X(Key, KeyCode, 2, 8)                                                                                          \
    X(Button, Width, 1, 16)                                                                                        \
    X(Button, Height, 2, 16)                                                                                       \
    X(Button, BackgroundColour, 3, 8)                                                                              \
    X(Button, BorderColour, 4, 8)                                                                                  \
    X(Button, KeyCode, 5, 8)                                                                                       \
    X(Button, Options, 6, 8)                                                                                       \
    X(InputBoolean, BackgroundColour, 1, 8)                                                                        \
    X(InputBoolean, Width, 2, 16)                                                                                  \
    X(InputBoolean, ForegroundColour, 3, 16)                                                                       \
    X(InputBoolean, VariableReference, 4, 16)                                                                      \
    X(InputString, Width, 1, 16)                                                                                   \
    X(InputString, Height, 2, 16)                                                                                  \
    X(InputString, BackgroundColour, 3, 8)                                                                         \
    X(InputString, FontAttributes, 4, 16)                                                                          \
    X(InputString, InputAttributes, 5, 16)                                                                         \
    X(InputString, Options, 6, 8)                                                                                  \
    X(InputString, VariableReference, 7, 16)                                                                       \
    X(InputString, Justification, 8, 8)                                                                            \
    X(InputNumber, Width, 1, 16)                                                                                   \
    X(InputNumber, Height, 2, 16)                                                                                  \
    X(InputNumber, BackgroundColour, 3, 8)                                                                         \
    X(InputNumber, FontAttributes, 4, 16)                                                                          \
    X(InputNumber, Options, 5, 8)                                                                                  \
    X(InputNumber, VariableReference, 6, 16)                                                                       \
    X(InputNumber, MinValue, 7, 32)                                                                                \
    X(InputNumber, MaxValue, 8, 32)                                                                                \
    X(InputNumber, Offset, 9, 32)                                                                                  \
    X(InputNumber, Scale, 10, 32)                                                                                  \
    X(InputNumber, NumberOfDecimals, 11, 8)                                                                        \
    X(InputNumber, Format, 12, 8)                                                                                  \
    X(InputNumber, Justification, 13, 8)                                                                           \
    X(InputList, Width, 1, 16)                                                                                     \
    X(InputList, Height, 2, 16)                                                                                    \
    X(InputList, VariableReference, 3, 16)                                                                         \
    X(OutputString, Width, 1, 16)                                                                                  \
    X(OutputString, Height, 2, 16)                                                                                 \
    X(OutputString, BackgroundColour, 3, 8)                                                                        \
    X(OutputString, FontAttributes, 4, 16)                                                                         \
    X(OutputString, Options, 5, 8)                                                                                 \
    X(OutputString, VariableReference, 6, 16)                                                                      \
    X(OutputString, Justification, 7, 8)                                                                          \
    X(OutputNumber, Width, 1, 16)                                                                                  \
    X(OutputNumber, Height, 2, 16)                                                                                 \
    X(OutputNumber, BackgroundColour, 3, 8)                                                                        \
    X(OutputNumber, FontAttributes, 4, 16)                                                                         \
    X(OutputNumber, Options, 5, 8)                                                                                 \
    X(OutputNumber, VariableReference, 6, 16)                                                                      \
    X(OutputNumber, Offset, 7, 32)                                                                                 \
    X(OutputNumber, Scale, 8, 32)                                                                                  \
    X(OutputNumber, NumberOfDecimals, 9, 8)                                                                        \
    X(OutputNumber, Format, 10, 8)                                                                                 \
    X(OutputNumber, Justification, 11, 8)                                                                          \
    X(Line, LineAttributes, 1, 16)                                                                                 \
    X(Line, Width, 2, 16)                                                                                          \
    X(Line, Height, 3, 16)                                                                                         \
    X(Line, LineDirection, 4, 8)                                                                                   \
    X(Rectangle, LineAttributes, 1, 16)                                                                            \
    X(Rectangle, Width, 2, 16)                                                                                     \
    X(Rectangle, Height, 3, 16)                                                                                    \
    X(Rectangle, LineSuppression, 4, 8)                                                                            \
    X(Rectangle, FillAttributes, 5, 16)                                                                            \
    X(Ellipse, LineAttributes, 1, 16)                                                                              \
    X(Ellipse, Width, 2, 16)                                                                                       \
    X(Ellipse, Height, 3, 16)                                                                                      \
    X(Ellipse, EllipseType, 4, 8)                                                                                  \
    X(Ellipse, StartAngle, 5, 0)                                                                                   \
    X(Ellipse, EndAngle, 6, 0)                                                                                     \
    X(Ellipse, FillAttributes, 7, 16)                                                                              \
    X(Polygon, Width, 1, 16)                                                                                       \
    X(Polygon, Height, 2, 16)                                                                                      \
    X(Polygon, LineAttributes, 3, 16)                                                                              \
    X(Polygon, FillAttributes, 4, 16)                                                                              \
    X(Polygon, PolygonType, 5, 8)                                                                                  \
    X(Meter, Width, 1, 16)                                                                                         \
    X(Meter, NeedleColour, 2, 8)                                                                                   \
    X(Meter, BorderColour, 3, 8)                                                                                   \
    X(Meter, ArcAndTickColour, 4, 8)                                                                               \
    X(Meter, Options, 5, 8)                                                                                        \
    X(Meter, NumberOfTicks, 6, 8)                                                                                  \
    X(Meter, StartAngle, 7, 0)                                                                                     \
    X(Meter, EndAngle, 8, 0)                                                                                       \
    X(Meter, MinValue, 9, 16)                                                                                      \
    X(Meter, MaxValue, 10, 16)                                                                                     \
    X(Meter, VariableReference, 11, 16)                                                                            \
    X(LinearBarGraph, Width, 1, 16)                                                                                \
    X(LinearBarGraph, Height, 2, 16)                                                                               \
    X(LinearBarGraph, Colour, 3, 8)                                                                                \
    X(LinearBarGraph, TargetLineColour, 4, 8)                                                                      \
    X(LinearBarGraph, Options, 5, 8)                                                                               \
    X(LinearBarGraph, NumberOfTicks, 6, 8)                                                                         \
    X(LinearBarGraph, MinValue, 7, 16)                                                                             \
    X(LinearBarGraph, MaxValue, 8, 16)                                                                             \
    X(LinearBarGraph, VariableReference, 9, 16)                                                                    \
    X(LinearBarGraph, TargetValueVariableReference, 10, 16)                                                        \
    X(LinearBarGraph, TargetValue, 11, 16)                                                                         \
    X(ArchedBarGraph, Width, 1, 16)                                                                                \
    X(ArchedBarGraph, Height, 2, 16)                                                                               \
    X(ArchedBarGraph, Colour, 3, 8)                                                                                \
    X(ArchedBarGraph, TargetLineColour, 4, 8)                                                                      \
    X(ArchedBarGraph, Options, 5, 8)                                                                               \
    X(ArchedBarGraph, StartAngle, 6, 0)                                                                            \
    X(ArchedBarGraph, EndAngle, 7, 0)                                                                              \
    X(ArchedBarGraph, BarGraphWidth, 8, 16)                                                                        \
    X(ArchedBarGraph, MinValue, 9, 16)                                                                             \
    X(ArchedBarGraph, MaxValue, 10, 16)                                                                            \
    X(ArchedBarGraph, VariableReference, 11, 16)                                                                   \
    X(ArchedBarGraph, TargetValueVariableReference, 12, 16)                                                        \
    X(ArchedBarGraph, TargetValue, 13, 16)                                                                         \
    X(PictureGraphic, Width, 1, 16)                                                                                \
    X(PictureGraphic, Options, 2, 8)                                                                               \
    X(PictureGraphic, TransparencyColour, 3, 8)                                                                    \
    X(FontAttributes, FontColour, 1, 8)                                                                            \
    X(FontAttributes, FontSize, 2, 8)                                                                              \
    X(FontAttributes, FontType, 3, 8)                                                                              \
    X(FontAttributes, FontStyle, 4, 8)                                                                             \
    X(LineAttributes, LineColour, 1, 8)                                                                            \
    X(LineAttributes, LineWidth, 2, 16)                                                                            \
    X(LineAttributes, LineArt, 3, 16)                                                                              \
    X(FillAttributes, FillType, 1, 8)                                                                              \
    X(FillAttributes, FillColour, 2, 8)                                                                            \
    X(FillAttributes, FillPattern, 3, 16)

// The only way the user interface changes what the display's terminal shows:
// each operation sends one command for the application's working set through
// the display services' client. Nothing is sent while there is no client;
// send results are not reported.
class UIManager {
public:
    using DataMask = kx3::PoolObject<kx3::VTType::DataMask>;
    using AlarmMask = kx3::PoolObject<kx3::VTType::AlarmMask>;
    using SoftKeyMask = kx3::PoolObject<kx3::VTType::SoftKeyMask>;
    using OutputString = kx3::PoolObject<kx3::VTType::OutputString>;
    using StringVariable = kx3::PoolObject<kx3::VTType::StringVariable>;
    using InputList = kx3::PoolObject<kx3::VTType::InputList>;
    using Container = kx3::PoolObject<kx3::VTType::Container>;
    using PictureGraphic = kx3::PoolObject<kx3::VTType::PictureGraphic>;

    virtual ~UIManager() = default;

    // The pool, held by the calling thread: the first lock of a thread waits
    // for the pool, nested locks of the same thread count; other threads
    // wait until the holder's count is back to 0.
    static VIObjectPool* LockPool();
    static void UnlockPool();
    static VIAPIContext* GetVIClient();
    static void ReleaseVIClient() { UnlockPool(); }

    static void SelectInputObject(std::uint16_t id);
    static void ActivateInputObject(std::uint16_t id);
    static void ChangeActiveMask(DataMask mask);
    // The terminal's answer to a Change Active Mask, in the order the
    // masks were asked for: a refused mask is handed to the page manager,
    // which stops counting its page as shown.
    static void TakeChangeActiveMaskResponse(const std::uint8_t* bytes, std::int32_t length);
    static void ChangeSoftKeyMask(DataMask mask, SoftKeyMask softKeys);
    static void ChangeSoftKeyMask(AlarmMask mask, SoftKeyMask softKeys);
    // 0xFFFF empties the region.
    static void SetRegionMask(std::uint8_t region, std::uint16_t mask);
    static void ShowHideObject(std::uint16_t id, bool show);
    static void EnableDisableObject(std::uint16_t id, bool enable);
    static void ChangeVariableReference(OutputString id, StringVariable variable);
    static void ChangeListItem(InputList list, std::uint16_t item, std::uint8_t index);
    static void ChangeInputBooleanValue(std::uint16_t id, bool flag);
    static void ChangeInputListValue(std::uint16_t id, std::uint32_t index);
    static void ChangeInputNumberValue(std::uint16_t id, std::uint32_t value);
    static void ChangeOutputNumberValue(std::uint16_t id, std::uint32_t value);
    static void ChangeNumericValue(std::uint16_t id, std::uint32_t value);
    static void ChangeNumericValueShort(std::uint16_t id, std::uint16_t value);
    static void ChangeMeterValue(std::uint16_t id, std::uint16_t value);
    static void ChangeLinearBarGraphValue(std::uint16_t id, std::uint16_t value);
    static void ChangeArchedBarGraphValue(std::uint16_t id, std::uint16_t value);
    static void ChangeBackgroundColour(std::uint16_t id, std::uint8_t colour);
    static void ChangeFontAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                     std::uint8_t style);
    static void ChangeLineAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t width, std::uint16_t art);
    static void ChangeFillAttributes(std::uint16_t id, std::uint8_t type, std::uint8_t colour, std::uint16_t pattern);
    static void ChangeEndPoint(std::uint16_t id, std::uint16_t width, std::uint16_t height, std::uint8_t direction);
    static void ChangePriority(AlarmMask mask, std::uint8_t priority);
    static void ControlAudioSignal(std::uint8_t activations, std::uint16_t frequency, std::uint16_t onTime,
                                   std::uint16_t offTime);
    static void SetAudioVolume(std::uint8_t percent);
    // dx, dy: -127 to 128.
    static void ChangeChildLocation(std::uint16_t parent, std::uint16_t child, std::int32_t dx, std::int32_t dy);
    static void ChangeChildPosition(std::uint16_t parent, std::uint16_t child, std::uint16_t x, std::uint16_t y);
    static void ChangeSize(std::uint16_t id, std::uint16_t width, std::uint16_t height);
    static void ChangeMaskSize(std::uint16_t id, std::uint16_t width, std::uint16_t height, std::uint8_t extra);
    static void EndOfObjectPool();
    static void SendEscape();
    // At most 256 bytes of the text go; nothing at all without a text.
    static void ChangeStringValue(std::uint16_t id, const char* text, std::uint32_t length);
    static void ChangeStringValue(std::uint16_t id, const std::string& text);
    static void RequestStringValue(std::uint16_t id);
    // letter: 'A' to 'J', or ' ' to clear the position.
    static void ChangeMaskObjectAttribute(DataMask mask, std::uint16_t object, char letter);
    static void ChangeAttribute203(std::uint16_t id, std::uint16_t value);
    // Change Attribute (ISO 11783-6): attribute by its number in the
    // object's type.
    static void ChangeAttribute(std::uint16_t id, std::uint8_t attribute, std::uint32_t value);
    static void SetContainerFlag(Container container, bool flag);
    static void SendContainerCommand(Container container);
    static void ChangePictureGraphicAttribute201(PictureGraphic id, std::uint32_t value);
    static void EnqueueDequeueMCAlarm(std::uint8_t action, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                      std::uint16_t d);
    static void MCAlarmShortCommand(std::uint16_t id);
    // The masks the terminal shows of this client (its active mask and what
    // it reported in its other regions); empty without a client.
    static std::vector<std::uint16_t> GetVisibleMasks();
    // Counts a mask as shown until the terminal's next report.
    static void AddVisibleMask(std::uint16_t mask);
    // ISO 11783-6 object records, without the leading 0x11.
    static void TransferObjects(const std::uint8_t* records, std::uint32_t length);

    // Send only when the value differs from the caller's cache, which takes
    // the new value first.
    static void ChangeNumericValueShortIfChanged(std::uint16_t id, std::uint16_t* cache, std::uint16_t value);
    static void ChangeMaskObjectAttributeIfChanged(DataMask mask, char letter, std::uint16_t* cache,
                                                   std::uint16_t object);
    static void ChangeMaskObjectAttributeIfChanged(AlarmMask mask, char letter, std::uint16_t* cache,
                                                   std::uint16_t object);
    static void ChangeVariableReferenceIfChanged(OutputString id, std::uint16_t* cache, StringVariable variable);

#define UI_MANAGER_DECLARE(type, name, attribute, bits)                                                             \
    static void Change##type##name(kx3::PoolObject<kx3::VTType::type> id, std::uint32_t value)                       \
    {                                                                                                              \
        ChangeObjectAttribute(id, attribute, bits, value);                                                         \
    }
    UI_MANAGER_ATTRIBUTES(UI_MANAGER_DECLARE)
#undef UI_MANAGER_DECLARE

    static void ChangeInputNumberOptions2(kx3::PoolObject<kx3::VTType::InputNumber> id, bool first, bool second);
    static void ChangeOutputStringVariableReference(OutputString id, StringVariable variable)
    {
        ChangeVariableReference(id, variable);
    }

private:
    // The key positions of a data or an alarm mask.
    static void ChangeAttribute205IfChanged(std::uint16_t mask, char letter, std::uint16_t* cache,
                                            std::uint16_t object);
    // bits 0: an angle in degrees, sent as the terminal reads it.
    static void ChangeObjectAttribute(std::uint16_t id, std::uint8_t attribute, std::uint8_t bits,
                                      std::uint32_t value);
};
