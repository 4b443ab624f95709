#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NRVUtilities/DateTime.hpp"
#include "VTObjects/VTAlarmItem.hpp"
#include "VTObjects/VTInternalPool.hpp"
#include "VTUserSettings/VTBrightness.hpp"
#include "VTUserSettings/VTReadings.hpp"
#include "VTUserSettings/VTUserSettingsTables.hpp"
#include "VTUserSettings/VTVolume.hpp"

class VTDisplayable;
class VTInputList;
struct SettingsFile;

// The terminal's own settings pool (3205): the operator's pages of the
// terminal itself and the notices the terminal raises. It owns the
// brightness, volume and readings controllers, queues its notices by
// priority and age, keeps the displayed clock and sets the program clock
// from GPS time or the stored default, and tracks the display's own trouble
// codes. The display model's subclass adds the pages (VTUserSettingsKX3).
//
// The server's message thread and its 200 ms service thread call it under
// the server's locks; only the clock code is serialised on its own, by the
// program-wide mutex "sUsrRTC".
class VTUserSettingsBase : public VTInternalPool {
public:
    // The terminal's own trouble codes.
    struct TroubleCode {
        std::uint32_t spn;
        std::uint32_t fmi;
        std::uint8_t active;
        std::uint8_t handled;
        std::uint8_t seen;
    };
    static constexpr std::uint32_t kTroubleCodeCount = 31;
    // The backlight's protection code.
    static constexpr std::uint32_t kBacklightSpn = 1386;
    static constexpr std::uint32_t kClockWaitMs = 2000;

    VTUserSettingsBase();
    ~VTUserSettingsBase() override;

    // --- Operations of the pool it refines ---
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    void Initialize() override;
    void DeleteAllObjects() override;
    void CloseNotice() override;
    void Activate(std::uint32_t reason) override;
    void Refresh() override;
    void OnTick() override;
    void OnSleep(bool sleeping) override;

    // --- Its own ---
    bool LoadPool() override;
    virtual std::string GetPoolFolderName() const = 0;
    virtual std::string GetPoolFileName() const = 0;
    virtual void InitializePages();
    virtual void SetAvailableLanguages(const std::uint8_t* /*codes*/, std::uint32_t /*count*/, bool /*all*/) {}
    // The server tells of pools it adds, loads and stores.
    virtual void OnPoolAdded(std::uint16_t /*poolId*/) {}
    virtual void OnPoolLoaded(std::uint16_t /*poolId*/) {}
    virtual void OnPoolStored(std::uint16_t /*poolId*/) {}
    virtual void OnNoticeClosed(std::uint16_t /*maskId*/) {}
    virtual void RefreshDeviceList() {}
    virtual void ShowWorkingSetNotice(std::uint32_t /*nameLow*/, std::uint32_t /*nameHigh*/, std::uint8_t /*address*/,
                                      std::uint32_t /*kind*/)
    {
    }
    virtual void ShowPoolDetails(std::uint16_t /*poolId*/) {}
    virtual void ShowFatalError(std::uint32_t /*kind*/, std::uint32_t /*code*/, std::uint32_t /*detail*/) {}
    virtual void ShowImplementDetected(bool /*flag*/, const std::string& /*text*/) {}
    // The key press hooks of the characters '/' and '0'.
    virtual void OnSlashKey() {}
    virtual void OnZeroKey() {}
    virtual void ShowMainPage() {}
    VTDisplayable* GetDefaultSoftKeyMask() const { return DefaultSoftKeyMask(); }
    virtual VTDisplayable* DefaultSoftKeyMask() const { return nullptr; }
    virtual void SelectCountry(const char /*code*/[2]) {}
    virtual void RefreshAll() {}
    virtual void PollSystemState(bool /*reset*/) {}
    virtual void PollConnectionWarnings() {}
    // Every 200 ms: the backlight's protection.
    virtual void PollOwnTroubleCodes();
    virtual void SaveHighlightId() {}
    virtual void SaveDefaultDateTime() {}
    virtual void LoadHighlightId() {}
    virtual void AfterHighlightLoaded() {}
    virtual void ShowDateTime(const DateTime& /*shown*/) {}
    virtual VTInputList* GetLanguageList() { return nullptr; }
    virtual void ResetLanguageList() {}

    // --- The clock ---
    // Shows the clock when its minute changed (or always, forced), unless
    // the operator edits a value the display would overwrite.
    void UpdateDisplayedDateTime(bool force);
    // The proprietary Time/Date message (0x27): 0.
    std::uint32_t OnGPSTimeUpdate(const VTMessage& message);
    void RequestGPSTime();
    // Fills the value from the stored default and sets the system clock's
    // date, hour and minute from it.
    void LoadDefaultDateTime(DateTime& value);
    // Sets the system clock's date, hour and minute from the local value,
    // its seconds kept, under "sUsrRTC"; false when the clock could not be
    // had within its bound or refused the value.
    bool SetLocalClock(const DateTime& value);

    // --- Notices ---
    void QueueNotice(const VTAlarmItem& entry);
    void RemoveNotice(std::uint16_t maskId, std::uint16_t poolId);
    void ShowTopNotice();
    void GoToMask(std::uint16_t maskId);
    const std::vector<VTAlarmItem>& GetNotices() const { return m_notices; }
    std::uint16_t GetReturnMask() const { return m_returnMask; }

    // --- Objects of the pages ---
    void SetStringText(std::uint16_t objectId, const std::string& text);
    void SelectStringVariable(std::uint16_t outputStringId, std::uint16_t variableId);
    bool IsListClosed(std::uint16_t objectId) const;
    void BroadcastLanguage();

    // --- Own trouble codes ---
    // The proprietary trouble code status message (0x68): 0.
    std::uint32_t OnTroubleCodeStatus(const VTMessage& message);
    bool IsCodeActive(std::uint32_t spn) const;
    bool IsCodeHandled(std::uint32_t spn) const;
    void SetCodeHandled(std::uint32_t spn, bool handled);
    void ClearCodeFlags();
    void MarkCodesUnseen();
    void DropUnseenCodes();
    void SetCodeActive(std::uint32_t spn, std::uint32_t fmi, bool active);

    // --- Languages and countries ---
    static std::uint32_t GetLanguageCount() { return kVTLanguageCount; }
    static const VTLanguage* GetLanguage(std::uint32_t index) { return VTGetLanguage(index); }
    static std::uint32_t FindLanguage(const char code[2]) { return VTFindLanguage(code); }
    static std::uint32_t FindLanguageByName(std::uint16_t nameId) { return VTUserSettingsFindLanguageByName(nameId); }
    static std::uint32_t GetLanguageCharacterSet(const char code[2]) { return VTUserSettingsGetLanguageCharacterSet(code); }
    static std::uint32_t GetCountryCount() { return kVTCountryCount; }
    static const VTCountry* GetCountry(std::uint32_t index) { return VTGetCountry(index); }
    static std::uint32_t FindCountry(const char code[2]) { return VTFindCountry(code); }
    static bool IsLanguageKnown(const char code[2]) { return VTUserSettingsIsLanguageKnown(code); }
    static bool IsCountryKnown(const char code[2]) { return VTUserSettingsIsCountryKnown(code); }
    // A settings file of the built-in medium opened for writing; created
    // (with its folders) when it cannot be opened. Null when that fails too.
    static SettingsFile* OpenSettingsForWriting(std::int32_t kind, const char* folder, const char* file);
    // The manufacturing part number with its revision letter, '.', and the
    // minor hardware revision.
    static const char* GetDisplayPartNumber();

    VTBrightnessKX3& GetBrightness() { return m_brightness; }
    VTVolumeKX3& GetVolume() { return m_volume; }
    VTReadingsKX3& GetReadings() { return m_readings; }
    bool IsSleeping() const { return m_sleeping != 0; }
    bool IsGPSTimeWanted() const { return m_gpsTimeWanted != 0; }
    bool IsGPSTimeSeen() const { return m_gpsTimeSeen != 0; }
    bool IsClockDefaulted() const { return m_clockDefaulted != 0; }
    bool IsPoolLoaded() const { return m_poolLoaded != 0; }

protected:
    TroubleCode* FindCode(std::uint32_t spn);
    const TroubleCode* FindCode(std::uint32_t spn) const;
    // The mask the working set shows when it is a data mask, else 0xFFFF.
    std::uint16_t GetShownDataMask() const;
    bool IsEditingShownValue() const;

    std::uint8_t m_fatalErrorShown = 0;
    std::uint8_t m_gpsTimeSeen = 0;
    std::uint8_t m_clockDefaulted = 0;
    VTBrightnessKX3 m_brightness;
    VTVolumeKX3 m_volume;
    VTReadingsKX3 m_readings;
    std::uint8_t m_sleeping = 0;
    std::uint8_t m_gpsTimeWanted = 0;
    std::uint8_t m_poolLoaded = 0;
    std::vector<VTAlarmItem> m_notices;
    std::uint16_t m_returnMask = 0xFFFF;

private:
    bool m_pagesInitialized = false;
    std::uint32_t m_tickCount = 0;
    bool m_clockShown = false;
    DateTime m_lastShown;
    TroubleCode m_codes[kTroubleCodeCount];
};
