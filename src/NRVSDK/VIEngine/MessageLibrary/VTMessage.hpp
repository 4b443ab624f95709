#pragma once

#include <cstddef>
#include <cstdint>

// One virtual terminal message inside the program, in either direction: the
// function code in byte 0, every multi-byte field little-endian. Every access
// is bounds-checked against the length; out of range, readers answer 0 and
// writers drop the value, each logging its own name. Without a buffer (a large
// message whose memory could not be had) every accessor does nothing.
enum VTMessageKind : std::int32_t {
    VT_MSG_KIND_NONE = 0,
    VT_MSG_KIND_PROPRIETARY = 1,  // names "PC_"
    VT_MSG_KIND_VT_TO_ECU = 3,    // names "VTR_"
    VT_MSG_KIND_ECU_TO_VT = 4,    // names "VTS_"
};

class VTMessage {
public:
    static constexpr std::uint32_t kNoSource = 256;

    virtual ~VTMessage() = default;
    // Back to the empty state before the message returns to a free queue.
    virtual void Clear() {}
    // Makes room for that many bytes and sets the length; false when it cannot.
    virtual bool SetMessageLength(std::uint32_t length) = 0;
    virtual std::uint8_t* GetBuffer() = 0;
    virtual const std::uint8_t* GetBuffer() const = 0;
    virtual std::uint32_t GetBufferSize() const = 0;
    virtual bool IsSmall() const = 0;

    std::uint32_t GetMessageLength() const { return m_length; }
    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind) { m_kind = kind; }
    std::uint32_t GetSource() const { return m_source; }
    void SetSource(std::uint32_t source) { m_source = source; }

    std::uint8_t GetUCHAR(std::uint32_t pos) const;
    std::int8_t GetCHAR(std::uint32_t pos) const;
    std::uint16_t GetUSHRT(std::uint32_t pos) const;
    std::int16_t GetSHRT(std::uint32_t pos) const;
    std::int16_t ReadSHRT(std::uint32_t pos) const { return GetSHRT(pos); }
    std::uint32_t GetULONG(std::uint32_t pos) const;
    std::int32_t GetLONG(std::uint32_t pos) const;
    float GetFLOAT(std::uint32_t pos) const;
    // The byte at pos, or null at or beyond the length.
    const std::uint8_t* GetDataAt(std::uint32_t pos) const;
    std::uint8_t GetCommand() const { return GetUCHAR(0); }
    // Bytes 1 and 2, which most function codes use for the object id; 0xFFFF
    // when the message is not longer than 2.
    std::uint16_t GetObjectId() const;

    void SetUCHAR(std::uint32_t pos, std::uint8_t value);
    void SetCHAR(std::uint32_t pos, std::int8_t value);
    void SetUSHRT(std::uint32_t pos, std::uint16_t value);
    void SetSHRT(std::uint32_t pos, std::int16_t value);
    void SetULONG(std::uint32_t pos, std::uint32_t value);
    void SetLONG(std::uint32_t pos, std::int32_t value);
    void SetFLOAT(std::uint32_t pos, float value);
    void SetCommand(std::uint8_t code) { SetUCHAR(0, code); }

    // Replaces the content: the whole buffer is zeroed, then the bytes copied
    // in. The source stays.
    bool SetData(const void* bytes, std::uint32_t length, std::int32_t kind);
    // Writes count bytes at pos, lengthening the message when needed; the
    // bytes it had are kept and any gap before pos reads as zeros.
    void WriteBytes(std::uint32_t pos, const void* bytes, std::uint32_t count);
    // Takes another message's bytes, length, kind and source.
    bool CopyFrom(const VTMessage& other);

    // The display's own layouts. Readers fill nothing (and log) when the
    // message is too short for them.
    std::int8_t GetPointingMessage(std::uint16_t& x, std::uint16_t& y) const;
    bool GetKeyPressMessage(std::uint32_t& key) const;
    bool GetKeyPressKey(std::uint8_t& key) const;
    bool GetKeyPressPrintScreenDest(std::uint8_t& a, std::uint8_t& b) const;
    bool GetSoftKeyPressMessage(std::uint16_t& id) const;
    bool GetDTCStatusMessage(std::uint8_t& command, std::uint32_t& value, std::uint8_t& byte) const;

    // Writers of fixed 8-byte layouts; bytes they do not name keep what they
    // held.
    void SetPointingMessage(std::uint16_t x, std::uint16_t y, std::uint8_t state);
    void SetKeyPressMessage(std::uint32_t key, std::uint8_t b);
    void SetKeyPressPrintScreenDest(std::uint8_t a, std::uint8_t b);
    void SetDTCStatusCommand(std::uint8_t command);
    void SetDTCStatusMessage(std::uint8_t command, std::uint32_t value, std::uint8_t b);
    void SetChangeAttributeMessage(std::uint16_t id, std::uint8_t attribute, std::uint32_t value);
    void SetEnableDisableObjectMessage(std::uint16_t id, std::uint8_t enable);
    void SetChangeNumericValueMessage(std::uint16_t id, std::uint32_t value);
    void SetChangeActiveMaskMessage(std::uint16_t workingSetId, std::uint16_t maskId);

protected:
    VTMessage() = default;
    VTMessage(const VTMessage&) = default;
    VTMessage& operator=(const VTMessage&) = default;

    std::uint32_t m_length = 8;
    std::int32_t m_kind = VT_MSG_KIND_NONE;
    std::uint32_t m_source = kNoSource;

private:
    // Position of a field of size bytes, checked against the length; null
    // when out of range (logged under the caller's name) or without a buffer.
    const std::uint8_t* ReadAt(std::uint32_t pos, std::uint32_t size, const char* name) const;
    std::uint8_t* WriteAt(std::uint32_t pos, std::uint32_t size, const char* name);
    // The fixed writers' start: length 8 and a buffer, or null.
    std::uint8_t* Fixed8();
};

// The common 8-byte frames: 40 bytes inline, never allocates.
class VTSmallMessage : public VTMessage {
public:
    static constexpr std::uint32_t kCapacity = 40;

    VTSmallMessage() = default;
    VTSmallMessage(const VTSmallMessage& other);
    VTSmallMessage& operator=(const VTSmallMessage& other);

    bool SetMessageLength(std::uint32_t length) override;
    std::uint8_t* GetBuffer() override { return m_bytes; }
    const std::uint8_t* GetBuffer() const override { return m_bytes; }
    std::uint32_t GetBufferSize() const override { return kCapacity; }
    bool IsSmall() const override { return true; }

private:
    std::uint8_t m_bytes[kCapacity] = {};
};

// Long messages (pool transfers): a heap buffer that grows to the length
// asked for and is freed when the message is cleared.
class VTLargeMessage : public VTMessage {
public:
    VTLargeMessage() = default;
    VTLargeMessage(const VTLargeMessage& other);
    VTLargeMessage& operator=(const VTLargeMessage& other);
    ~VTLargeMessage() override;

    void Clear() override;
    // Growing replaces the buffer by a zeroed one of exactly that length; the
    // earlier bytes are not kept. The buffer never shrinks.
    bool SetMessageLength(std::uint32_t length) override;
    std::uint8_t* GetBuffer() override { return m_buffer; }
    const std::uint8_t* GetBuffer() const override { return m_buffer; }
    std::uint32_t GetBufferSize() const override { return m_capacity; }
    bool IsSmall() const override { return false; }

private:
    std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_capacity = 0;
};

// The name of the message's function code within its kind's table, e.g.
// "VTS_CHANGE_NUMERIC_VALUE"; an unknown code gives "VTS_UNKNOWN (command=0x13)".
// Writes nothing for another kind or a null message. The longest name has 40
// characters.
constexpr std::size_t kVTMessageNameSize = 41;
void GetMessageName(const VTMessage* message, char* out, std::size_t size);

// The clients' message trace, set by the "VIMsgs" debug command: bit 0 the
// name, bit 1 up to eight data bytes, bit 2 the source; 0 prints nothing.
void VIAPI_SetTraceMode(std::uint32_t mode);
// The internal applications' message trace bits, as the debug command gives
// them: the clients' trace above.
void VISetMessageTrace(std::uint32_t bits);
std::uint32_t VIAPI_GetTraceMode();
void VIAPI_TraceMessage(const VTMessage* message);
