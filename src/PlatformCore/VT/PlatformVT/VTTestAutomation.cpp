/*
 * Lets a test harness operate and inspect the terminal, and reports what happened as XML text.
 * VTTestHandleCommand decodes a command message into a Command and hands it to one handler, which
 * looks the object up in the terminal, acts on it or reads it, and prints a Report. Other reports
 * start in the terminal itself: a selection is posted as a message and described later, and a mask
 * change is printed from a record that the status code fills beforehand. That record is the state
 * shared between threads here, and its own mutex guards it. The hit test that names the object
 * under a point serves the selection report and has to follow the screen's layers from the top
 * down.
 */
#include "PlatformVT/VTTestAutomation.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "Cabshell/WindowServices.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "VTCommon/VTCanNodeIdentity.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputBoolean.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTOutputGraphics.hpp"
#include "VTObjects/VTOutputNumber.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTWorkingSet.hpp"

namespace {

// The object or pool id that stands for no object; an empty list slot holds it too.
constexpr std::uint16_t kNone = 0xFFFF;
// What TextOf returns when there is no object to take a type from.
constexpr std::uint8_t kNoType = VT_TYPE_NONE;

// The screen: left column, data mask, soft key column, and the box below it.
constexpr std::int32_t kMaskLeft = 160;
// Serves in two coordinate systems: as a screen x it is the left edge of the box and the soft key
// column, and relative to the mask it is the column's right edge, since 800 - 160 is also 640.
constexpr std::int32_t kSoftKeysLeft = 640;
constexpr std::int32_t kBoxTop = 400;
constexpr std::int32_t kBoxRight = 800;
constexpr std::int32_t kBoxBottom = 480;
// Relative to the mask this is also where the soft key column begins: screen x 640 less kMaskLeft
// 160 gives 480.
constexpr std::int32_t kMaskSize = 480;
// Divides the box when the regions' pool has no active mask: offsets 0 to 39 from kBoxTop belong
// to the soft key box region, those from 40 on to the status line.
constexpr std::int32_t kStatusLineHeight = 40;
// Where the number pad's mask sits on the screen.
constexpr std::int32_t kPadLeft = 248;
constexpr std::int32_t kPadTop = 35;

// --- The report text ---

class Report {
public:
    // Leaves the root element open. Finish adds its closing tag, so a report printed any other way
    // would be incomplete.
    explicit Report(const char* event)
    {
        m_text = "<TestEvent>\n  <EventName>";
        m_text += event;
        m_text += "</EventName>\n";
    }
    // Open and Close are not checked against each other: the caller has to pair them with the same
    // depth and tag, or the report is no longer well-formed.
    void Open(int depth, const char* tag) { Line(depth, "<", tag, ">\n"); }
    void Close(int depth, const char* tag) { Line(depth, "</", tag, ">\n"); }
    // Writes the value exactly as given. Text that comes from an object pool has to go through
    // VTTestEscapeXml first, or a character such as an ampersand in it would break the report.
    void Value(int depth, const char* tag, std::string_view value)
    {
        Indent(depth);
        m_text += '<';
        m_text += tag;
        m_text += '>';
        m_text += value;
        m_text += "</";
        m_text += tag;
        m_text += ">\n";
    }
    void Number(int depth, const char* tag, long long value) { Value(depth, tag, std::to_string(value)); }
    // Pool id, object id and type, as every description of an object has them.
    void Identity(int depth, const VTObject& object)
    {
        Number(depth, "PoolId", object.GetPoolId());
        Number(depth, "ObjectId", object.GetObjectId());
        Number(depth, "ObjectType", object.GetType());
    }
    void Object(const VTObject& object)
    {
        Open(1, "Object");
        Identity(2, object);
        Close(1, "Object");
    }
    // The third argument is written whenever extraTag is given, even when its value is 0, so index
    // 0 still appears in the report.
    void Arguments(std::uint16_t poolId, std::uint16_t objectId, const char* extraTag = nullptr, long long extra = 0)
    {
        Open(1, "Arguments");
        Number(2, "PoolId", poolId);
        Number(2, "ObjectId", objectId);
        if (extraTag != nullptr)
            Number(2, extraTag, extra);
        Close(1, "Arguments");
    }
    // The error may be a VT_TEST_ code or whatever an object's enter handling returned; anything
    // but VT_TEST_SUCCESS reads as Failure, and the code tells which. Four bytes give eight
    // digits, so 5 is written as 0x00000005.
    void Result(std::uint32_t error)
    {
        Value(1, "Result", error == VT_TEST_SUCCESS ? "Success" : "Failure");
        Value(1, "ErrorCode", "0x" + VTTestFormatHex(error, 4));
    }
    // Returns a closed copy and leaves m_text open, so calling it does not change the report.
    std::string Finish() { return m_text + "</TestEvent>\n"; }
    void Print() { VTTestPrintReport(Finish()); }

private:
    // Two spaces for each level. The depth must not be negative: the cast would turn it into an
    // enormous count.
    void Indent(int depth) { m_text.append(static_cast<std::size_t>(depth) * 2, ' '); }
    void Line(int depth, const char* open, const char* tag, const char* end)
    {
        Indent(depth);
        m_text += open;
        m_text += tag;
        m_text += end;
    }
    std::string m_text;
};

// --- Objects ---

VT& Terminal() { return TheVT(); }

// Objects refer to each other by object id alone, so the id is looked up in the owner's own pool.
// The result is null for kNone or an owner without a pool, and callers have to expect that.
VTObject* FindIn(const VTObject& owner, std::uint16_t id)
{
    VTObjectPool* pool = owner.GetPool();
    return pool != nullptr && id != kNone ? pool->FindObject(id) : nullptr;
}

// Relies on the numeric order of the type codes: every code up to and including the button's
// counts as a parent. Callers still cast to VTParent before they read children.
bool IsParentType(std::uint8_t type) { return type <= VT_TYPE_BUTTON; }

// Texts end at their first zero byte.
std::string_view UpToNul(const std::string& text) { return std::string_view(text.data(), std::min(text.find('\0'), text.size())); }

// The list's item at index: its object, or the error.
std::uint32_t ListItem(const VTInputList& list, std::uint32_t index, VTObject*& item)
{
    // Cleared first, so that a caller never sees a stale item after an error. The index is then
    // held against the declared count and the vector's real length, as the two may differ.
    item = nullptr;
    const std::vector<std::uint16_t>& items = list.GetItems();
    if (index >= list.GetItemCount() || index >= items.size() || items[index] == kNone)
        return VT_TEST_OUT_OF_RANGE;
    // Success means that the slot holds an id, not that the object exists: item is null when the
    // pool has no such object.
    item = FindIn(list, items[index]);
    return VT_TEST_SUCCESS;
}

// Appends to text rather than replacing it, so the caller starts with an empty string. The return
// value is the type of the object passed in, not of the one the text was found in: a pointer to a
// string returns the pointer type. The WORKING_SET and BUTTON case depends on this.
std::uint8_t TextOf(VTObject* object, std::string& text)
{
    if (object == nullptr)
        return kNoType;
    const std::uint8_t type = object->GetType();
    // A pointer or child cycle would otherwise never end.
    VTWalkGuard walk;
    if (walk.TooDeep())
        return type;
    switch (type) {
    case VT_TYPE_OUTPUT_STRING:
    case VT_TYPE_INPUT_STRING:
        if (const auto* field = dynamic_cast<const VTOutputString*>(object))
            text += UpToNul(field->GetShownText());
        break;
    case VT_TYPE_STRING_VARIABLE:
        if (const auto* variable = dynamic_cast<const VTStringVariable*>(object))
            text += UpToNul(variable->GetValue());
        break;
    case VT_TYPE_INPUT_LIST:
        if (const auto* list = dynamic_cast<const VTInputList*>(object)) {
            VTObject* item = nullptr;
            if (ListItem(*list, list->GetOwnValue(), item) == VT_TEST_SUCCESS)
                TextOf(item, text);
        }
        break;
    case VT_TYPE_WORKING_SET:
    case VT_TYPE_BUTTON:
        if (const auto* parent = dynamic_cast<const VTParent*>(object))
            for (const VTObjectRef& child : parent->GetChildren()) {
                // Children add their text in order until one of the listed types has been visited,
                // even if that one was empty. A pointer or list child adds its text without ending
                // the loop: a pointer to "A" followed by output strings "B" and "C" gives "AB".
                const std::uint8_t childType = TextOf(FindIn(*object, child.objectId), text);
                if (childType == VT_TYPE_WORKING_SET || childType == VT_TYPE_BUTTON ||
                    childType == VT_TYPE_INPUT_STRING || childType == VT_TYPE_OUTPUT_STRING ||
                    childType == VT_TYPE_STRING_VARIABLE)
                    break;
            }
        break;
    case VT_TYPE_OBJECT_POINTER:
        if (const auto* pointer = dynamic_cast<const VTPointer*>(object))
            TextOf(pointer->GetTarget(), text);
        break;
    default:
        break;
    }
    return type;
}

// The number GetValue reports: a shown number with its decimals, or an
// integer value.
std::string NumberOf(VTObject* object)
{
    // Null, a walk that goes too deep and a type without a number all give "0", which cannot be
    // told from a real zero. GetValue therefore selects by type before it asks.
    VTWalkGuard walk;
    if (object == nullptr || walk.TooDeep())
        return "0";
    switch (object->GetType()) {
    case VT_TYPE_INPUT_NUMBER:
    case VT_TYPE_OUTPUT_NUMBER:
        if (const auto* number = dynamic_cast<const VTOutputNumber*>(object)) {
            // The value is turned into a double before the offset is added, so the sum is not
            // limited to an integer's range. Value 150, offset -50, scale 0.1 and one decimal give
            // 10.0.
            const double shown =
                (static_cast<double>(number->GetValue()) + number->GetOffset()) * number->GetScaleAsDouble();
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", static_cast<int>(number->GetDecimals()), shown);
            return text;
        }
        break;
    case VT_TYPE_INPUT_BOOLEAN:
        if (const auto* box = dynamic_cast<const VTNumberField*>(object))
            return std::to_string(box->GetValue());
        break;
    case VT_TYPE_METER:
    case VT_TYPE_LINEAR_BAR_GRAPH:
    case VT_TYPE_ARCHED_BAR_GRAPH:
        if (const auto* graphic = dynamic_cast<const VTOutputGraphic*>(object))
            return std::to_string(graphic->GetValue());
        break;
    case VT_TYPE_OBJECT_POINTER:
        if (const auto* pointer = dynamic_cast<const VTPointer*>(object))
            return NumberOf(pointer->GetTarget());
        break;
    default:
        break;
    }
    return "0";
}

// The list's selected index: its number variable's value when it has one.
std::uint32_t CurrentIndex(const VTInputList& list) { return list.GetValue(); }

// An object that is not a VTDisplayable, such as a variable, counts as not operable.
bool CanBeOperated(VTObject& object)
{
    auto* shown = dynamic_cast<VTDisplayable*>(&object);
    return shown != nullptr && shown->IsEnabled(0);
}

// The terminal's own pools that act on the operator's enter themselves.
bool IsSettingsOrLayoutPool(std::uint16_t poolId)
{
    // MoveCursor, EnterPress and EnterRelease all branch on this one test and have to agree: the
    // first sets the focus object that the other two act on.
    return poolId == VT_POOL_USER_SETTINGS || poolId == VT_POOL_LAYOUT_MANAGER || poolId == VT_POOL_AUX_CONTROLS;
}

// The selection cursor put on the object, as the operator would.
bool MoveCursor(VTObject& object)
{
    const std::uint16_t poolId = object.GetPoolId();
    if (!Terminal().GetScreenManager().SetFocus(poolId, object.GetObjectId(), true))
        return false;
    // The pool's enter methods take no object and work on the pool's focus object. Without this
    // line EnterPress and EnterRelease would operate whatever had the focus before.
    if (IsSettingsOrLayoutPool(poolId))
        object.GetPool()->SetFocusObjectId(object.GetObjectId());
    return true;
}

// The terminal's settings and layout pools take Enter themselves, for their
// focus object.
std::uint32_t EnterPress(VTObject& object)
{
    // The pool's own press result is not passed on. The 0 lets SelectObject go on to the release.
    if (IsSettingsOrLayoutPool(object.GetPoolId())) {
        object.GetPool()->OnEnterPress();
        return 0;
    }
    return object.OnEnterPress();
}

std::uint32_t EnterRelease(VTObject& object)
{
    if (IsSettingsOrLayoutPool(object.GetPoolId())) {
        const std::uint32_t result = object.GetPool()->OnEnterRelease();
        // The auxiliary screen refuses its lists while it sends an
        // assignment; a harness must hear that the choice was not taken.
        return object.GetPoolId() == VT_POOL_AUX_CONTROLS ? result : 0;
    }
    return object.OnEnterRelease();
}

// Queues the touch for the message responder thread, which handles it after this call, so the
// caller cannot learn its outcome here. Only the low 16 bits of the coordinates are sent.
// SelectObject uses state 1 for the press and 0xFF for the release.
void PostPointer(std::uint16_t poolId, std::int32_t x, std::int32_t y, std::uint8_t state)
{
    VTSmallMessage event;
    event.SetPointingMessage(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), state);
    event.SetSource(poolId);
    Terminal().GetHandConnection().PostCopy(&event);
}

// --- The output object hit test ---

VTObject* Descend(VTObject* object, std::int32_t ox, std::int32_t oy, std::int32_t x, std::int32_t y)
{
    // ox and oy are the object's top left corner in the same coordinates as x and y, so each level
    // adds the child's offset: a child at (10, 5) in a parent placed at (100, 50) is tested at
    // (110, 55). The guard ends the descent when references form a cycle.
    VTWalkGuard walk;
    auto* shown = dynamic_cast<VTDisplayable*>(object);
    if (shown == nullptr || walk.TooDeep())
        return nullptr;
    // Both edges count as inside: an object at 10 with width 20 is hit from 10 to 30. Two
    // neighbours therefore share a line of points, where the later child wins.
    if (x < ox || y < oy || x > ox + shown->GetWidth() || y > oy + shown->GetHeight())
        return nullptr;
    const std::uint8_t type = object->GetType();
    if (IsParentType(type)) {
        // A hidden container takes its whole subtree out of the search, so a hit can fall to
        // another child of its parent.
        if (const auto* container = dynamic_cast<const VTContainer*>(object); container != nullptr && container->IsHidden())
            return nullptr;
        // The parent itself is the answer when no child is hit. The loop does not stop at the
        // first hit, because the last child in the list that covers the point has to win over
        // earlier ones.
        VTObject* result = object;
        if (const auto* parent = dynamic_cast<const VTParent*>(object))
            for (const VTObjectRef& child : parent->GetChildren())
                if (VTObject* hit = Descend(FindIn(*object, child.objectId), ox + child.x, oy + child.y, x, y))
                    result = hit;
        return result;
    }
    if (type == VT_TYPE_OBJECT_POINTER) {
        // The target is searched at the pointer's own position, and the pointer is never the
        // result itself. The point has already passed the bounds check with the pointer's own
        // width and height.
        const auto* pointer = dynamic_cast<const VTPointer*>(object);
        return pointer != nullptr ? Descend(pointer->GetTarget(), ox, oy, x, y) : nullptr;
    }
    return object;
}

// A mask searched at a point of its own: only inside its children's box.
VTObject* Search(VTObject* mask, std::int32_t x, std::int32_t y)
{
    // A null mask ends here too, so callers pass the result of ActiveMaskOf, RegionObject or
    // FindObject without testing it.
    const auto* parent = dynamic_cast<const VTParent*>(mask);
    if (parent == nullptr)
        return nullptr;
    // Marks the first usable child, from which the box starts; beginning with the zeros instead
    // would stretch it to the mask's corner. Children at (10, 10) sized 20 by 20 and at (50, 5)
    // sized 10 by 10 give a box from (10, 5) to (60, 30).
    bool any = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const VTObjectRef& child : parent->GetChildren()) {
        const auto* shown = dynamic_cast<const VTDisplayable*>(FindIn(*mask, child.objectId));
        if (shown == nullptr)
            continue;
        const std::int32_t r = child.x + shown->GetWidth();
        const std::int32_t b = child.y + shown->GetHeight();
        left = any ? std::min<std::int32_t>(left, child.x) : child.x;
        top = any ? std::min<std::int32_t>(top, child.y) : child.y;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    // Without displayable children, or with a box that has no area, the full mask square is
    // searched instead.
    if (!any || right <= left || bottom <= top) {
        left = top = 0;
        right = bottom = kMaskSize;
    }
    // Outside the box there is no hit at all, while a point inside it but between the children
    // returns the mask. With the box from (10, 5) to (60, 30), the point (5, 5) gives null and
    // (40, 20) gives the mask.
    if (x < left || y < top || x > right || y > bottom)
        return nullptr;
    return Descend(mask, 0, 0, x, y);
}

// Goes through the working set, which knows the pool's active mask. Null comes back for a null
// pool or one without a working set, so the terminal's active pool can be passed in even when
// there is none.
VTObject* ActiveMaskOf(VTObjectPool* pool)
{
    if (pool == nullptr)
        return nullptr;
    const auto* workingSet = dynamic_cast<const VTWorkingSet*>(pool->GetWorkingSet());
    return workingSet != nullptr ? pool->FindObject(workingSet->GetActiveMaskId()) : nullptr;
}

// A region whose shown object no longer exists does not end the search; a later region with the
// same id may still answer. Null when none does.
VTObject* RegionObject(std::int32_t regionId)
{
    for (const auto& region : Terminal().GetRegions())
        if (region->GetId() == regionId) {
            const VTPoolObjRef shown = region->GetShownObject();
            if (VTObject* object = Terminal().GetObject(shown.GetPoolId(), shown.GetObjectId()))
                return object;
        }
    return nullptr;
}

// The third condition covers a number edited in place, without keyboard or pad. The hit test then
// finds nothing at all.
bool IsTextEditOpen()
{
    return VTKeyboardKX3::IsShown() || VTNumberPad::IsOpen() || VTInputNumber::GetEditedNumber() != nullptr;
}

// --- Reports of the terminal's own ---

struct MaskChangeRecord {
    // Guards all the fields below: the data mask's three ids and the left region's two arrive
    // through different calls, possibly on different threads. Until the first of those calls a
    // field reads kNone.
    std::mutex lock;
    std::uint16_t dataMaskPool = kNone;
    std::uint16_t dataMask = kNone;
    std::uint16_t softKeyMask = kNone;
    std::uint16_t leftPool = kNone;
    std::uint16_t leftObject = kNone;
};

// Built at the first call; the language makes that happen once even when two threads arrive
// together.
MaskChangeRecord& MaskChanges()
{
    static MaskChangeRecord record;
    return record;
}

// With input set, a boolean is described by the value it is about to take, so a box that holds 0
// is reported as checked. As an output object the same box is reported with the value it holds
// now. A list adds its current index and other types only their identity.
void DescribeSelected(Report& report, const char* tag, VTObject& object, bool input)
{
    report.Open(1, tag);
    report.Identity(2, object);
    if (object.GetType() == VT_TYPE_INPUT_BOOLEAN) {
        const auto* box = dynamic_cast<const VTNumberField*>(&object);
        const bool on = box != nullptr && box->GetValue() != 0;
        // The input is the box this selection toggles: the value it takes.
        report.Value(2, "Checked", (input ? !on : on) ? "1" : "0");
    } else if (object.GetType() == VT_TYPE_INPUT_LIST) {
        if (const auto* list = dynamic_cast<const VTInputList*>(&object))
            report.Number(2, "CurrentIndex", CurrentIndex(*list));
    }
    report.Close(1, tag);
}

// --- The commands ---

struct Command {
    std::uint8_t number;
    // The list index, the console output state or the cursor switch, depending on the command; the
    // other handlers ignore it.
    std::uint8_t argument;
    std::uint16_t poolId;
    std::uint16_t objectId;
};

// Fields get the cursor and a press and release of Enter directly. Keys and buttons get a
// simulated touch instead, so for them success means only that the touch was sent.
void SelectObject(const Command& c)
{
    Report report("SelectObject");
    report.Arguments(c.poolId, c.objectId);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    std::uint32_t error = VT_TEST_NO_OBJECT;
    if (object != nullptr) {
        switch (object->GetType()) {
        case VT_TYPE_WORKING_SET:
        case VT_TYPE_INPUT_BOOLEAN:
        case VT_TYPE_INPUT_STRING:
        case VT_TYPE_INPUT_NUMBER:
        case VT_TYPE_INPUT_LIST:
            // The cursor has to be placed before Enter, since the settings and layout pools act on
            // their focus object. The release follows only when the press returned 0; otherwise
            // the press's result is the reported error.
            if (MoveCursor(*object)) {
                error = EnterPress(*object);
                if (error == 0)
                    error = EnterRelease(*object);
            } else {
                // The cursor may be refused although the object is a list that is already open.
                // Such a list still takes the release; anything else counts as not shown.
                const auto* list = dynamic_cast<const VTInputList*>(object);
                error = list != nullptr && list->IsOpen() ? EnterRelease(*object) : VT_TEST_NOT_SHOWN;
            }
            break;
        case VT_TYPE_KEY:
        case VT_TYPE_BUTTON: {
            VTRect rect;
            // Enabled state comes before position: a key that is disabled and also off the screen
            // is reported as disabled.
            if (!CanBeOperated(*object)) {
                error = VT_TEST_DISABLED;
            } else if (!Terminal().GetScreenManager().GetItemRect(object->GetPoolId(), object->GetObjectId(), rect)) {
                error = VT_TEST_NOT_SHOWN;
            } else {
                // A touch at its corner, through the button manager and the
                // first stage as a real one goes.
                BEM_TouchDown(rect.GetX(), rect.GetY());
                // Press and release are sent as a full pair, to the button manager and to the
                // message queue alike. Leaving one out would let one of the two go on believing
                // that the key is held.
                PostPointer(c.poolId, rect.GetX(), rect.GetY(), 1);
                BEM_TouchUp(rect.GetX(), rect.GetY());
                PostPointer(c.poolId, rect.GetX(), rect.GetY(), 0xFF);
                error = VT_TEST_SUCCESS;
            }
            break;
        }
        default:
            error = VT_TEST_WRONG_TYPE;
            break;
        }
        report.Object(*object);
    }
    report.Result(error);
    report.Print();
}

void GetListItemValue(const Command& c)
{
    Report report("GetListItemValue");
    report.Arguments(c.poolId, c.objectId, "Index", c.argument);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    std::uint32_t error = VT_TEST_NO_OBJECT;
    if (object != nullptr) {
        report.Open(1, "List");
        report.Identity(2, *object);
        const auto* list = dynamic_cast<const VTInputList*>(object);
        // Both the class and the type code must match, as in the other list commands; the null
        // test also keeps ListItem from dereferencing a failed cast.
        if (list == nullptr || object->GetType() != VT_TYPE_INPUT_LIST) {
            error = VT_TEST_WRONG_TYPE;
        } else {
            VTObject* item = nullptr;
            error = ListItem(*list, c.argument, item);
            if (error == VT_TEST_SUCCESS) {
                std::string text;
                TextOf(item, text);
                // An item without text, or a slot whose object is missing, is reported as having
                // no value. An item that does exist is still identified below, without a value.
                error = text.empty() ? VT_TEST_NO_VALUE : VT_TEST_SUCCESS;
                if (item != nullptr) {
                    report.Open(2, "ListItem");
                    report.Identity(3, *item);
                    if (!text.empty()) {
                        report.Value(3, "ValueType", "Text");
                        report.Value(3, "Value", VTTestEscapeXml(text));
                    }
                    report.Close(2, "ListItem");
                }
            }
        }
        report.Close(1, "List");
    }
    report.Result(error);
    report.Print();
}

// Checks existence, type, enabled state and index in that order and reports the first that fails.
// The terminal is not touched until all four have passed.
void SelectListItem(const Command& c)
{
    Report report("SelectListItem");
    report.Arguments(c.poolId, c.objectId, "Index", c.argument);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    auto* list = dynamic_cast<VTInputList*>(object);
    VTObject* item = nullptr;
    std::uint32_t error = VT_TEST_SUCCESS;
    if (object == nullptr)
        error = VT_TEST_NO_OBJECT;
    else if (list == nullptr || object->GetType() != VT_TYPE_INPUT_LIST)
        error = VT_TEST_WRONG_TYPE;
    else if (!CanBeOperated(*object))
        error = VT_TEST_DISABLED;
    else
        error = ListItem(*list, c.argument, item);
    if (error == VT_TEST_SUCCESS) {
        if (list->IsOpen()) {
            // TakeRow sets the row and the release confirms it, so the order matters: a release
            // before it would confirm the row chosen earlier.
            list->TakeRow(c.argument);
            error = EnterRelease(*list);
        } else {
            // Another field's open drop-down is closed through its own OnEsc before the cursor
            // moves, so that its state ends together with the record.
            const VTPoolObjRef open = VTOpenDropDownRecord();
            if (!open.IsNull())
                if (VTObject* other = Terminal().GetObject(open.GetPoolId(), open.GetObjectId()))
                    other->OnEsc();
            if (!MoveCursor(*list)) {
                error = VT_TEST_NOT_SHOWN;
            } else {
                // The list is closed in this branch, so a first release goes to the list itself to
                // open it. From there the steps are those for a list that was open already.
                list->OnEnterRelease();
                list->TakeRow(c.argument);
                error = EnterRelease(*list);
            }
        }
    }
    report.Result(error);
    report.Print();
}

void GetListSize(const Command& c)
{
    Report report("GetListSize");
    report.Arguments(c.poolId, c.objectId);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    std::uint32_t error = VT_TEST_NO_OBJECT;
    if (object != nullptr) {
        report.Open(1, "List");
        report.Identity(2, *object);
        const auto* list = dynamic_cast<const VTInputList*>(object);
        if (list != nullptr && object->GetType() == VT_TYPE_INPUT_LIST) {
            const std::uint32_t slots = list->GetItemCount();
            const std::vector<std::uint16_t>& items = list->GetItems();
            // The range ends at the shorter of the declared count and the vector, so it never runs
            // past the items. With 5 slots and the items 10, 0xFFFF and 12, the current size is 2
            // and the maximum 5.
            const auto held = std::count_if(items.begin(), items.begin() + std::min<std::size_t>(slots, items.size()),
                                            [](std::uint16_t id) { return id != kNone; });
            report.Number(2, "CurrentSize", held);
            report.Number(2, "MaximumSize", slots);
            error = VT_TEST_SUCCESS;
        } else {
            error = VT_TEST_WRONG_TYPE;
        }
        report.Close(1, "List");
    }
    report.Result(error);
    report.Print();
}

// Text and numbers differ in how they treat an empty result: an empty text is an error without a
// value, while a number is always reported as a success, zero included.
void GetValue(const Command& c)
{
    Report report("GetValue");
    report.Arguments(c.poolId, c.objectId);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    std::uint32_t error = VT_TEST_NO_OBJECT;
    if (object != nullptr) {
        report.Open(1, "Object");
        report.Identity(2, *object);
        switch (object->GetType()) {
        case VT_TYPE_WORKING_SET:
        case VT_TYPE_BUTTON:
        case VT_TYPE_INPUT_STRING:
        case VT_TYPE_INPUT_LIST:
        case VT_TYPE_OUTPUT_STRING:
        case VT_TYPE_STRING_VARIABLE: {
            std::string text;
            TextOf(object, text);
            error = text.empty() ? VT_TEST_NO_VALUE : VT_TEST_SUCCESS;
            if (!text.empty()) {
                report.Value(2, "ValueType", "Text");
                report.Value(2, "Value", VTTestEscapeXml(text));
            }
            break;
        }
        case VT_TYPE_INPUT_BOOLEAN:
        case VT_TYPE_INPUT_NUMBER:
        case VT_TYPE_OUTPUT_NUMBER:
        case VT_TYPE_METER:
        case VT_TYPE_LINEAR_BAR_GRAPH:
        case VT_TYPE_ARCHED_BAR_GRAPH:
            report.Value(2, "ValueType", "Number");
            report.Value(2, "Value", NumberOf(object));
            error = VT_TEST_SUCCESS;
            break;
        default:
            error = VT_TEST_WRONG_TYPE;
            break;
        }
        report.Close(1, "Object");
    }
    report.Result(error);
    report.Print();
}

void DisplayPools()
{
    Report report("DisplayPools");
    report.Open(1, "ObjectPools");
    std::vector<VTObjectPool*> pools;
    Terminal().GetPools(pools);
    // Sorted by pool id, so the report does not depend on the order in which the terminal lists
    // its pools.
    std::sort(pools.begin(), pools.end(),
              [](const VTObjectPool* a, const VTObjectPool* b) { return a->GetObjectId() < b->GetObjectId(); });
    for (VTObjectPool* pool : pools) {
        const std::uint16_t id = pool->GetObjectId();
        if (id >= VT::kNoPool)
            continue;
        report.Open(2, "ObjectPool");
        report.Number(3, "PoolId", id);
        VTPoolNode node;
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        // The eight NAME bytes are stored lowest first, so each half is built from its last byte
        // down: 01 02 03 04 becomes 0x04030201. Both halves stay 0 when the pool has no node.
        if (Terminal().GetPoolNode(id, node))
            for (int i = 3; i >= 0; --i) {
                low = low << 8 | node.name[i];
                high = high << 8 | node.name[i + 4];
            }
        report.Value(3, "Name", VTCanFormatNAME(low, high));
        std::string text;
        // Asks for the text of the pool's object 256. The Text line is left out when that object
        // is missing or has no text.
        VTTestGetTextValue(id, 256, text);
        if (!text.empty())
            report.Value(3, "Text", VTTestEscapeXml(text));
        report.Close(2, "ObjectPool");
    }
    report.Close(1, "ObjectPools");
    report.Print();
}

// The index is the child's place in its owner's list, not a running number of the children
// written.
void ChildBlock(Report& report, std::uint32_t index, const VTObject& child)
{
    report.Open(2, "Child");
    report.Number(3, "Index", index);
    report.Identity(3, child);
    report.Close(2, "Child");
}

void DescribeContainer(const Command& c)
{
    Report report("DescribeContainer");
    report.Arguments(c.poolId, c.objectId);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    std::uint32_t error = VT_TEST_NO_OBJECT;
    if (object != nullptr) {
        report.Open(1, "Container");
        report.Identity(2, *object);
        const std::uint8_t type = object->GetType();
        bool any = false;
        if (IsParentType(type)) {
            if (const auto* parent = dynamic_cast<const VTParent*>(object)) {
                std::uint32_t index = 0;
                for (const VTObjectRef& child : parent->GetChildren()) {
                    if (const VTObject* found = FindIn(*object, child.objectId)) {
                        ChildBlock(report, index, *found);
                        any = true;
                    }
                    // Counts missing children too, so that the index stays the place in the child
                    // list: with the second of three missing, the report shows 0 and 2. A
                    // container in which no child is found ends with no value.
                    ++index;
                }
            }
            error = any ? VT_TEST_SUCCESS : VT_TEST_NO_VALUE;
        } else if (type == VT_TYPE_OBJECT_POINTER) {
            const auto* pointer = dynamic_cast<const VTPointer*>(object);
            // A pointer is described as a container with one child, its target at index 0, or as
            // having no value when it points nowhere.
            const VTObject* target = pointer != nullptr ? pointer->GetTarget() : nullptr;
            if (target != nullptr)
                ChildBlock(report, 0, *target);
            error = target != nullptr ? VT_TEST_SUCCESS : VT_TEST_NO_VALUE;
        } else if (type == VT_TYPE_INPUT_LIST) {
            const auto* list = dynamic_cast<const VTInputList*>(object);
            report.Number(2, "CurrentIndex", list != nullptr ? CurrentIndex(*list) : 0);
            if (list != nullptr) {
                const std::vector<std::uint16_t>& items = list->GetItems();
                // Empty slots are skipped but keep their number, so a reported index can be used
                // as it is in SelectListItem or GetListItemValue.
                for (std::uint32_t slot = 0; slot < items.size() && slot < list->GetItemCount(); ++slot)
                    if (const VTObject* item = FindIn(*object, items[slot])) {
                        ChildBlock(report, slot, *item);
                        any = true;
                    }
            }
            error = any ? VT_TEST_SUCCESS : VT_TEST_NO_VALUE;
        } else {
            error = VT_TEST_WRONG_TYPE;
        }
        report.Close(1, "Container");
    }
    report.Result(error);
    report.Print();
}

// The switches change before the report is written, so the report already goes out under the new
// setting. An argument above 2 leaves them as they are and reports an empty state.
void ControlConsoleOutput(const Command& c)
{
    const char* state = "";
    switch (c.argument) {
    case 0:
        state = "00 - Show All Output";
        DebugSetOutputSwitches(true, true);
        break;
    case 1:
        state = "01 - Show Only Automation Output";
        DebugSetOutputSwitches(true, false);
        break;
    case 2:
        state = "02 - Show Only Non-Automation Output";
        DebugSetOutputSwitches(false, true);
        break;
    default:
        break;
    }
    Report report("ControlConsoleOutput");
    report.Value(1, "ConsoleOutputState", state);
    report.Value(1, "Result", "Success");
    // With automation output switched off the normal path would not show this answer, so it goes
    // out as ordinary debug text. The text is passed as an argument to "%s" so that a percent sign
    // in it is not read as a format.
    if (DebugAutomationOutputOn())
        report.Print();
    else
        DebugPrintf("%s", report.Finish().c_str());
}

bool IsShown(const VTObject& object)
{
    return Terminal().GetScreenManager().IsObjectShown(object.GetPoolId(), object.GetObjectId());
}

void DescribeAppearance(const Command& c)
{
    Report report("DescribeAppearance");
    report.Arguments(c.poolId, c.objectId);
    VTObject* object = Terminal().GetObject(c.poolId, c.objectId);
    std::uint32_t error = VT_TEST_NO_OBJECT;
    if (object != nullptr) {
        report.Object(*object);
        bool visible = false;
        // A container is judged by its children: one direct child on the screen is enough to make
        // it visible. Every other type is asked for itself.
        if (object->GetType() == VT_TYPE_CONTAINER) {
            if (const auto* parent = dynamic_cast<const VTParent*>(object))
                for (const VTObjectRef& child : parent->GetChildren())
                    if (const VTObject* found = FindIn(*object, child.objectId); found != nullptr && IsShown(*found)) {
                        visible = true;
                        break;
                    }
        } else {
            visible = IsShown(*object);
        }
        if (!visible) {
            report.Value(1, "Visible", "False");
            error = VT_TEST_NOT_SHOWN;
        } else {
            report.Value(1, "Visible", "True");
            switch (object->GetType()) {
            case VT_TYPE_KEY:
            case VT_TYPE_BUTTON:
            case VT_TYPE_INPUT_BOOLEAN:
            case VT_TYPE_INPUT_STRING:
            case VT_TYPE_INPUT_NUMBER:
            case VT_TYPE_INPUT_LIST: {
                const bool enabled = CanBeOperated(*object);
                report.Value(1, "Enabled", enabled ? "True" : "False");
                // Being disabled is given both as the Enabled value and as the error code. An
                // object that is not shown gets neither an Enabled line nor this check.
                error = enabled ? VT_TEST_SUCCESS : VT_TEST_DISABLED;
                break;
            }
            default:
                report.Value(1, "Enabled", "N/A");
                error = VT_TEST_SUCCESS;
                break;
            }
        }
    }
    report.Result(error);
    report.Print();
}

void CursorControl(const Command& c)
{
    Report report("CursorControl");
    // The cross needs both a mouse and the argument 1; every other combination asks for the wait
    // shape. Without a mouse the report has no ShowCursor line.
    const bool show = IsMousePresent() && c.argument == 1;
    report.Value(1, "MousePresent", IsMousePresent() ? "True" : "False");
    RequestCursorShape(show ? CursorShape::Cross : CursorShape::Wait);
    VTGALWin32::BusyCursor(show);
    if (IsMousePresent())
        report.Value(1, "ShowCursor", show ? "True" : "False");
    report.Print();
}

void UnsupportedCommand(const VTMessage& message)
{
    Report report("UnsupportedCommand");
    // The first two bytes are fixed text and not read from the message; bytes 2 to 7 follow, with
    // FF for those a short message lacks. Command 0x0A with nothing after it reads
    // 0xF4000AFFFFFFFFFF.
    std::string bytes = "0xF400";
    for (std::uint32_t i = 2; i < 8; ++i)
        bytes += VTTestFormatHex(i < message.GetMessageLength() ? message.GetUCHAR(i) : 0xFF, 1);
    report.Open(1, "Arguments");
    report.Value(2, "Message", bytes);
    report.Close(1, "Arguments");
    report.Result(VT_TEST_OUT_OF_RANGE);
    report.Print();
}

}  // namespace

// --- Report form ---

void VTTestPrintReport(const std::string& text) { DebugWriteAutomationText(text); }

// The five characters with a meaning in XML become entities, and backspace, tab, line feed, form
// feed and carriage return become one space each. All other bytes pass unchanged, so the result
// can be longer than the input but never shorter.
std::string VTTestEscapeXml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (static_cast<unsigned char>(c)) {
        case '"': escaped += "&quot;"; break;
        case '&': escaped += "&amp;"; break;
        case '\'': escaped += "&apos;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case 8:
        case 9:
        case 10:
        case 12:
        case 13: escaped += ' '; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string VTTestFormatHex(std::uint32_t value, std::uint32_t bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // Runs from the highest byte down, with a fixed width: 0x1A2 gives "01A2" for two bytes and
    // "A2" for one, where the upper part is dropped. The limit of 4 keeps the shift below 32 bits,
    // beyond which its result is undefined.
    for (std::uint32_t i = std::min<std::uint32_t>(bytes, 4); i-- > 0;) {
        const std::uint32_t byte = (value >> (8 * i)) & 0xFF;
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// --- Reports of the terminal's own ---

void VTTestPostOnSelectObject(std::int32_t x, std::int32_t y, std::uint16_t poolId, std::uint16_t objectId)
{
    // Only queues the selection, for the message handler thread to take up. A pump that is not set
    // up, or that has no message to give, drops the report without a word.
    VTConnection& pump = Terminal().GetConnection();
    if (!pump.IsInitialized())
        return;
    // Coordinates and ids travel as 16 bits, low byte first, so 300 is sent as 2C 01. Higher bits
    // are lost, and -1 arrives as 0xFFFF.
    const auto low = [](std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto high = [](std::int32_t v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    const std::uint8_t bytes[9] = {VT_TEST_SELECT_REPORT, low(x), high(x), low(y), high(y),
                                   low(poolId), high(poolId), low(objectId), high(objectId)};
    if (VTMessage* message = pump.NewMessage(sizeof bytes)) {
        message->SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
        message->SetSource(255);
        pump.PostCopy(message);
        // The message from NewMessage is held by this function and has to be given back after
        // posting, or the pump would be left with one less.
        pump.ReleaseMessage(message);
    }
}

void VTTestReportOnSelectObject(std::int32_t x, std::int32_t y, std::uint16_t poolId, std::uint16_t objectId)
{
    Report report("OnSelectObject");
    report.Open(1, "Coordinates");
    report.Number(2, "X", x);
    report.Number(2, "Y", y);
    report.Close(1, "Coordinates");
    // Either id may be kNone when the touch met no input object; the report then holds the
    // coordinates and whatever output object is found.
    VTObject* input = poolId != kNone && objectId != kNone ? Terminal().GetObject(poolId, objectId) : nullptr;
    if (input != nullptr)
        DescribeSelected(report, "InputObject", *input, true);
    // The search runs when the report is made, not when the touch happened, so it sees the screen
    // as it is by then. An object that is both input and output is described once, as the input.
    VTObject* output = VTTestFindOutputObject(x, y);
    if (output != nullptr && output != input)
        DescribeSelected(report, "OutputObject", *output, false);
    report.Print();
}

void VTTestReportLeftRegionChange()
{
    // Nothing is printed when the left region shows no existing object, and the record then keeps
    // the previous ids.
    if (VTObject* shown = RegionObject(VTRegion::kLeftRegion))
        VTTestReportMaskChange(shown->GetPoolId(), shown->GetObjectId());
}

// Only stores the ids and prints nothing. In automated test mode the terminal calls it each time
// it updates the active pool's information, and the next VTTestReportMaskChange prints what was
// stored last.
void VTTestRecordDataMask(std::uint16_t poolId, std::uint16_t maskId, std::uint16_t softKeyMaskId)
{
    MaskChangeRecord& record = MaskChanges();
    std::lock_guard guard(record.lock);
    record.dataMaskPool = poolId;
    record.dataMask = maskId;
    record.softKeyMask = softKeyMaskId;
}

void VTTestReportMaskChange(std::uint16_t poolId, std::uint16_t objectId)
{
    MaskChangeRecord& record = MaskChanges();
    Report report("MaskChangeEvent");
    {
        // Held while the text is built, so the data mask's three ids come from one update. The
        // report is declared outside the block because it is printed after the lock is released;
        // the status code never waits here for console output.
        std::lock_guard guard(record.lock);
        record.leftPool = poolId;
        record.leftObject = objectId;
        report.Open(1, "DataMask");
        report.Number(2, "PoolId", record.dataMaskPool);
        report.Number(2, "ObjectId", record.dataMask);
        report.Number(2, "SoftKeyMask", record.softKeyMask);
        report.Close(1, "DataMask");
        report.Open(1, "LeftProprietaryRegion");
        report.Number(2, "PoolId", record.leftPool);
        report.Number(2, "ObjectId", record.leftObject);
        report.Close(1, "LeftProprietaryRegion");
    }
    report.Print();
}

void VTTestReportKeyboard(std::int32_t page, std::int32_t shift)
{
    // Page and shift make one number: page 1 with shift 1 gives 3. The result is capped at 8, and
    // a negative one wraps to a large unsigned number and ends at 8 as well.
    const auto type = static_cast<std::uint16_t>(2 * page + shift);
    Report report("DisplayKeyboard");
    report.Open(1, "Keyboard");
    report.Number(2, "KeyboardType", std::min<std::uint16_t>(type, 8));
    report.Close(1, "Keyboard");
    report.Print();
}

void VTTestReportNumberPad(std::uint8_t decimals, bool decimalKey, bool signKey)
{
    Report report("DisplayNumberPad");
    report.Open(1, "NumberPad");
    report.Number(2, "NumberOfDecimals", decimals);
    report.Value(2, "DecimalButtonEnabled", decimalKey ? "1" : "0");
    report.Value(2, "SignButtonEnabled", signKey ? "1" : "0");
    report.Close(1, "NumberPad");
    report.Print();
}

// Tests the layers from the top down, and the first that applies decides alone: text edit,
// drop-down list, the box, the left column, then the data mask with its soft keys. Changing the
// order would report objects that something else covers.
VTObject* VTTestFindOutputObject(std::int32_t x, std::int32_t y)
{
    VT& vt = Terminal();
    if (IsTextEditOpen()) {
        if (VTKeyboardKX3::IsShown())
            return Search(ActiveMaskOf(&vt.GetKeyboard()), x, y);
        // The pad's mask has its own origin, so screen point (300, 100) is searched at (52, 65).
        if (VTNumberPad::IsOpen())
            return Search(ActiveMaskOf(&vt.GetNumberPad()), x - kPadLeft, y - kPadTop);
        return nullptr;
    }
    // Row rectangles are in screen coordinates, so no offset is taken off. A point beside the rows
    // gives null and not the object beneath the list, and where rows overlap the last one wins.
    if (VTInputList::IsDropDownOpen()) {
        VTObject* result = nullptr;
        VTScreenItemList& rows = VTInputList::GetDropDownItems();
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            const VTScreenItem& row = *rows.GetItem(i);
            if (row.GetRect().Contains(x, y))
                if (VTObject* object = vt.GetObject(row.GetPoolObjRef().GetPoolId(), row.GetPoolObjRef().GetObjectId()))
                    result = object;
        }
        return result;
    }
    // Has to come before the data mask's search. An active mask in the regions' pool takes the
    // whole box; without one the box is shared by the soft key region and the status line, where y
    // 450 is searched at 450 - 400 - 40 = 10.
    if (x >= kSoftKeysLeft && x <= kBoxRight && y >= kBoxTop && y <= kBoxBottom) {
        VTObjectPool& regions = vt.GetProprietaryRegions();
        if (VTObject* mask = ActiveMaskOf(&regions))
            return Search(mask, x - kSoftKeysLeft, y - kBoxTop);
        if (y - kBoxTop < kStatusLineHeight)
            return Search(RegionObject(VTRegion::kSoftKeyBox), x - kSoftKeysLeft, y - kBoxTop);
        return Search(regions.FindObject(VTProprietaryRegionsKX3::kStatusLine), x - kSoftKeysLeft,
                      y - kBoxTop - kStatusLineHeight);
    }
    if (x < kMaskLeft) {
        // While the alarm box is the regions' active mask, the left column reports nothing,
        // although its region may still have an object.
        const VTObject* mask = ActiveMaskOf(&vt.GetProprietaryRegions());
        if (mask != nullptr && mask->GetObjectId() == VTProprietaryRegionsKX3::kAlarmBox)
            return nullptr;
        return Search(RegionObject(VTRegion::kLeftRegion), x, y);
    }
    VTObject* mask = ActiveMaskOf(vt.GetActivePool());
    if (VTObject* hit = Search(mask, x - kMaskLeft, y))
        return hit;
    const auto* dataMask = dynamic_cast<const VTDataMask*>(mask);
    // Reached only when the mask itself has no hit. Screen x 700 is 540 relative to the mask,
    // inside the column from 480 to 640. Descend is used directly, so the soft key mask is not
    // limited to its children's box, and a missing one gives null.
    if (dataMask != nullptr && x - kMaskLeft >= kMaskSize && x - kMaskLeft <= kSoftKeysLeft && y >= 0 &&
        y <= kBoxTop)
        return Descend(FindIn(*mask, dataMask->GetSoftKeyMaskId()), kMaskSize, 0, x - kMaskLeft, y);
    return nullptr;
}

// Appends to text, which the caller has to clear, and returns the type of the object asked for, or
// VT_TYPE_NONE when it does not exist.
std::uint8_t VTTestGetTextValue(std::uint16_t poolId, std::uint16_t objectId, std::string& text)
{
    return TextOf(Terminal().GetObject(poolId, objectId), text);
}

std::uint32_t VTTestHandleCommand(const VTMessage& message)
{
    // Bytes past the end read as 0xFF, so a short message never reads outside its data: a missing
    // id becomes 0xFFFF, which stands for none, and a missing command number becomes 255 and is
    // reported as unsupported.
    const auto byte = [&](std::uint32_t at) -> std::uint8_t {
        return at < message.GetMessageLength() ? message.GetUCHAR(at) : 0xFF;
    };
    // Ids are sent low byte first: bytes 2C 01 make 300.
    const Command c{byte(2), byte(3), static_cast<std::uint16_t>(byte(4) | byte(5) << 8),
                    static_cast<std::uint16_t>(byte(6) | byte(7) << 8)};
    switch (c.number) {
    case 0: SelectObject(c); break;
    case 1: GetListItemValue(c); break;
    case 2: SelectListItem(c); break;
    case 3: GetListSize(c); break;
    case 4: GetValue(c); break;
    case 5: DisplayPools(); break;
    case 6: DescribeContainer(c); break;
    case 7: ControlConsoleOutput(c); break;
    case 8: DescribeAppearance(c); break;
    case 9: CursorControl(c); break;
    default: UnsupportedCommand(message); break;
    }
    // Always 0, even for a failed or unknown command; the outcome is told only in the printed
    // report.
    return 0;
}
