/*
 * Fills and serves the operator's settings pages of this display model: language, country,
 * formats, units, date and time, time zone and highlight. Releasing enter runs OnEnterRelease and
 * then OnObjectActivated, which offers the object to one handler group after another until one
 * claims it. Changed numbers arrive through OnNumericValueChanged instead. Handlers store a choice
 * through the VTMetrics setters and in many cases broadcast it, while SyncPages copies the stored
 * settings back to the pages. m_choices holds the last value taken or shown for each list, so
 * activating an unchanged list has no effect.
 */
#include "VTUserSettings/VTUserSettingsKX3.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputBoolean.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTWorkingSet.hpp"

namespace {

// The null object id: a pointer set to it shows nothing, and a list item with it is an empty
// entry.
constexpr std::uint16_t kNone = 0xFFFF;

// Pages.
constexpr std::uint16_t kMainPage = 2325;
// The page and object numbers here must agree with the loaded pool file. The helpers below ignore
// an id that has no object of the expected type, so a mismatch shows up as a page that does not
// react.
constexpr std::uint16_t kFormatsPage = 2213;
constexpr std::uint16_t kUnitsPage = 2239;
constexpr std::uint16_t kDateTimePage = 2251;
constexpr std::uint16_t kTimeZonePage = 2265;
constexpr std::uint16_t kBasicReadingsPage = 2300;
constexpr std::uint16_t kAdvancedReadingsPage = 2291;
constexpr std::uint16_t kUIMPage = 2217;
constexpr std::uint16_t kKeyTestStartPage = 2303;
constexpr std::uint16_t kAboutPage = 2161;
constexpr std::uint16_t kDefaultSoftKeys = 2432;

// Lists, boxes and inputs.
constexpr std::uint16_t kLanguageList = 1000;
constexpr std::uint16_t kCountryList = 1112;
constexpr std::uint16_t kDecimalList = 1001;
constexpr std::uint16_t kUnitSystemList = 1002;
constexpr std::uint16_t kDateFormatList = 1135;
// In the order of the remembered choices: area, distance, volume, mass,
// temperature, pressure, force.
constexpr std::uint16_t kUnitLists[7] = {1464, 1463, 1465, 1466, 1467, 1468, 1469};
constexpr std::uint16_t kClock24Box = 1139;
constexpr std::uint16_t kGPSTimeBox = 1140;
constexpr std::uint16_t kDaylightBox = 1733;
constexpr std::uint16_t kZoneHourList = 1734;
constexpr std::uint16_t kZoneMinuteList = 1735;
constexpr std::uint16_t kYearInput = 2262;
constexpr std::uint16_t kMonthInput = 2261;
constexpr std::uint16_t kDayInput = 2260;
constexpr std::uint16_t kHourInput = 1154;
constexpr std::uint16_t kMinuteInput = 1155;
constexpr std::uint16_t kAmPmList = 1136;
constexpr std::uint16_t kAmPmArea = 1141;
constexpr std::uint16_t kZoneHourInput = 2433;
constexpr std::uint16_t kZoneMinuteInput = 2435;
constexpr std::uint16_t kZoneAmPmList = 2438;
constexpr std::uint16_t kZoneAmPmArea = 2437;
constexpr std::uint16_t kDayField = 2429;
constexpr std::uint16_t kMonthField = 2430;
constexpr std::uint16_t kYearField = 2431;
// Three pointer objects, one for each place in the date. ShowDatePositions aims them at the day,
// month and year fields.
constexpr std::uint16_t kDatePositions[3] = {1567, 1571, 1572};
constexpr std::uint16_t kSeparatorSample = 1564;
constexpr std::uint16_t kSeparatorSlash = 1565;
constexpr std::uint16_t kSeparatorDot = 1569;
// First of six consecutive texts, one per date format, with another six starting at
// kDateFormatDot. SyncPages adds the format number: format 3 is 1188 with slashes and 1533 with
// dots.
constexpr std::uint16_t kDateFormatSlash = 1185;
constexpr std::uint16_t kDateFormatDot = 1530;
constexpr std::uint16_t kCustomUnitsMarker = 1489;
constexpr std::uint16_t kCustomUnitsSign = 1490;
constexpr std::uint16_t kHighlightBoxes[3] = {1008, 1009, 1010};
// Runs parallel to kHighlightBoxes: box 1008 means 12, 1009 means 9 and 1010 means 2.
constexpr std::uint8_t kHighlightIds[3] = {12, 9, 2};
constexpr std::uint16_t kPartNumber = 1453;
constexpr std::uint16_t kProductNumber = 1558;
constexpr std::uint16_t kSoftwareVersion = 2624;
constexpr std::uint16_t kAuxEntry = 1563;
constexpr std::uint16_t kAuxButton = 1102;
constexpr std::uint16_t kNetworkExtra = 1602;

// Buttons.
constexpr std::uint16_t kUnitsButton = 2238;
constexpr std::uint16_t kUnitsAccept = 2414;
constexpr std::uint16_t kUnitsCancel = 2413;
constexpr std::uint16_t kTimeZoneButton = 2257;
constexpr std::uint16_t kZoneAccept = 2411;
constexpr std::uint16_t kZoneCancel = 2412;

// Input number attributes.
constexpr std::uint8_t kMinimumAttribute = 7;
constexpr std::uint8_t kMaximumAttribute = 8;

constexpr std::uint32_t kPauseAfterChangeMs = 200;

// The ISO 11783-7 date formats: where day, month and year stand.
constexpr std::uint16_t kDateOrder[6][3] = {
    {kDayField, kMonthField, kYearField}, {kDayField, kYearField, kMonthField}, {kMonthField, kYearField, kDayField},
    {kMonthField, kDayField, kYearField}, {kYearField, kMonthField, kDayField}, {kYearField, kDayField, kMonthField},
};

std::uint32_t DaysIn(std::uint32_t year, std::uint32_t month)
{
    // A month outside 1 to 12 gets 31, which leaves the day unrestricted. February has 29 days in
    // 2024 but 28 in 2100, since a century year must divide by 400.
    static constexpr std::uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1u : 0u);
}

// The 24-hour hour from the 12-hour form.
std::uint32_t From12Hour(std::uint32_t hour, bool pm)
{
    // 3 pm becomes 15 and 12 am becomes 0, while 12 pm and the morning hours stay as they are.
    if (pm && hour < 12)
        return hour + 12;
    if (!pm && hour == 12)
        return 0;
    return hour;
}

// Format 1 is the 12-hour clock and 0 the 24-hour one, the reverse of the value of the 24-hour
// box.
bool Is12HourClock() { return VTMetricsGetTimeFormat() == 1; }

// The current unit system: the one whose formats all seven unit formats
// are, else custom.
std::uint8_t CurrentUnitSystem()
{
    // This order differs from kUnitLists and must match the columns of kSystems: distance, area,
    // volume, mass, pressure, force, temperature.
    const std::int32_t formats[7] = {VTMetricsGetDistanceUnitFormat(), VTMetricsGetAreaUnitFormat(),
                                     VTMetricsGetVolumeUnitFormat(),   VTMetricsGetMassUnitFormat(),
                                     VTMetricsGetPressureUnitFormat(), VTMetricsGetForceUnitFormat(),
                                     VTMetricsGetTemperatureUnitFormat()};
    static constexpr std::int32_t kSystems[3][7] = {
        {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0}, {1, 1, 2, 2, 1, 1, 1}};
    // All seven must agree. Six formats of 1 with temperature 0 give system 1; the same with
    // temperature 1 matches no row and gives 3, custom.
    for (std::uint8_t system = 0; system < 3; ++system)
        if (std::equal(std::begin(formats), std::end(formats), kSystems[system]))
            return system;
    return 3;
}

using UnitGetter = std::int32_t (*)();
using UnitSetter = int (*)(std::int32_t, bool);
// In the order of kUnitLists.
constexpr UnitGetter kUnitGetters[7] = {VTMetricsGetAreaUnitFormat,        VTMetricsGetDistanceUnitFormat,
                                        VTMetricsGetVolumeUnitFormat,      VTMetricsGetMassUnitFormat,
                                        VTMetricsGetTemperatureUnitFormat, VTMetricsGetPressureUnitFormat,
                                        VTMetricsGetForceUnitFormat};
// Setters, getters, kUnitLists and the unit entries of m_choices are used with one index, so a
// change of order must be made in all of them.
constexpr UnitSetter kUnitSetters[7] = {VTMetricsSetAreaUnitFormat,        VTMetricsSetDistanceUnitFormat,
                                        VTMetricsSetVolumeUnitFormat,      VTMetricsSetMassUnitFormat,
                                        VTMetricsSetTemperatureUnitFormat, VTMetricsSetPressureUnitFormat,
                                        VTMetricsSetForceUnitFormat};

}  // namespace

// --- Objects of the pages ---

std::uint32_t VTUserSettingsKX3::VariableValue(std::uint16_t variableId) const
{
    // A missing variable reads as 0, the same as one that holds 0.
    auto* variable = dynamic_cast<VTNumberVariable*>(GetNumberVariable(variableId));
    return variable != nullptr ? variable->GetValue() : 0;
}

std::uint32_t VTUserSettingsKX3::NumberValue(std::uint16_t objectId) const
{
    if (auto* number = dynamic_cast<VTNumberField*>(GetObjectOfTypes(objectId, VT_TYPE_INPUT_NUMBER, VT_TYPE_OUTPUT_NUMBER)))
        return number->GetValue();
    return 0;
}

void VTUserSettingsKX3::SetNumber(std::uint16_t objectId, std::uint32_t value)
{
    auto* number = dynamic_cast<VTNumberField*>(GetObjectOfTypes(objectId, VT_TYPE_INPUT_NUMBER, VT_TYPE_OUTPUT_NUMBER));
    // Set as a working set's command would, without telling the pages of a
    // change they made themselves.
    if (number != nullptr && number->GetValue() != value) {
        // An equal value is skipped above, so refreshing a page does not redraw fields that have
        // not changed.
        number->SetValue(value, true);
        number->OnChange(VT_CHANGE_OLD_AREA);
    }
}

void VTUserSettingsKX3::SetLimits(std::uint16_t objectId, std::uint32_t minimum, std::uint32_t maximum)
{
    auto* number = dynamic_cast<VTInputNumber*>(GetInputNumber(objectId));
    if (number == nullptr)
        return;
    // Only a limit that differs is sent. The current value is not brought into the new range here;
    // ApplyDayLimit does that itself for the day.
    if (number->GetMinimum() != minimum)
        VTPoolChangeAttribute(*this, objectId, kMinimumAttribute, minimum);
    if (number->GetMaximum() != maximum)
        VTPoolChangeAttribute(*this, objectId, kMaximumAttribute, maximum);
}

std::uint8_t VTUserSettingsKX3::ListValue(std::uint16_t objectId) const
{
    auto* list = dynamic_cast<VTInputList*>(GetObject(objectId, VT_TYPE_INPUT_LIST));
    // kNoChoice stands for a missing list, so callers can tell it from entry 0.
    return list != nullptr ? list->GetValue() : kNoChoice;
}

void VTUserSettingsKX3::SetListValue(std::uint16_t objectId, std::uint8_t value)
{
    auto* list = dynamic_cast<VTInputList*>(GetObject(objectId, VT_TYPE_INPUT_LIST));
    // Setting the list does not run the handlers of this class; a caller that wants the choice to
    // take effect calls the matching handler too, as SelectCountry does.
    if (list != nullptr && list->GetValue() != value)
        list->ChangeValue(value, true);
}

std::uint8_t VTUserSettingsKX3::ListItemCount(std::uint16_t objectId) const
{
    auto* list = dynamic_cast<VTInputList*>(GetObject(objectId, VT_TYPE_INPUT_LIST));
    return list != nullptr ? list->GetItemCount() : 0;
}

bool VTUserSettingsKX3::BoxValue(std::uint16_t objectId) const
{
    auto* box = dynamic_cast<VTInputBoolean*>(GetInputBoolean(objectId));
    return box != nullptr && box->GetValue() != 0;
}

void VTUserSettingsKX3::SetBox(std::uint16_t objectId, bool value)
{
    // The box is checked for existence first, because BoxValue also gives false for a missing one.
    if (GetInputBoolean(objectId) != nullptr && BoxValue(objectId) != value)
        VTPoolChangeNumericValue(*this, objectId, value ? 1 : 0);
}

void VTUserSettingsKX3::Point(std::uint16_t pointerId, std::uint16_t objectId)
{
    VTPointer* pointer = GetObjectPointer(pointerId);
    // Re-aiming a pointer at the object it already shows is skipped.
    if (pointer != nullptr && pointer->GetValue() != objectId)
        VTPoolChangeNumericValue(*this, pointerId, objectId);
}

void VTUserSettingsKX3::ShowContainer(std::uint16_t containerId, bool shown)
{
    // Hidden equal to shown means the present state is the opposite of the wanted one, so the
    // command goes out only when something changes.
    if (GetContainer(containerId) != nullptr && VTPoolIsContainerHidden(*this, containerId) == shown)
        VTPoolShowContainer(*this, containerId, shown);
}

void VTUserSettingsKX3::Enable(std::uint16_t objectId, bool enabled)
{
    if (FindObject(objectId) != nullptr)
        VTPoolEnableObject(*this, objectId, enabled);
}

void VTUserSettingsKX3::SetVariableText(std::uint16_t variableId, const std::string& text)
{
    if (GetStringVariable(variableId) != nullptr)
        VTPoolSetText(*this, variableId, text);
}

std::uint16_t VTUserSettingsKX3::ShownMask() const
{
    const auto* workingSet = dynamic_cast<const VTWorkingSet*>(GetWorkingSet());
    // Gives the id of any active mask, an alarm mask included, whereas GetShownDataMask accepts
    // data masks only.
    return workingSet != nullptr ? workingSet->GetActiveMaskId() : kNone;
}

std::string VTUserSettingsKX3::GetShownText(std::uint16_t objectId) const
{
    // A text shorter than its field is kept padded with zero bytes, which
    // show nothing.
    auto shown = [](std::string text) {
        // Cuts only the zero bytes at the end. For a text of nothing but zeros the search gives
        // npos, which plus 1 wraps to 0, and the whole text is erased.
        text.erase(text.find_last_not_of('\0') + 1);
        return text;
    };
    // The id may be a string variable or an output string. An output string that refers to a
    // variable shows the variable's text, so its own text counts only without one.
    if (auto* variable = dynamic_cast<const VTStringVariable*>(GetStringVariable(objectId)))
        return shown(variable->GetValue());
    auto* string = dynamic_cast<const VTTextField*>(GetOutputString(objectId));
    if (string == nullptr)
        return {};
    if (const VTStringVariable* variable = string->GetStringVariable())
        return shown(variable->GetValue());
    return shown(string->GetText());
}

bool VTUserSettingsKX3::IsNoticeQueued(std::uint16_t maskId) const
{
    return std::any_of(m_notices.begin(), m_notices.end(), [&](const VTAlarmItem& notice) {
        // Other pools may queue notices under the same mask number, hence the check of the pool.
        return notice.GetMaskId() == maskId && notice.GetPoolId() == VT_POOL_USER_SETTINGS;
    });
}

VTInputList* VTUserSettingsKX3::GetLanguageList()
{
    return dynamic_cast<VTInputList*>(GetObject(kLanguageList, VT_TYPE_INPUT_LIST));
}

VTDisplayable* VTUserSettingsKX3::DefaultSoftKeyMask() const
{
    return dynamic_cast<VTDisplayable*>(GetSoftKeyMask(kDefaultSoftKeys));
}

// Goes through GoToMask, so with notices queued the main page waits behind them.
void VTUserSettingsKX3::ShowMainPage() { GoToMask(kMainPage); }

// --- Setting up ---

void VTUserSettingsKX3::InitializePages()
{
    // The base part must come first: it marks the pool as loaded, without which
    // SetAvailableLanguages does nothing.
    VTUserSettingsBase::InitializePages();
    VTObjectServices* services = VTGetObjectServices();
    Point(kAuxEntry, services != nullptr && services->IsAuxScreenAvailable() ? kAuxButton : kNone);
    // The list is first filled with empty entries, then the languages found get their names. In
    // the other order the names would be wiped.
    ResetLanguageList();
    OfferPresentLanguages();
    if (auto* countries = dynamic_cast<VTInputList*>(GetObject(kCountryList, VT_TYPE_INPUT_LIST))) {
        countries->RemoveAllItems();
        // Items are added in table order, so a list position is also the index into the country
        // table, which OnCountryChosen relies on.
        for (std::uint32_t i = 0; i < GetCountryCount(); ++i)
            countries->AddItem(GetCountry(i)->nameId);
        const std::string code = VTMetricsGetCountryCode();
        const std::uint32_t index = code.size() == 2 ? FindCountry(code.c_str()) : GetCountryCount();
        // An unknown code, or one that is not two characters long, yields the table's size, and
        // the minimum turns that into the last entry.
        const auto shown = static_cast<std::uint8_t>(std::min(index, GetCountryCount() - 1));
        countries->SetValue(shown, true);
        // Remembered as the current choice, so activating the list without a change does not apply
        // the country's formats again.
        m_choices[kCountryChoice] = shown;
    }
    // The same years that OnGPSTimeUpdate accepts, 1985 plus 23 to 1985 plus 84.
    SetLimits(kYearInput, 2008, 2069);
    char text[64];
    // Pads to two, two and four digits: version 3, 7, build 42 reads 03.07.0042, followed by the
    // label.
    std::snprintf(text, sizeof text, "%02u.%02u.%04u %s", static_cast<unsigned>(GetVersionMajor()),
                  static_cast<unsigned>(GetVersionMinor()), static_cast<unsigned>(GetVersionBuild()), GetVersionLabel());
    SetStringText(kSoftwareVersion, text);
    SetStringText(kPartNumber, GetDisplayPartNumber());
    char pin[24] = {};
    MfgInfoGetPIN(pin);
    SetStringText(kProductNumber, pin);
    Point(kNetworkExtra, kNone);
    if (auto* devices = dynamic_cast<VTInputList*>(GetObject(1949, VT_TYPE_INPUT_LIST))) {
        devices->RemoveAllItems();
        devices->AddItem(std::uint16_t{2516});
        devices->AddItem(std::uint16_t{1951});
    }
    RefreshDeviceList();
    std::uint32_t modified = 0;
    {
        // The inner scope closes the file before the pages are worked on. If the file or the value
        // is missing, modified stays 0 and the container is hidden.
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp",
                                                 "ComponentSettings.sdm", 0, 0));
        if (file)
            SDGetValue(file.Get(), "CustomUserSettings", "UserSettingsModifiedByUser", SD_TYPE_UNSIGNED, &modified,
                       sizeof modified);
    }
    ShowContainer(2968, modified != 0);
    for (std::uint16_t shown : {3023, 3009, 3013, 2935})
        ShowContainer(shown, true);
    ShowContainer(2966, false);
    SelectStringVariable(3027, 2749);
    for (std::size_t i = 0; i < m_detailLengths.size(); ++i) {
        // Keeps the lengths these three variables have at this point, with 0 for one the pool
        // lacks.
        const std::uint16_t id = i == 0 ? 30018 : i == 1 ? 30020 : 30024;
        auto* variable = dynamic_cast<VTStringVariable*>(GetStringVariable(id));
        m_detailLengths[i] = variable != nullptr ? variable->GetLength() : 0;
    }
    // Runs last, when the lists have their items and can take the stored settings.
    SyncPages();
}

// --- Languages ---

void VTUserSettingsKX3::ResetLanguageList()
{
    VTInputList* list = GetLanguageList();
    if (list == nullptr)
        return;
    // One empty entry per known language keeps a list position equal to the index into the
    // language table. A language that is not offered leaves a gap and does not shift the others.
    list->RemoveAllItems();
    for (std::uint32_t i = 0; i < GetLanguageCount(); ++i)
        list->AddItem(kNone);
}

void VTUserSettingsKX3::OfferPresentLanguages()
{
    // The languages the pool's working set names that have a language file
    // beside the pool file.
    const auto* workingSet = dynamic_cast<const VTWorkingSet*>(GetWorkingSet());
    // Without a working set nothing names the languages, and the list keeps its empty entries.
    if (workingSet == nullptr)
        return;
    const std::vector<std::uint8_t>& named = workingSet->GetLanguages();
    const std::string& base = GetPoolFilePath();
    // The path must end in .iop, because the language code is inserted before that ending. Any
    // other path, or one shorter than the ending, offers nothing.
    const std::size_t suffix = base.size() >= 4 ? base.size() - 4 : std::string::npos;
    if (suffix == std::string::npos || base.compare(suffix, 4, ".iop") != 0)
        return;
    std::vector<std::uint8_t> present;
    // The codes lie as pairs of letters in one flat array; an odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < named.size(); i += 2) {
        // For a pool file Name.iop and the letters d and e this looks for Name.de.iop.
        const std::string variant = base.substr(0, suffix) + "." + char(named[i]) + char(named[i + 1]) + ".iop";
        if (FileExists(variant.c_str())) {
            present.push_back(named[i]);
            present.push_back(named[i + 1]);
        }
    }
    // The count is in languages, not bytes, hence the halving.
    SetAvailableLanguages(present.data(), static_cast<std::uint32_t>(present.size() / 2), false);
}

void VTUserSettingsKX3::SetAvailableLanguages(const std::uint8_t* codes, std::uint32_t count, bool all)
{
    VTInputList* list = GetLanguageList();
    if (!IsPoolLoaded() || list == nullptr)
        return;
    // Only fills entries in; it does not take back a language offered earlier. Call
    // ResetLanguageList first to start afresh.
    for (std::uint32_t i = 0; i < count; ++i) {
        const char code[2] = {static_cast<char>(codes[2 * i]), static_cast<char>(codes[2 * i + 1])};
        const std::uint32_t index = FindLanguage(code);
        // A code missing from the table, or one beyond the end of the pool's list, is skipped and
        // the rest still go in.
        if (index >= GetLanguageCount() || index >= list->GetItemCount())
            continue;
        // A language without a known character set is offered only when the caller asks for all.
        if (all || GetLanguageCharacterSet(code) != kVTNoCharacterSet)
            list->SetListItem(static_cast<std::uint8_t>(index), GetLanguage(index)->nameId);
    }
}

bool VTUserSettingsKX3::ChooseLanguage(const char code[2])
{
    VTInputList* list = GetLanguageList();
    const std::uint32_t index = FindLanguage(code);
    // Refuses a language that is unknown or not offered, which shows as an empty entry. Choosing
    // the language already in use still returns true, though nothing is then applied.
    if (list == nullptr || index >= GetLanguageCount() || index >= list->GetItemCount() ||
        list->GetItems()[index] == kNone)
        return false;
    SetListValue(kLanguageList, static_cast<std::uint8_t>(index));
    OnLanguageChosen(static_cast<std::uint8_t>(index));
    return true;
}

void VTUserSettingsKX3::AnnounceWithPause()
{
    // Expects the busy cursor to be on already and switches it off at the end. The sleep holds up
    // the calling thread for kPauseAfterChangeMs after the broadcast.
    BroadcastLanguage();
    TimeBaseSleep(kPauseAfterChangeMs);
    VTGALWin32::BusyCursor(false);
}

void VTUserSettingsKX3::OnLanguageChosen(std::uint8_t entry)
{
    // The list's entries come from the pool file: one past the table, or one
    // that shows no language, chooses nothing.
    const VTLanguage* language = GetLanguage(entry);
    VTInputList* list = GetLanguageList();
    if (language == nullptr || list == nullptr || entry >= list->GetItemCount() || list->GetItems()[entry] == kNone ||
        entry == m_choices[kLanguageChoice])
        return;
    // Remembered before the change is made, so a repeated activation of the same entry returns
    // above.
    m_choices[kLanguageChoice] = entry;
    VTGALWin32::BusyCursor(true);
    VTMetricsSetActiveLanguage(language->code, false);
    AnnounceWithPause();
}

void VTUserSettingsKX3::SelectCountry(const char code[2])
{
    // An unknown code gives an index at or past the table's end and changes nothing, neither list
    // nor settings.
    const std::uint32_t index = FindCountry(code);
    if (index >= GetCountryCount())
        return;
    SetListValue(kCountryList, static_cast<std::uint8_t>(index));
    OnCountryChosen(static_cast<std::uint8_t>(index));
}

void VTUserSettingsKX3::OnCountryChosen(std::uint8_t entry)
{
    const VTCountry* country = GetCountry(entry);
    // Taking the same country again is ignored, so formats the operator adjusted afterwards are
    // not reset by merely reopening the list.
    if (country == nullptr || entry == m_choices[kCountryChoice])
        return;
    m_choices[kCountryChoice] = entry;
    VTGALWin32::BusyCursor(true);
    VTMetricsSetCountryCode(country->code, false);
    if (const auto* workingSet = dynamic_cast<const VTWorkingSet*>(GetWorkingSet())) {
        // The country's language becomes active only when the working set names it; otherwise the
        // present language stays while the formats still change.
        const std::vector<std::uint8_t>& named = workingSet->GetLanguages();
        for (std::size_t i = 0; i + 1 < named.size(); i += 2)
            if (named[i] == std::uint8_t(country->language[0]) && named[i + 1] == std::uint8_t(country->language[1]))
                VTMetricsSetActiveLanguage(country->language, false);
    }
    VTMetricsSetSystemUnitFormat(static_cast<std::int32_t>(country->unitSystem), false);
    // Temperature is set after the unit system, so the country's own temperature format is the one
    // that stands.
    VTMetricsSetTemperatureUnitFormat(static_cast<std::int32_t>(country->temperature), false);
    VTMetricsSetTimeFormat(static_cast<std::int32_t>(country->timeFormat), false);
    VTMetricsSetDateFormat(static_cast<std::int32_t>(country->dateFormat), false);
    VTMetricsSetDecimalFormat(static_cast<std::int32_t>(country->decimalFormat), false);
    VTMetricsSetDateSeparatorFormat(static_cast<std::int32_t>(country->dateSeparator), false);
    // Only the separator sample is updated directly here. The lists and boxes for the other
    // formats follow when SyncPages runs.
    ShowSeparator();
    AnnounceWithPause();
}

// --- Refreshing ---

void VTUserSettingsKX3::Refresh()
{
    // The language file is loaded before the pages are brought in line with the settings.
    VTUserSettingsBase::Refresh();
    SyncPages();
}

void VTUserSettingsKX3::SyncPages()
{
    const std::string active = VTMetricsGetActiveLanguage();
    // An active code that is not two characters long is given the table's size, which the next
    // test rejects, leaving list and choice alone.
    const std::uint32_t language = active.size() == 2 ? FindLanguage(active.c_str()) : GetLanguageCount();
    if (language < GetLanguageCount() && language < ListItemCount(kLanguageList)) {
        SetListValue(kLanguageList, static_cast<std::uint8_t>(language));
        // Each list and its entry in m_choices are set together. If only the list changed, its
        // next activation would look like a choice by the operator.
        m_choices[kLanguageChoice] = static_cast<std::uint8_t>(language);
    }
    SetListValue(kDecimalList, static_cast<std::uint8_t>(VTMetricsGetDecimalFormat()));
    m_choices[kDecimalChoice] = static_cast<std::uint8_t>(VTMetricsGetDecimalFormat());
    // While another page is shown the unit lists can wait, since kUnitsButton fills them before
    // opening theirs.
    if (ShownMask() == kUnitsPage)
        FillUnitLists();
    const bool dot = VTMetricsGetDateSeparatorFormat() == 1;
    if (auto* formats = dynamic_cast<VTInputList*>(GetObject(kDateFormatList, VT_TYPE_INPUT_LIST))) {
        // Swaps the six format texts between slash and dot versions, and stops early if the pool's
        // list is shorter.
        for (std::uint8_t i = 0; i < 6 && i < formats->GetItemCount(); ++i) {
            const auto item = static_cast<std::uint16_t>((dot ? kDateFormatDot : kDateFormatSlash) + i);
            if (formats->GetItems()[i] != item)
                formats->SetListItem(i, item);
        }
    }
    SetListValue(kDateFormatList, static_cast<std::uint8_t>(VTMetricsGetDateFormat()));
    m_choices[kDateFormatChoice] = static_cast<std::uint8_t>(VTMetricsGetDateFormat());
    ShowDatePositions(static_cast<std::uint32_t>(VTMetricsGetDateFormat()));
    ShowSeparator();
    const std::uint8_t system = CurrentUnitSystem();
    SetListValue(kUnitSystemList, system);
    m_choices[kUnitSystemChoice] = system;
    // The sign for custom units appears only when the seven formats match none of the three
    // systems.
    Point(kCustomUnitsMarker, system == 3 ? kCustomUnitsSign : kNone);
    const bool clock24 = VTMetricsGetTimeFormat() == 0;
    // Read before SetBox, which would make the two equal. A change of clock form has to force the
    // redraw, because the minute may be the same as last shown.
    const bool changed = BoxValue(kClock24Box) != clock24;
    SetBox(kClock24Box, clock24);
    UpdateDisplayedDateTime(changed);
}

void VTUserSettingsKX3::RefreshAll()
{
    SetListValue(kDecimalList, static_cast<std::uint8_t>(VTMetricsGetDecimalFormat()));
    SetListValue(kUnitSystemList, static_cast<std::uint8_t>(VTMetricsGetSystemUnitFormat()));
    SetBox(kGPSTimeBox, VTMetricsGetGPSEnabled() != 0);
    SetBox(kDaylightBox, VTMetricsGetDaylightSavingsTime() != 0);
    // Brings the inputs into line with the GPS box: manual entry is open only while GPS time is
    // off.
    ApplyGPSEnabling(VTMetricsGetGPSEnabled() != 0);
    // Applies the stored zone, redraws the clock and asks for the next GPS time, which is taken
    // only if GPS is enabled.
    RequestGPSTime();
    FillNetworkPage();
}

// --- Formats ---

void VTUserSettingsKX3::ShowSeparator()
{
    SelectStringVariable(kSeparatorSample, VTMetricsGetDateSeparatorFormat() == 1 ? kSeparatorDot : kSeparatorSlash);
}

void VTUserSettingsKX3::ShowDatePositions(std::uint32_t dateFormat)
{
    // Only formats 0 to 5 have a row in kDateOrder. A negative setting, cast to unsigned by the
    // caller, is large and stops here too.
    if (dateFormat > 5)
        return;
    // A field shown by two pointers at once would be drawn twice: each
    // pointer first lets go of what another is about to show.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (VTPointer* pointer = GetObjectPointer(kDatePositions[j]);
                pointer != nullptr && j != i && pointer->GetValue() == kDateOrder[dateFormat][i])
                Point(kDatePositions[j], kNone);
    // From format 0 to 3 day and month trade places: the loops above empty the first two pointers,
    // and this one fills them again. The year pointer keeps its field throughout.
    for (int i = 0; i < 3; ++i)
        Point(kDatePositions[i], kDateOrder[dateFormat][i]);
}

void VTUserSettingsKX3::FillUnitLists()
{
    for (std::size_t i = 0; i < 7; ++i) {
        const auto value = static_cast<std::uint8_t>(kUnitGetters[i]());
        SetListValue(kUnitLists[i], value);
        // Also the baseline for AcceptUnitLists, which stores only lists that differ from it.
        m_choices[kFirstUnitChoice + i] = value;
    }
}

void VTUserSettingsKX3::AcceptUnitLists()
{
    bool changed = false;
    for (std::size_t i = 0; i < 7; ++i) {
        const std::uint8_t value = ListValue(kUnitLists[i]);
        // Skips a list the pool lacks and one the operator left alone.
        if (value == kNoChoice || value == m_choices[kFirstUnitChoice + i])
            continue;
        m_choices[kFirstUnitChoice + i] = value;
        // The setter stands on the left of the or, so it runs for every changed list. With changed
        // first, the units after the first successful one would not be stored.
        changed = kUnitSetters[i](value, false) != 0 || changed;
    }
    // One broadcast covers all the units changed together.
    if (changed)
        BroadcastLanguage();
}

bool VTUserSettingsKX3::OnFormatList(std::uint16_t objectId)
{
    // True means the object belongs to this group, even if its value did not change, and stops the
    // search in OnObjectActivated.
    switch (objectId) {
    case kLanguageList:
        OnLanguageChosen(ListValue(kLanguageList));
        return true;
    case kCountryList:
        OnCountryChosen(ListValue(kCountryList));
        return true;
    case kDecimalList: {
        const std::uint8_t value = ListValue(kDecimalList);
        // The choice is remembered only if the setter takes it, so a refused value can be tried
        // again.
        if (value != m_choices[kDecimalChoice] && VTMetricsSetDecimalFormat(value, false) != 0) {
            m_choices[kDecimalChoice] = value;
            BroadcastLanguage();
        }
        return true;
    }
    case kUnitSystemList: {
        const std::uint8_t value = ListValue(kUnitSystemList);
        if (value == m_choices[kUnitSystemChoice] || value > 3)
            return true;
        m_choices[kUnitSystemChoice] = value;
        VTMetricsSetSystemUnitFormat(value, false);
        // Systems 0 to 2 clear the custom sign and are broadcast. Entry 3, custom, does neither.
        if (value <= 2) {
            Point(kCustomUnitsMarker, kNone);
            BroadcastLanguage();
        }
        return true;
    }
    case kDateFormatList: {
        const std::uint8_t value = ListValue(kDateFormatList);
        if (value != m_choices[kDateFormatChoice] && VTMetricsSetDateFormat(value, false) != 0) {
            m_choices[kDateFormatChoice] = value;
            ShowDatePositions(value);
            BroadcastLanguage();
        }
        return true;
    }
    case kClock24Box:
        // A ticked box means 24 hours, which is format 0.
        VTMetricsSetTimeFormat(BoxValue(kClock24Box) ? 0 : 1, false);
        BroadcastLanguage();
        // Forced, because the form of the hour changes while the minute may not.
        UpdateDisplayedDateTime(true);
        return true;
    case kUnitsButton:
        // Filled before the page opens, so it shows the stored units and not the leftovers of a
        // cancelled visit.
        FillUnitLists();
        GoToMask(kUnitsPage);
        return true;
    case kUnitsAccept:
    case kUnitsCancel:
        // Cancel stores nothing, and the altered lists are overwritten when the page is opened
        // again.
        if (objectId == kUnitsAccept)
            AcceptUnitLists();
        GoToMask(kFormatsPage);
        // Asked for after the change of page, so the operator lands on the button that led to the
        // units page.
        if (VTObjectServices* services = VTGetObjectServices())
            services->RequestFocus(VTPoolObjRef(VT_POOL_USER_SETTINGS, kUnitsButton));
        return true;
    default:
        return false;
    }
}

// --- Date and time ---

void VTUserSettingsKX3::ShowDateTime(const DateTime& shown)
{
    // A copy, because LoadDefaultDateTime replaces an invalid time in place and the parameter is
    // constant.
    DateTime value = shown;
    if (!value.IsValid() || !value.IsTimeValid())
        LoadDefaultDateTime(value);
    SetNumber(kYearInput, value.GetLocalYear());
    SetNumber(kMonthInput, value.GetLocalMonth());
    SetNumber(kDayInput, value.GetLocalDay());
    SetNumber(kMinuteInput, value.GetLocalMinute());
    const std::uint32_t hour = value.GetLocalHour();
    if (Is12HourClock()) {
        // Entry 1 is pm. Hour 0 shows as 12 am, 12 as 12 pm and 13 as 1 pm.
        SetListValue(kAmPmList, hour > 11 ? 1 : 0);
        SetLimits(kHourInput, 1, 12);
        SetNumber(kHourInput, hour == 0 ? 12 : hour > 12 ? hour - 12 : hour);
    } else {
        SetLimits(kHourInput, 0, 23);
        SetNumber(kHourInput, hour);
    }
    ShowContainer(kAmPmArea, Is12HourClock());
    // Needs the year and month just written, as it reads both back from the inputs.
    ApplyDayLimit();
}

void VTUserSettingsKX3::ApplyDayLimit()
{
    const std::uint32_t days = DaysIn(NumberValue(kYearInput), NumberValue(kMonthInput));
    SetLimits(kDayInput, 1, days);
    // When the month goes from January to February 2023 with the day at 31, the maximum becomes 28
    // and the day follows it down.
    if (NumberValue(kDayInput) > days)
        SetNumber(kDayInput, days);
}

void VTUserSettingsKX3::ApplyDateTime()
{
    // Comes first, so that a day left over from a longer month is cut back before SetLocalDate
    // sees it.
    ApplyDayLimit();
    std::uint32_t hour = NumberValue(kHourInput);
    if (Is12HourClock())
        hour = From12Hour(hour, ListValue(kAmPmList) == 1);
    DateTime value;
    // The clock is set only if both the date and the time are accepted.
    if (value.SetLocalDate(NumberValue(kYearInput), NumberValue(kMonthInput), NumberValue(kDayInput)) &&
        value.SetLocalTime(hour, NumberValue(kMinuteInput), 0.0f))
        SetLocalClock(value);
    // Forced whether or not the clock was set, so a refused entry gives way to the running time.
    UpdateDisplayedDateTime(true);
}

void VTUserSettingsKX3::ApplyGPSEnabling(bool enabled)
{
    // Enabling asks for the next GPS time. Disabling leaves the request standing, but
    // OnGPSTimeUpdate ignores messages while GPS is off.
    if (enabled)
        m_gpsTimeWanted = 1;
    for (std::uint16_t input : {kYearInput, kMonthInput, kDayInput, kHourInput, kMinuteInput, kAmPmList})
        Enable(input, !enabled);
    // The zone button works the other way round from the manual inputs: it is open only while GPS
    // time is used.
    Enable(kTimeZoneButton, enabled);
}

void VTUserSettingsKX3::OpenTimeZonePage()
{
    const std::int32_t hours = ListItemCount(kZoneHourList);
    const std::int32_t quarters = ListItemCount(kZoneMinuteList);
    // The list runs from high offsets to low with zero in the middle. In a list of 25 hours,
    // offset 2 is entry 10 and offset -3 is entry 15.
    SetListValue(kZoneHourList, static_cast<std::uint8_t>(hours / 2 - VTMetricsGetGPSHourOffset()));
    // The minute list steps by a quarter of an hour. With seven entries zero is entry 3, and an
    // offset of 30 minutes is entry 1.
    SetListValue(kZoneMinuteList, static_cast<std::uint8_t>((quarters - 1) / 2 - VTMetricsGetGPSMinuteOffset() / 15));
    const DateTime now = DateTime::Now();
    const std::uint32_t hour = now.GetLocalHour();
    if (Is12HourClock()) {
        SetLimits(kZoneHourInput, 1, 12);
        SetNumber(kZoneHourInput, hour == 0 ? 12 : hour > 12 ? hour - 12 : hour);
    } else {
        SetLimits(kZoneHourInput, 0, 23);
        SetNumber(kZoneHourInput, hour);
    }
    SetNumber(kZoneMinuteInput, now.GetLocalMinute());
    SetListValue(kZoneAmPmList, hour > 11 ? 1 : 0);
    ShowContainer(kZoneAmPmArea, Is12HourClock());
    GoToMask(kTimeZonePage);
}

void VTUserSettingsKX3::PreviewTimeZone()
{
    const std::int32_t hours = ListItemCount(kZoneHourList);
    const std::int32_t quarters = ListItemCount(kZoneMinuteList);
    // Turns the two list entries back into an offset in minutes, the reverse of OpenTimeZonePage.
    // The formulas there, here and in AcceptTimeZone must change together.
    const std::int32_t chosen =
        (hours / 2 - ListValue(kZoneHourList)) * 60 + ((quarters - 1) / 2 - ListValue(kZoneMinuteList)) * 15;
    const std::int32_t current = VTMetricsGetGPSHourOffset() * 60 + VTMetricsGetGPSMinuteOffset();
    const DateTime now = DateTime::Now();
    // Moves the local time by the difference between the chosen and the stored offset and wraps it
    // at midnight: 23:30 with one hour more is 1470 minutes, which becomes 30, or 00:30. Adding
    // 1440 before the second modulo lifts a negative remainder into the day.
    const std::int32_t minutes =
        ((static_cast<std::int32_t>(now.GetLocalHour()) * 60 + now.GetLocalMinute() + chosen - current) % 1440 + 1440) %
        1440;
    const auto hour = static_cast<std::uint32_t>(minutes / 60);
    if (Is12HourClock()) {
        SetNumber(kZoneHourInput, hour == 0 ? 12 : hour > 12 ? hour - 12 : hour);
        SetListValue(kZoneAmPmList, hour > 11 ? 1 : 0);
    } else {
        SetNumber(kZoneHourInput, hour);
    }
    SetNumber(kZoneMinuteInput, static_cast<std::uint32_t>(minutes % 60));
}

void VTUserSettingsKX3::OnTimeZoneHourEntered()
{
    std::uint32_t hour = NumberValue(kZoneHourInput);
    if (Is12HourClock())
        hour = From12Hour(hour, ListValue(kZoneAmPmList) == 1);
    // The entered hour less the present UTC hour is the new offset. At local 14 with offset 2,
    // entering 9 gives 9 + 2 - 14 = -3.
    std::int32_t difference =
        static_cast<std::int32_t>(hour) + VTMetricsGetGPSHourOffset() - DateTime::Now().GetLocalHour();
    // Folds the result into -12 to 12 when the two hours lie on different days: at local 1 with
    // offset 2, entering 20 gives 21, which becomes -3.
    while (difference > 12)
        difference -= 24;
    while (difference < -12)
        difference += 24;
    SetListValue(kZoneHourList, static_cast<std::uint8_t>(ListItemCount(kZoneHourList) / 2 - difference));
}

void VTUserSettingsKX3::OnTimeZoneMinuteEntered()
{
    std::int32_t difference = static_cast<std::int32_t>(NumberValue(kZoneMinuteInput)) +
                              VTMetricsGetGPSMinuteOffset() - DateTime::Now().GetLocalMinute();
    // Takes the shorter way round the hour, so the offset stays within 30 minutes either side; the
    // hour list is not adjusted.
    while (difference > 30)
        difference -= 60;
    while (difference < -30)
        difference += 60;
    // Rounds to the nearest quarter, since the division cuts toward zero: 7 gives 14 / 15 = 0, 8
    // gives 15 / 15 = 1, and -8 gives -1.
    const std::int32_t quarters = (difference + (difference < 0 ? -7 : 7)) / 15;
    SetListValue(kZoneMinuteList, static_cast<std::uint8_t>((ListItemCount(kZoneMinuteList) - 1) / 2 - quarters));
}

void VTUserSettingsKX3::AcceptTimeZone()
{
    const std::int32_t hours = ListItemCount(kZoneHourList);
    const std::int32_t quarters = ListItemCount(kZoneMinuteList);
    // The only place where the page's lists reach the stored offsets; until then the page shows
    // just a preview.
    VTMetricsSetGPSHourOffset(hours / 2 - ListValue(kZoneHourList), false);
    VTMetricsSetGPSMinuteOffset(((quarters - 1) / 2 - ListValue(kZoneMinuteList)) * 15, false);
    // Must follow both setters, because it passes the stored offsets on to DateTime.
    RequestGPSTime();
    GoToMask(kDateTimePage);
}

bool VTUserSettingsKX3::OnDateTimeObject(std::uint16_t objectId)
{
    switch (objectId) {
    case kAmPmList:
        // Switching between am and pm changes the hour, so the whole date and time is applied
        // again.
        ApplyDateTime();
        return true;
    case kGPSTimeBox: {
        const bool enabled = BoxValue(kGPSTimeBox);
        VTMetricsSetGPSEnabled(enabled ? 1 : 0, false);
        ApplyGPSEnabling(enabled);
        return true;
    }
    case kDaylightBox: {
        const bool on = BoxValue(kDaylightBox);
        const bool was = VTMetricsGetDaylightSavingsTime() != 0;
        VTMetricsSetDaylightSavingsTime(on ? 1 : 0, false);
        // The offset moves by an hour only when the setting really changes. Without the
        // comparison, each activation with the same value would shift it further.
        if (on != was)
            VTMetricsSetGPSHourOffset(VTMetricsGetGPSHourOffset() + (on ? 1 : -1), false);
        RequestGPSTime();
        return true;
    }
    case kTimeZoneButton:
        OpenTimeZonePage();
        return true;
    case kZoneHourList:
    case kZoneMinuteList:
        // Only the time shown on the page follows the lists; the stored zone stays until it is
        // accepted.
        PreviewTimeZone();
        return true;
    case kZoneAmPmList:
        // The 12-hour entry means another hour now, so the hour offset is worked out anew.
        OnTimeZoneHourEntered();
        return true;
    case kZoneAccept:
        AcceptTimeZone();
        return true;
    case kZoneCancel:
        // Nothing has been stored yet, so leaving the page is all that cancelling takes.
        GoToMask(kDateTimePage);
        return true;
    default:
        return false;
    }
}

void VTUserSettingsKX3::OnNumericValueChanged(std::uint16_t objectId)
{
    // The value the number pad or the in-place edit still works on is not
    // taken until the operator is done with it.
    if (const VTInputNumber* edited = VTInputNumber::GetEditedNumber();
        edited != nullptr && edited->GetPool() == this && edited->GetObjectId() == objectId)
        return;
    // Changing any part of the date or time applies all of it, so the other inputs must hold
    // current values.
    switch (objectId) {
    case kHourInput:
    case kMinuteInput:
    case kDayInput:
    case kMonthInput:
    case kYearInput:
        ApplyDateTime();
        break;
    case kZoneHourInput:
        OnTimeZoneHourEntered();
        break;
    case kZoneMinuteInput:
        OnTimeZoneMinuteEntered();
        break;
    case 2664:
        // The variable counts in tens: 7 sets a brightness of 70. The network balance and the
        // volume below use the same scale.
        GetBrightness().SetBrightness(static_cast<std::int32_t>(VariableValue(2664) * 10));
        break;
    case 2418:
        GetBrightness().SetNetworkBalance(static_cast<std::int32_t>(VariableValue(2418) * 10));
        break;
    case 2668:
        GetVolume().SetVolume(static_cast<std::int32_t>(VariableValue(2668) * 10), true);
        break;
    default:
        break;
    }
}

// --- Highlight colour and what is kept over a power loss ---

void VTUserSettingsKX3::ChooseHighlight(std::uint8_t id)
{
    // Any id other than 12 or 2 becomes 9, so one of the three boxes is always the chosen one.
    m_highlightId = id == 12 || id == 2 ? id : 9;
    // Sets all three boxes each time, which makes them act as one group: the chosen one is ticked
    // and the others cleared.
    for (std::size_t i = 0; i < 3; ++i)
        SetBox(kHighlightBoxes[i], kHighlightIds[i] == m_highlightId);
    VTGALWin32::SetHighlightColour(m_highlightId);
}

void VTUserSettingsKX3::LoadHighlightId()
{
    // Stays 9 when the file or the value cannot be read.
    std::uint16_t id = 9;
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "PlatformVT", "PlatformVT.sdm", 0, 0));
    if (file)
        SDGetValue(file.Get(), "VTUserSettings", "HighlightId", SD_TYPE_UNSIGNED, &id, sizeof id);
    // Tested at full width before narrowing. A stored 268 would otherwise shrink to 12 and pass as
    // a valid choice.
    ChooseHighlight(static_cast<std::uint8_t>(id == 12 || id == 2 ? id : 9));
}

void VTUserSettingsKX3::SaveHighlightId()
{
    ScopedSettingsFile file(OpenSettingsForWriting(FS_PATH_PERSISTENT, "PlatformVT", "PlatformVT.sdm"));
    // Widened to 16 bits, the size LoadHighlightId reads back. If the file can be neither opened
    // nor created, nothing is saved.
    const std::uint16_t id = m_highlightId;
    if (file)
        SDSetValue(file.Get(), "VTUserSettings", "HighlightId", SD_TYPE_UNSIGNED, &id, sizeof id);
}

void VTUserSettingsKX3::SaveDefaultDateTime()
{
    ScopedSettingsFile file(OpenSettingsForWriting(FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm"));
    // The present time in seconds, under the file and key from which LoadDefaultDateTime reads its
    // starting value.
    const std::uint32_t seconds = DateTime::Now().GetSeconds();
    if (file)
        SDSetValue(file.Get(), "VTUserSettings", "DefaultDateTime", SD_TYPE_UNSIGNED, &seconds, sizeof seconds);
}

// --- Operator input ---

bool VTUserSettingsKX3::OnNavigation(std::uint16_t objectId)
{
    // Each change of page goes through GoToMask and so waits behind queued notices. True tells the
    // caller that the button was a navigation button.
    switch (objectId) {
    case 1059:
        GoToMask(kMainPage);
        return true;
    case 1101:
    case 1444:
        GoToMask(kFormatsPage);
        return true;
    case 1553:
    case 2395:
        GoToMask(kBasicReadingsPage);
        return true;
    case 2380:
        GoToMask(kDateTimePage);
        return true;
    case 2382:
        GoToMask(kUIMPage);
        return true;
    case 2399:
        GoToMask(kAboutPage);
        return true;
    case 2401:
        GoToMask(kKeyTestStartPage);
        return true;
    case 2403:
        GoToMask(kAdvancedReadingsPage);
        return true;
    default:
        return false;
    }
}

std::uint32_t VTUserSettingsKX3::OnEnterRelease()
{
    // What the release acts on, read before the pool's own handling lets go
    // of the pressed button.
    const VTPoolObjRef pressed = VTPressedButtonRecord();
    // A pressed button of this pool takes precedence; otherwise the object with the focus is
    // meant.
    const std::uint16_t activated =
        pressed.GetPoolId() == VT_POOL_USER_SETTINGS ? pressed.GetObjectId() : GetFocusObjectId();
    const std::uint32_t result = VTUserSettingsBase::OnEnterRelease();
    // Asleep, or without a working set, the pool's own handling still runs, but no settings action
    // follows.
    if (IsSleeping() || !IsPoolLoaded())
        return result;
    // A list acts once its drop-down has closed.
    if (GetInputList(activated) != nullptr && !IsListClosed(activated))
        return result;
    OnObjectActivated(activated);
    return result;
}

void VTUserSettingsKX3::OnObjectActivated(std::uint16_t objectId)
{
    // The handlers are asked in turn and the first to return true ends the search, so an id must
    // not be claimed by two of them.
    if (GetBrightness().OnButton(objectId) || GetVolume().OnButton(objectId) || OnNavigation(objectId) ||
        OnFormatList(objectId) || OnDateTimeObject(objectId) || OnNetworkObject(objectId))
        return;
    VTObjectServices* services = VTGetObjectServices();
    switch (objectId) {
    case kAuxButton:
    case kAuxEntry:
        // Checked again at the press, since availability was last looked at when the pages were
        // set up.
        if (services != nullptr && services->IsAuxScreenAvailable())
            services->ShowAuxScreen();
        break;
    case 1008:
    case 1009:
    case 1010:
        // Works because the three case labels are consecutive and in the order of kHighlightIds.
        ChooseHighlight(kHighlightIds[objectId - 1008]);
        break;
    case 1919:
        // Removed by its number, so it goes even when another notice is in front. The flag that it
        // is shown is cleared along with it.
        RemoveNotice(1900, VT_POOL_USER_SETTINGS);
        m_fatalErrorShown = 0;
        break;
    case 1119:
    case 2589:
    case 3127:
        CloseNotice();
        break;
    case 3133:
        CloseNotice();
        if (auto* workingSet = dynamic_cast<VTWorkingSet*>(GetWorkingSet())) {
            // Goes to the working set directly and not through GoToMask, so the date page comes up
            // at once even if more notices are queued.
            workingSet->OnChangeActiveMask(kDateTimePage);
            workingSet->ShowMask(kDateTimePage);
        }
        break;
    default:
        break;
    }
}
