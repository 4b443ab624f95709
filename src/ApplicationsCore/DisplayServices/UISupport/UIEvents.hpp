#pragma once

#include <cstdint>
#include <string>

// The typed events of the user interface. Each is built from the bytes of one
// terminal message, page event or timer expiry (little-endian values, the
// function code or event code in byte 0). Building never fails: bytes of the
// wrong length leave the class defaults, so a handler is still called and
// tests the fields it acts on. Events live for one handler call.

// Event types under which handlers are registered.
constexpr std::uint8_t UI_EVENT_BUTTON_ACTIVATION = 1;
constexpr std::uint8_t UI_EVENT_ESC = 4;
constexpr std::uint8_t UI_EVENT_NUMBER_CHANGE = 5;
constexpr std::uint8_t UI_EVENT_STRING_CHANGE = 8;
constexpr std::uint8_t UI_EVENT_STRING_VALUE = 102;
constexpr std::uint8_t UI_EVENT_ENABLE_DISABLE_RESPONSE = 161;
constexpr std::uint8_t UI_EVENT_NUMBER_CHANGE_RESPONSE = 168;
constexpr std::uint8_t UI_EVENT_CONTAINER = 175;
constexpr std::uint8_t UI_EVENT_TIMER = 179;

// Page events: made by the page manager and the command router.
constexpr std::uint8_t UI_PAGE_SHOWN = 110;              // 'n'
constexpr std::uint8_t UI_PAGE_HIDDEN = 111;             // 'o'
constexpr std::uint8_t UI_PAGE_HELP = 112;               // 'p'
constexpr std::uint8_t UI_PAGE_PREVIOUS = 113;           // 'q'
constexpr std::uint8_t UI_PAGE_NEXT = 114;               // 'r'
constexpr std::uint8_t UI_PAGE_CANCEL = 115;             // 's'
constexpr std::uint8_t UI_PAGE_ACCEPT = 116;             // 't'
constexpr std::uint8_t UI_PAGE_ALARM_KEY = 117;          // 'u'
constexpr std::uint8_t UI_PAGE_LEFT_SHOWN = 118;         // 'v'
constexpr std::uint8_t UI_PAGE_LEFT_HIDDEN = 119;        // 'w'
constexpr std::uint8_t UI_PAGE_SETTINGS_CHANGED = 120;   // 'x'
constexpr std::uint8_t UI_PAGE_WORKING_SET_ACTIVE = 121; // 'y'
constexpr std::uint8_t UI_PAGE_WORKING_SET_INACTIVE = 122; // 'z'
constexpr std::uint8_t UI_PAGE_TERMINAL_STATE = 123;     // '{'
constexpr std::uint8_t UI_PAGE_WIZARD_ENDED = 124;       // '|'
constexpr std::uint8_t UI_PAGE_NONE = 125;               // '}'

// Data mask events: a mask began or stopped being visible.
constexpr std::uint8_t UI_DATA_MASK_VISIBLE = 230;
constexpr std::uint8_t UI_DATA_MASK_NOT_VISIBLE = 231;

constexpr std::uint16_t UI_ANY_ID = 0xFFFF;

class UIButtonActivationEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_BUTTON_ACTIVATION;
    UIButtonActivationEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UIButtonActivationEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint32_t GetKeyActivationCode() const { return m_activation; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint16_t GetParentId() const { return m_parentId; }
    std::uint8_t GetKeyNumber() const { return m_keyNumber; }

private:
    std::uint32_t m_code = 1;
    std::uint32_t m_activation = 0;
    std::uint16_t m_objectId = 0;
    std::uint16_t m_parentId = 0;
    std::uint8_t m_keyNumber = 0;
};

class UINumberChangeEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_NUMBER_CHANGE;
    UINumberChangeEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UINumberChangeEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint32_t GetValue() const { return m_value; }
    std::uint8_t GetValueAsByte() const { return static_cast<std::uint8_t>(m_value); }
    bool GetValueAsBool() const { return m_value != 0; }
    // Into a buffer of exactly 8 bytes; any other length writes nothing.
    static void Encode(std::uint16_t objectId, std::uint32_t value, std::uint8_t* buffer, std::int32_t length);

private:
    std::uint32_t m_code = 5;
    std::uint16_t m_objectId = 0;
    std::uint32_t m_value = 0;
};

class UIStringChangeEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_STRING_CHANGE;
    UIStringChangeEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UIStringChangeEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(m_text.size()); }
    const char* GetString() const { return m_text.c_str(); }

private:
    std::uint32_t m_code = 8;
    std::uint16_t m_objectId = 0;
    std::string m_text;
};

class UIStringValueEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_STRING_VALUE;
    UIStringValueEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UIStringValueEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(m_text.size()); }
    const char* GetString() const { return m_text.c_str(); }

private:
    std::uint32_t m_code = 8;
    std::uint16_t m_objectId = 0;
    std::string m_text;
};

class UIESCEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_ESC;
    UIESCEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UIESCEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint8_t GetErrorCode() const { return m_errorCode; }

private:
    std::uint32_t m_code = 4;
    std::uint16_t m_objectId = 0;
    std::uint8_t m_errorCode = 0;
};

class UIEnableDisableResponseEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_ENABLE_DISABLE_RESPONSE;
    UIEnableDisableResponseEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UIEnableDisableResponseEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    bool IsDisabled() const { return m_state == 0; }
    std::uint8_t GetErrorCodes() const { return m_errorCodes; }
    static void Encode(std::uint16_t objectId, std::uint8_t state, std::uint8_t errorCodes, std::uint8_t* buffer,
                       std::int32_t length);

private:
    std::uint32_t m_code = 161;
    std::uint16_t m_objectId = 0;
    std::uint8_t m_state = 0;
    std::uint8_t m_errorCodes = 0;
};

class UINumberChangeResponseEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_NUMBER_CHANGE_RESPONSE;
    UINumberChangeResponseEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UINumberChangeResponseEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint8_t GetErrorCodes() const { return m_errorCodes; }
    std::uint32_t GetValue() const { return m_value; }
    std::uint8_t GetValueAsByte() const { return static_cast<std::uint8_t>(m_value); }
    static void Encode(std::uint16_t objectId, std::uint8_t errorCodes, std::uint32_t value, std::uint8_t* buffer,
                       std::int32_t length);

private:
    std::uint32_t m_code = 168;
    std::uint16_t m_objectId = 0;
    std::uint8_t m_errorCodes = 0;
    std::uint32_t m_value = 0;
};

// The terminal's container reports input navigation through it on its own,
// as a Change Attribute message for attribute 0xD3.
class UIContainerEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_CONTAINER;
    UIContainerEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UIContainerEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint32_t GetAttributeId() const { return m_attributeId; }
    std::uint32_t GetValue() const { return m_value; }

private:
    std::uint32_t m_code = 1;
    std::uint16_t m_objectId = 0;
    std::uint32_t m_attributeId = 225;
    std::uint32_t m_value = 5;
};

// A page event (codes 110 to 125) or, with other defaults, a data mask event
// (230, 231): the code and a page handle or mask id.
template <std::uint32_t DefaultCode> class UICodedEvent {
public:
    UICodedEvent(const std::uint8_t* bytes, std::int32_t length)
    {
        if (bytes == nullptr || length < 3)
            return;
        m_code = bytes[0];
        m_id = static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8);
    }
    UICodedEvent(std::uint32_t code, std::uint16_t id) : m_code(code), m_id(id) {}
    virtual ~UICodedEvent() = default;

    std::uint32_t GetCode() const { return m_code; }
    std::uint16_t GetId() const { return m_id; }

    // Into a buffer of at least 8 bytes: all 0xFF, then code and id.
    void Encode(std::uint8_t* buffer, std::int32_t length) const
    {
        if (buffer == nullptr || length < 8)
            return;
        for (std::int32_t i = 0; i < length; ++i)
            buffer[i] = 0xFF;
        buffer[0] = static_cast<std::uint8_t>(m_code);
        buffer[1] = static_cast<std::uint8_t>(m_id);
        buffer[2] = static_cast<std::uint8_t>(m_id >> 8);
    }

private:
    std::uint32_t m_code = DefaultCode;
    std::uint16_t m_id = 0xFFFF;
};

class UIPageEvent : public UICodedEvent<UI_PAGE_NONE> {
public:
    using UICodedEvent::UICodedEvent;
};

class UIDataMaskEvent : public UICodedEvent<240> {
public:
    using UICodedEvent::UICodedEvent;
};

// Built from the 8 bytes from byte 20 of a timer expiry.
class UITimerEvent {
public:
    static constexpr std::uint8_t kEventType = UI_EVENT_TIMER;
    UITimerEvent(const std::uint8_t* bytes, std::int32_t length);
    virtual ~UITimerEvent() = default;

    std::uint16_t GetTimerId() const { return static_cast<std::uint16_t>(m_timerId); }
    std::uint32_t GetTime() const { return m_time; }

private:
    std::uint32_t m_timerId = 0;
    std::uint32_t m_time = 0;
};
