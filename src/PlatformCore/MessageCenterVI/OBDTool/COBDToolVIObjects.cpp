/*
 * Builds the tool's object pool, transfers it through the message center's client and turns the
 * core's screen operations into commands on fixed object ids. Initialize comes first: it stores
 * the client and pool that the later commands use, then loads the base pool, the language pool and
 * the VT+ file in that order. Screens change mostly by aiming pointer objects at a target or at
 * nothing, and by swapping the variables of strings. The three listers show items that refer to
 * records in the application's tables, so those records must outlive the display. Input runs the
 * other way: OnButton gives list buttons to their lister and posts the others as events to the
 * application's queue.
 */
#include "OBDTool/COBDToolVIObjects.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "OBDTool/OBDToolFormats.hpp"
#include "OBDTool/OBDToolPool.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "TimerService/TimerService.hpp"
#include "VIObjects/VIWorkingSet.hpp"

namespace {

// The null object id. As a pointer's target it shows nothing, as a string's variable it detaches
// the variable, and as the id of a new object it leaves the choice of id to the pool.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kWorkingSet = 256;
constexpr std::uint16_t kSoftKeyMask = 1004;
constexpr std::uint16_t kWorkingSetAttribute = 1105;
constexpr std::uint16_t kNodeSelection = 4092;
constexpr std::uint16_t kNodeLoading = 4010;
constexpr std::uint16_t kAllCodesButton = 4013;
// The ids named as slots are pointer objects: Point changes what they show, and kNone empties
// them.
constexpr std::uint16_t kModeSlot = 4000;
constexpr std::uint16_t kMessageSlot = 4009;
constexpr std::uint16_t kMessageBox = 4112;
constexpr std::uint16_t kMessageText = 4116;
constexpr std::uint16_t kFailureText = 4077;
constexpr std::uint16_t kRestartText = 4122;
constexpr std::uint16_t kAddressesMain = 4101;
constexpr std::uint16_t kCodesMain = 4039;
constexpr std::uint16_t kAddressList = 4300;
constexpr std::uint16_t kNodeList = 4302;
constexpr std::uint16_t kCodeList = 4303;
constexpr std::uint16_t kCodesArea = 4104;
constexpr std::uint16_t kDetailsArea = 4093;
constexpr std::uint16_t kValueSlot = 4008;
constexpr std::uint16_t kFirstKeySlot = 4017;
constexpr std::uint16_t kSecondKeySlot = 4020;
constexpr std::uint16_t kThirdKeySlot = 4021;
constexpr std::uint16_t kGoToSlot = 4052;
constexpr std::uint16_t kInputSlot = 4119;
constexpr std::uint16_t kSelectKey = 4094;
constexpr std::uint16_t kBackKey = 4079;
constexpr std::uint16_t kEnterKey = 4083;
constexpr std::uint16_t kNextKey = 4081;
constexpr std::uint16_t kGoToKey = 4085;
constexpr std::uint16_t kValueText = 4034;
constexpr std::uint16_t kNumberInput = 4100;
constexpr std::uint16_t kUpFace = 4064;
constexpr std::uint16_t kDownFace = 4065;
constexpr std::uint16_t kRowFont = 4019;
constexpr std::uint8_t kListBackground = 235;
constexpr std::uint16_t kModeRequested = 4041;
constexpr std::uint16_t kModeOn = 4024;
// The pool's node and code texts, and its header and value strings, hold
// these many characters.
constexpr std::uint32_t kNodeNameLength = 10;
constexpr std::uint32_t kHeaderLength = 32;
constexpr std::uint32_t kValueLength = 32;
constexpr std::uint32_t kCodeNumberLength = 12;
constexpr std::uint32_t kCodeNodeLength = 10;
constexpr std::uint16_t kCodeNumber = 4069;
constexpr std::uint16_t kCodeNode = 4089;
constexpr std::uint16_t kCodeState = 4042;
constexpr std::uint16_t kActiveText = 4135;
constexpr std::uint16_t kInactiveText = 4159;
constexpr std::uint16_t kOccurrencesLabel = 4139;
constexpr std::uint16_t kOccurrencesText = 4163;
constexpr std::uint16_t kCodeLabel = 4153;
constexpr std::uint16_t kCodeText = 4164;
constexpr std::uint16_t kOccurrences = 4165;
constexpr std::uint16_t kKindTwoSlot = 4146;
constexpr std::uint16_t kKindTwoMark = 4148;
constexpr std::uint16_t kCodeObjectSlot = 4114;
constexpr std::uint8_t kDescriptionAttribute = 25;
// The upper half marks a failed creation and the error number is or-ed into the lower bits: with
// ENOMEM as 12 the result is 0x0503000C.
constexpr std::uint32_t kCreateFailure = 0x05030000;
constexpr std::uint16_t kAddressCodesText = 4307;
constexpr std::uint16_t kAllCodesText = 4308;
constexpr std::uint16_t kAllNodesSlot = 4141;
constexpr std::uint16_t kAllNodesHeader = 4143;

constexpr std::uint16_t kPoolButtons[] = {4094, 4087, 4079, 4083, 4176, 4081, 4085, 4013, 4316, 4317};
// The order matters, because each place here is the index into m_strings: 0 the node's bus, 1 the
// node's name, 2 the header, 3 the kind of address, 4 the value. A change of order must be carried
// into the methods that use these indexes.
constexpr std::uint16_t kPoolStrings[] = {4023, 4025, 4026, 4028, 4034};
// The same ids as the OBD_MASK constants for the addresses, the codes and the three details masks;
// Initialize gives each the tool's soft key mask.
constexpr std::uint16_t kMainMasks[] = {4068, 4257, 4155, 4156, 4157};

// The list's column of up and down buttons and its rows in a column of its
// own at (0, 80) of the mask.
constexpr std::int32_t kListX = 0;
constexpr std::int32_t kListY = 80;

// A null node gives an empty text, so callers may pass the node of a record without testing it.
std::string NodeText(const CNode* node)
{
    return node != nullptr ? OBDNodeText(node->GetNodeInfo().tla, node->GetNodeInfo().instance) : std::string();
}

}  // namespace

// The application is still being constructed when it passes itself here, as this object is one of
// its members. The body therefore only gives the items their owner and calls nothing on the
// application.
COBDToolVIObjects::COBDToolVIObjects(COBDToolApp& app) : m_app(app)
{
    for (auto& item : m_addressItems)
        item.SetObjects(this);
    for (auto& item : m_nodeItems)
        item.SetObjects(this);
    for (auto& item : m_codeItems)
        item.SetObjects(this);
}

COBDToolVIObjects::~COBDToolVIObjects()
{
    // The items are the tool's own: the listers let go of them unharmed.
    m_addresses.ClearItems(false, false);
    m_nodes.ClearItems(false, false);
    m_codes.ClearItems(false, false);
}

// Null until Initialize has stored a client. It is fetched anew for each command, so a later
// Initialize with another client takes effect at once.
VIAPIContext* COBDToolVIObjects::Context() const { return m_vi != nullptr ? &m_vi->GetContext() : nullptr; }

// The null test stands first because the last condition reads through m_vi. TransferPool asks this
// both before and after its wait.
bool COBDToolVIObjects::Running() const
{
    return m_vi != nullptr && VIAPI_IsEngineActive() && m_vi->GetContext().runFlag.load() != 0;
}

// Depends on m_folder, which Initialize fills before the first load. Callers take an empty result
// as a failure to find the path.
std::string COBDToolVIObjects::FolderPath(const char* file) const
{
    return FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, m_folder, file);
}

// --- Set-up ---

int COBDToolVIObjects::Initialize(VI* client, char letter1, char letter2)
{
    // Both pointers are tested before a member changes, so a refused call leaves the earlier
    // client and pool in place.
    if (client == nullptr || client->GetObjectPool() == nullptr) {
        DebugPrintf("OBD Tool: ERROR - invalid VIPtr\n");
        return -1;
    }
    m_vi = client;
    m_pool = client->GetObjectPool();
    std::snprintf(m_folder, sizeof m_folder, "%s%s%s", "PlatformVI", "\\", "OBDTool");
    // The order is fixed: the base pool is transferred with end false and the language pool with
    // end true, so the language pool must be the last transfer. The first nonzero result stops the
    // set-up. The steps share values such as -1 and -2, so only the debug text tells which one
    // failed.
    if (const int r = LoadObjectPool())
        return r;
    if (const int r = LoadLanguagePool(letter1, letter2))
        return r;
    if (const int r = LoadVTPlus())
        return r;
    // The first argument is the mask type, 1 for a data mask. These commands name objects of the
    // pool, so they can only follow its transfer.
    for (std::uint16_t mask : kMainMasks)
        VIAPI_ChangeSoftKeyMask(1, mask, kSoftKeyMask, Context());
    // Both main areas start empty; ShowAddressList, ShowNodeList, ShowCodesArea and ShowKindPage
    // fill them later.
    Point(kAddressesMain, kNone);
    Point(kCodesMain, kNone);
    // The masks show the run-time node selection and code list through
    // slots of their own: the pool file cannot name a run-time object as a
    // child.
    Point(kx3::obdtool::AddressesNodeSelectionSlot.id, kNodeSelection);
    Point(kx3::obdtool::CodeListSlot.id, kCodeList);
    // A working set that is not found only skips this attribute; the set-up still succeeds.
    if (VIObject* workingSet = m_pool->FindObject(kWorkingSet, 0))
        VIAPI_ChangeAttribute203(workingSet->GetObjectId(), kWorkingSetAttribute, Context());
    return 0;
}

// Returns -1 without a path, -2 without a pool or when the file does not load, -3 when the
// run-time objects fail and -4 when the transfer fails.
int COBDToolVIObjects::LoadObjectPool()
{
    const std::string path = FolderPath("OBDTool.iop");
    if (path.empty()) {
        DebugPrintf("OBD Tool: ERROR - couldn't determine path for pool file\n");
        return -1;
    }
    if (m_pool == nullptr) {
        DebugPrintf("OBD Tool: ERROR - ObjectPool pointer is NULL\n");
        return -2;
    }
    m_pool->ClearPoolData();
    if (m_pool->LoadPoolFile(path.c_str(), false) == 0) {
        DebugPrintf("OBD Tool: ERROR - LoadFromFile() failed for '%s'\n", path.c_str());
        return -2;
    }
    // The run-time objects are made after the file is read and before the transfer, so that they
    // belong to the pool when it is sent.
    if (CreateObjects() != 0)
        return -3;
    if (TransferPool(false) != 0)
        return -4;
    return 0;
}

int COBDToolVIObjects::LoadLanguagePool(char letter1, char letter2)
{
    if (m_pool == nullptr) {
        DebugPrintf("OBD Tool: ERROR - ObjectPool pointer is NULL\n");
        return -1;
    }
    const std::string path = FolderPath("OBDTool.xx.iop");
    if (path.empty()) {
        DebugPrintf("OBD Tool: ERROR - couldn't determine path for language pool file\n");
        return -1;
    }
    // The loader works with the file name it is given, which need not be path itself. It returns
    // -1 when the file does not load and -2 when the transfer fails; what LoadLanguagePool returns
    // is the result of m_language.Load.
    return m_language.Load(letter1, letter2, path, [this](const std::string& file) {
        m_pool->ClearPoolData();
        if (m_pool->LoadPoolFile(file.c_str(), false) == 0) {
            DebugPrintf("OBD Tool: ERROR - LoadFromFile() failed for '%s'\n", file.c_str());
            return -1;
        }
        return TransferPool(true) != 0 ? -2 : 0;
    });
}

int COBDToolVIObjects::LoadVTPlus()
{
    const std::string path = FolderPath("OBDTool.vtp");
    if (path.empty()) {
        DebugPrintf("OBD Tool: ERROR - couldn't determine path for vtp file\n");
        return -1;
    }
    if (m_pool == nullptr) {
        DebugPrintf("OBD Tool: ERROR - ObjectPool pointer is NULL\n");
        return -2;
    }
    // An empty VT+ file reads no bytes and is no failure: only a missing one is.
    if (std::FILE* f = FSOpenFile(path.c_str(), "rb")) {
        // The file is opened only to learn that it exists. It is closed again first, because the
        // pool opens it by its path.
        std::fclose(f);
        m_pool->LoadVTPlusFromFile(path.c_str());
        return 0;
    }
    DebugPrintf("OBD Tool: ERROR - LoadVTPlusFromFile() failed for '%s'\n", path.c_str());
    return -2;
}

// With a pool present, its data is cleared on every way out, whether or not the transfer worked,
// so the next load does not start with old data.
int COBDToolVIObjects::TransferPool(bool end)
{
    if (m_pool == nullptr) {
        DebugPrintf("OBD Tool: ERROR - ObjectPool pointer is NULL\n");
        return -1;
    }
    // A client that does not run sends nothing: the transfer failed.
    if (!Running()) {
        m_pool->ClearPoolData();
        return -2;
    }
    m_vi->TransferPoolAndWait(m_pool, end);
    m_pool->ClearPoolData();
    // The client may stop while the wait lasts, so the wait's return alone does not prove success;
    // the running state is asked again.
    return Running() ? 0 : -2;
}

int COBDToolVIObjects::CreateObjects()
{
    // The objects are made once. When the base pool is loaded again, this returns 0 and the
    // existing objects serve further.
    if (m_created)
        return 0;
    VIObjectPool* pool = m_pool;
    // The pointer is not kept: Initialize finds the object again by its id through the pool. The
    // application's current mask is read at this moment, so a mask set later has to be sent with
    // ShowCurrentMask.
    new VIWorkingSet(pool, kWorkingSet, kListBackground, 1, m_app.GetCurrentMask(),
                     {VIObjectRef(1008, 57, 24), VIObjectRef(1053, 12, 17)}, {}, "en");
    // The maker is shared by the whole button class. It stays set until the lists are built as
    // well, so that buttons constructed in between can find this object, and is then set back to
    // null.
    OVIButton::SetMaker(this);
    for (std::uint16_t id : kPoolButtons)
        if (new (std::nothrow) OVIButton(pool, id) == nullptr) {
            DebugPrintf("OBD Tool: ERROR - couldn't allocate button %d\n", int(id));
            return int(kCreateFailure | std::uint32_t(errno));
        }
    for (std::size_t i = 0; i < std::size(kPoolStrings); ++i)
        m_strings[i] = new VIOutputString(pool, kPoolStrings[i]);
    m_numberInput = new OVIInputNumber(pool, kNumberInput, this);
    if (const int r = CreateNodeSelection())
        return r;
    // The last two arguments are the height and the number of rows: nine rows in 397 for addresses
    // and nodes, ten rows in 283 for codes.
    CreateList<AddressLister, COBDAddressesDispEntry>(m_addresses, kAddressList, 397, 9);
    m_addresses.GetList()->SetObjects(this);
    CreateList<NodeLister, COBDNodesDispEntry>(m_nodes, kNodeList, 397, 9);
    CreateList<CodeLister, COBDDtcsDispEntry>(m_codes, kCodeList, 283, 10);
    OVIButton::SetMaker(nullptr);
    // Set only after every step has succeeded; FillNodeSelectionRows refuses to work before that.
    m_created = true;
    return 0;
}

int COBDToolVIObjects::CreateNodeSelection()
{
    // Each row is a container with the name at x 0 and the bus at x 100. The rows are only
    // prepared here; ResetNodeSelection and FillNodeSelectionRows put them into the list.
    for (SelectionRow& row : m_selectionRows) {
        row.name = OBDRowString(m_pool, 100, 40, 0, 0, OBD_ROW_NODE_LENGTH);
        row.bus = new VIOutputString(m_pool, kNone, 200, 40, 1, kRowFont, 0, kNone, 0, 0, "");
        row.container = new VIContainer(m_pool, kNone, 300, 40, 0,
                                        {VIObjectRef(std::int16_t(row.name->GetObjectId()), 0, 0),
                                         VIObjectRef(std::int16_t(row.bus->GetObjectId()), 100, 0)});
        // The container was made without an id of its own. If it still has none, the pool could
        // not give it one, and this is reported as lack of memory.
        if (row.container->GetObjectId() == kNone)
            return int(kCreateFailure | ENOMEM);
    }
    // The list gets its full number of items now, all empty, because Change List Item can replace
    // an item but cannot add one.
    const VIChildList items(kSelectionRows, VIObjectRef(std::int16_t(kNone), 0, 0));
    m_nodeSelection = new OVIInputList(m_pool, kNodeSelection, 300, 40, kNone, 255, 0, items, this);
    return 0;
}

// The display entries are added before Create, which is told the same number of rows. The button
// rectangles are set after it, when the list exists.
template <typename Lister, typename Entry>
void COBDToolVIObjects::CreateList(Lister& lister, std::uint16_t id, std::uint16_t height, int rows)
{
    for (int k = 0; k < rows; ++k) {
        auto* entry = new Entry();
        // Only the address rows are remembered, so that UpdateAddressRow can redraw one row
        // without filling the list again. The array must have a place for each row asked for.
        if constexpr (std::is_same_v<Entry, COBDAddressesDispEntry>)
            m_addressRows[std::size_t(k)] = entry;
        lister.AddDisplayEntry(typename Lister::EntryRef(entry));
    }
    lister.Create(m_pool, id, 475, height, rows, kUpFace, kDownFace, kNone, 0xFFFF, true, true, kNone, kNone,
                  kListBackground);
    lister.SetButtonRects(m_pool, kListX, kListY);
}

// --- Commands ---

void COBDToolVIObjects::Point(std::uint16_t pointer, std::uint16_t target)
{
    // Change Numeric Value on a pointer object replaces the object it shows.
    VIAPI_ChangeNumericValue(pointer, target, Context());
}

// While a variable is attached, the string shows the variable's text; kNone makes it show its own
// value again.
void COBDToolVIObjects::ChangeVariable(std::uint16_t string, std::uint16_t variable)
{
    // Attribute 6 of an output string: its variable reference.
    VIAPI_ChangeAttribute(string, 6, variable, Context());
}

void COBDToolVIObjects::ChangeString(std::uint16_t id, const std::string& text)
{
    // The buffer leaves eight bytes beside the text for the command around it: a text of 12
    // characters gets 20 bytes. It also keeps the buffer from being empty for an empty text.
    std::vector<std::uint8_t> buffer(text.size() + 8);
    VIAPI_ChangeStringValue(buffer.data(), std::uint32_t(buffer.size()), id, text.data(), std::uint32_t(text.size()),
                            Context());
}

void COBDToolVIObjects::ChangeActiveMask(std::uint16_t mask) { VIAPI_ChangeActiveMask(kWorkingSet, mask, Context()); }

// --- Screen operations ---

void COBDToolVIObjects::SetBusy(bool on) { VIAPI_BusyCursor(on); }

// The loading mark is enabled only with lock, and m_loadingEnabled remembers it, so enabling the
// selection disables the mark only when it was really on. When enable is true, lock has no effect.
void COBDToolVIObjects::EnableNodeSelection(bool enable, bool lock)
{
    if (enable) {
        VIAPI_EnableObject(kNodeSelection, Context());
        if (m_loadingEnabled) {
            VIAPI_DisableObject(kNodeLoading, Context());
            m_loadingEnabled = false;
        }
        return;
    }
    if (lock) {
        VIAPI_EnableObject(kNodeLoading, Context());
        m_loadingEnabled = true;
    }
    VIAPI_DisableObject(kNodeSelection, Context());
}

void COBDToolVIObjects::EnableAllCodesButton(bool enable)
{
    if (enable)
        VIAPI_EnableObject(kAllCodesButton, Context());
    else
        VIAPI_DisableObject(kAllCodesButton, Context());
}

void COBDToolVIObjects::ShowCurrentMask() { ChangeActiveMask(m_app.GetCurrentMask()); }

void COBDToolVIObjects::ShowModeIndicator(std::uint32_t mode)
{
    static constexpr std::uint16_t kTargets[] = {kNone, kModeRequested, kModeOn};
    // Mode 0 empties the slot, 1 and 2 show their marks, and a higher mode leaves the present
    // indicator as it is.
    if (mode < std::size(kTargets))
        Point(kModeSlot, kTargets[mode]);
}

// The application's current mask is left alone, so ShowCurrentMask can bring back the screen
// behind the prompt.
void COBDToolVIObjects::ShowLeavePrompt() { ChangeActiveMask(OBD_MASK_LEAVE_PROMPT); }

void COBDToolVIObjects::ShowCodesArea(std::uint16_t mainPointer) { Point(mainPointer, kCodesArea); }

void COBDToolVIObjects::ShowInputKeys()
{
    // Changes the page ShowKindPage laid out for these kinds: the select key replaces the back key
    // in the first slot and the enter key disappears.
    Point(kFirstKeySlot, kSelectKey);
    Point(kSecondKeySlot, kNone);
}

void COBDToolVIObjects::ShowInteractiveKeys()
{
    // Here the select key replaces the back key and the next key fills the third slot; an enter
    // key in the second slot stays.
    Point(kFirstKeySlot, kSelectKey);
    Point(kThirdKeySlot, kNextKey);
}

void COBDToolVIObjects::ShowNodePrompt(bool on)
{
    // Item 0 is the prompt row. Both values take the row's container out of the list until
    // ResetNodeSelection puts it back.
    VIAPI_ChangeListItem(kNodeSelection, 0, on ? std::uint16_t(OBD_TEXT_NO_CODES) : kNone, Context());
}

void COBDToolVIObjects::ShowGoToKey(bool on) { Point(kGoToSlot, on ? kGoToKey : kNone); }
void COBDToolVIObjects::ShowEnterKey(bool on) { Point(kSecondKeySlot, on ? kEnterKey : kNone); }
void COBDToolVIObjects::ShowNumberInput(bool on) { Point(kInputSlot, on ? kNumberInput : kNone); }
void COBDToolVIObjects::ShowValueText(bool on) { Point(kValueSlot, on ? kValueText : kNone); }

void COBDToolVIObjects::ShowFailureMessage(bool on)
{
    // The text is chosen before the box is shown, so the box does not appear with the other
    // message. Both messages share one box and one slot, so switching either off hides whichever
    // is shown.
    ChangeVariable(kMessageText, kFailureText);
    Point(kMessageSlot, on ? kMessageBox : kNone);
}

void COBDToolVIObjects::ShowRestartMessage(bool on)
{
    ChangeVariable(kMessageText, kRestartText);
    Point(kMessageSlot, on ? kMessageBox : kNone);
}

void COBDToolVIObjects::ShowAddressList(bool on) { Point(kAddressesMain, on ? kAddressList : kNone); }
void COBDToolVIObjects::ShowNodeList(bool on) { Point(kCodesMain, on ? kNodeList : kNone); }

void COBDToolVIObjects::ShowCodeList(bool on)
{
    // The code list stays in the slot Initialize gave it and is hidden or shown as an object,
    // unlike the other two lists, which are put into and taken out of a main pointer.
    if (on)
        VIAPI_ShowObject(kCodeList, Context());
    else
        VIAPI_HideObject(kCodeList, Context());
}

void COBDToolVIObjects::ShowCodeDetails(const CDTC& code, const CNode* node)
{
    const CDTCData& d = code.GetData();
    // The kind of details picks the mask and its pair of description strings: 0 gives the second
    // mask, 1 the third, and any other value the first. Only the first has the extra mark, shown
    // for kind 2 and removed otherwise.
    std::uint16_t mask = OBD_MASK_CODE_DETAILS_1;
    std::uint16_t first = 4133, second = 4134;
    if (d.detailsKind == 0) {
        mask = OBD_MASK_CODE_DETAILS_2;
        first = 4150;
        second = 4151;
    } else if (d.detailsKind == 1) {
        mask = OBD_MASK_CODE_DETAILS_3;
        first = 4120;
        second = 4126;
    } else {
        Point(kKindTwoSlot, d.detailsKind == 2 ? kKindTwoMark : kNone);
    }
    char text[32];
    // The second number has at least two digits: 100 and 4 give "100.04".
    std::snprintf(text, sizeof text, "%d.%.2d", int(d.spn), int(d.fmi));
    ChangeString(kCodeNumber, OBDFixedText(text, kCodeNumberLength));
    ChangeString(kCodeNode, OBDFixedText(NodeText(node), kCodeNodeLength));
    ChangeVariable(kCodeState, d.active != 0 ? kActiveText : kInactiveText);
    ChangeVariable(kOccurrencesLabel, kOccurrencesText);
    ChangeVariable(kCodeLabel, kCodeText);
    VIAPI_ChangeNumericValue(kOccurrences, d.occurrences, Context());
    const std::uint16_t descriptions[2] = {first, second};
    for (int n = 0; n < 2; ++n) {
        // The old variable is detached before the attribute changes and the new one attached last,
        // so the old text is not shown with the new attribute. The first two details are ids of
        // text variables; the third is also the object put into the slot below.
        ChangeVariable(descriptions[n], kNone);
        VIAPI_ChangeAttribute(descriptions[n], kDescriptionAttribute, d.details[2], Context());
        ChangeVariable(descriptions[n], d.details[n]);
    }
    Point(kCodeObjectSlot, kNone);
    VIAPI_ChangeAttribute(kCodeObjectSlot, kDescriptionAttribute, d.details[2], Context());
    Point(kCodeObjectSlot, d.details[2]);
    // The mask is recorded before it is shown, since CloseCodeDetails goes by the recorded mask.
    // It is shown last, when its contents have been sent.
    m_app.SetCurrentMask(mask);
    ChangeActiveMask(mask);
}

void COBDToolVIObjects::CloseCodeDetails()
{
    const std::uint16_t mask = m_app.GetCurrentMask();
    // Outside the details masks this does nothing, so it may be called without knowing which
    // screen is up.
    if (mask != OBD_MASK_CODE_DETAILS_1 && mask != OBD_MASK_CODE_DETAILS_2 && mask != OBD_MASK_CODE_DETAILS_3)
        return;
    m_app.SetCurrentMask(m_app.GetPreviousMainMask());
    ChangeActiveMask(m_app.GetCurrentMask());
}

// One tone of 800 Hz lasting 100 ms, with no pause after it.
void COBDToolVIObjects::Beep() { VIAPI_ControlAudioSignal(1, 800, 100, 0, Context()); }

void COBDToolVIObjects::ClearDetailSlots()
{
    for (std::uint16_t slot : {kInputSlot, kFirstKeySlot, kThirdKeySlot, kSecondKeySlot, kValueSlot, kGoToSlot})
        Point(slot, kNone);
}

void COBDToolVIObjects::ResetNodeSelection()
{
    // Puts the prompt row back after ShowNodePrompt. The container is null until the objects are
    // created; the choice of item 0 is sent in either case.
    if (m_selectionRows[0].container != nullptr)
        VIAPI_ChangeListItem(kNodeSelection, 0, m_selectionRows[0].container->GetObjectId(), Context());
    VIAPI_ChangeNumericValue(kNodeSelection, 0, Context());
}

void COBDToolVIObjects::ClearNodeSelection(const CNodeTable& nodes)
{
    // Node i stands at item i + 1, after the prompt. The table must still hold the nodes that were
    // listed: with three nodes, items 1 to 3 are emptied and later ones stay.
    for (std::uint32_t i = 0; i < nodes.Size() && i + 1 < kSelectionRows; ++i)
        VIAPI_ChangeListItem(kNodeSelection, std::uint8_t(i + 1), kNone, Context());
}

void COBDToolVIObjects::FillNodeSelection(const CNodeTable& nodes) { FillNodeSelectionRows(nodes); }

int COBDToolVIObjects::FillNodeSelectionRows(const CNodeTable& nodes)
{
    std::vector<OBDNodeSelectionRow> rows;
    // Fails before the objects exist or when the rows cannot be made. On success the rows must
    // include the prompt, which is read from row 0 without a further test.
    if (!m_created || !OBDNodeSelectionRows(nodes, m_app.GetVehicleNode() != 0, &rows))
        return -1;
    m_selectionRows[0].name->ChangeVariableReference(rows[0].nameVariable);
    // Row 0 is the prompt; the list's items past the last row cannot be
    // addressed.
    for (std::size_t i = 1; i < rows.size() && i < kSelectionRows; ++i) {
        SelectionRow& row = m_selectionRows[i];
        // The name and bus are set before the container enters the list, so the row appears
        // complete.
        OBDSetFixedText(row.name, rows[i].name.c_str(), OBD_ROW_NODE_LENGTH);
        row.bus->ChangeVariableReference(rows[i].busText);
        VIAPI_ChangeListItem(kNodeSelection, std::uint8_t(i), row.container->GetObjectId(), Context());
    }
    return 0;
}

void COBDToolVIObjects::ShowNodeBus(std::uint8_t bus)
{
    std::uint16_t text = kNone;
    // Bus 1 is called the second bus only when a vehicle node is set; without one it takes the
    // first bus's text. Any other number, such as OBD_NO_BUS, shows no text.
    if (bus == 0)
        text = OBD_TEXT_FIRST_BUS;
    else if (bus == 1)
        text = m_app.GetVehicleNode() != 0 ? OBD_TEXT_SECOND_BUS : OBD_TEXT_FIRST_BUS;
    m_strings[0]->ChangeVariableReference(text);
}

void COBDToolVIObjects::ShowNodeName(const CNode* node)
{
    OBDSetFixedText(m_strings[1], NodeText(node).c_str(), kNodeNameLength);
}

int COBDToolVIObjects::GetKindText(const CDiagAddress& address, std::string* name) const
{
    const OBDKindText kind = OBDGetKindText(address.GetKind());
    if (name != nullptr)
        *name = kind.name;
    return kind.object;
}

void COBDToolVIObjects::ShowAddressHeader(const CDiagAddress& address)
{
    char number[16];
    // Padded with zeros to three digits: 7 becomes "007".
    std::snprintf(number, sizeof number, "%.3d", int(address.GetNumber()));
    // ShowCodesTitle uses the same string with a variable, which would hide the number, so the
    // variable is detached first.
    m_strings[2]->ChangeVariableReference(kNone);
    OBDSetFixedText(m_strings[2], number, kHeaderLength);
    std::string name;
    const int kind = GetKindText(address, &name);
    // A negative value means the kind has no text object; the kind string then keeps its former
    // text.
    if (kind >= 0)
        m_strings[3]->ChangeVariableReference(std::uint16_t(kind));
    const CNode* node = address.GetNode();
    ShowNodeBus(node != nullptr ? node->GetBus() : OBD_NO_BUS);
    ShowNodeName(node);
}

void COBDToolVIObjects::ShowValue(const char* text)
{
    const std::string_view trimmed = OBDTrimmed(text != nullptr ? text : "");
    // The font is chosen from the trimmed text, so surrounding blanks do not affect it.
    m_strings[4]->ChangeFontAttributes(OBDValueFont(trimmed));
    // The trimmed view may end before the text's terminator, so it is copied into a string to get
    // one of its own.
    OBDSetFixedText(m_strings[4], std::string(trimmed).c_str(), kValueLength);
}

void COBDToolVIObjects::ShowAddressData(const CDiagAddress& address)
{
    ShowValue(address.GetText());
    // The value text is refreshed in every case, but the number input only for an input address of
    // known format. Once the operator has changed the number, incoming data must not overwrite it;
    // ClearNumberInputChanged lifts that hold.
    if (address.GetKind() != DIAG_ADDRESS_INPUT || address.GetNumberFormatKnown() == 0 || m_numberInput == nullptr ||
        m_numberInput->State().OperatorChanged())
        return;
    const OBDNumberInput input = OBDNumberInputOf(address.GetText(), address.GetDigits(), address.GetDecimals(),
                                                  address.GetFormatFlag() != 0);
    std::uint32_t scaleBits;
    static_assert(sizeof scaleBits == sizeof input.scale);
    // The scale is passed as the bit pattern of the floating-point number, not as a converted
    // integer: 1.0 travels as 0x3F800000.
    std::memcpy(&scaleBits, &input.scale, sizeof scaleBits);
    // The terminal's number values are unsigned, so the minimum is 0 and negative readings are
    // expressed through the offset.
    m_numberInput->ChangeMinValue(0);
    m_numberInput->ChangeMaxValue(input.maximum);
    m_numberInput->ChangeScale(scaleBits);
    m_numberInput->ChangeOffset(input.offset);
    m_numberInput->ChangeNumberOfDecimals(input.decimals);
    m_numberInput->SetFromProgram(input.value, input.offset);
    m_numberInput->ChangeOptions(input.options);
    m_numberInput->ChangeWidth(input.width);
    VIAPI_ChangeChildPosition(kDetailsArea, kInputSlot, std::uint16_t(input.x), std::uint16_t(input.y), Context());
}

void COBDToolVIObjects::ShowKindPage(std::uint32_t kind, std::uint16_t mainPointer)
{
    // Keys left from the former kind are removed first, because each case fills only the slots it
    // needs.
    ClearDetailSlots();
    switch (kind) {
    case DIAG_ADDRESS_DEVICE_ID:
    case DIAG_ADDRESS_DATA:
    case DIAG_ADDRESS_SYSTEM_BEEP:
    case DIAG_ADDRESS_BEEP:
        Point(kValueSlot, kValueText);
        Point(kThirdKeySlot, kBackKey);
        break;
    case DIAG_ADDRESS_INPUT:
    case DIAG_ADDRESS_INTERACTIVE:
        Point(kValueSlot, kValueText);
        Point(kSecondKeySlot, kEnterKey);
        Point(kFirstKeySlot, kBackKey);
        break;
    default:
        break;
    }
    // The area is put in place after its slots are filled. An unknown kind still shows the area,
    // with those slots empty.
    Point(mainPointer, kDetailsArea);
}

void COBDToolVIObjects::UpdateAddressRow(std::uint32_t row, const CDiagAddress& address)
{
    // The row counts display rows, not table positions; a row outside the list is ignored.
    if (row < m_addressRows.size() && m_addressRows[row] != nullptr)
        m_addressRows[row]->Fill(address);
}

void COBDToolVIObjects::UpdateCodeDetails(CDTCTable& codes, const CDTCData& answer, std::uint16_t nodeIndex)
{
    // When the answer yields no code, the screen stays as it is.
    if (CDTC* code = OBDUpdateCodeDetails(codes, answer, nodeIndex))
        ShowCodeDetails(*code, code->GetNode());
}

const CDiagAddress* COBDToolVIObjects::GetListedAddress(std::uint32_t position) const
{
    // The position is the place in the filled list, not in the address table. Places past the last
    // listed address give null.
    return position < m_listed.size() ? m_listed[position] : nullptr;
}

// --- Lists ---

void COBDToolVIObjects::FillAddressList(const CDiagAddressTable& addresses, bool all)
{
    // The lister drops its items before their data changes, as the same items are used again for
    // each filling.
    m_addresses.ClearItems(false, false);
    m_listed.fill(nullptr);
    std::uint32_t position = 0;
    for (const OBDListedAddress& listed : OBDListedAddresses(addresses, all)) {
        if (listed.tablePosition >= kAddressItems)
            break;
        // The item is chosen by the table position, while m_listed is filled without gaps: table
        // positions 0, 2 and 5 use items 0, 2 and 5 but list positions 0, 1 and 2.
        COBDAddressesVIItem& item = m_addressItems[listed.tablePosition];
        item.SetData(const_cast<CDiagAddress*>(listed.record));
        m_addresses.AddItem(AddressLister::ItemRef(&item), false, false, false);
        m_listed[position++] = listed.record;
    }
    // The list is refreshed once, after all items are in.
    m_addresses.Refresh(true);
}

void COBDToolVIObjects::FillNodeList(const CNodeTable& nodes)
{
    m_nodes.ClearItems(false, false);
    // Nodes beyond the available items are left out of the list.
    for (std::uint32_t i = 0; i < nodes.Size() && i < kNodeItems; ++i) {
        m_nodeItems[i].SetData(const_cast<CNode*>(nodes.At(i)));
        m_nodes.AddItem(NodeLister::ItemRef(&m_nodeItems[i]), false, false, false);
    }
    m_nodes.Refresh(true);
}

void COBDToolVIObjects::FillCodeList(const CDTCTable& codes)
{
    m_codes.ClearItems(false, false);
    std::uint32_t k = 0;
    for (const CDTC* code : OBDListedCodes(codes)) {
        // Items are taken in the order of the listing, not by table position as for addresses.
        COBDDtcsVIItem& item = m_codeItems[k++];
        item.SetData(const_cast<CDTC*>(code));
        item.SetNode(code->GetNode());
        m_codes.AddItem(CodeLister::ItemRef(&item), false, false, false);
    }
    m_codes.Refresh(true);
}

// --- Widgets ---

void COBDToolVIObjects::OnButton(std::uint8_t code, std::uint16_t buttonId, std::uint8_t keyNumber)
{
    // Only the up button of the address list is timed: code 1 starts the hold and code 0 ends it.
    // After a long press the event is posted and the release still reaches the lister below as an
    // ordinary one.
    const std::uint16_t up = m_addresses.GetUpButton() != nullptr ? m_addresses.GetUpButton()->GetObjectId() : kNone;
    if (buttonId == up) {
        if (code == 1)
            m_upHold.Pressed(TimerServiceGetTimestamp());
        else if (code == 0 && m_upHold.Released(TimerServiceGetTimestamp()))
            Post(OBD_UI_UP_LONG_PRESS);
    }
    // From here on only a release counts, so one press acts once.
    if (code != 0)
        return;
    // A lister's row buttons are recognized by their ids, which must run from the last row's id up
    // to just below the down button's: with 9000 and 9010, ids 9000 to 9009 are rows. The up and
    // down buttons are compared singly. A lister not yet created owns no button.
    const auto belongs = [buttonId](auto& lister) {
        if (lister.GetUpButton() == nullptr || lister.GetDownButton() == nullptr)
            return false;
        const std::uint16_t down = lister.GetDownButton()->GetObjectId();
        const auto last = std::uint16_t(lister.GetLastRowObjectId());
        return buttonId == lister.GetUpButton()->GetObjectId() || buttonId == down ||
               (buttonId >= last && buttonId < down);
    };
    if (belongs(m_addresses)) {
        m_addresses.OnButton(buttonId);
        return;
    }
    if (belongs(m_codes)) {
        m_codes.OnButton(buttonId);
        return;
    }
    if (belongs(m_nodes)) {
        m_nodes.OnButton(buttonId);
        return;
    }
    // The button's id becomes the event code, and the key number travels as the second parameter.
    Post(buttonId, 0, keyNumber);
}

void COBDToolVIObjects::Post(std::uint32_t code, std::uint32_t param1, std::uint32_t param2)
{
    m_app.Events().Post(OBDMakeEvent(OBD_SOURCE_USER_INTERFACE, code, param1, param2));
}

void COBDToolVIObjects::PostRecord(std::uint32_t code, const void* record)
{
    // The parameter holds only the lower 32 bits of the pointer: 0x7F0012345678 becomes
    // 0x12345678. Where pointers are wider, the record can be reached only through the payload.
    OBDEvent_T event =
        OBDMakeEvent(OBD_SOURCE_USER_INTERFACE, code, std::uint32_t(reinterpret_cast<std::uintptr_t>(record)));
    event.SetPayload(record);
    m_app.Events().Post(event);
}

bool COBDToolVIObjects::UiBusy() const { return m_app.UserInterface().IsBusy(); }

void COBDToolVIObjects::RequestCodeDetails(const CDTC& code, const CNode& node)
{
    m_app.Diagnostics().RequestDTCDetails(code.GetData(), node.GetNodeInfo());
}

// --- What the screen handlers use besides ---

std::uint32_t COBDToolVIObjects::AddressListTop() const { return std::uint32_t(std::max(0, m_addresses.TopIndex())); }

std::uint32_t COBDToolVIObjects::AddressListSize() const
{
    // A negative count becomes 0 before the cast; otherwise -1 would turn into 4294967295.
    return std::uint32_t(std::max(0, m_addresses.NumberOfListItems()));
}

void COBDToolVIObjects::ClearValue()
{
    // The string is null until the objects are created.
    if (m_strings[4] == nullptr)
        return;
    m_strings[4]->ChangeVariableReference(kNone);
    OBDSetFixedText(m_strings[4], " ", kValueLength);
}

void COBDToolVIObjects::SelectNumberInput() { VIAPI_SelectInputObject(kNumberInput, Context()); }

void COBDToolVIObjects::ClearNumberInputChanged()
{
    if (m_numberInput != nullptr)
        m_numberInput->State().ClearOperatorChanged();
}

std::int32_t COBDToolVIObjects::NumberInputValue() const
{
    if (m_numberInput == nullptr)
        return 0;
    // Adds the stored offset but applies no scale: a value of 250 with an offset of -100 gives
    // 150.
    return std::int32_t(m_numberInput->State().Value()) + m_numberInput->State().Offset();
}

void COBDToolVIObjects::ShowCodesTitle(std::uint32_t mode, const CNode* node)
{
    // The header string is shared with ShowAddressHeader, so modes 0 and 2 attach a variable over
    // the number shown there, and mode 1 detaches it to show the node's name as the string's own
    // text. An unknown mode changes nothing.
    VIOutputString* header = m_strings[2];
    if (header == nullptr)
        return;
    switch (mode) {
    case 0:
        header->ChangeVariableReference(kAddressCodesText);
        Point(kAllNodesSlot, kNone);
        break;
    case 1:
        header->ChangeVariableReference(kNone);
        OBDSetFixedText(header, NodeText(node).c_str(), kHeaderLength);
        Point(kAllNodesSlot, kNone);
        break;
    case 2:
        header->ChangeVariableReference(kAllCodesText);
        Point(kAllNodesSlot, kAllNodesHeader);
        break;
    default:
        break;
    }
}

// The items are not assigned again, so the rows still refer to the nodes given by the last
// FillNodeList.
void COBDToolVIObjects::RefreshNodeList() { m_nodes.Refresh(false); }
