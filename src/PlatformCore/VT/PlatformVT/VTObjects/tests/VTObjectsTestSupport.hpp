/*
 * Lets tests run pool objects with no server behind them. Building the services object installs it
 * for the whole process, so a call an object makes through the services ends up in a vector,
 * counter or flag which the test reads afterwards, and the answers come from public fields which
 * the test sets beforehand. Helpers build records and command bytes, feed them to a pool and
 * return its results. Objects and macros made here log the events they see. The fixture joins
 * these parts and clears the state that outlives a single test, such as the pressed button and the
 * open drop-down.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"

namespace vtobjects_test {

// Stands in for the server: records what the objects ask of it.
class FakeServices : public VTObjectServices {
public:
    // There is one slot for the installed services, so keep one instance alive at a time. A second
    // one would take the slot over, and destroying either of them leaves it null.
    FakeServices() { VTSetObjectServices(this); }
    ~FakeServices() override { VTSetObjectServices(nullptr); }

    void Invalidate(std::uint32_t flags) override { invalidations.push_back(flags); }
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override
    {
        // Looked up with find, since operator[] would add a null entry for an unknown id, and the
        // loops over pools dereference what they meet.
        auto it = pools.find(poolId);
        return it == pools.end() ? nullptr : it->second;
    }
    void SendMessage(VTMessage& message) override
    {
        // sentTo and sent grow together, so entry i of one belongs to entry i of the other. The
        // bytes are copied out, so a test can read them after the caller's message is gone.
        sentTo.push_back(message.GetSource());
        const std::uint8_t* bytes = message.GetBuffer();
        sent.emplace_back(bytes, bytes + message.GetMessageLength());
    }
    std::uint32_t SendNack(std::uint32_t pgn, std::uint32_t nodeHandle) override
    {
        nacks.push_back({pgn, nodeHandle});
        return 0;
    }
    void ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t) override
    {
        activePoolChanges.push_back({reason, poolId});
        // Later calls of GetActivePoolId see the switch at once, as no server is there to carry it
        // out. activeMask stays as the test left it.
        activePool = poolId;
    }
    // As the server: ending input with its regions closes the menu too.
    void EndOperatorInput(std::uint32_t flag) override
    {
        ++inputEnds;
        if (flag != 0)
            menuMode = false;
    }
    void MatchWorkingSetMembers() override { ++memberMatches; }
    // The one flag shown answers this and the other questions about being on screen, so a test
    // hides an object by clearing it once.
    bool InvalidateUsersOf(const VTPoolObjRef&) override { return shown; }
    bool IsObjectShown(const VTPoolObjRef&) override { return shown; }
    bool InvalidateItemsOf(const VTPoolObjRef&) override { return shown; }
    void InvalidateNewItemsOf(const VTPoolObjRef&) override {}
    bool InvalidateChildArea(const VTPoolObjRef&, const VTRect& relative) override
    {
        // Recorded even while shown is false: the return value tells the object whether it was
        // visible, the vector tells the test that it asked.
        childAreas.push_back(relative);
        return shown;
    }
    void HideKeyboard() override { ++keyboardHides; }
    void ClosePad() override { ++padCloses; }
    void PlayEnterClick() override { ++clicks; }
    bool LayoutShowsActiveMaskIn(std::uint32_t) override { return layoutShowsMask; }
    std::uint16_t GetActivePoolId() override { return activePool; }
    std::uint16_t GetActiveMaskId() override { return activeMask; }
    void PublishActivePoolInfo() override { ++publications; }
    void SendChangeActiveMask(std::uint16_t poolId) override { changeActiveMaskSentTo.push_back(poolId); }
    void CloseOperatorInput() override { ++inputCloses; }
    void PushActiveAlarmMask(std::uint16_t poolId, std::uint16_t maskId) override
    {
        alarmPushes.push_back({poolId, maskId});
    }
    std::uint16_t AckActiveAlarmMask(std::uint16_t poolId) override
    {
        alarmAcks.push_back(poolId);
        return 0xFFFF;
    }
    void ReleaseHeldButton() override { ++heldButtonReleases; }
    void ForceFocus(const VTPoolObjRef& object) override { forcedFocus.push_back(object); }
    void SetFocus(const VTPoolObjRef& object, bool byOperator) override { setFocus.push_back({object, byOperator}); }
    // Opening or closing a group does not move newestGroup. A test that needs a container to count
    // as the newest assigns it itself.
    bool IsNewestOpenGroup(const VTPoolObjRef& container) override { return container == newestGroup; }
    void OpenGroup(const VTPoolObjRef& container) override { openedGroups.push_back(container); }
    void CloseGroupsFrom(const VTPoolObjRef& container) override { closedGroups.push_back(container); }
    void GetShortcutRegions(std::vector<VTShortcutRegion>& out) override { out = regions; }
    bool IsMenuMode() override { return menuMode; }
    bool IsLayoutManagerActive() override { return layoutActive; }
    void RefreshLayout() override { ++layoutRefreshes; }
    void OnMaskSizeChanged(std::uint16_t, std::uint16_t maskId) override { resizedMasks.push_back(maskId); }
    bool AddFlashingObject(std::uint16_t poolId, std::uint16_t objectId) override
    {
        // A set, so adding an object twice leaves one entry and still answers true. Removal
        // answers true only if the object was in it.
        flashing.insert(VTPoolObjRef(poolId, objectId));
        return true;
    }
    bool RemoveFlashingObject(std::uint16_t poolId, std::uint16_t objectId) override
    {
        return flashing.erase(VTPoolObjRef(poolId, objectId)) != 0;
    }
    std::uint8_t GetFontStyleMask() override { return fontStyleMask; }
    std::int32_t GetDecimalFormat() override { return decimalFormat; }
    bool IsKeyboardOpen() override { return keyboardOpen; }
    bool IsNumberPadOpen() override { return padOpen; }
    void OpenNumberPad(const VTPoolObjRef& object) override { padRequests.push_back(object); }
    void SetNumberEditActive(bool active) override { numberEditActive = active; }
    bool IsTouchMode() override { return touchMode; }
    // Both conditions have to hold. OpenKeyboard below notes the object but leaves keyboardOpen
    // alone, so a test sets that flag to act as if the keyboard had come up.
    bool IsKeyboardEditing(const VTPoolObjRef& object) override { return keyboardOpen && keyboardFor == object; }
    void OpenKeyboard(const VTPoolObjRef& object) override
    {
        keyboardRequests.push_back(object);
        keyboardFor = object;
    }
    void CloseMenu() override { ++menuCloses; }
    bool IsMenuOpen() override { return menuOpen; }
    bool GetItemRect(const VTPoolObjRef& object, VTRect& rect) override
    {
        auto it = itemRects.find(object);
        // Without an entry the caller's rectangle is left as it was, so the result has to be
        // checked before the rectangle is used.
        if (it == itemRects.end())
            return false;
        rect = it->second;
        return true;
    }
    void OnKeyShortcutChanged(const VTPoolObjRef& key) override { shortcutKeys.push_back(key); }
    void PlayToneForNode(std::uint8_t activations, std::uint16_t frequency, std::uint16_t onTime, std::uint16_t offTime,
                         std::uint8_t node) override
    {
        // The values are matched to Tone by position and its order differs from the parameters:
        // node comes third there but last here. Keep the two in step, since a swap of the integer
        // fields can still compile.
        tones.push_back({activations, frequency, node, onTime, offTime});
    }
    void SetNodeVolume(std::uint8_t volume, std::uint8_t node) override { volumes.push_back({volume, node}); }
    void GetRegions(std::vector<VTRegion*>& out) override { out = screenRegions; }
    void SendMessageOnCAN(VTMessage& message) override
    {
        busSentTo.push_back(message.GetSource());
        const std::uint8_t* bytes = message.GetBuffer();
        busSent.emplace_back(bytes, bytes + message.GetMessageLength());
    }
    void ShowNextHomePage() override { ++nextHomePages; }
    void ShowSettingsMainPage() override { ++settingsMainPages; }
    void ToggleDayNight() override { ++dayNightToggles; }
    void SetDimMode(bool on, bool immediate) override { dimRequests.push_back({on, immediate}); }
    std::uint16_t GetAuxStatusIcon() override { return auxStatusIcon; }
    bool IsInAutomatedTestMode() override { return testMode; }
    void SetPageIndicator(std::uint8_t position, std::uint8_t count) override { pageIndicator = {position, count}; }
    bool HasAlarms() override { return alarms; }
    std::string GetPoolName(const VTObjectPool& pool) override
    {
        auto it = poolNames.find(pool.GetPoolIdValue());
        // A pool without a stored name gets the name the base class works out.
        return it != poolNames.end() ? it->second : VTObjectServices::GetPoolName(pool);
    }
    VTObjectPool* FindPoolByName(const std::string& name) override
    {
        // Compares the names GetPoolName gives, so stored names count too. The map is walked by
        // ascending id, so of two pools with the same name the one with the lower id is found.
        for (const auto& [id, pool] : pools)
            if (GetPoolName(*pool) == name)
                return pool;
        return nullptr;
    }
    void GetPools(std::vector<VTObjectPool*>& out) override
    {
        out.clear();
        for (const auto& [id, pool] : pools)
            out.push_back(pool);
    }
    bool GetPoolNode(std::uint16_t poolId, VTPoolNode& node) override
    {
        auto it = poolBuses.find(poolId);
        if (it == poolBuses.end())
            return false;
        // Only the bus is filled in; the node's other fields keep what the caller put there.
        node.bus = it->second;
        return true;
    }
    void RememberReturnPool(std::uint16_t poolId) override { returnPools.push_back(poolId); }
    void PaintItems(VTGALWin32& surface, VTScreenItemList& items) override
    {
        // Counted before the hook is tested, so a preview shows up even when no paint function is
        // set. Calling an empty std::function would throw.
        ++previewPaints;
        if (paint)
            paint(surface, items);
    }

    bool shown = true;
    bool layoutShowsMask = false;
    // Plain pointers which nothing here deletes: the test owns the pools and keeps them alive as
    // long as objects may look them up.
    std::map<std::uint16_t, VTObjectPool*> pools;
    std::vector<std::uint32_t> invalidations;
    std::vector<std::uint32_t> sentTo;
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nacks;
    std::vector<VTRect> childAreas;
    int memberMatches = 0;
    int keyboardHides = 0;
    int padCloses = 0;
    int clicks = 0;

    std::uint16_t activePool = 0xFFFF;
    std::uint16_t activeMask = 0xFFFF;
    bool menuMode = false;
    bool layoutActive = false;
    VTPoolObjRef newestGroup;
    std::vector<VTShortcutRegion> regions;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> activePoolChanges;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> alarmPushes;
    std::vector<std::uint16_t> alarmAcks;
    std::vector<std::uint16_t> changeActiveMaskSentTo;
    std::vector<VTPoolObjRef> forcedFocus;
    std::vector<std::pair<VTPoolObjRef, bool>> setFocus;
    std::vector<VTPoolObjRef> openedGroups;
    std::vector<VTPoolObjRef> closedGroups;
    std::vector<std::uint16_t> resizedMasks;
    std::set<VTPoolObjRef> flashing;
    std::uint8_t fontStyleMask = 0x7F;
    std::int32_t decimalFormat = 1;
    bool keyboardOpen = false;
    VTPoolObjRef keyboardFor;
    std::vector<VTPoolObjRef> keyboardRequests;
    bool padOpen = false;
    std::vector<VTPoolObjRef> padRequests;
    bool numberEditActive = false;
    bool touchMode = false;
    int menuCloses = 0;
    bool menuOpen = false;
    // The screen manager's items: the first item's rectangle of each object.
    std::map<VTPoolObjRef, VTRect> itemRects;
    std::vector<VTPoolObjRef> shortcutKeys;
    // Filled by position in PlayToneForNode, so a change of the field order has to be made there
    // as well.
    struct Tone {
        std::uint8_t activations;
        std::uint16_t frequency;
        std::uint8_t node;
        std::uint16_t onTime;
        std::uint16_t offTime;
    };
    std::vector<Tone> tones;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> volumes;
    int inputEnds = 0;
    int inputCloses = 0;
    int publications = 0;
    int heldButtonReleases = 0;
    int layoutRefreshes = 0;
    // The proprietary regions' and the layout manager's.
    std::vector<VTRegion*> screenRegions;
    std::vector<std::uint32_t> busSentTo;
    std::vector<std::vector<std::uint8_t>> busSent;
    int nextHomePages = 0;
    int settingsMainPages = 0;
    int dayNightToggles = 0;
    std::vector<std::pair<bool, bool>> dimRequests;
    std::uint16_t auxStatusIcon = 0xFFFF;
    bool testMode = false;
    std::pair<std::uint8_t, std::uint8_t> pageIndicator{0, 0};
    bool alarms = false;
    std::map<std::uint16_t, std::uint32_t> poolBuses;
    // The stored names of bus pools, which come from the node table.
    std::map<std::uint16_t, std::string> poolNames;
    std::vector<std::uint16_t> returnPools;
    int previewPaints = 0;
    std::function<void(VTGALWin32&, VTScreenItemList&)> paint;
};

// Events an object raised, in order, besides running its macros.
template <typename Base> class Recording : public Base {
public:
    // The type is a constructor argument, so one class can pose as any object type without having
    // that type's behaviour.
    explicit Recording(std::uint8_t type) : m_type(type) {}
    std::uint8_t GetType() const override { return m_type; }
    void OnEvent(std::uint8_t eventId) override
    {
        // Noted before the base class handles it, because the macros run there can raise further
        // events. Those then follow in the vector, in the order they were raised.
        events.push_back(eventId);
        Base::OnEvent(eventId);
    }
    // SetSize belongs to a base that depends on the template parameter, so the name is not found
    // without this->.
    void SetSizeForTest(std::uint16_t width, std::uint16_t height) { this->SetSize(width, height); }
    std::vector<std::uint8_t> events;

private:
    std::uint8_t m_type;
};

// The smallest object that can be drawn, for tests where the type number matters and the content
// does not.
class TestDisplayable : public Recording<VTDisplayable> {
public:
    explicit TestDisplayable(std::uint8_t type = VT_TYPE_OUTPUT_STRING) : Recording(type) {}
};

// Starts with all 64 bits of the child mask set; a test assigns allowed to narrow it.
class TestParent : public Recording<VTParent> {
public:
    explicit TestParent(std::uint8_t type = VT_TYPE_CONTAINER) : Recording(type) {}
    std::uint64_t GetAllowedChildTypes() const override { return allowed; }
    std::uint64_t allowed = ~0ull;
};

// Runs a callback where a real macro would run its commands, and reports 0. What the callback
// captures by reference has to live as long as the macro can still be executed.
class ScriptedMacro : public VTMacro {
public:
    explicit ScriptedMacro(std::function<void()> script) : m_script(std::move(script)) {}
    std::uint32_t Execute() override
    {
        m_script();
        return 0;
    }

private:
    std::function<void()> m_script;
};

// One macro per event (ids 200 + event) records the events objects raise.
class EventLog {
public:
    // Event 1 maps to macro 201 and event 29 to 229. The sum has to stay at or below 255, since
    // All() narrows it to the one byte of a macro reference.
    static constexpr std::uint16_t kFirstMacro = 200;

    // Into events, which may be shared by several pools' logs.
    EventLog(VTObjectPool& pool, std::vector<std::uint8_t>& events)
    {
        // The object itself keeps nothing: the macros put into the pool do the recording. They
        // hold a reference to the vector, which therefore has to outlive any event the pool still
        // raises.
        for (std::uint8_t event = 1; event < 30; ++event) {
            auto* macro = new ScriptedMacro([&events, event] { events.push_back(event); });
            macro->SetObjectId(static_cast<std::uint16_t>(kFirstMacro + event));
            pool.InsertObject(macro);
        }
    }
    // Every event bound to its recording macro, for a record's macro list.
    static std::vector<vtpoolwriter::MacroRef> All()
    {
        // These are references only, such as event 16 with macro 216. The pool needs an EventLog
        // of its own for the macros behind them.
        std::vector<vtpoolwriter::MacroRef> macros;
        for (std::uint8_t event = 1; event < 30; ++event)
            macros.push_back({event, static_cast<std::uint8_t>(kFirstMacro + event)});
        return macros;
    }
};

// An entry of a pool's error list, and the whole list.
inline std::uint32_t ErrorEntry(std::uint16_t id, std::uint8_t type, std::uint8_t code)
{
    // Id 10, type 5 and code 12 give 0x000A050C. The id is widened before the shift, so that ids
    // from 0x8000 up do not reach the sign bit of an int. Narrowing an entry to a byte gives the
    // code back.
    return (std::uint32_t{id} << 16) | (std::uint32_t{type} << 8) | code;
}

inline std::vector<std::uint32_t> Errors(const VTObjectPool& pool)
{
    // Collected into a vector so that a test can compare count, order and content in one
    // expectation.
    std::vector<std::uint32_t> errors;
    for (std::uint32_t i = 0; i < pool.GetErrorCount(); ++i)
        errors.push_back(pool.GetError(i));
    return errors;
}

// Parses records into the pool as one transfer message; its result.
inline std::uint32_t Load(VTObjectPool& pool, const std::vector<vtpoolwriter::Bytes>& records)
{
    // The joined bytes live until this function returns, so they are there for the whole parse.
    const vtpoolwriter::Bytes data = vtpoolwriter::Join(records);
    return pool.ParseObjects(data.data(), static_cast<std::uint32_t>(data.size()));
}

template <typename T> T* Add(VTObjectPool& pool, std::uint16_t id, T* object)
{
    // The id is set first, so the pool receives the object under its final id. The pointer comes
    // back with its own type, which saves the test a cast.
    object->SetObjectId(id);
    pool.InsertObject(object);
    return object;
}

// For handing a single message to an object or pool directly; SendBothStages below builds its own
// and uses the pool's id as the source instead of this default.
inline VTSmallMessage Message(std::vector<std::uint8_t> bytes, std::int32_t kind = VT_MSG_KIND_ECU_TO_VT,
                              std::uint32_t source = 40)
{
    VTSmallMessage message;
    message.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kind);
    message.SetSource(source);
    return message;
}

// An 8-byte message of the object commands and reports: function, object
// id, one byte, then a 32-bit value.
inline std::vector<std::uint8_t> IdCommand(std::uint8_t function, std::uint16_t id, std::uint8_t byte,
                                           std::uint32_t value)
{
    // Id and value go out low byte first: function 0xAF, id 0x0102, byte 7 and value 0x11223344
    // become AF 02 01 07 44 33 22 11.
    return {function,
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(id >> 8),
            byte,
            static_cast<std::uint8_t>(value),
            static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 24)};
}

inline std::vector<std::uint8_t> ChangeAttribute(std::uint16_t id, std::uint8_t attribute, std::uint32_t value)
{
    // The attribute number takes the single byte after the id. Attribute 210 of object 10 set to 1
    // is AF 0A 00 D2 01 00 00 00.
    return IdCommand(0xAF, id, attribute, value);
}

// A command through both stages of a pool: the second runs when the first
// passes the command on.
struct Stages {
    std::uint32_t first = 0;
    // Also 0 when the second stage did not run, so look at first before reading a 0 here as
    // success.
    std::uint32_t second = 0;
};
inline Stages SendBothStages(VTObjectPool& pool, const std::vector<std::uint8_t>& bytes)
{
    VTLargeMessage message;
    message.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), VT_MSG_KIND_ECU_TO_VT);
    message.SetSource(pool.GetObjectId());
    Stages stages;
    stages.first = pool.PreProcessMessage(message);
    // Either bit is enough to go on. A refusal such as VT_RESULT_INVALID_VALUE has neither in the
    // cases the tests expect to stop here, and the object then keeps its old state.
    if ((stages.first & (VT_RESULT_SECOND_STAGE | VT_RESULT_DEFER)) != 0)
        stages.second = pool.ProcessMessage(message);
    return stages;
}

// Every test starts from the display's defaults and an idle macro chain.
class ObjectsTest : public ::testing::Test {
protected:
    // These records belong to the process and not to the fixture, so what an earlier test left
    // pressed, open or in edit would otherwise carry over. The accessors return references, which
    // is why they can be assigned to. A fixture that overrides this has to call it.
    void SetUp() override
    {
        VTMetricsReset();
        VTMacroResetStateForTest();
        VTLastGoodObjectResetForTest();
        VTPressedButtonRecord() = VTPoolObjRef();
        VTPressedButtonState() = 0;
        VTOpenDropDownRecord() = VTPoolObjRef();
        VTNumberEditRecord() = VTPoolObjRef();
        VTNumberEdit() = VTNumberEditState();
    }
    // Cleared again at the end, so that a later test which does not use this fixture does not
    // inherit the state either.
    void TearDown() override
    {
        VTMetricsReset();
        VTPressedButtonRecord() = VTPoolObjRef();
        VTPressedButtonState() = 0;
        VTOpenDropDownRecord() = VTPoolObjRef();
        VTNumberEditRecord() = VTPoolObjRef();
        VTNumberEdit() = VTNumberEditState();
    }

    // A member of the base fixture, so it is installed before the members of a derived fixture are
    // built and goes after they are destroyed. A pool held there can reach the services for its
    // whole life.
    FakeServices services;
};

} // namespace vtobjects_test
