#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "IdentificationResponder/IdentificationResponder.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"

// The monitor's pool: "BPM.iop" with its language and VT+ files.
class BasicPerfMonObjectPool : public VIObjectPool {
public:
    ~BasicPerfMonObjectPool() override = default;
};

// The units a measured value is shown in, chosen from the operator's area,
// distance and volume units.
enum class BPMUnitKind : std::uint8_t {
    None,
    Speed,
    Distance,
    AreaRate,
    AreaTotal,
    VolumeRate,
    Volume,
    ApplicationRate,
};

// One measured value: where it is shown and how it is scaled. A row with a
// pointer shows the pool's placeholder until its first value.
struct BPMDisplayRow {
    std::uint32_t messageType;
    std::uint16_t pointer;  // 0xFFFF: none
    std::uint16_t shown;    // what the pointer is switched to
    std::uint16_t value;    // the output number the value goes to
    BPMUnitKind units;
    double factor;
    // Sent through UpdateMeasuredItemValue (a failed send is sent again).
    bool checked;
};

// The terminal client "BPMVI" of the basic performance monitor: its own node
// (internal CAN function 10) and pool, and one display operation per
// measured value. Every display operation runs on the monitor's task
// thread; only the input objects' hooks and the VI's handlers run on the
// client's message thread.
class BasicPerfMonVI : public VI {
public:
    static constexpr std::uint32_t kInvalid = 0xFFFFFFFFu;
    // The wait for the pool's transport on the bus; the bypass has none.
    static constexpr std::uint32_t kPoolTransportLimitMs = 30000;

    BasicPerfMonVI();
    ~BasicPerfMonVI() override;

    // --- Connecting (the task's connecting thread) ---
    // 0 connected; 1 not (printed).
    std::uint32_t ConnectToVT(std::uint32_t receiverQueue);
    std::uint32_t Reconnect();
    // The units and first updates go back to those of the pool a reconnect
    // reloads. The task calls it before its connecting thread reconnects:
    // the task shows values with them meanwhile.
    void ForgetShownState();
    // 0, or 1 to 4 for the step that failed (printed).
    std::uint32_t LoadObjectPool(char* language);
    std::uint32_t CreateDynamicObjects();
    std::uint32_t ChangeLanguage(char* language, bool sendEnd);
    // Released at the task's quit.
    void Release();
    bool IsConnected() const { return m_connected.load(); }
    std::uint32_t GetClaimedAddress() const { return m_claimedAddress; }
    BasicPerfMonObjectPool& Pool() { return m_pool; }

    // --- VI ---
    std::uint32_t OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                    std::uint8_t busyCodes, std::uint8_t functionCode) override;
    std::uint32_t OnLanguageChange(const char* code, bool sendEndOfPool, bool force) override;
    std::uint32_t OnPowerChange(std::uint8_t powerState) override;
    // The language of the terminal and the operator's units, as the client
    // context has them; posts the request to publish again to the task.
    void UpdateLanguageAndUnits(const char* code, bool sendEnd);
    // Tests set the units as a language command would.
    void SetUnits(std::int32_t area, std::int32_t distance, std::int32_t volume);
    // The terminal's language in lower case, English before it said one.
    std::string TerminalLanguage() const;
    std::int32_t GetDistanceUnits() const { return m_distanceUnits; }

    // --- Displays (the task's thread) ---
    // The row of a message type, null for none.
    static const BPMDisplayRow* FindRow(std::uint32_t messageType);
    void ShowMeasuredValue(const BPMDisplayRow& row, const VariableNumber& value);
    void ShowPlainValue(const BPMDisplayRow& row, double value);
    // The integer a display shows, already scaled (the reset buttons' 0).
    void ShowScaled(const BPMDisplayRow& row, std::uint32_t value);
    void ShowGPSSpeed(bool valid, float speedKmh);
    void ShowSpeedA(const VariableNumber& speed);
    void ShowSpeedB(const VariableNumber& speed);
    void ShowWheelSlip(std::uint8_t percent);
    void ShowCounter(std::uint32_t counter);
    void ShowLimit(std::uint32_t limit);
    void ShowRadarConnected(std::uint8_t value);
    void ShowMachinePicture(std::uint32_t machineType);
    // The width in the operator's distance unit, and whether it may be typed.
    void ShowImplementWidth(const VariableNumber& width, bool enabled);
    // The scaled width the operator typed, as a number in the display unit.
    bool WidthFromInput(std::uint32_t typed, VariableNumber& width) const;
    void ShowLimitWarning(bool due);
    void UpdateSourceList(std::uint32_t available);
    // What the list is taken to show, without sending anything: a pool
    // loaded anew shows the sources of its file.
    void AssumeShownSources(std::uint32_t shown) { m_shownSources = shown; }
    void SelectSourceItem(std::uint32_t bit);
    void ShowFunctionIndex(std::uint32_t list, std::uint8_t index);
    void ShowObject(std::uint16_t id, bool shown);
    void EnableObject(std::uint16_t id, bool enabled);
    void SetWorkLamp(std::uint16_t fill);
    // The label and font of the page title, once the pool is there.
    void ShowTitle();

    std::uint32_t GetShownSources() const { return m_shownSources; }
    bool GetLowSpeedFlag(int which) const { return m_lowSpeed[static_cast<std::size_t>(which)]; }
    bool GetSpeedBCorrection() const { return m_speedBCorrection; }

    // Scales a value as the displays do: 0.5 and more rounds up, values
    // below 0 are cut toward 0.
    static std::uint32_t Scale(double value, double factor);

private:
    // The client reconnects through its own Reconnect(), which waits and
    // reports; the engine's overload stays behind it.
    using VI::Reconnect;

    struct Cache {
        std::uint32_t value = kInvalid;
        bool sent = false;
    };
    std::uint32_t UpdateMeasuredItemValue(std::uint16_t id, std::uint32_t value, Cache& cache);
    Cache& CacheOf(std::uint16_t id);
    std::uint32_t Converted(const BPMDisplayRow& row, const VariableNumber& value, double factor);
    const char* TargetUnit(BPMUnitKind kind);
    void SwitchPointer(const BPMDisplayRow& row);
    void ShowSpeed(int which, const BPMDisplayRow& row, const VariableNumber& speed, double extraFactor);
    void LowSpeed(int which, double speed);
    void SetLabel(std::uint16_t label, std::uint16_t variable);

    BasicPerfMonObjectPool m_pool;
    std::uint32_t m_claimedAddress = 254;
    char m_languageCode[3] = {};
    std::atomic<std::uint8_t> m_activeMaster{255};
    std::atomic<std::uint16_t> m_visibleMask{0xFFFF};
    std::atomic<bool> m_connected{false};
    std::int32_t m_areaUnits = 1;
    std::int32_t m_distanceUnits = 1;
    std::int32_t m_volumeUnits = 2;
    VariableNumber m_gpsSpeed;
    std::array<bool, 3> m_lowSpeed{};
    IdentificationResponder m_responder;
    bool m_speedBCorrection = false;
    std::uint32_t m_firstUpdate = 0;
    std::uint32_t m_shownSources = 0x61;
    // The unit each kind was last shown in, kept where the operator's units
    // name none.
    std::array<std::string, 8> m_targetUnits;
    // Last sent, per value object; kept across reconnections.
    std::array<Cache, 32> m_caches{};
    std::array<std::uint16_t, 32> m_cacheIds{};
    Cache m_slipCache;
    Cache m_minimumCache;
    Cache m_maximumCache;
    std::int8_t m_calibrationButton = -1;
};
