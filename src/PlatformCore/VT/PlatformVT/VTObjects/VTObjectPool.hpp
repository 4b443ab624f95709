#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "VTCommon/VTHash.hpp"
#include "VTObjects/VTMacro.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTShortCutSet.hpp"

class VTAuxFunction;
class VTMessage;

using VTHash = VTHashOf<VTObject>;
using VTMemberName = std::array<std::uint8_t, 8>;

// The objects of one working set, or of one of the terminal's own screens.
// Its id (the object id field) is the working set's node handle, or an
// internal pool id above the node table. The pool is its own pool.
class VTObjectPool : public VTDisplayable {
public:
    static constexpr std::uint32_t kMaxErrors = 20;
    // One bus's addresses: more member NAMEs than that cannot be real.
    static constexpr std::uint32_t kMaxMembers = 253;
    // Pointer hops a look-up follows; the graph depth of an accepted pool.
    static constexpr std::uint32_t kMaxPointerHops = kVTMaxGraphDepth;

    explicit VTObjectPool(std::uint16_t poolId = kNoId);
    ~VTObjectPool() override;
    VTObjectPool(const VTObjectPool&) = delete;
    VTObjectPool& operator=(const VTObjectPool&) = delete;

    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t OnEnterPress() override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnEsc() override;
    std::uint32_t GetSerializedSize() const override;
    // Stores the pool as the version the 7-byte label names (a blank label
    // is first replaced by the newest stored one). The previous files of
    // that version stay whole until the new ones are complete on the medium.
    // 0, VT_RESULT_STORE_FAILED (refused, or a file could not be made,
    // flushed or put in place) or VT_RESULT_NO_MEMORY (a write or a buffer
    // failed).
    std::uint32_t Emit(std::uint8_t* label) override;
    std::uint32_t SendMessage(VTMessage& message) override;
    // One object record: creates the object its type selects (replacing any
    // of the same id) and lists what went wrong against the last good object.
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    // Every object's check, in ascending id order.
    std::uint32_t CheckReferences() override;
    // Every object as the top of a graph, in ascending id order.
    std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed) override;

    virtual void Initialize() {}
    virtual void DeleteAllObjects();
    virtual std::uint32_t OnSetAudioVolume(const VTMessage& message);
    virtual void CountMaintenancePeriod() { ++m_maintenanceCounter; }
    virtual std::uint32_t SetLayoutInputFlag(std::uint8_t flag);
    virtual bool OnKeyMessage(const VTMessage& /*key*/) { return false; }
    virtual void AfterKeyPress(const VTMessage& /*key*/) {}
    virtual void CloseNotice() {}
    virtual std::uint32_t OnControlAudioSignal(const VTMessage& message);
    virtual std::uint32_t PreProcessPoolCommand(const VTMessage& message);
    virtual std::uint32_t ProcessPoolCommand(const VTMessage& message);
    // A Working Set Maintenance message from the pool's working set.
    virtual void OnWorkingSetMaintenance(std::uint32_t sourceHandle);
    virtual void Deactivate() {}
    virtual void Activate(std::uint32_t reason);
    virtual void Refresh() {}
    virtual void OnNumericValueChanged(std::uint16_t /*objectId*/) {}
    virtual void OnTick() {}
    virtual void OnSleep(bool /*sleeping*/) {}
    virtual std::uint32_t OnContainerCommand(VTObject* container, std::uint8_t value);
    // Designator pointers that name an object of this pool or its working
    // set show it once the records are in.
    virtual void RefreshDesignatorPointers();

    // --- Stored versions and pool files ---
    // The pool's folder below the versions root: "<bus>_<NAME hex>" for a
    // bus node's pool, the pool id in decimal for the terminal's own.
    void GetPoolFolder(char* buffer, std::size_t size) const;
    // The versions root, the pool's folder and the version's file name.
    std::string GetVersionFilePath(const std::uint8_t* label, const char* suffix) const;
    // True for a label that is not blank; a blank one is replaced by the
    // newest stored label, false when there is none.
    bool ResolveVersionLabel(std::uint8_t* label) const;
    // Reads a whole pool file and parses it into the pool; remembers the
    // path for the language variants and the VT+ file.
    virtual std::uint32_t LoadPoolFile(const char* path);
    // An internal pool's file on the built-in medium.
    bool LoadFromFileSys(std::int32_t kind, const char* folder, const char* file);
    // The variant "<name>.<code>.iop" of the remembered file, else the
    // English one; 0 when neither exists.
    std::uint32_t LoadLanguageFile(const char* code);
    // "<name>.vtp" beside the remembered file; the bytes consumed.
    std::uint32_t LoadVTPlusFile();
    // A VT+ file with records lies beside the remembered file. The terminal's
    // own pools ship none (or an empty one, on an older data root), and are
    // not read for it: a warning a user cannot act on helps nobody.
    bool HasVTPlusRecords() const;
    // Applies every 8-byte command of a VT+ file as if the working set had
    // sent it; the bytes consumed.
    virtual std::uint32_t LoadVTPFromFile(const char* path);
    static bool FileExists(const char* path);

    // The records of one transfer message or of a whole stored pool: parsed
    // until the bytes are used up or a record fails, whose result ends it.
    std::uint32_t ParseObjects(const std::uint8_t* buffer, std::uint32_t length);
    // The End of Object Pool checks of a bus working set's pool: references,
    // graph and the one working set, and whether every record since the last
    // checks parsed. The result is ORed into the check word.
    std::uint32_t RunEndOfPoolChecks();
    // Whether End of Object Pool keeps a pool whose checks gave that result.
    bool AcceptsEndOfPoolResult(std::uint32_t result) const;

    // Look-ups. FindObject: the entry, any type. GetObject: type 34 any; an
    // object pointer met when another type is asked for is followed (into
    // its pool) and only an object of the asked type is returned.
    VTObject* FindObject(std::uint16_t id) const { return m_objects.Find(id); }
    VTObject* GetObject(std::uint16_t id, std::uint8_t type) const;
    VTDisplayable* GetDisplayableObject(std::uint16_t id) const;
    VTObject* GetWorkingSet() const { return FindObject(m_workingSetObjectId); }
    VTObject* GetObjectOfTypes(std::uint16_t id, std::uint8_t first, std::uint8_t second) const
    {
        VTObject* object = GetObject(id, first);
        return object != nullptr ? object : GetObject(id, second);
    }
    VTMacro* GetMacro(std::uint16_t id) const;
    // Typed look-ups (GetObject with a fixed type; the two-type ones try the first type, then the second).
    VTObject* GetWorkingSetObject(std::uint16_t id) const { return GetObject(id, 0); }
    VTObject* GetAlarmMask(std::uint16_t id) const { return GetObject(id, 2); }
    VTObject* GetContainer(std::uint16_t id) const { return GetObject(id, 3); }
    VTObject* GetSoftKeyMask(std::uint16_t id) const { return GetObject(id, 4); }
    VTObject* GetKey(std::uint16_t id) const { return GetObject(id, 5); }
    VTObject* GetButton(std::uint16_t id) const { return GetObject(id, 6); }
    VTObject* GetInputBoolean(std::uint16_t id) const { return GetObject(id, 7); }
    VTObject* GetInputString(std::uint16_t id) const { return GetObject(id, 8); }
    VTObject* GetInputNumber(std::uint16_t id) const { return GetObject(id, 9); }
    VTObject* GetOutputString(std::uint16_t id) const { return GetObject(id, 11); }
    VTObject* GetOutputNumber(std::uint16_t id) const { return GetObject(id, 12); }
    VTObject* GetLine(std::uint16_t id) const { return GetObject(id, 13); }
    VTObject* GetRectangle(std::uint16_t id) const { return GetObject(id, 14); }
    VTObject* GetEllipse(std::uint16_t id) const { return GetObject(id, 15); }
    VTObject* GetPolygon(std::uint16_t id) const { return GetObject(id, 16); }
    VTObject* GetMeter(std::uint16_t id) const { return GetObject(id, 17); }
    VTObject* GetLinearBarGraph(std::uint16_t id) const { return GetObject(id, 18); }
    VTObject* GetArchedBarGraph(std::uint16_t id) const { return GetObject(id, 19); }
    VTObject* GetPictureGraphic(std::uint16_t id) const { return GetObject(id, 20); }
    VTObject* GetNumberVariable(std::uint16_t id) const { return GetObject(id, 21); }
    VTObject* GetStringVariable(std::uint16_t id) const { return GetObject(id, 22); }
    VTObject* GetFontAttributes(std::uint16_t id) const { return GetObject(id, 23); }
    VTObject* GetLineAttributes(std::uint16_t id) const { return GetObject(id, 24); }
    VTObject* GetFillAttributes(std::uint16_t id) const { return GetObject(id, 25); }
    VTObject* GetInputAttributes(std::uint16_t id) const { return GetObject(id, 26); }
    VTObject* GetAuxFunction(std::uint16_t id) const { return GetObject(id, 29); }
    VTObject* GetAuxInput(std::uint16_t id) const { return GetObject(id, 30); }
    VTObject* GetAuxFunction2(std::uint16_t id) const { return GetObject(id, 31); }
    VTObject* GetAuxInput2(std::uint16_t id) const { return GetObject(id, 32); }
    VTObject* GetMaskObject(std::uint16_t id) const { return GetObjectOfTypes(id, VT_TYPE_DATA_MASK, VT_TYPE_ALARM_MASK); }
    VTObject* GetButtonOrKey(std::uint16_t id) const { return GetObjectOfTypes(id, VT_TYPE_BUTTON, VT_TYPE_KEY); }
    VTObject* GetInputList(std::uint16_t id) const
    {
        return GetObjectOfTypes(id, VT_TYPE_INPUT_LIST, VT_TYPE_AUX_DESIGNATOR_POINTER);
    }
    VTPointer* GetObjectPointer(std::uint16_t id) const;
    std::uint32_t GetObjectIdsOfType(std::uint8_t type, std::vector<std::uint16_t>& ids) const;
    // The first unused id from start upwards, wrapping past 0xFFFE to 0;
    // 0xFFFF when every id is used.
    std::uint16_t FindFreeObjectId(std::uint16_t start) const;
    const VTHash& GetObjects() const { return m_objects; }

    // Replaces any object of the same id; the pool owns it from now on.
    void InsertObject(VTObject* object);
    void RemoveObject(std::uint16_t id) { m_objects.RemoveById(id); }

    std::uint16_t GetPoolIdValue() const { return GetObjectId(); }
    bool IsProprietaryPool() const;
    // The implement family's steering controllers bring their own warning:
    // the terminal's implement-detected warning is not shown for them.
    bool DoHideImplWarningVIVI() const;
    bool IsInputAllowed(std::uint32_t region) const;

    // Working set member NAMEs.
    std::uint32_t GetMemberCount() const { return static_cast<std::uint32_t>(m_members.size()); }
    const std::uint8_t* GetMember(std::uint32_t index) const;
    bool HasMember(const std::uint8_t name[8]) const;

    // Error list: object id << 16 | type << 8 | code per entry.
    void AddError(std::uint16_t objectId, std::uint8_t type, std::uint8_t code);
    std::uint32_t GetErrorCount() const { return m_errorCount; }
    void ClearErrors() { m_errorCount = 0; }
    std::uint32_t GetError(std::uint32_t index) const { return index < m_errorCount ? m_errors[index] : 0; }
    // "object-type-code\r\n" of one entry; empty past the list's room.
    std::string FormatError(std::uint32_t index) const;
    // Every entry in use, one line each.
    std::string FormatErrors() const;
    std::uint64_t GetCheckWord() const { return m_checkWord; }
    VTPanes& GetPanes() { return m_panes; }
    void SetCheckWord(std::uint64_t word) { m_checkWord = word; }

    // Back to empty after a time-out or Delete Object Pool. The error list,
    // check word and timed-out flag stay: they tell what went wrong.
    void Reset();

    std::uint16_t GetWorkingSetObjectId() const { return m_workingSetObjectId; }
    void SetWorkingSetObjectId(std::uint16_t id) { m_workingSetObjectId = id; }
    std::uint16_t GetFocusObjectId() const { return m_focusObjectId; }
    void SetFocusObjectId(std::uint16_t id) { m_focusObjectId = id; }
    std::uint16_t GetNumberEditObjectId() const { return m_numberEditObjectId; }
    void SetNumberEditObjectId(std::uint16_t id) { m_numberEditObjectId = id; }
    std::uint32_t GetMaintenanceCounter() const { return m_maintenanceCounter; }
    std::uint8_t GetWorkingSetCount() const { return m_workingSetCount; }
    void SetWorkingSetCount(std::uint8_t count) { m_workingSetCount = count; }
    bool IsInTransfer() const { return m_transfer != 0; }
    void SetTransferFlag(bool transfer);
    bool IsTimedOut() const { return m_timedOut != 0; }
    void SetTimedOut(bool timedOut) { m_timedOut = timedOut ? 1 : 0; }
    const std::string& GetPoolFilePath() const { return m_poolFilePath; }
    std::uint32_t GetEndOfPoolResult() const { return m_endOfPoolResult; }
    void SetEndOfPoolResult(std::uint32_t result) { m_endOfPoolResult = result; }
    // The object a refusal names: the first entry of the error list that
    // names one (the working set count's entry does not), else 0xFFFF.
    std::uint16_t FirstFaultyObject() const;
    std::uint16_t GetEndOfPoolFaultyObject() const { return m_endOfPoolFaulty; }
    void SetEndOfPoolFaultyObject(std::uint16_t id) { m_endOfPoolFaulty = id; }
    bool GetClickFlag() const { return m_clickFlag != 0; }
    void SetClickFlag(bool click) { m_clickFlag = click ? 1 : 0; }
    bool GetLayoutInputFlag() const { return m_layoutInput != 0; }
    bool IsDeferring() const { return m_deferring; }
    void SetDeferring(bool deferring) { m_deferring = deferring; }
    std::deque<std::unique_ptr<VTMessage>>& GetDeferredMessages() { return m_deferred; }
    std::uint32_t GetActivityState() const { return m_activityState; }
    void SetActivityState(std::uint32_t state) { m_activityState = state; }
    bool GetDesignatorFlag() const { return m_designator != 0; }
    void SetDesignatorFlag(bool flag) { m_designator = flag ? 1 : 0; }

protected:
    void SetPoolFilePath(std::string path) { m_poolFilePath = std::move(path); }

private:
    std::uint32_t Dispatch(const VTMessage& message, bool firstStage);
    // previousKey: the registration of the object this one replaces, 0 none.
    void RegisterAuxObject(VTAuxFunction& object, std::uint32_t previousKey);
    std::uint32_t AddMember(const VTMessage& message);
    void RefuseFrom(std::uint32_t sourceHandle);

    std::uint16_t m_workingSetObjectId = kNoId;
    VTHash m_objects;
    std::uint16_t m_focusObjectId = kNoId;
    std::uint32_t m_maintenanceCounter = 0;
    std::uint8_t m_workingSetCount = 0;
    std::uint16_t m_numberEditObjectId = kNoId;
    std::vector<VTMemberName> m_members;
    std::uint8_t m_transfer = 0;
    std::uint8_t m_timedOut = 0;
    std::uint64_t m_checkWord = 0;
    std::array<std::uint32_t, kMaxErrors> m_errors{};
    std::uint32_t m_errorCount = 0;
    std::uint8_t m_clickFlag = 1;
    bool m_deferring = false;
    std::deque<std::unique_ptr<VTMessage>> m_deferred;
    std::string m_poolFilePath;
    std::uint8_t m_layoutInput = 1;
    std::uint32_t m_endOfPoolResult = 0;
    std::uint16_t m_endOfPoolFaulty = kNoId;
    std::uint32_t m_activityState = 0;
    std::uint8_t m_designator = 0;
    // A record failed to parse since the last End of Object Pool checks.
    bool m_parseFailed = false;
    VTPanes m_panes;
};

// The last record that parsed without error, shared by every pool: it names
// where a bad record sits. (0xFFFF, 34) until one has parsed.
struct VTLastGoodObject {
    std::uint16_t objectId;
    std::uint8_t type;
};
VTLastGoodObject VTGetLastGoodObject();
void VTLastGoodObjectResetForTest();
