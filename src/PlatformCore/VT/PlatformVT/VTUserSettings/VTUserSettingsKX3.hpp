#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "VTUserSettings/VTUserSettingsBase.hpp"

class VTMessage;

// This display's settings pool: the pages of KX3UserSettings.iop that set
// language, country, units and formats, date, time and time zone, the
// highlight colour, the display's identity, the keypad in use, the key test
// and the network and start-up options; and the notices the terminal
// raises through the base's queue. Every value the pages change is a
// terminal metric, changed in memory (the server writes them all when the
// display goes to sleep) and announced with the Language command.
class VTUserSettingsKX3 final : public VTUserSettingsBase {
public:
    // What is remembered of the lists, in this order: the country, language,
    // unit system, decimal format and date format lists, then the seven unit
    // lists (area, distance, volume, mass, temperature, pressure, force).
    enum Choice : std::uint8_t {
        kCountryChoice,
        kLanguageChoice,
        kUnitSystemChoice,
        kDecimalChoice,
        kDateFormatChoice,
        kFirstUnitChoice,
        kChoiceCount = kFirstUnitChoice + 7
    };
    static constexpr std::uint8_t kNoChoice = 255;
    // The instances of the network page: the terminal on bus 0 and bus 1,
    // the documentation function, the task controller and the fifth list.
    static constexpr std::uint32_t kInstanceCount = 5;
    // What the system notices follow: the apps data's state (0 loading, 1
    // loaded, 2 unloading, 3 none), whether the file system forced the
    // unload, the power state, the removable card and the health word.
    struct SystemState {
        std::uint32_t appsData;
        bool unloadForced;
        std::uint32_t powerState;
        bool cardPresent;
        std::uint32_t health;
    };
    using SystemStateReader = SystemState (*)();
    // Null: the system manager's and the health monitor's own (tests set
    // their own).
    static void SetSystemStateReader(SystemStateReader reader);

    // --- Operations of the pool it refines ---
    std::uint32_t OnEnterRelease() override;
    bool OnKeyMessage(const VTMessage& key) override;
    void Refresh() override;
    void OnNumericValueChanged(std::uint16_t objectId) override;
    void OnTick() override;
    std::string GetPoolFolderName() const override { return "KX3UserSettings"; }
    std::string GetPoolFileName() const override { return "KX3UserSettings.iop"; }
    void InitializePages() override;
    void SetAvailableLanguages(const std::uint8_t* codes, std::uint32_t count, bool all) override;
    void OnNoticeClosed(std::uint16_t maskId) override;
    void RefreshDeviceList() override;
    void ShowWorkingSetNotice(std::uint32_t nameLow, std::uint32_t nameHigh, std::uint8_t address,
                              std::uint32_t kind) override;
    void ShowPoolDetails(std::uint16_t poolId) override;
    void ShowFatalError(std::uint32_t kind, std::uint32_t code, std::uint32_t detail) override;
    void ShowImplementDetected(bool flag, const std::string& text) override;
    void ShowMainPage() override;
    VTDisplayable* DefaultSoftKeyMask() const override;
    void SelectCountry(const char code[2]) override;
    void RefreshAll() override;
    void PollSystemState(bool reset) override;
    void PollConnectionWarnings() override;
    void SaveHighlightId() override;
    void SaveDefaultDateTime() override;
    void LoadHighlightId() override;
    void ShowDateTime(const DateTime& shown) override;
    VTInputList* GetLanguageList() override;
    void ResetLanguageList() override;
    // The date and time inputs into the system clock.
    void ApplyDateTime();

    // --- What the server and the tests drive ---
    // An object of the pages activated by the operator, after the pool's
    // own handling of the press: a button, a box, or a list whose drop-down
    // has just closed.
    void OnObjectActivated(std::uint16_t objectId);
    // The language list's choice of that language, as the operator would
    // make it; false when the list does not offer it.
    bool ChooseLanguage(const char code[2]);
    // Queues a notice that replaces the system notice queued before it.
    void QueueSystemNotice(std::uint16_t maskId, std::uint8_t priority);

    // What an output string shows (its variable's value when it has one), or
    // what a string variable holds; empty when the id names neither.
    std::string GetShownText(std::uint16_t objectId) const;
    // Whether the notice of that mask waits in the queue (or is shown).
    bool IsNoticeQueued(std::uint16_t maskId) const;
    std::uint8_t GetHighlightId() const { return m_highlightId; }
    std::int16_t GetCurrentSystemNotice() const { return m_currentSystemNotice; }
    std::uint8_t GetRememberedChoice(Choice choice) const { return m_choices[choice]; }
    bool IsKeyTestActive() const { return m_keyTestActive != 0; }
    bool IsFatalErrorShown() const { return m_fatalErrorShown != 0; }

private:
    // --- Pages ---
    void SyncPages();
    void OfferPresentLanguages();
    void OnLanguageChosen(std::uint8_t entry);
    void OnCountryChosen(std::uint8_t entry);
    bool OnFormatList(std::uint16_t objectId);
    bool OnDateTimeObject(std::uint16_t objectId);
    bool OnNavigation(std::uint16_t objectId);
    void FillUnitLists();
    void AcceptUnitLists();
    void ShowDatePositions(std::uint32_t dateFormat);
    void ShowSeparator();
    void ApplyDayLimit();
    void ApplyGPSEnabling(bool enabled);
    void OpenTimeZonePage();
    void PreviewTimeZone();
    void OnTimeZoneHourEntered();
    void OnTimeZoneMinuteEntered();
    void AcceptTimeZone();
    void ChooseHighlight(std::uint8_t id);
    // Busy cursor, the metrics' announcement and the pause the terminal
    // gives the network after a language or country change.
    void AnnounceWithPause();

    // --- Notices, keypads, key test, network page ---
    void RemoveSystemNotice();
    void PollAppsData(bool reset, const SystemState& state);
    void PollCard(bool reset, const SystemState& state);
    void PollHealth(bool reset, std::uint32_t health);
    void OnDeviceChosen();
    void ShowKeyCode(std::uint32_t code, bool character);
    void KeyTestTick();
    void EndKeyTest();
    bool OnNetworkObject(std::uint16_t objectId);
    void FillNetworkPage();
    void ShowNetworkValues();
    void ApplyNetworkPage();
    void WriteFactorySettings();

    // --- Objects ---
    std::uint32_t VariableValue(std::uint16_t variableId) const;
    std::uint32_t NumberValue(std::uint16_t objectId) const;
    void SetNumber(std::uint16_t objectId, std::uint32_t value);
    void SetLimits(std::uint16_t objectId, std::uint32_t minimum, std::uint32_t maximum);
    std::uint8_t ListValue(std::uint16_t objectId) const;
    void SetListValue(std::uint16_t objectId, std::uint8_t value);
    std::uint8_t ListItemCount(std::uint16_t objectId) const;
    bool BoxValue(std::uint16_t objectId) const;
    void SetBox(std::uint16_t objectId, bool value);
    void Point(std::uint16_t pointerId, std::uint16_t objectId);
    void ShowContainer(std::uint16_t containerId, bool shown);
    void Enable(std::uint16_t objectId, bool enabled);
    void SetVariableText(std::uint16_t variableId, const std::string& text);
    std::uint16_t ShownMask() const;

    std::int16_t m_currentSystemNotice = -1;
    std::uint8_t m_highlightId = 9;
    std::array<std::uint8_t, kChoiceCount> m_choices = [] {
        std::array<std::uint8_t, kChoiceCount> choices{};
        choices.fill(kNoChoice);
        return choices;
    }();
    std::array<std::uint8_t, kInstanceCount> m_instances{};
    std::uint8_t m_keyTestActive = 0;
    std::int32_t m_keyTestKey = 0;
    std::uint8_t m_keyTestTicks = 0;
    // The network page as it was when editing began: five list entries,
    // then the four boxes.
    std::array<std::uint8_t, kInstanceCount + 4> m_savedNetworkPage{};

    // The system notices' polls.
    std::uint32_t m_dataCountdown = 0;
    std::int16_t m_savedSystemNotice = -1;
    bool m_dateChecked = false;
    bool m_cardPresent = false;
    bool m_dataMoved = false;
    bool m_startUpOver = false;
    std::uint32_t m_healthFlags = 0;
    std::uint32_t m_healthPolls = 0;
    // The pool details' variables as long as the pool file declares them.
    std::array<std::uint16_t, 3> m_detailLengths{};
};
