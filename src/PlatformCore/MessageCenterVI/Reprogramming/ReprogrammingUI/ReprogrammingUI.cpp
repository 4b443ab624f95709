#include "ReprogrammingUI/ReprogrammingUI.hpp"

#include <algorithm>
#include <cstring>

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

constexpr std::uint32_t kHeader = 20;
constexpr const char* kUIQueue = "PlatformUI";

constexpr std::uint16_t kNoObject = 0xFFFF;
constexpr std::uint16_t kWorkingSet = 256;
constexpr std::uint16_t kMessageListMask = 1193;
constexpr std::uint16_t kUpdatePage = 1042;
constexpr std::uint16_t kSoftKeyParent = 1007;
constexpr std::uint16_t kDeviceText = 1031;
constexpr std::uint16_t kRowName = 1077;
constexpr std::uint16_t kRowInstalled = 1078;
constexpr std::uint16_t kErrorCodeText = 1326;
constexpr std::uint16_t kVersionList = 1075;
constexpr std::uint16_t kVersionStrings[ReprogrammingUI::kMaxVersions] = {1064, 1093, 1095, 1096};
constexpr std::uint16_t kProgress = 5024;
constexpr std::uint16_t kLookPointer = 5036, kNormalLook = 5030, kErrorLook = 5029;
constexpr std::uint16_t kLookObject = 5002, kNormalLookValue = 5032, kErrorLookValue = 1010;
constexpr std::uint16_t kCompletionText = 1021, kCompletionNote = 1089;
constexpr std::uint16_t kErrorText = 1023, kErrorCode = 1024;
constexpr std::uint16_t kDisplayUpdateText = 1116;
// The card's version under the display's offer: a label and the version.
constexpr std::uint16_t kCardVersionLabel = 1480, kCardVersionLabelText = 1482;
constexpr std::uint16_t kCardVersionText = 1483;
// The containers of each phase's texts: hidden, a dropped text leaves
// nothing on the alarm.
constexpr std::uint16_t kOfferTexts = 1484, kCompletionTexts = 1485, kErrorTexts = 1486;
constexpr std::uint16_t kBundleText = 1234;
constexpr std::uint16_t kStatusFieldIds[ReprogrammingUI::kStatusFields] = {1013, 1015, 1028, 1027, 1029,
                                                                        1032, 1033, 1195, 1196, 1197};
constexpr std::uint16_t kAlarmTitle = 1039;
constexpr std::uint8_t kVariableReference = 6;  // of an output string
constexpr std::uint8_t kAttribute205Left = 65, kAttribute205Right = 70;

// Soft key masks of 1007.
constexpr std::uint16_t kOfferKeys = 5018, kDisplayKeys = 5022, kControllerKeys = 1011, kSuccessKeys = 1018,
                        kErrorKeys = 1022, kRestartKeys = 1092;
// The alarm's pointer to the buttons of the phase its soft keys stand for.
constexpr std::uint16_t kPhaseButtons = 1663, kOfferButtons = 1660, kSuccessButtons = 1661, kErrorButtons = 1662;

// The list's geometry on page 1042.
constexpr std::uint16_t kListWidth = 468, kListHeight = 300;
constexpr std::int32_t kListX = 5, kListY = 78;
constexpr std::uint8_t kListBackground = 235;

// The single instance, for the list's buttons on the terminal's thread; the
// lock keeps it from going while one of them uses it.
std::mutex g_instanceLock;
ReprogrammingUI* g_instance = nullptr;

template <typename T> T Get(const std::uint8_t* message, std::uint32_t length, std::uint32_t at)
{
    T value{};
    if (at + sizeof value <= length)
        std::memcpy(&value, message + at, sizeof value);
    return value;
}

std::uint16_t StatusText(std::uint32_t status)
{
    switch (status) {
    case 0:
    case 1:
    case 2:
    case 7:
        return 1040;
    case 3:
    case 4:
        return 1030;
    case 5:
        return 1231;
    case 6:
        return 1014;
    case 8:
        return 1039;
    default:
        return kNoObject;
    }
}

void Post(const char* queueName, std::uint32_t type, std::uint32_t length, std::uint16_t value, const char* failure)
{
    RpgMessage m(type, length);
    m.Put<std::uint16_t>(kHeader, value);
    const std::uint32_t queue = MsgQFindByName(queueName);
    if (queue == MSGQ_NULL_ID || MsgQSend(queue, m.bytes, m.size, 0) != 0)
        DebugPrintf("%s", failure);
}

}  // namespace

std::string RpgTextField(const std::uint8_t* message, std::uint32_t length, std::size_t at, std::size_t field)
{
    if (message == nullptr || at >= length)
        return {};
    const std::size_t limit = std::min<std::size_t>(field - 1, length - at);
    const char* text = reinterpret_cast<const char*>(message + at);
    return std::string(text, std::find(text, text + limit, '\0'));
}

std::uint16_t RpgErrorText(std::uint16_t code)
{
    static constexpr std::pair<std::uint16_t, std::uint16_t> kTexts[] = {
        {16, 1160}, {14, 1161}, {48, 1162}, {12, 1163}, {45, 1164}, {81, 1165}, {61, 1166},
        {62, 1167}, {37, 1168}, {47, 1169}, {63, 1170}, {44, 1171}, {8, 1172},  {55, 1173},
        {56, 1174}, {58, 1175}, {57, 1176}, {59, 1178}, {60, 1179}, {51, 1099}, {50, 1330}};
    for (const auto& [c, text] : kTexts)
        if (c == code)
            return text;
    return 1098;
}

ReprogrammingAlarm& RpgAlarm5035()
{
    static ReprogrammingAlarm alarm(ReprogrammingAlarm::kReprogrammingAlarm);
    return alarm;
}

ReprogrammingAlarm& RpgAlarm1327()
{
    static ReprogrammingAlarm alarm(ReprogrammingAlarm::kIncompatibleAlarm);
    return alarm;
}

void ReprogrammingAlarm::OnAcknowledge(std::uint8_t code)
{
    if (code != 0 || !m_enabled)
        return;
    if (m_id == kIncompatibleAlarm)
        Post(ReprogrammingTask::kQueueName, MT_RPG_USER_ACK, 64, 8, "RpgVI: Failed to send message to RpgTask\n");
    else if (m_id == kReprogrammingAlarm)
        Post(ReprogrammingTask::kQueueName, MT_RPG_USER_ACK, 64, m_code, "RpgVI: Failed to send message to RpgTask\n");
    else
        DebugPrintf("tRpgUI: Received invalid alarm ACK message, ID= %d\r\n", int{m_id});
}

void ReprogrammingUIMaskChanged(std::uint16_t newMask, std::uint16_t previousMask)
{
    constexpr std::uint16_t kFromAlarm = 5035, kFromSettings = 1065;
    if (newMask == kUpdatePage && previousMask != kFromAlarm && previousMask != kFromSettings)
        Post(kUIQueue, MT_RPG_BUTTON, 44, RPG_BUTTON_RESCAN, "RpgVI: Failed to send message to RpgUI\n");
}

std::int32_t ReprogrammingUI::DateFormat() const { return m_context != nullptr ? m_context->dateFormat.load() : 0; }

void ReprogrammingListerButtonReleased(std::uint16_t id)
{
    std::lock_guard guard(g_instanceLock);
    if (g_instance != nullptr)
        g_instance->OnListerButton(id);
}

ReprogrammingUI::ReprogrammingUI(VIAPIContext* context, VIObjectPool* pool, Publish publish, DisplayRow display,
                                 TransferPool transfer)
    : m_context(context),
      m_pool(pool),
      m_publish(std::move(publish)),
      m_display(std::move(display)),
      m_transfer(std::move(transfer))
{
    std::lock_guard guard(g_instanceLock);
    g_instance = this;
}

ReprogrammingUI::~ReprogrammingUI()
{
    std::lock_guard guard(g_instanceLock);
    if (g_instance == this)
        g_instance = nullptr;
}

void ReprogrammingUI::Initialize()
{
    auto* row = new ReprogrammingVIItem;
    row->rowId = ReprogrammingVIItem::kDisplayRow;
    row->name = m_display.name;
    row->installedVersion = m_display.installedVersion;
    row->dateText = "--/--/--";
    LoadUpgradeDate(*row);
    {
        std::lock_guard guard(m_lock);
        if (m_pool != nullptr && m_lister.EntriesHigh() == 0) {
            // Only the list's own objects go to the terminal: the rest of
            // the pool is there already.
            m_pool->ClearPoolData();
            for (int n = 0; n < kRows; ++n)
                m_lister.AddDisplayEntry(new ReprogrammingDisplayEntry);
            m_lister.Create(m_pool, kListObject, kListWidth, kListHeight, kRows, kUpFace, kDownFace, 0xFFFF, 0, false,
                            false, 0xFFFF, 0xFFFF, kListBackground);
            m_lister.SetButtonRects(this, kListX, kListY);
        }
        m_lister.ClearItems(false, true);
        m_lister.AddItem(row, true, false, false);
    }
    if (m_pool != nullptr && m_transfer)
        m_transfer();
}

void ReprogrammingUI::OnListerButton(std::uint16_t id)
{
    std::lock_guard guard(m_lock);
    m_lister.OnButton(id);
}

std::vector<ReprogrammingVIItem> ReprogrammingUI::Items() const
{
    std::lock_guard guard(m_lock);
    std::vector<ReprogrammingVIItem> items;
    for (const auto& item : m_lister.Items())
        items.push_back(*item);
    return items;
}

int ReprogrammingUI::CurrentRow() const
{
    std::lock_guard guard(m_lock);
    return m_lister.CurrentValue();
}

ReprogrammingListerButton* ReprogrammingUI::UpButton() const
{
    std::lock_guard guard(m_lock);
    return m_lister.GetUpButton();
}

ReprogrammingListerButton* ReprogrammingUI::DownButton() const
{
    std::lock_guard guard(m_lock);
    return m_lister.GetDownButton();
}

std::string ReprogrammingUI::VersionText(std::size_t item) const
{
    return item >= 1 && item <= kMaxVersions ? m_versions[item] : std::string();
}

std::string ReprogrammingUI::DeviceText() const { return m_deviceText; }

void ReprogrammingUI::ProcessMessage(const std::uint8_t* message, std::uint32_t length)
{
    if (message == nullptr || length < kHeader)
        return;
    const auto type = Get<std::uint32_t>(message, length, 0);
    switch (type) {
    case MT_RPG_SESSION_STATE:
        SessionState(Get<std::uint32_t>(message, length, 20), Get<std::uint32_t>(message, length, 24));
        break;
    case MT_RPG_LANGUAGE:
        ReformatDates();
        break;
    case MT_RPG_PROGRESS:
        VIAPI_ChangeNumericValue(kProgress, Get<std::uint32_t>(message, length, 20), m_context);
        break;
    case MT_RPG_LIST_ENTRY:
        ListEntry(message, length);
        break;
    case MT_RPG_LIST_DEVICE: {
        m_deviceRows.push_back(Get<std::uint8_t>(message, length, 20));
        const std::string line = RpgTextField(message, length, 21, 50) + "\r\n";
        if (m_deviceText.size() + line.size() <= kMaxDeviceText)
            m_deviceText += line;
        String(kDeviceText, m_deviceText);
        break;
    }
    case MT_RPG_DEVICE_STATUS: {
        const auto row = Get<std::uint8_t>(message, length, 20);
        const std::uint16_t text = StatusText(Get<std::uint32_t>(message, length, 24));
        const auto at = std::find(m_deviceRows.begin(), m_deviceRows.end(), row);
        const std::size_t position = static_cast<std::size_t>(at - m_deviceRows.begin());
        if (at == m_deviceRows.end() || text == kNoObject)
            Reference(kStatusFieldIds[0], text);
        else if (position < kStatusFields)
            Reference(kStatusFieldIds[position], text);
        break;
    }
    case MT_RPG_ERROR:
        Error(Get<std::uint16_t>(message, length, 22), Get<std::uint8_t>(message, length, 24) != 0);
        break;
    case MT_RPG_BUTTON:
        Button(Get<std::uint16_t>(message, length, 20));
        break;
    case MT_RPG_AVAILABLE_VERSION:
        if (m_versionCount < kMaxVersions) {
            const std::string text = RpgTextField(message, length, 20, 30);
            const std::uint16_t object = kVersionStrings[m_versionCount];
            String(object, text);
            ++m_versionCount;
            VIAPI_ChangeListItem(kVersionList, static_cast<std::uint8_t>(m_versionCount), object, m_context);
            m_versions[m_versionCount] = text;
        }
        break;
    case MT_RPG_LIST_SELECTION:
        m_chosenIndex = Get<std::uint8_t>(message, length, 20);
        break;
    case MT_RPG_SELECT_ENABLE:
        for (std::uint16_t id : {RPG_BUTTON_CHANGE_VERSION, RPG_BUTTON_ACCEPT}) {
            if (Get<std::uint8_t>(message, length, 20) != 0)
                VIAPI_EnableObject(id, m_context);
            else
                VIAPI_DisableObject(id, m_context);
        }
        break;
    case MT_RPG_REBOOTING:
        if (Get<std::uint8_t>(message, length, 20) == 0) {
            ActiveMask(kMessageListMask);
        } else {
            RpgAlarm5035().SetAcknowledge(false, 1);
            SoftKeys(kRestartKeys);
        }
        break;
    case MT_RPG_DISPLAY_UPDATE:
        ShowOffer(Get<std::uint8_t>(message, length, 20) != 0);
        break;
    case MT_RPG_SYSTEM_BUNDLE:
        String(kBundleText, RpgTextField(message, length, 20, 30));
        break;
    default:
        break;
    }
}

ReprogrammingVIItem* ReprogrammingUI::Find(std::uint32_t rowId)
{
    for (const auto& item : m_lister.Items())
        if (item->rowId == rowId)
            return item.Get();
    return nullptr;
}

ReprogrammingVIItem* ReprogrammingUI::Current()
{
    const auto* ref = m_lister.GetItemRef(m_lister.CurrentValue());
    return ref != nullptr ? ref->Get() : nullptr;
}

void ReprogrammingUI::Clear()
{
    // The rows keep what they showed last: the items are blanked before
    // they go.
    int position = 0;
    const int marked = m_lister.MarkedCount();
    for (const auto& item : m_lister.Items()) {
        if (position == 0) {
            item->mediaVersion = ReprogrammingVIItem::kUnknownVersion;
            m_cardVersion = item->mediaVersion;
        } else if (position <= marked) {
            item->rowId = 0;
            item->name.clear();
            item->installedVersion.clear();
            item->dateText.clear();
            item->mediaVersion.clear();
            item->selectable = false;
        }
        ++position;
    }
    m_lister.SetCurrentValue(0);
    m_lister.RemoveMarkedItems(true);
}

void ReprogrammingUI::ListEntry(const std::uint8_t* message, std::uint32_t length)
{
    const auto rowId = Get<std::uint32_t>(message, length, 20);
    const auto column = Get<std::uint32_t>(message, length, 24);
    const std::string text = RpgTextField(message, length, 28, 30);
    std::lock_guard guard(m_lock);
    if (column == 0) {
        if (text == "Clear") {
            Clear();
        } else if (text == "Update") {
            // Rows of one key keep their order.
            m_lister.SortItems([](const ReprogrammingVIItem& a, const ReprogrammingVIItem& b) { return a.IsLess(&a, &b); });
            m_lister.Refresh(true);
        }
        return;
    }
    ReprogrammingVIItem* item = Find(rowId);
    if (item == nullptr) {
        item = new ReprogrammingVIItem;
        item->rowId = rowId;
        m_lister.AddItem(item, true, false, true);
    }
    switch (column) {
    case 1:
        item->name = text;
        break;
    case 2:
        item->name = item->name.substr(0, 29) + text;
        break;
    case 3:
        item->installedVersion = text;
        break;
    case 4:
        item->dateText = item->SetDate(text) ? item->FormatDate(DateFormat()) : text;
        // The task sends the display row's date after an install: the
        // installed manifest has the date it wrote.
        if (rowId == ReprogrammingVIItem::kDisplayRow)
            LoadUpgradeDate(*item);
        break;
    case 5:
        item->mediaVersion = text;
        if (rowId == ReprogrammingVIItem::kDisplayRow) {
            m_cardVersion = text;
            if (m_displayOffered)
                String(kCardVersionText, m_cardVersion);
        }
        break;
    default:
        break;
    }
}

void ReprogrammingUI::LoadUpgradeDate(ReprogrammingVIItem& row)
{
    if (!m_display.upgradeDate)
        return;
    const std::string date = m_display.upgradeDate();
    if (!date.empty() && row.SetDate(date))
        row.dateText = row.FormatDate(DateFormat());
}

void ReprogrammingUI::ReformatDates()
{
    std::lock_guard guard(m_lock);
    for (const auto& item : m_lister.Items())
        if (item->dateKnown)
            item->dateText = item->FormatDate(DateFormat());
    m_lister.Refresh(true);
}

void ReprogrammingUI::Button(std::uint16_t id)
{
    switch (id) {
    case RPG_BUTTON_CHANGE_VERSION: {
        m_versionCount = 0;
        m_chosenIndex = 0;
        for (std::uint8_t n = 1; n <= kMaxVersions; ++n)
            VIAPI_ChangeListItem(kVersionList, n, kNoObject, m_context);
        VIAPI_ChangeNumericValue8(kVersionList, 0, m_context);
        std::uint32_t rowId = 0;
        std::string name, installed;
        {
            std::lock_guard guard(m_lock);
            if (const ReprogrammingVIItem* current = Current()) {
                rowId = current->rowId;
                name = current->name;
                installed = current->installedVersion;
            }
        }
        Send(MT_RPG_ROW_SELECTED, 64, static_cast<std::uint8_t>(rowId));
        String(kRowName, name);
        String(kRowInstalled, installed);
        break;
    }
    case RPG_BUTTON_ACCEPT: {
        if (m_chosenIndex < 1 || static_cast<std::size_t>(m_chosenIndex) > m_versionCount)
            return;
        ClearDeviceFields();
        std::uint32_t rowId = 0;
        bool display = true;
        {
            std::lock_guard guard(m_lock);
            if (const ReprogrammingVIItem* current = Current())
                rowId = current->rowId;
            display = m_lister.CurrentValue() == 0;
        }
        Send(MT_RPG_VERSION_SELECTED, 52, static_cast<std::uint8_t>(rowId), m_versions[m_chosenIndex]);
        ShowOffer(false);
        ResultTexts(kNoObject, kNoObject, kNoObject);
        VIAPI_ChangeNumericValue(kProgress, 0, m_context);
        SoftKeys(display ? kDisplayKeys : kControllerKeys);
        RpgAlarm5035().SetAcknowledge(false, 1);
        AlarmLook(false);
        ActiveMask(ReprogrammingAlarm::kReprogrammingAlarm);
        break;
    }
    case RPG_BUTTON_CANCEL_CHOICE:
        m_chosenIndex = -1;
        break;
    case RPG_BUTTON_RESCAN:
        Send(MT_RPG_RESCAN, 24, 1);
        break;
    default:
        break;
    }
}

void ReprogrammingUI::ShowOffer(bool display)
{
    constexpr std::uint16_t kAdvanced = 1406, kBasic = 1182;
    m_displayOffered = display;
    if (!display)
        VIAPI_HideObject(kOfferTexts, m_context);
    Reference(kDisplayUpdateText, display ? (m_display.advanced ? kAdvanced : kBasic) : kNoObject);
    Reference(kCardVersionLabel, display ? kCardVersionLabelText : kNoObject);
    String(kCardVersionText, display ? m_cardVersion : std::string());
    if (display)
        VIAPI_ShowObject(kOfferTexts, m_context);
}

void ReprogrammingUI::ResultTexts(std::uint16_t completion, std::uint16_t note, std::uint16_t error)
{
    const bool completed = completion != kNoObject, failed = error != kNoObject;
    if (!completed)
        VIAPI_HideObject(kCompletionTexts, m_context);
    if (!failed)
        VIAPI_HideObject(kErrorTexts, m_context);
    Reference(kCompletionText, completion);
    Reference(kCompletionNote, note);
    Reference(kErrorText, error);
    if (completed)
        VIAPI_ShowObject(kCompletionTexts, m_context);
    if (failed)
        VIAPI_ShowObject(kErrorTexts, m_context);
}

void ReprogrammingUI::SessionState(std::uint32_t state, std::uint32_t value)
{
    // The alarm mask is one for every phase: each phase shows its own texts
    // and bar, none of the last session's.
    switch (state) {
    case 2:
        ResultTexts(kNoObject, kNoObject, kNoObject);
        VIAPI_ChangeNumericValue(kProgress, 0, m_context);
        ActiveMask(ReprogrammingAlarm::kReprogrammingAlarm);
        AlarmLook(false);
        SoftKeys(kOfferKeys);
        VIAPI_ChangeAttribute205(ReprogrammingAlarm::kReprogrammingAlarm, 1009, kAttribute205Left, m_context);
        VIAPI_ChangeAttribute205(ReprogrammingAlarm::kReprogrammingAlarm, 5020, kAttribute205Right, m_context);
        RpgAlarm5035().SetAcknowledge(true, 3);
        break;
    case 3:
        ShowOffer(false);
        ResultTexts(kNoObject, kNoObject, kNoObject);
        RpgAlarm5035().SetAcknowledge(false, 1);
        SoftKeys(kDisplayKeys);
        break;
    case 4:
        ShowOffer(false);
        ResultTexts(kNoObject, kNoObject, kNoObject);
        RpgAlarm5035().SetAcknowledge(false, 1);
        SoftKeys(kControllerKeys);
        ActiveMask(ReprogrammingAlarm::kReprogrammingAlarm);
        AlarmLook(false);
        VIAPI_ChangeNumericValue(kProgress, 0, m_context);
        break;
    case 6: {
        ActiveMask(ReprogrammingAlarm::kReprogrammingAlarm);
        AlarmLook(false);
        SoftKeys(kSuccessKeys);
        VIAPI_ChangeAttribute205(ReprogrammingAlarm::kReprogrammingAlarm, 1019, kAttribute205Right, m_context);
        RpgAlarm5035().SetAcknowledge(true, 6);
        // 0: the display was installed; 1: controllers; 2: controllers to be power-cycled.
        ShowOffer(false);
        ResultTexts(value == 0 ? 1424 : 5010, value == 0 ? 1090 : value == 2 ? 1425 : kNoObject, kNoObject);
        ClearDeviceFields();
        break;
    }
    case 7:
        ShowOffer(false);
        ClearDeviceFields();
        break;
    default:
        break;
    }
}

void ReprogrammingUI::Error(std::uint16_t code, bool alarm)
{
    constexpr std::uint16_t kIncompatibleCode = 50;
    if (code == kIncompatibleCode) {
        ActiveMask(ReprogrammingAlarm::kIncompatibleAlarm);
        ClearDeviceFields();
    } else if (alarm) {
        ActiveMask(ReprogrammingAlarm::kReprogrammingAlarm);
        AlarmLook(true);
        SoftKeys(kErrorKeys);
        VIAPI_ChangeAttribute205(ReprogrammingAlarm::kReprogrammingAlarm, 1026, kAttribute205Right, m_context);
        RpgAlarm5035().SetAcknowledge(true, 8);
        ShowOffer(false);
        ResultTexts(kNoObject, kNoObject, code == RPG_ERR_HARDWARE || code == RPG_ERR_MALFORMED ? 1025 : 5000);
        VIAPI_ChangeNumericValue(kErrorCode, code, m_context);
        ClearDeviceFields();
    }
    String(kErrorCodeText, std::to_string(code));
    VIAPI_EnqueueDequeueMCAlarm(1, code, kAlarmTitle, RpgErrorText(code), kErrorCodeText, m_context);
}

void ReprogrammingUI::ClearDeviceFields()
{
    for (std::uint16_t field : kStatusFieldIds)
        Reference(field, kNoObject);
    m_deviceRows.clear();
    m_deviceText.clear();
    String(kDeviceText, m_deviceText);
}

void ReprogrammingUI::AlarmLook(bool error)
{
    VIAPI_ChangeNumericValue(kLookPointer, error ? kErrorLook : kNormalLook, m_context);
    VIAPI_ChangeAttribute(kLookObject, 1, error ? kErrorLookValue : kNormalLookValue, m_context);
}

void ReprogrammingUI::SoftKeys(std::uint16_t mask)
{
    constexpr std::uint8_t kDataMask = 1;
    VIAPI_ChangeSoftKeyMask(kDataMask, kSoftKeyParent, mask, m_context);
    const std::uint16_t buttons = mask == kOfferKeys     ? kOfferButtons
                                  : mask == kSuccessKeys ? kSuccessButtons
                                  : mask == kErrorKeys   ? kErrorButtons
                                                         : kNoObject;
    VIAPI_ChangeNumericValue(kPhaseButtons, buttons, m_context);
}

void ReprogrammingUI::ActiveMask(std::uint16_t mask) { VIAPI_ChangeActiveMask(kWorkingSet, mask, m_context); }

void ReprogrammingUI::Reference(std::uint16_t object, std::uint16_t target)
{
    VIAPI_ChangeAttribute(object, kVariableReference, target, m_context);
}

void ReprogrammingUI::String(std::uint16_t object, const std::string& text)
{
    std::uint8_t buffer[kMaxDeviceText + 8];
    VIAPI_ChangeStringValue(buffer, sizeof buffer, object, text.c_str(), static_cast<std::uint32_t>(text.size()),
                            m_context);
}

void ReprogrammingUI::Send(std::uint32_t type, std::uint32_t length, std::uint8_t row, const std::string& text)
{
    RpgMessage m(type, length);
    m.Put<std::uint8_t>(kHeader, row);
    if (!text.empty())
        m.PutText(kHeader + 1, text);
    if (m_publish)
        m_publish(m.bytes, m.size);
}
