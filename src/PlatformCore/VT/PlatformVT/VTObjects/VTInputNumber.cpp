#include "VTObjects/VTInputNumber.hpp"

#include <algorithm>

#include "MessageLibrary/VTMessage.hpp"
#include "TimerService/TimerService.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorOptions2 = 27;
constexpr std::uint8_t kAttributeMinimum = 7;
constexpr std::uint8_t kAttributeMaximum = 8;
constexpr std::uint8_t kAttributeOptions2 = 15;
// Attributes 9 to 13 are the output number's 7 to 11, moved by the limits.
constexpr std::uint8_t kFirstShiftedAttribute = 9;
constexpr std::uint8_t kLastShiftedAttribute = 13;
constexpr std::uint8_t kLimitsShift = 2;
constexpr std::uint8_t kMaxOptions2 = 3;
constexpr std::int32_t kProprietaryBorder = 4;

constexpr std::uint32_t kKeyIncrement = 1;
constexpr std::uint32_t kKeyDecrement = 2;
constexpr std::uint32_t kKeyEsc = 3;
constexpr std::uint32_t kKeyEnterReleased = 6;
constexpr std::uint32_t kKeyDigitZero = 33;
constexpr std::uint32_t kKeyDigitNine = 42;

// A range this small is stepped one by one however fast the keys come.
constexpr std::int64_t kSingleStepRange = 50;
constexpr std::uint32_t kFastKeyMs = 100;
constexpr std::uint32_t kSlowKeyMs = 1000;
constexpr std::uint32_t kFastKeysForFastMode = 4;
constexpr std::uint32_t kSlowKeysToLeaveFastMode = 2;
constexpr std::uint32_t kFastStep = 10;
// Beyond this range the number pad is the quicker way to a value.
constexpr std::int64_t kInPlaceRange = 1000;
// Render cycles a step button is held before it repeats, and before the
// repeat grows with the range.
constexpr std::uint32_t kHoldTicksBeforeRepeat = 5;
constexpr std::uint32_t kHoldTicksOfSingleSteps = 10;

constexpr std::uint64_t kRawMax = 0xFFFFFFFF;

VTPoolObjRef SelfOf(const VTObject& object) { return VTPoolObjRef(object.GetPoolId(), object.GetObjectId()); }

// The held step's size for the range: a tenth of the range's next power of
// ten, at most 10,000,000.
std::uint64_t HeldStep(std::int64_t range)
{
    std::uint64_t step = 10;
    for (std::int64_t bound = 100; range > bound && step < 10000000; bound *= 10)
        step *= 10;
    return step;
}

void ClearHold(VTNumberEditState& edit)
{
    edit.incrementHeld = false;
    edit.decrementHeld = false;
    edit.holdTicks = 0;
}

} // namespace

VTNumberEditState& VTNumberEdit()
{
    static VTNumberEditState state;
    return state;
}

VTInputNumber::~VTInputNumber()
{
    // The terminal would otherwise wait for this edit to end forever.
    if (m_editing != 0 && VTNumberEditRecord() == SelfOf(*this)) {
        VTNumberEditRecord() = VTPoolObjRef();
        VTNumberEdit().changePending = false;
        ClearHold(VTNumberEdit());
        if (VTObjectServices* services = VTGetObjectServices())
            services->SetNumberEditActive(false);
    }
}

void VTInputNumber::ParseLimits(VTRecordReader& reader)
{
    std::uint16_t words[4] = {0, 0, 0xFFFF, 0xFFFF};
    for (std::uint16_t& word : words)
        reader.Read(word);
    m_minimum = words[0] | (std::uint32_t{words[1]} << 16);
    m_maximum = words[2] | (std::uint32_t{words[3]} << 16);
}

void VTInputNumber::ParseOptions2(VTRecordReader& reader)
{
    std::uint8_t options2 = m_options2;
    reader.Read(options2);
    SetOptions2(options2);
}

void VTInputNumber::WriteLimits(VTRecordWriter& writer)
{
    writer.Write(static_cast<std::uint16_t>(m_minimum));
    writer.Write(static_cast<std::uint16_t>(m_minimum >> 16));
    writer.Write(static_cast<std::uint16_t>(m_maximum));
    writer.Write(static_cast<std::uint16_t>(m_maximum >> 16));
}

std::uint32_t VTInputNumber::WriteOptions(std::uint8_t* out)
{
    *out = m_options2;
    return 1;
}

void VTInputNumber::SetOptions2(std::uint8_t options2)
{
    m_options2 = options2;
    m_enabled = (options2 & kOptions2Enabled) != 0 ? 1 : 0;
    m_realTime = (options2 & kOptions2RealTime) != 0 ? 1 : 0;
}

bool VTInputNumber::IsSelectable() const { return const_cast<VTInputNumber*>(this)->IsEnabled(0); }

std::uint32_t VTInputNumber::CheckReferences()
{
    std::uint32_t result = VTOutputNumber::CheckReferences();
    VTObjectPool* pool = GetPool();
    if (pool != nullptr && m_options2 > kMaxOptions2) {
        pool->AddError(GetObjectId(), VT_TYPE_INPUT_NUMBER, kErrorOptions2);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

std::int32_t VTInputNumber::GetBorderWidth() const
{
    const VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool() ? kProprietaryBorder : 0;
}

void VTInputNumber::DrawEditFrame(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    const VTObjectPool* pool = GetPool();
    if (pool != nullptr && pool->IsProprietaryPool())
        VTInputOutputField::Draw(surface, x, y);
}

// --- Attributes ---

std::uint32_t VTInputNumber::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    VTObjectServices* services = VTGetObjectServices();
    if (!VTNumberEditRecord().IsNull() || (services != nullptr && services->IsNumberPadOpen()))
        return VT_RESULT_OTHER_ERROR;
    switch (attributeId) {
    case kAttributeMinimum:
        return message.GetULONG(4) == m_minimum ? 0 : VT_RESULT_SECOND_STAGE;
    case kAttributeMaximum:
        return message.GetULONG(4) == m_maximum ? 0 : VT_RESULT_SECOND_STAGE;
    case kAttributeOptions2: {
        const VTObjectPool* pool = GetPool();
        if (pool == nullptr || !pool->IsProprietaryPool())
            return VT_RESULT_INVALID_ATTRIBUTE;
        return CheckByteBound(m_options2, message.GetUCHAR(4), kMaxOptions2);
    }
    default:
        if (attributeId >= kFirstShiftedAttribute && attributeId <= kLastShiftedAttribute)
            return VTOutputNumber::CheckAttribute(static_cast<std::uint8_t>(attributeId - kLimitsShift), message);
        if (attributeId < kAttributeMinimum)
            return VTOutputNumber::CheckAttribute(attributeId, message);
        return VTNumberField::CheckAttribute(attributeId, message);
    }
}

std::uint32_t VTInputNumber::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    VTObjectServices* services = VTGetObjectServices();
    if (!VTNumberEditRecord().IsNull() || (services != nullptr && services->IsNumberPadOpen()))
        return VT_RESULT_OTHER_ERROR;
    bool changed = false;
    std::uint32_t result = 0;
    switch (attributeId) {
    case kAttributeMinimum:
    case kAttributeMaximum:
        // The value stays where it is, inside the new limits or not.
        result = SetPlain(attributeId == kAttributeMinimum ? m_minimum : m_maximum, message.GetULONG(4), changed);
        UpdateMaximumTextLength();
        break;
    case kAttributeOptions2: {
        const VTObjectPool* pool = GetPool();
        if (pool == nullptr || !pool->IsProprietaryPool())
            return VT_RESULT_INVALID_ATTRIBUTE;
        std::uint8_t options2 = m_options2;
        result = SetByteBound(options2, message.GetUCHAR(4), kMaxOptions2, changed);
        if (changed)
            SetOptions2(options2);
        break;
    }
    default:
        if (attributeId >= kFirstShiftedAttribute && attributeId <= kLastShiftedAttribute)
            return VTOutputNumber::SetAttribute(static_cast<std::uint8_t>(attributeId - kLimitsShift), message);
        if (attributeId < kAttributeMinimum)
            return VTOutputNumber::SetAttribute(attributeId, message);
        return VTNumberField::SetAttribute(attributeId, message);
    }
    if (changed)
        OnChange(VT_CHANGE_OLD_AREA);
    return result;
}

// --- Opening and closing ---

bool VTInputNumber::IsEditedInPlace() const { return VTNumberEditRecord() == SelfOf(*this); }

VTInputNumber* VTInputNumber::GetEditedNumber()
{
    const VTPoolObjRef& edited = VTNumberEditRecord();
    VTObjectServices* services = VTGetObjectServices();
    if (edited.IsNull() || services == nullptr)
        return nullptr;
    VTObjectPool* pool = services->GetObjectPool(edited.GetPoolId());
    VTObject* object = pool != nullptr ? pool->FindObject(edited.GetObjectId()) : nullptr;
    return object != nullptr && object->GetType() == VT_TYPE_INPUT_NUMBER ? dynamic_cast<VTInputNumber*>(object)
                                                                           : nullptr;
}

void VTInputNumber::StartEdit()
{
    VTObjectServices* services = VTGetObjectServices();
    VTNumberEditState& edit = VTNumberEdit();
    if (VTObjectPool* pool = GetPool())
        pool->SetNumberEditObjectId(GetObjectId());
    edit.startValue = GetValue();
    const bool touch = services != nullptr && services->IsTouchMode();
    if (m_realTime == 0 && (touch || GetRange() > kInPlaceRange)) {
        if (services != nullptr)
            services->OpenNumberPad(SelfOf(*this));
        return;
    }
    edit.changePending = false;
    VTNumberEditRecord() = SelfOf(*this);
    edit.lastReportedValue = edit.startValue;
    if (services != nullptr)
        services->SetNumberEditActive(true);
    if (touch) {
        edit.touchStarted = true;
        if (services != nullptr)
            services->Invalidate(VT_CHANGE_FULL_REDRAW);
    }
}

void VTInputNumber::EndEdit()
{
    VTObjectServices* services = VTGetObjectServices();
    VTNumberEditState& edit = VTNumberEdit();
    const bool wasInPlace = IsEditedInPlace();
    if (wasInPlace) {
        VTNumberEditRecord() = VTPoolObjRef();
        edit.changePending = false;
        if (edit.touchStarted) {
            edit.touchStarted = false;
            ClearHold(edit);
            if (services != nullptr)
                services->Invalidate(VT_CHANGE_FULL_REDRAW);
        }
    }
    if (services != nullptr)
        services->SetNumberEditActive(false);
    VTObjectPool* pool = GetPool();
    if (pool != nullptr)
        pool->SetNumberEditObjectId(kNoId);
    const VTNumberVariable* variable = GetNumberVariable();
    if (wasInPlace && pool != nullptr)
        pool->OnNumericValueChanged(variable != nullptr ? variable->GetObjectId() : GetObjectId());
    const std::uint32_t value = GetValue();
    ReportValue(value);
    OnEvent(VT_EVENT_ON_ENTRY_OF_A_VALUE);
    if (value != edit.startValue)
        OnEvent(VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE);
}

std::uint32_t VTInputNumber::OnEnterRelease()
{
    if (m_enabled == 0)
        return 0;
    if (m_editing == 0)
        StartEdit();
    else
        EndEdit();
    return VTOutputNumber::OnEnterRelease();
}

std::uint32_t VTInputNumber::OnEsc()
{
    if (m_editing == 0)
        return VTOutputNumber::OnEsc();
    VTObjectServices* services = VTGetObjectServices();
    VTNumberEditState& edit = VTNumberEdit();
    if (m_realTime != 0) {
        // What the working set already saw stays; only the last step is owed.
        if (GetValue() != edit.lastReportedValue)
            ReportValue(GetValue());
        if (edit.touchStarted) {
            edit.touchStarted = false;
            ClearHold(edit);
            if (services != nullptr)
                services->Invalidate(VT_CHANGE_FULL_REDRAW);
        }
    } else {
        SetValue(edit.startValue, true);
    }
    StoreSelected(true);
    if (IsEditedInPlace()) {
        VTNumberEditRecord() = VTPoolObjRef();
        edit.changePending = false;
    }
    if (services != nullptr)
        services->SetNumberEditActive(false);
    if (VTObjectPool* pool = GetPool())
        pool->SetNumberEditObjectId(kNoId);
    return VTOutputNumber::OnEsc();
}

// --- Changing the value ---

void VTInputNumber::ReportValue(std::uint32_t value)
{
    const VTNumberVariable* variable = GetNumberVariable();
    const std::uint16_t target = variable != nullptr ? variable->GetObjectId() : GetObjectId();
    const std::uint8_t bytes[8] = {VT_FUNC_CHANGE_NUMERIC_VALUE,
                                   static_cast<std::uint8_t>(target),
                                   static_cast<std::uint8_t>(target >> 8),
                                   0xFF,
                                   static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 24)};
    VTSmallMessage change;
    change.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    SendMessage(change);
}

void VTInputNumber::ReportThrottled(std::uint32_t value)
{
    VTNumberEditState& edit = VTNumberEdit();
    const std::uint32_t now = TimerServiceGetTimestamp();
    // The working set's bus gets at most one value per interval; the last
    // one follows from the render loop.
    if (now - edit.lastReportTime < kReportIntervalMs) {
        edit.changePending = true;
        return;
    }
    if (value != edit.lastReportedValue)
        ReportValue(value);
    edit.changePending = false;
    edit.lastReportTime = now;
    edit.lastReportedValue = value;
}

void VTInputNumber::SetClamped(std::uint64_t value)
{
    // Limits the other way round leave the maximum as the value.
    const std::uint32_t clamped =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(value, m_minimum), m_maximum));
    ChangeValue(clamped, true);
    if (m_realTime != 0)
        ReportThrottled(clamped);
    OnChange(VT_CHANGE_OLD_AREA);
}

void VTInputNumber::StepKey(std::uint32_t code)
{
    VTNumberEditState& edit = VTNumberEdit();
    const std::uint32_t now = TimerServiceGetTimestamp();
    // Before the first step key its own time stands in, so it counts as fast.
    if (!edit.keyTimeKnown) {
        edit.keyTimeKnown = true;
        edit.previousKeyTime = now;
    }
    const std::uint32_t elapsed = now - edit.previousKeyTime;
    edit.previousKeyTime = now;
    std::uint64_t step = 1;
    if (GetRange() <= kSingleStepRange || elapsed > kSlowKeyMs) {
        edit.fastMode = false;
        edit.fastKeys = 0;
        edit.slowKeys = 0;
    } else {
        const bool fastKey = elapsed <= kFastKeyMs;
        if (fastKey) {
            if (++edit.fastKeys >= kFastKeysForFastMode) {
                edit.slowKeys = 0;
                // Fast steps start from a round value, so they stay round.
                if (GetValue() % kFastStep == 0)
                    edit.fastMode = true;
            }
        } else if (++edit.slowKeys >= kSlowKeysToLeaveFastMode) {
            edit.fastMode = false;
            edit.fastKeys = 0;
        }
        step = !edit.fastMode ? 1 : (fastKey ? kFastStep : 0);
    }
    if ((m_options & kOptionSwapStepKeys) != 0)
        code = code == kKeyIncrement ? kKeyDecrement : kKeyIncrement;
    if (GetScale() == 0.0f)
        return;
    const std::uint64_t value = GetValue();
    const std::uint64_t next = code == kKeyDecrement ? (value < step ? 0 : value - step) : value + step;
    if (next != value)
        SetClamped(next);
}

bool VTInputNumber::OnKey(std::uint32_t code)
{
    switch (code) {
    case kKeyIncrement:
    case kKeyDecrement:
        StepKey(code);
        return true;
    case kKeyEsc:
        OnEsc();
        return true;
    case kKeyEnterReleased:
        OnEnterRelease();
        return true;
    default:
        break;
    }
    if (code < kKeyDigitZero || code > kKeyDigitNine)
        return false;
    // In 64 bits: a tenth digit must not wrap round to a small value.
    const std::uint64_t value = std::uint64_t{GetValue()} * 10 + (code - kKeyDigitZero);
    const std::uint64_t clamped = std::min<std::uint64_t>(std::max<std::uint64_t>(value, m_minimum), m_maximum);
    if (clamped != GetValue())
        SetClamped(clamped);
    return true;
}

void VTInputNumber::StepUp()
{
    VTNumberEditState& edit = VTNumberEdit();
    const std::uint64_t step = edit.holdTicks <= kHoldTicksOfSingleSteps ? 1 : HeldStep(GetRange());
    const std::uint64_t value = GetValue();
    std::uint64_t next = value + step;
    if (step > 1)
        next = (next + step - 1) / step * step;
    if (next > kRawMax) {
        next = m_maximum;
        StopStepping();
    } else {
        edit.incrementHeld = true;
    }
    SetClamped(next);
    edit.changePending = true;
}

void VTInputNumber::StepDown()
{
    VTNumberEditState& edit = VTNumberEdit();
    const std::uint64_t step = edit.holdTicks <= kHoldTicksOfSingleSteps ? 1 : HeldStep(GetRange());
    const std::uint64_t value = GetValue();
    std::uint64_t next = 0;
    if (value < step) {
        next = m_minimum;
        StopStepping();
    } else {
        next = (value - step) / step * step;
        edit.decrementHeld = true;
    }
    SetClamped(next);
    edit.changePending = true;
}

void VTInputNumber::StopStepping() { ClearHold(VTNumberEdit()); }

bool VTInputNumber::IsEditTickDue()
{
    const VTNumberEditState& edit = VTNumberEdit();
    return (edit.incrementHeld || edit.decrementHeld || edit.changePending) && GetEditedNumber() != nullptr;
}

void VTInputNumber::EditTick()
{
    VTInputNumber* number = GetEditedNumber();
    if (number == nullptr)
        return;
    VTNumberEditState& edit = VTNumberEdit();
    if (edit.incrementHeld || edit.decrementHeld) {
        ++edit.holdTicks;
        if (edit.holdTicks >= kHoldTicksBeforeRepeat) {
            if (edit.incrementHeld)
                number->StepUp();
            else
                number->StepDown();
        }
    }
    if (edit.changePending)
        number->ReportThrottled(number->GetValue());
}
