#pragma once

#include <cstdint>

class IPCSerialize;

// A versioned object that can be flattened into a context file. The stored
// version is the one a file held (or the constructor's); the current version
// is this program's layout. Subclasses append their own fields after the
// version word and add their size to GetSerializedSize.
class ContextBase {
public:
    explicit ContextBase(std::uint32_t version) : m_storedVersion(version), m_currentVersion(version) {}
    virtual ~ContextBase() = default;
    ContextBase(const ContextBase&) = default;
    ContextBase& operator=(const ContextBase&) = default;

    virtual std::uint32_t GetSerializedSize() const;
    // A file written by an older layout can be read; a newer one cannot.
    virtual bool IsSupportedVersion() const;
    // 0 or SC_BUFFER_TOO_SMALL, as the serialiser answers.
    virtual std::uint32_t Serialize(IPCSerialize& serializer) const;
    virtual std::uint32_t Deserialize(IPCSerialize& serializer);

    std::uint32_t GetVersion() const { return m_storedVersion; }
    void SetVersion(std::uint32_t version) { m_storedVersion = version; }
    std::uint32_t GetCurrentVersion() const { return m_currentVersion; }
    void SetCurrentVersion(std::uint32_t version) { m_currentVersion = version; }

private:
    std::uint32_t m_storedVersion;
    std::uint32_t m_currentVersion;
};
