#include "NetworkInfo/CNIMVIObjects.hpp"

#include <cstdio>
#include <new>

#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/NIMPool.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIFillAttribute.hpp"
#include "VIObjects/VILine.hpp"
#include "VIObjects/VIWorkingSet.hpp"

namespace {

namespace pool = kx3::networkinfo;

constexpr std::uint16_t kWorkingSet = 256;
constexpr std::uint16_t kSoftKeyMask = 1004;
constexpr std::uint8_t kDataMaskType = 1;
constexpr std::uint16_t kResetButton = pool::ResetKey;
constexpr std::uint16_t kBusList = pool::BusList;
constexpr std::uint16_t kControllersListId = 9020;
constexpr std::uint16_t kDetailsListId = 9031;
constexpr std::uint16_t kUpFace = pool::UpFace;
constexpr std::uint16_t kDownFace = pool::DownFace;
constexpr std::uint16_t kSecondCanBusItem = pool::SecondCanBusItem;
constexpr std::uint16_t kCanBusItem = pool::CanBusItem;
constexpr std::uint16_t kCcdBusItem = pool::CcdBusItem;
constexpr std::uint16_t kBusValues = pool::BusValues;
constexpr std::uint16_t kExtendedViewSlot = pool::ExtendedViewSlot;
constexpr std::uint16_t kCountLabel = pool::CountLabel;
constexpr std::uint16_t kVoltageLabel = pool::VoltageLabel;
constexpr std::uint16_t kVoltage2 = pool::Voltage2;
constexpr std::uint16_t kYes = pool::YesText;
constexpr std::uint16_t kCanCountText = pool::CanCountLabel;
constexpr std::uint16_t kCanVoltageText = pool::CanVoltageLabel;
constexpr std::uint16_t kCcdCountText = pool::CcdCountLabel;
constexpr std::uint16_t kCcdVoltageText = pool::CcdVoltageLabel;
constexpr std::uint16_t kCanBlock = pool::CanStatusBlock;
constexpr std::uint16_t kCcdBlock = pool::CcdStatusBlock;
constexpr std::uint16_t kMessageCount = pool::MessageCount;
constexpr std::uint16_t kOnlineValue = pool::OnlineValue;
constexpr std::uint16_t kOnlineText = pool::OnlineText;
constexpr std::uint16_t kVoltage1 = pool::Voltage1;
constexpr std::uint16_t kNo = pool::NoText;
constexpr std::uint16_t kCanFlags[3] = {pool::BusOffValue, pool::PassiveValue, pool::WarningValue};
constexpr std::uint16_t kCanErrors[4] = {pool::Errors1, pool::Errors2, pool::Errors3, pool::Errors4};
constexpr std::uint16_t kCcdCounters[3] = {pool::Ccd1, pool::Ccd2, pool::Ccd3};
constexpr std::uint16_t kExtendedView = pool::ExtendedView;
constexpr std::uint16_t kStatusBlockSlot = pool::StatusBlockSlot;
constexpr std::uint16_t kOfflineText = pool::OfflineText;
constexpr std::uint16_t kBusHeader = pool::BusResetTime;
constexpr std::uint16_t kControllersHeader = pool::NodeResetTime;
constexpr std::uint16_t kDetailStatus = pool::DetailStatusSlot;
constexpr std::uint16_t kDetailsFailed = pool::DetailsFailed;
constexpr std::uint16_t kBusBusySlot = pool::BusBusySlot;
constexpr std::uint16_t kBusBusy = pool::BusBusy;
constexpr std::uint16_t kDetailsReading = pool::DetailsReading;
constexpr std::uint16_t kNoName = pool::NoName;
constexpr std::uint16_t kRowFont = pool::RowFont;
constexpr std::uint16_t kRowFill = pool::RowFill;
constexpr std::uint16_t kCursorRowFill = pool::CursorRowFill;
constexpr std::uint16_t kDetailLabelFont = pool::DetailLabelFont;
constexpr std::uint16_t kDetailValueFont = pool::DetailValueFont;
constexpr std::uint8_t kBackground = 235;
constexpr std::uint8_t kTextAttribute = 6;
constexpr std::uint8_t kFillAttribute = 5;
constexpr std::uint16_t kWorkingSetLabel = 1105;
constexpr std::uint32_t kModuleError = NIM_MODULE_VI << 16;

constexpr const char* kPoolFile = "NIMPool.iop";
constexpr const char* kLanguageFile = "NIMPool.xx.iop";

std::mutex g_ownersLock;
std::map<VIObjectPool*, CNIMVIObjects*> g_owners;

VIObjectRef Ref(std::uint16_t id, std::int32_t x, std::int32_t y)
{
    return VIObjectRef(static_cast<std::int16_t>(id), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

void SendString(VIAPIContext* context, std::uint16_t id, const std::string& text)
{
    std::vector<std::uint8_t> buffer(text.size() + 8);
    VIAPI_ChangeStringValue(buffer.data(), std::uint32_t(buffer.size()), id, text.data(), std::uint32_t(text.size()),
                            context);
}

bool Letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// --- Widgets ---

std::uint32_t NIMVIInputButton::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                                   std::uint8_t keyCode)
{
    if (code == 0)
        if (CNIMVIObjects* objects = CNIMVIObjects::Of(GetPool()))
            objects->PostOperatorEvent(GetObjectId(), 0, keyCode);
    return VIInputButton::OnButtonActivation(code, buttonId, parentId, keyCode);
}

std::uint32_t NIMVIInputList::OnValueChanged(std::uint8_t index)
{
    if (CNIMVIObjects* objects = CNIMVIObjects::Of(GetPool()))
        objects->PostOperatorEvent(GetObjectId(), index, 0);
    return 0;
}

// --- Controller rows ---

std::uint32_t ControllersVIItem::FillRow(VIListerDisplayEntry* entry, void*, bool selected)
{
    auto* row = static_cast<ControllersDispEntry*>(entry);
    if (row == nullptr || objects == nullptr)
        return 1;
    row->UpdateData(*objects, bus, address, selected);
    // The cursor row selects its controller (once it differs).
    if (selected)
        objects->PostOperatorEvent(kControllersListId, 0, 0);
    return 0;
}

std::uint32_t ControllersDispEntry::CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t)
{
    VIObjectPool* pool = GetRowPool();
    m_rectangle = new VIRectangle(pool, 0xFFFF, 0xFFFF, width, height, 0, kRowFill);
    auto* first = new VILine(pool, 0xFFFF, 0xFFFF, 1, 60, 0);
    auto* second = new VILine(pool, 0xFFFF, 0xFFFF, 1, 60, 0);
    const std::string name(kNameLength, ' '), address(kAddressLength, ' '), count(kCountLength, ' ');
    m_name = new VIOutputString(pool, 0xFFFF, 223, 20, 1, kRowFont, 1, 0xFFFF, 0, kNameLength, name.c_str());
    m_address = new VIOutputString(pool, 0xFFFF, 92, 20, 1, kRowFont, 1, 0xFFFF, 1, kAddressLength, address.c_str());
    m_count = new VIOutputString(pool, 0xFFFF, 102, 20, 1, kRowFont, 1, 0xFFFF, 2, kCountLength, count.c_str());
    SetRowContainer(new VIContainer(pool, 0xFFFF, width, height, 1,
                                    {Ref(m_rectangle->GetObjectId(), 0, 0), Ref(first->GetObjectId(), 225, 0),
                                     Ref(second->GetObjectId(), 320, 0), Ref(m_name->GetObjectId(), 2, 8),
                                     Ref(m_address->GetObjectId(), 227, 8), Ref(m_count->GetObjectId(), 322, 8)}));
    return 0;
}

void ControllersDispEntry::UpdateData(CNIMVIObjects& objects, std::int32_t bus, std::uint8_t address, bool cursor)
{
    // The data updater keeps the record current meanwhile: the row is drawn
    // from a copy.
    CNIMNode copy;
    if (!objects.App().Buses().CopyNode(bus, address, copy)) {
        DebugPrintf("Network Info: ERROR - invalid node in ControllersDispEntry::UpdateData()\n");
        return;
    }
    const CNIMNode* node = &copy;
    VIAPIContext* context = objects.Context();
    const std::uint16_t fill = cursor ? kCursorRowFill : kRowFill;
    if (fill != m_fill) {
        VIAPI_ChangeAttribute(m_rectangle->GetObjectId(), kFillAttribute, fill, context);
        m_fill = fill;
    }
    const std::string name = NIMShownText(node->name, kNameLength);
    if (!m_nameShown || name != m_shownName) {
        if (name.empty()) {
            VIAPI_ChangeAttribute(m_name->GetObjectId(), kTextAttribute, kNoName, context);
        } else {
            if (!m_nameShown || m_shownName.empty())
                VIAPI_ChangeAttribute(m_name->GetObjectId(), kTextAttribute, 0xFFFF, context);
            SendString(context, m_name->GetObjectId(), name);
        }
        m_shownName = name;
        m_nameShown = true;
    }
    if (address != m_shownAddress) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%.2X", unsigned(address));
        SendString(context, m_address->GetObjectId(), text);
        m_shownAddress = address;
    }
    if (std::int64_t(node->messageCount) != m_shownCount) {
        SendString(context, m_count->GetObjectId(), std::to_string(node->messageCount).substr(0, kCountLength));
        m_shownCount = node->messageCount;
    }
}

// --- Detail lines ---

void ControllerDetailsVIItem::Set(std::uint16_t labelObject, const std::string& value, std::uint16_t object)
{
    label = labelObject;
    valueObject = object;
    if (value.size() <= kTextLength)
        text = value;
    else
        text.clear();
}

std::uint32_t ControllerDetailsVIItem::FillRow(VIListerDisplayEntry* entry, void*, bool)
{
    auto* row = static_cast<ControllerDetailsDispEntry*>(entry);
    if (row == nullptr)
        return 1;
    row->Show(*this);
    return 0;
}

std::uint32_t ControllerDetailsVIItem::SetShown(VIListerDisplayEntry* entry, bool shown)
{
    if (entry == nullptr)
        return 1;
    if (shown)
        FillRow(entry, nullptr, false);
    return entry->SetVisible(shown);
}

std::uint32_t ControllerDetailsDispEntry::CreateRow(std::uint16_t width, std::uint16_t height,
                                                    std::int16_t backgroundColour)
{
    VIObjectPool* pool = GetRowPool();
    m_width = width;
    auto* fill = new VIFillAttribute(pool, 0xFFFF, 2, std::uint8_t(backgroundColour), 0xFFFF);
    auto* rectangle = new VIRectangle(pool, 0xFFFF, 0xFFFF, width, height, 0x0F, fill->GetObjectId());
    const std::string blank(ControllerDetailsVIItem::kTextLength, ' ');
    m_label = new VIOutputString(pool, 0xFFFF, width, 16, 1, kDetailLabelFont, 1, 0xFFFF, 0,
                                 ControllerDetailsVIItem::kTextLength, blank.c_str());
    m_value = new VIOutputString(pool, 0xFFFF, width, 16, 1, kDetailValueFont, 1, 0xFFFF, 0,
                                 ControllerDetailsVIItem::kTextLength, blank.c_str());
    m_labelShown.text = m_valueShown.text = blank;
    SetRowContainer(new VIContainer(pool, 0xFFFF, width, height, 0,
                                    {Ref(rectangle->GetObjectId(), 0, 0), Ref(m_label->GetObjectId(), 5, 2),
                                     Ref(m_value->GetObjectId(), 15, 2)}));
    return 0;
}

void ControllerDetailsDispEntry::Write(VIOutputString* string, Shown& shown, std::uint16_t reference,
                                       const std::string& text, std::uint32_t length)
{
    VIAPIContext* context = VIAPI_GetContext(GetRowPool());
    if (reference != shown.reference) {
        VIAPI_ChangeAttribute(string->GetObjectId(), kTextAttribute, reference, context);
        shown.reference = reference;
    }
    const std::string value = NIMShownText(text, length);
    if (reference == NIM_NO_OBJECT && value != shown.text) {
        SendString(context, string->GetObjectId(), value);
        shown.text = value;
    }
}

void ControllerDetailsDispEntry::Show(const ControllerDetailsVIItem& item)
{
    if (m_label == nullptr || m_value == nullptr)
        return;
    const std::uint32_t length = ControllerDetailsVIItem::kTextLength;
    if (item.label != NIM_NO_OBJECT) {
        Write(m_label, m_labelShown, item.label, "", length);
        Write(m_value, m_valueShown, NIM_NO_OBJECT, "", length);
    } else {
        Write(m_label, m_labelShown, NIM_NO_OBJECT, "", length);
        Write(m_value, m_valueShown, item.valueObject, item.text, length);
    }
}

// --- The tool's objects ---

CNIMVIObjects::CNIMVIObjects(CNIMApp& app) : m_app(app), m_busPage(*this), m_controllersPage(*this)
{
    for (ControllersVIItem& item : m_controllerItems)
        item.objects = this;
}

CNIMVIObjects::~CNIMVIObjects()
{
    // The items are members: the lists let go of them without deleting.
    m_controllers.ClearItems(false, false);
    m_details.ClearItems(false, false);
    std::lock_guard lock(g_ownersLock);
    g_owners.erase(m_pool);
}

CNIMVIObjects* CNIMVIObjects::Of(VIObjectPool* pool)
{
    std::lock_guard lock(g_ownersLock);
    const auto found = g_owners.find(pool);
    return found != g_owners.end() ? found->second : nullptr;
}

CMsgHandler& CNIMVIObjects::Handler(std::uint32_t index)
{
    return index == 0 ? static_cast<CMsgHandler&>(m_controllersPage) : m_busPage;
}

void CNIMVIObjects::PostOperatorEvent(std::uint32_t object, std::uint32_t a, std::uint32_t b)
{
    NIMEvent_T event;
    event.source = NIM_SOURCE_OPERATOR;
    event.type = object;
    event.a = a;
    event.b = b;
    m_app.Events().Post(event);
}

std::uint32_t CNIMVIObjects::InitializeObjects(VI* client, char letter1, char letter2)
{
    if (client == nullptr) {
        DebugPrintf("Network Info: ERROR - invalid VIPtr\n");
        return std::uint32_t(-1);
    }
    m_vi = client;
    m_pool = client->GetObjectPool();
    m_context = &client->GetContext();
    {
        std::lock_guard lock(g_ownersLock);
        g_owners[m_pool] = this;
    }
    char folder[64];
    std::snprintf(folder, sizeof folder, "%s%s%s", "PlatformVI", "\\", "NetworkInfo");
    m_folder = folder;
    if (const std::uint32_t r = LoadPool())
        return r;
    VIAPI_ChangeSoftKeyMask(kDataMaskType, NIM_PAGE_BUS, kSoftKeyMask, m_context);
    VIAPI_ChangeSoftKeyMask(kDataMaskType, NIM_PAGE_CONTROLLERS, kSoftKeyMask, m_context);
    if (const std::uint32_t r = LoadLanguage(letter1, letter2))
        return r;
    // The pool file cannot name the run-time lists: their slots are
    // pointed at them once the pool is complete.
    SendPointer(pool::ControllersListSlot, kControllersListId);
    SendPointer(pool::DetailsListSlot, kDetailsListId);
    for (std::uint32_t i = 0; i < kRows; ++i)
        if (ControllersDispEntry* row = m_controllers.GetDisplayEntry(int(i)))
            row->SetVisible(false);
    VIAPI_ChangeAttribute203(kWorkingSet, kWorkingSetLabel, m_context);
    return 0;
}

std::uint32_t CNIMVIObjects::LoadPool()
{
    char path[kFSMaxPath];
    if (FSGetPath(FS_MEDIUM_SYS_FLASH, 0, m_folder.c_str(), kPoolFile, path, sizeof path) == 0) {
        DebugPrintf("Network Info: ERROR - couldn't determine path for pool file\n");
        return std::uint32_t(-1);
    }
    if (m_pool == nullptr) {
        DebugPrintf("Network Info: ERROR - ObjectPoolPtr is NULL\n");
        return std::uint32_t(-2);
    }
    m_pool->ClearPoolData();
    // Not remembered: the pool's own file stays the message center's.
    if (m_pool->LoadPoolFile(path, false) == 0) {
        DebugPrintf("Network Info: ERROR - LoadFromFile() failed for '%s'\n", path);
        return std::uint32_t(-2);
    }
    if (CreateObjects() != 0)
        return std::uint32_t(-3);
    if (TransferPool(false) != 0)
        return std::uint32_t(-4);
    return 0;
}

std::uint32_t CNIMVIObjects::CreateObjects()
{
    auto* workingSet = new (std::nothrow)
        VIWorkingSet(m_pool, kWorkingSet, kBackground, 1, m_app.StartPage() != 0 ? m_app.StartPage() : NIM_PAGE_CONTROLLERS,
                     {Ref(1008, 57, 24), Ref(1053, 12, 17)}, {}, "en");
    if (workingSet == nullptr)
        return kModuleError | 1;
    if (new (std::nothrow) NIMVIInputButton(m_pool, kResetButton) == nullptr) {
        DebugPrintf("Network Info: ERROR - couldn't allocate button %d\n", int(kResetButton));
        return kModuleError | 1;
    }
    if (new (std::nothrow) VIOutputString(m_pool, kBusHeader) == nullptr ||
        new (std::nothrow) VIOutputString(m_pool, kControllersHeader) == nullptr ||
        new (std::nothrow) NIMVIInputList(m_pool, kBusList) == nullptr)
        return kModuleError | 1;

    for (std::uint32_t i = 0; i < kRows; ++i)
        m_controllers.AddDisplayEntry(VIListerRef<ControllersDispEntry>(new ControllersDispEntry));
    m_controllers.Create(m_pool, kControllersListId, 466, 192, int(kRows), kUpFace, kDownFace, 0xFFFF, 0xFFFF, false,
                         false, 0xFFFF, 0xFFFF, kBackground);
    m_controllers.SetButtonRects(m_pool, 5, 85);
    for (std::uint32_t i = 0; i < kRows; ++i)
        m_details.AddDisplayEntry(VIListerRef<ControllerDetailsDispEntry>(new ControllerDetailsDispEntry));
    m_details.Create(m_pool, kDetailsListId, 466, 121, int(kRows), kUpFace, kDownFace, 0xFFFF, 0xFFFF, true, false,
                     0xFFFF, 0xFFFF, kBackground);
    m_details.SetButtonRects(m_pool, 5, 350);
    return 0;
}

std::uint32_t CNIMVIObjects::TransferPool(bool end)
{
    if (m_vi == nullptr || m_pool == nullptr)
        return 1;
    m_vi->TransferPoolAndWait(m_pool, end);
    m_pool->ClearPoolData();
    return 0;
}

std::uint32_t CNIMVIObjects::LoadLanguage(char letter1, char letter2)
{
    if (letter1 == m_letters[0] && letter2 == m_letters[1])
        return 0;
    // The letters become part of a path: only two of a-z name a language.
    if (!Letter(letter1) || !Letter(letter2)) {
        DebugPrintf("Network Info: ERROR - language letters %d %d name no language pool\n", int(letter1),
                    int(letter2));
        return 0;
    }
    char path[kFSMaxPath];
    if (FSGetPath(FS_MEDIUM_SYS_FLASH, 0, m_folder.c_str(), kLanguageFile, path, sizeof path) == 0) {
        DebugPrintf("Network Info: ERROR - couldn't determine path for language pool file\n");
        return std::uint32_t(-1);
    }
    std::string file = path;
    const std::size_t at = file.rfind(".xx.");
    if (at == std::string::npos)
        return std::uint32_t(-1);
    file[at + 1] = letter1;
    file[at + 2] = letter2;
    m_pool->ClearPoolData();
    if (m_pool->LoadPoolFile(file.c_str(), false) == 0) {
        DebugPrintf("Network Info: ERROR - LoadFromFile() failed for '%s'\n", file.c_str());
        return std::uint32_t(-1);
    }
    if (TransferPool(true) != 0)
        return std::uint32_t(-2);
    m_letters[0] = letter1;
    m_letters[1] = letter2;
    return 0;
}

void CNIMVIObjects::ShowMask(std::uint16_t mask) { VIAPI_ChangeActiveMask(kWorkingSet, mask, m_context); }

void CNIMVIObjects::SetBusyCursor(bool on) { VIAPI_BusyCursor(on); }

bool CNIMVIObjects::Changes(std::uint16_t id, std::uint32_t value)
{
    const auto sent = m_sent.find(id);
    if (sent != m_sent.end() && sent->second == value)
        return false;
    m_sent[id] = value;
    return true;
}

void CNIMVIObjects::SendNumber(std::uint16_t id, std::uint32_t value)
{
    if (Changes(id, value))
        VIAPI_ChangeNumericValue(id, value, m_context);
}

void CNIMVIObjects::SendPointer(std::uint16_t id, std::uint16_t value)
{
    if (Changes(id, value))
        VIAPI_ChangeNumericValueShort(id, value, m_context);
}

void CNIMVIObjects::SendReference(std::uint16_t id, std::uint16_t reference)
{
    if (Changes(id, reference))
        VIAPI_ChangeAttribute(id, kTextAttribute, reference, m_context);
}

void CNIMVIObjects::ShowExtendedViewIndicator(bool on) { SendPointer(kExtendedViewSlot, on ? kExtendedView : 0xFFFF); }

void CNIMVIObjects::ShowBusBusy(bool on)
{
    if (on == m_busBusyShown)
        return;
    m_busBusyShown = on;
    VIAPI_ChangeNumericValueShort(kBusBusySlot, on ? kBusBusy : 0xFFFF, m_context);
}

void CNIMVIObjects::ShowDetailStatus(std::uint16_t object) { SendPointer(kDetailStatus, object); }

void CNIMVIObjects::SetHeader(std::uint16_t object, const std::string& text)
{
    SendString(m_context, object, text.substr(0, kHeaderLength));
}

// --- The bus page ---

void CNIMVIObjects::PrepareBusList()
{
    CUserIM& ui = m_app.UserIM();
    std::int32_t selected = ui.SelectedBus();
    const bool controllersPage = m_app.StartPage() == NIM_PAGE_CONTROLLERS;
    if (m_app.Buses().ByBusId(selected) == nullptr || (controllersPage && selected == NIM_CCD_BUS))
        selected = NIM_NO_BUS;
    bool found = false;
    for (std::uint32_t entry = 0; entry < 3; ++entry) {
        const CNIMBus* bus = m_app.Buses().Get(entry);
        const std::int32_t id = bus != nullptr ? bus->BusId() : NIM_NO_BUS;
        std::uint16_t item = NIM_NO_OBJECT;
        if (id == 0)
            item = kCanBusItem;
        else if (id == 1)
            item = m_app.Attribute(1) != 0 ? kSecondCanBusItem : kCanBusItem;
        else if (id == NIM_CCD_BUS && !controllersPage)
            item = kCcdBusItem;
        if (item != NIM_NO_OBJECT) {
            found = true;
            if (selected == NIM_NO_BUS)
                selected = id;
            // The list shows the bus the page is about.
            if (selected == id)
                VIAPI_ChangeNumericValue8(kBusList, std::uint8_t(entry), m_context);
        }
        VIAPI_ChangeListItem(kBusList, std::uint8_t(entry), item, m_context);
    }
    if (found) {
        VIAPI_EnableObject(kBusList, m_context);
        ui.SetSelectedBus(selected);
    } else {
        VIAPI_DisableObject(kBusList, m_context);
        ui.SetSelectedBus(NIM_NO_BUS);
    }
}

void CNIMVIObjects::ShowBusLabels()
{
    const std::int32_t selected = m_app.UserIM().SelectedBus();
    if (selected == NIM_NO_BUS) {
        VIAPI_HideObject(kBusValues, m_context);
        SendPointer(kStatusBlockSlot, kCanBlock);
        return;
    }
    VIAPI_ShowObject(kBusValues, m_context);
    const bool ccd = selected == NIM_CCD_BUS;
    VIAPI_ChangeAttribute(kCountLabel, kTextAttribute, ccd ? kCcdCountText : kCanCountText, m_context);
    VIAPI_ChangeAttribute(kVoltageLabel, kTextAttribute, ccd ? kCcdVoltageText : kCanVoltageText, m_context);
    SendPointer(kStatusBlockSlot, ccd ? kCcdBlock : kCanBlock);
}

std::int32_t CNIMVIObjects::ShowBusValues(bool refresh)
{
    if (refresh) {
        ShowBusBusy(true);
        return 0;
    }
    const std::int32_t selected = m_app.UserIM().SelectedBus();
    CCANBusInfo canCopy;
    CCCDBusInfo ccdCopy;
    bool isCcd = false;
    if (!m_app.Buses().CopyInfo(selected, canCopy, ccdCopy, isCcd))
        return -1;
    const CNIMBusInfo& info = isCcd ? static_cast<const CNIMBusInfo&>(ccdCopy) : canCopy;
    SendReference(kOnlineValue, info.online ? kOnlineText : kOfflineText);
    SendNumber(kMessageCount, info.messageCount);
    SendNumber(kVoltage1, std::uint32_t(info.voltage1 / 10));
    SendNumber(kVoltage2, std::uint32_t(info.voltage2 / 10));
    if (isCcd) {
        for (std::uint32_t i = 0; i < 3; ++i)
            SendNumber(kCcdCounters[i], ccdCopy.counters[i]);
    } else {
        const CCANBusInfo* can = &canCopy;
        const std::uint8_t flags[3] = {can->state3, can->state1, can->state2};
        for (std::uint32_t i = 0; i < 3; ++i)
            SendReference(kCanFlags[i], flags[i] ? kYes : kNo);
        for (std::uint32_t i = 0; i < 4; ++i)
            SendNumber(kCanErrors[i], can->errors[i]);
    }
    ShowBusBusy(false);
    return 0;
}

std::string CNIMVIObjects::ResetTimeText(const DateTime& stamp) const
{
    const int year = stamp.GetYear(), month = stamp.GetMonth(), day = stamp.GetDay();
    if (year < 2008 || year > 2069 || month < 1 || month > 12 || day < 1 || day > 31 || stamp.GetHour() > 23 ||
        stamp.GetMinute() > 59)
        return "";
    char date[24];
    switch (m_context != nullptr ? m_context->dateFormat.load() : 0) {
    case 0: std::snprintf(date, sizeof date, "%02d-%02d-%04d ", day, month, year); break;
    case 1: std::snprintf(date, sizeof date, "%02d-%04d-%02d ", day, year, month); break;
    case 2: std::snprintf(date, sizeof date, "%02d-%04d-%02d ", month, year, day); break;
    case 3: std::snprintf(date, sizeof date, "%02d-%02d-%04d ", month, day, year); break;
    case 4: std::snprintf(date, sizeof date, "%04d-%02d-%02d ", year, month, day); break;
    default: std::snprintf(date, sizeof date, "%04d-%02d-%02d ", year, day, month); break;
    }
    const int hour = stamp.GetHour(), minute = stamp.GetMinute();
    char time[16];
    if (m_context != nullptr && m_context->timeFormat.load() == 1) {
        if (hour >= 12)
            std::snprintf(time, sizeof time, "%d:%02dPM", hour > 12 ? hour - 12 : hour, minute);
        else
            std::snprintf(time, sizeof time, "%d:%02dAM", hour == 0 ? 12 : hour, minute);
    } else {
        std::snprintf(time, sizeof time, "%02d:%02d", hour, minute);
    }
    return std::string(date) + time;
}

void CNIMVIObjects::ShowBusResetTime()
{
    const std::int32_t entry = CNIMBusTable::EntryOf(m_app.UserIM().SelectedBus());
    SetHeader(kBusHeader, entry < 0 ? "" : ResetTimeText(m_app.ResetStamp(std::size_t(entry))));
}

void CNIMVIObjects::ShowNodeResetTime()
{
    const std::int32_t entry = CNIMBusTable::EntryOf(m_app.UserIM().SelectedBus());
    SetHeader(kControllersHeader, entry < 0 ? "" : ResetTimeText(m_app.ResetStamp(std::size_t(entry) + 3)));
}

// --- The controllers page ---

void CNIMVIObjects::UpdateSnapshot()
{
    std::vector<std::uint8_t> listed;
    std::int32_t bus = NIM_NO_BUS;
    for (const auto& item : m_controllers.Items()) {
        listed.push_back(item->address);
        bus = item->bus;
    }
    std::lock_guard lock(m_snapshotLock);
    m_listed = std::move(listed);
    m_listedBus = bus;
    m_cursor = std::uint32_t(std::max(m_controllers.CurrentValue(), 0));
    m_firstVisible = std::uint32_t(std::max(m_controllers.TopIndex(), 0));
}

bool CNIMVIObjects::ControllerAt(std::uint32_t index, std::uint8_t& address, std::int32_t& bus)
{
    std::lock_guard lock(m_snapshotLock);
    if (index >= m_listed.size())
        return false;
    address = m_listed[index];
    bus = m_listedBus;
    return true;
}

std::int32_t CNIMVIObjects::FillControllers()
{
    const std::int32_t selected = m_app.UserIM().SelectedBus();
    if (m_app.Buses().ByBusId(selected) == nullptr)
        return -1;
    const std::array<bool, 256> present = m_app.Buses().ListedAddresses(selected);
    m_controllers.ClearItems(false, false);
    m_controllersInUse = 0;
    for (std::uint32_t address = 0; address < CNIMNodeTable::Size() && m_controllersInUse < kControllerItems;
         ++address) {
        if (!present[address])
            continue;
        ControllersVIItem& item = m_controllerItems[m_controllersInUse++];
        item.bus = selected;
        item.address = std::uint8_t(address);
        m_controllers.AddItem(VIListerRef<ControllersVIItem>(&item), false, false, false);
    }
    UpdateSnapshot();
    m_controllers.Refresh(true);
    if (m_controllersInUse == 0)
        ClearDetails();
    return 0;
}

void CNIMVIObjects::InsertController(std::int32_t bus, std::uint8_t address)
{
    if (m_controllersInUse >= kControllerItems)
        return;
    ControllersVIItem& item = m_controllerItems[m_controllersInUse++];
    item.bus = bus;
    item.address = address;
    int index = 0;
    int at = -1;
    for (const auto& listed : m_controllers.Items()) {
        if (listed->address > address) {
            at = index;
            break;
        }
        ++index;
    }
    if (at < 0 || m_controllers.InsertItemAt(VIListerRef<ControllersVIItem>(&item), at) < 0)
        m_controllers.AddItem(VIListerRef<ControllersVIItem>(&item), true, false, false);
    UpdateSnapshot();
}

void CNIMVIObjects::AddNewControllers(std::int32_t busId)
{
    if (m_app.Buses().ByBusId(busId) == nullptr)
        return;
    const std::array<bool, 256> present = m_app.Buses().ListedAddresses(busId);
    std::array<bool, 256> listed{};
    for (const auto& item : m_controllers.Items())
        listed[item->address] = true;
    for (std::uint32_t address = 0; address < CNIMNodeTable::Size(); ++address)
        if (present[address] && !listed[address])
            InsertController(busId, std::uint8_t(address));
}

void CNIMVIObjects::UpdateControllerRow(std::int32_t bus, std::uint8_t address)
{
    const int top = m_controllers.TopIndex();
    const int end = std::min(top + m_controllers.EntriesHigh(), m_controllers.NumberOfListItems());
    for (int index = top; index < end; ++index) {
        auto* ref = m_controllers.GetItemRef(index);
        if (ref != nullptr && (*ref)->bus == bus && (*ref)->address == address) {
            m_controllers.UpdateRow(index == m_controllers.CurrentValue(), index);
            return;
        }
    }
}

void CNIMVIObjects::RedrawControllers() { m_controllers.Refresh(false); }

void CNIMVIObjects::ClearControllers()
{
    m_controllers.ClearItems(true, false);
    m_controllersInUse = 0;
    UpdateSnapshot();
}

bool CNIMVIObjects::OnListButton(std::uint16_t objectId)
{
    auto within = [objectId](auto& list) {
        const std::uint16_t up = list.GetUpButton() != nullptr ? list.GetUpButton()->GetObjectId() : 0xFFFF;
        const std::uint16_t down = list.GetDownButton() != nullptr ? list.GetDownButton()->GetObjectId() : 0xFFFF;
        const int last = list.GetLastRowObjectId();
        return objectId == up || objectId == down || (last >= 0 && objectId >= last && objectId <= down);
    };
    if (within(m_controllers)) {
        m_controllers.OnButton(objectId);
        UpdateSnapshot();
        return true;
    }
    if (within(m_details)) {
        m_details.OnButton(objectId);
        PublishDetails();
        return true;
    }
    return false;
}

// --- Details ---

void CNIMVIObjects::ClearDetails()
{
    ShowDetailStatus(NIM_NO_OBJECT);
    m_details.ClearItems(true, false);
    m_detailsInUse = 0;
    PublishDetails();
}

void CNIMVIObjects::PublishDetails()
{
    std::vector<std::string> texts;
    for (const auto& item : m_details.Items())
        texts.push_back(item->text);
    m_detailsTop = m_details.TopIndex();
    std::lock_guard lock(m_snapshotLock);
    m_detailTexts = std::move(texts);
}

std::vector<std::string> CNIMVIObjects::DetailTexts() const
{
    std::lock_guard lock(m_snapshotLock);
    return m_detailTexts;
}

void CNIMVIObjects::AddDetailLine(const NIMDetail& detail)
{
    const std::vector<NIMDetailLine> lines = NIMWrapDetail(detail);
    if (m_detailsInUse + lines.size() > kDetailItems) {
        DebugPrintf("Network Info: DESIGN ERROR - need to bump up MAX_LINES_IN_DETAILS.\n");
        return;
    }
    for (const NIMDetailLine& line : lines) {
        ControllerDetailsVIItem& item = m_detailItems[m_detailsInUse++];
        item.Set(line.label, line.text, line.valueObject);
        m_details.AddItem(VIListerRef<ControllerDetailsVIItem>(&item), false, false, false);
    }
}

void CNIMVIObjects::ShowNodeDetails(const CNIMNode* node)
{
    ShowDetailStatus(NIM_NO_OBJECT);
    if (node == nullptr)
        return;
    switch (node->obd.readState.load()) {
    case NIM_READ_READING: ShowDetailStatus(kDetailsReading); break;
    case NIM_READ_FAILED: ShowDetailStatus(kDetailsFailed); break;
    case NIM_READ_DONE:
        // A second report of the same read lists the lines once.
        m_details.ClearItems(false, false);
        m_detailsInUse = 0;
        for (const NIMDetail& detail : NIMNodeDetails(*node, m_app.UserIM().HiddenView()))
            AddDetailLine(detail);
        m_details.Refresh(true);
        PublishDetails();
        break;
    default: break;
    }
}

void CNIMVIObjects::OnControllerDetails()
{
    std::uint8_t address = 0;
    std::int32_t busId = NIM_NO_BUS;
    if (!ControllerAt(CursorIndex(), address, busId))
        return;
    CNIMBus* bus = m_app.Buses().ByBusId(busId);
    if (bus == nullptr) {
        DebugPrintf("Network Info: ERROR - OnControllerDetails, pBus = NULL\n");
        return;
    }
    const CNIMNode* node = nullptr;
    CNIMNode copy;
    {
        std::lock_guard lock(m_app.Buses().RecordsLock());
        node = bus->Nodes().Get(address);
        if (node != nullptr)
            copy = *node;
    }
    if (node == nullptr) {
        DebugPrintf("Network Info: ERROR - OnControllerDetails, pNode = NULL\n");
        return;
    }
    if (node == m_app.Updater().CurrentNode())
        ShowNodeDetails(&copy);
}
