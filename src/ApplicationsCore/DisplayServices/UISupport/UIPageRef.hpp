#pragma once

#include <cstdint>
#include <string>

// What a page is to the page manager; the kind decides where it stacks.
enum class UIPageKind : std::int32_t {
    FullPage = 0,
    Warning = 1,
    Popup = 2,
    WizardStep = 3,
    LeftRegion = 4,
    Invalid = 5,
};

// One registered page: its mask, kind, priority (orders warnings, higher on
// top), handle and name. Handle, mask and name are three keys: several pages
// may draw one shared mask, the name is how coordinators address a page.
class UIPageRef {
public:
    static constexpr std::uint16_t kNoHandle = 0xFFFF;

    UIPageRef() = default;
    UIPageRef(std::uint16_t dataMaskId, UIPageKind kind, std::uint8_t priority, std::string name,
              std::uint16_t handle = kNoHandle)
        : m_dataMaskId(dataMaskId), m_kind(kind), m_priority(priority), m_handle(handle), m_name(std::move(name))
    {
    }
    UIPageRef(const UIPageRef&) = default;
    UIPageRef& operator=(const UIPageRef&) = default;
    virtual ~UIPageRef() = default;

    std::uint16_t GetDataMaskId() const { return m_dataMaskId; }
    UIPageKind GetKind() const { return m_kind; }
    std::uint8_t GetPriority() const { return m_priority; }
    std::uint16_t GetHandle() const { return m_handle; }
    const std::string& GetName() const { return m_name; }

    void SetHandle(std::uint16_t handle) { m_handle = handle; }

private:
    std::uint16_t m_dataMaskId = 0xFFFF;
    UIPageKind m_kind = UIPageKind::Invalid;
    std::uint8_t m_priority = 0;
    std::uint16_t m_handle = kNoHandle;
    std::string m_name;
};
