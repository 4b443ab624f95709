#pragma once

#include <atomic>
#include <cstdint>

class VIObjectPool;
class VTMessage;
struct VIAPIContext;

// A client-side mirror of one object of a client's own pool, held by its
// VIObjectPool under its object id. The pool hands it the terminal's
// messages that name it. It keeps no attribute of the object (the terminal
// owns them), only the value of the last change it sent, so that the answer
// to that change can be given its value.
class VIObject {
public:
    // With a pool, an id of 0xFFFF takes the pool's next dynamic id and the
    // object is registered there (the pool owns it from then on, and an
    // object registered earlier under that id is destroyed). Without a pool
    // the object belongs to its creator.
    VIObject(VIObjectPool* pool, std::uint16_t id);
    // Forgets the pool; sends nothing.
    virtual ~VIObject();
    VIObject(const VIObject&) = delete;
    VIObject& operator=(const VIObject&) = delete;

    virtual VIObjectPool* GetPool() const;
    // The ISO 11783-6 object type (0 to 33).
    virtual std::uint8_t GetType() const = 0;
    virtual std::uint32_t HandleMessage(VTMessage* message);
    // Change Attribute with any attribute; 1 without a pool or VI.
    virtual std::uint32_t ChangeAttribute(std::uint8_t attributeId, std::uint32_t value);
    virtual std::uint32_t OnUnhandledMessage(VTMessage* message);
    virtual std::uint32_t OnChangeAttributeResponse(std::uint8_t attributeId, std::uint8_t errorCode);
    // The string variable holding the object's label (0xFFFF none).
    virtual std::uint32_t ChangeLabelVariable(std::uint16_t objectId);

    std::uint16_t GetObjectId() const { return m_id; }
    // Written by the application's thread that changes the object, read by
    // the client's message thread that hands the answer to its hook.
    std::uint32_t GetLastSent() const { return m_lastSent.load(); }

    // False (and logged) when the message is shorter than the fields its
    // function code carries: its hook would read bytes that are not there.
    static bool HasFields(const VTMessage& message);

protected:
    void SetLastSent(std::uint32_t value) { m_lastSent.store(value); }
    // The owning VI's client context; null without a pool or VI (every
    // builder then answers 1 and sends nothing).
    VIAPIContext* Context() const;
    // Stores the value and sends it as Change Attribute.
    std::uint32_t SendAttribute(std::uint8_t attributeId, std::uint32_t value);
    // Stores width and height (width low) and sends Change Size.
    std::uint32_t SendSize(std::uint16_t width, std::uint16_t height);
    // Stores the colour and sends Change Background Colour.
    std::uint32_t SendBackgroundColour(std::uint8_t colour);
    // Change String Value with the text (1 when it is above 65535 bytes).
    std::uint32_t SendStringValue(const char* text, std::uint32_t length);

private:
    std::uint16_t m_id;
    VIObjectPool* m_pool;
    std::atomic<std::uint32_t> m_lastSent{0};
};
