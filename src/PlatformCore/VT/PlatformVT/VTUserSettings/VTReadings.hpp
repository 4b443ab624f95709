#pragma once

#include <array>
#include <cstdint>
#include <string>

class VTUserSettingsBase;

// The diagnostic readings page: the values the display's own diagnostic node
// publishes once a second in the runtime registry item "VTOBDNodeData" (28
// records of status, value and auxiliary word for its parameters 4 to 31),
// and the software's part number and version. It reads only while its page
// is shown, after a first read that fills every field.
class VTReadingsBase {
public:
    static constexpr std::uint32_t kRecordSize = 336;
    static constexpr std::uint32_t kFirstParameter = 4;
    static constexpr std::uint32_t kParameterCount = 28;
    // The parameters the page shows, in record order.
    static constexpr std::array<std::uint8_t, 11> kShownParameters{8, 9, 12, 13, 15, 16, 17, 21, 22, 25, 31};

    VTReadingsBase() = default;
    virtual ~VTReadingsBase() = default;
    VTReadingsBase(const VTReadingsBase&) = delete;
    VTReadingsBase& operator=(const VTReadingsBase&) = delete;

    virtual void SetOwner(VTUserSettingsBase* owner);
    virtual bool IsPageShown() = 0;
    virtual void ShowStatic() = 0;
    virtual void ShowAll() = 0;
    virtual void ShowChanged() = 0;

    void ReadReadings(bool force);
    // The software part number (at most 10 characters) and "%02d.%02d".
    static bool GetSoftwareVersion(std::string& partNumber, std::string& version);

    bool HasReadOnce() const { return m_readOnce != 0; }
    // The value of parameter 4 to 31 in the last copy of the record.
    std::uint32_t GetRecordValue(std::uint32_t parameter) const;

protected:
    std::uint32_t& ShownValue(std::uint32_t parameter) { return m_shown[parameter - kFirstParameter]; }

    VTUserSettingsBase* m_owner = nullptr;
    std::uint8_t m_readOnce = 0;
    std::array<std::uint8_t, kRecordSize> m_record{};
    std::array<std::uint32_t, kParameterCount> m_shown{};
};

class VTReadingsKX3 : public VTReadingsBase {
public:
    static constexpr std::uint16_t kBasicPage = 2300;
    static constexpr std::uint16_t kAdvancedPage = 2291;

    void SetOwner(VTUserSettingsBase* owner) override;
    bool IsPageShown() override;
    void ShowStatic() override;
    void ShowAll() override;
    void ShowChanged() override;
    // Points the output string at the level word of the value.
    void ShowLevel(std::uint16_t objectId, std::uint32_t value);

private:
    void ShowParameter(std::uint32_t parameter, std::uint32_t value);
    std::uint8_t m_advanced = 0;
};
