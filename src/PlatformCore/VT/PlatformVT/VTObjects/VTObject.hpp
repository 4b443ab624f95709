#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "MessageLibrary/VTRect.hpp"
#include "VTObjects/VTObjectTypes.hpp"

class VTGALWin32;
class VTMessage;
class VTObjectPool;
class VTScreenItemList;
class VTDisplayable;

// A macro bound to an event of its object.
struct VTMacroRef {
    std::uint8_t eventId = 255;
    std::uint8_t macroId = 255;
};

// A child entry of a parent: the child's id and its position relative to the
// parent's top-left corner.
struct VTObjectRef {
    std::uint16_t objectId = 0xFFFF;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// The objects visited on the way down during the graph check, each packed as
// pool id << 16 | object id.
struct VTGraphPath {
    std::array<std::uint32_t, kVTGraphPathSize> entries{};
    std::uint32_t depth = 0;
    // Parents whose subtree passed, with the allowed types they were checked
    // against and the deepest depth they passed at: a subtree listed many
    // times is walked once, so a pool that names one container in many
    // places cannot make the check take forever.
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint32_t> passed;

    bool Holds(std::uint32_t packed) const;
};

// One step of a walk down children and pointers (rendering, searching): a
// walk deeper than an accepted pool can nest is a cycle, and one walk visits
// a bounded number of objects; TooDeep tells the step to stop instead of
// overflowing the thread's stack.
class VTWalkGuard {
public:
    VTWalkGuard();
    ~VTWalkGuard();
    VTWalkGuard(const VTWalkGuard&) = delete;
    VTWalkGuard& operator=(const VTWalkGuard&) = delete;
    bool TooDeep() const;
};

// Base of every object of a pool. Commands reach an object twice: a
// first-stage check (PreProcessMessage) that may answer at once, and the
// second-stage change (ProcessMessage).
class VTObject {
public:
    static constexpr std::uint16_t kNoId = 0xFFFF;

    VTObject() = default;
    VTObject(const VTObject&) = default;
    VTObject& operator=(const VTObject&) = default;
    virtual ~VTObject() = default;

    virtual std::uint8_t GetType() const { return VT_TYPE_NONE; }
    virtual void SetPool(VTObjectPool* pool) { m_pool = pool; }
    virtual VTObject* GetSelf() { return this; }
    virtual std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message);
    virtual std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message);
    virtual std::uint32_t PreProcessMessage(const VTMessage& message);
    virtual std::uint32_t ProcessMessage(const VTMessage& message);
    // Writes the stored record body; the caller sizes the buffer with
    // GetSerializedSize. Answers the bytes written.
    virtual std::uint32_t Emit(std::uint8_t* buffer);
    virtual std::uint32_t WriteVTPCommands(std::uint8_t* buffer);
    // Reads the record body, advancing cursor and remaining.
    virtual std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining);
    virtual void OnChange(std::uint32_t flags);
    virtual bool IsSelectable() const { return false; }
    virtual std::uint32_t OnEnterPress() { return 0; }
    virtual std::uint32_t OnEnterRelease() { return 0; }
    virtual std::uint32_t OnInputHook() { return 0; }
    virtual std::uint32_t OnEsc() { return 0; }
    virtual void OnEvent(std::uint8_t /*eventId*/) {}
    // 0: the object is not stored.
    virtual std::uint32_t GetSerializedSize() const { return 0; }
    virtual std::uint32_t GetVTPCommandsSize() const { return 0; }
    virtual std::uint32_t SendMessage(VTMessage& message);
    virtual bool FindObjectPosition(std::uint16_t /*objectId*/, std::int32_t& /*x*/, std::int32_t& /*y*/)
    {
        return false;
    }
    virtual bool IsDisplayable() const { return false; }
    virtual bool UsesObject(std::uint16_t /*objectId*/) const { return false; }
    virtual std::uint32_t CheckReferences() { return 0; }
    virtual std::uint64_t GetAllowedChildTypes() const { return 0; }
    virtual std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed);
    virtual std::uint32_t GetPoolObjRef() const;
    virtual std::uint16_t GetPoolId() const;

    std::uint16_t GetObjectId() const { return m_objectId; }
    void SetObjectId(std::uint16_t id) { m_objectId = id; }
    VTObjectPool* GetPool() const { return m_pool; }
    bool IsStored() const { return m_stored; }
    void SetStored(bool stored) { m_stored = stored; }

    // Copies n bytes of a record. Fails with VT_RESULT_NO_MEMORY when fewer
    // remain; remaining then drops to 0 (never wraps), so later reads of the
    // same short record fail too.
    static std::uint32_t ReadBytes(const std::uint8_t*& cursor, std::uint32_t& remaining, void* destination,
                                   std::uint32_t n);

protected:
    // Attribute routines. Check forms: 0 for the stored value, an error, or
    // VT_RESULT_SECOND_STAGE. Set forms: 0 or an error; changed tells whether
    // the value was stored, so the caller redraws and raises its event.
    static bool ColourFitsDepth(std::uint8_t colour);
    static std::uint32_t CheckColour(std::uint8_t current, std::uint8_t value);
    static std::uint32_t SetColour(std::uint8_t& field, std::uint8_t value, bool& changed);
    std::uint32_t CheckObjectReference(std::uint16_t current, std::uint16_t value, std::uint8_t type,
                                       bool allowNone) const;
    std::uint32_t SetObjectReference(std::uint16_t& field, std::uint16_t value, std::uint8_t type, bool allowNone,
                                     bool& changed) const;
    static std::uint32_t CheckByteBound(std::uint8_t current, std::uint8_t value, std::uint8_t bound);
    static std::uint32_t SetByteBound(std::uint8_t& field, std::uint8_t value, std::uint8_t bound, bool& changed);
    static std::uint32_t SetWordBound(std::uint16_t& field, std::uint16_t value, std::uint16_t bound,
                                      bool& changed);
    static std::uint32_t SetBlock(void* field, const void* value, std::uint32_t n, bool& changed);
    template <typename T> static std::uint32_t SetPlain(T& field, T value, bool& changed)
    {
        changed = field != value;
        if (changed)
            field = value;
        return 0;
    }

private:
    std::uint16_t m_objectId = kNoId;
    VTObjectPool* m_pool = nullptr;
    bool m_stored = true;
};

// Objects that run macros on their events.
class VTObjectWithMacros : public VTObject {
public:
    VTObjectWithMacros() = default;
    VTObjectWithMacros(const VTObjectWithMacros& other);
    VTObjectWithMacros& operator=(const VTObjectWithMacros& other);

    // The macro list: event id and macro id per entry (the record's count
    // byte is the concrete class's to write).
    std::uint32_t Emit(std::uint8_t* buffer) override;
    void OnEvent(std::uint8_t eventId) override;
    // Macro count × 2, and the count byte.
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed) override;

    std::uint8_t GetMacroCount() const { return m_macroCount; }
    void SetMacroCount(std::uint8_t count) { m_macroCount = count; }
    const std::vector<std::unique_ptr<VTMacroRef>>& GetMacros() const { return m_macros; }
    std::uint32_t ParseMacros(const std::uint8_t*& cursor, std::uint32_t& remaining);
    // Binds a macro at run time; the new count, modulo 256.
    std::uint8_t AddMacro(std::uint8_t eventId, std::uint8_t macroId);

protected:
    std::uint32_t EmitMacros(std::uint8_t* buffer) const;
    std::uint32_t CheckMacros() const;

private:
    std::uint8_t m_macroCount = 0;
    // Pointers, so that a reference keeps its identity while a macro runs
    // and binds further ones: the once-per-chain rule tells references apart.
    std::vector<std::unique_ptr<VTMacroRef>> m_macros;
};

// Objects that can be shown: a size, a background colour and a label.
class VTDisplayable : public VTObjectWithMacros {
public:
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    // Width and height.
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t WriteVTPCommands(std::uint8_t* buffer) override;
    std::uint32_t GetVTPCommandsSize() const override;
    bool FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y) override;
    // Final: it is what lets the pool cast without a run-time type check.
    bool IsDisplayable() const final { return true; }

    // The size without a change notice, for objects an internal pool draws
    // at sizes of the moment (the drop-down's frame and scroll bar).
    void SetRenderSize(std::uint16_t width, std::uint16_t height) { SetSize(width, height); }
    virtual std::uint16_t GetWidth() const { return m_width; }
    virtual std::uint16_t GetHeight() const { return m_height; }
    virtual std::uint32_t CheckBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t SetBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t CheckSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual void SetSelected(bool selected);
    virtual void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                        bool selectableContext);
    virtual bool IsEnabled(std::uint32_t /*region*/) { return true; }
    virtual void Draw(VTGALWin32& /*surface*/, std::int32_t /*x*/, std::int32_t /*y*/) {}
    virtual void AddDitherItem(const VTRect& rect, VTScreenItemList& list);
    virtual void AddBlendItem(const VTRect& rect, VTScreenItemList& list);
    virtual VTObject* GetLabelVariable() const;
    virtual std::uint32_t CheckLabelVariable(std::uint16_t id);
    virtual std::uint32_t SetLabelVariable(std::uint16_t id);

    std::uint8_t GetBackgroundColour() const { return m_backgroundColour; }
    // The colour alone, without the change notice and event of
    // SetBackgroundColour: for a mask the terminal draws behind or beside
    // another in that one's colour during a render pass.
    void StoreBackgroundColour(std::uint8_t colour) { m_backgroundColour = colour; }
    bool IsSelected() const { return m_selected != 0; }
    std::uint16_t GetLabelVariableId() const { return m_labelVariableId; }

protected:
    void SetSize(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
    }
    // Render's own screen item, of the given size.
    void AddScreenItem(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                       bool selectableContext, std::uint16_t width, std::uint16_t height);
    // The selected flag alone, without the events SetSelected raises.
    void StoreSelected(bool selected) { m_selected = selected ? 1 : 0; }

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_backgroundColour = 0;
    std::uint8_t m_selected = 0;
    std::uint16_t m_labelVariableId = kNoId;
};

// Objects with children placed relative to themselves.
class VTParent : public VTDisplayable {
public:
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    // The children: id, x, y per entry.
    std::uint32_t Emit(std::uint8_t* buffer) override;
    // Declared child count × 6, and the count byte.
    std::uint32_t GetSerializedSize() const override;
    bool FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y) override;
    std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed) override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;

    virtual std::uint32_t CheckChangeChildLocation(std::uint16_t childId, std::uint8_t dx, std::uint8_t dy);
    virtual std::uint32_t ChangeChildLocation(std::uint16_t childId, std::uint8_t dx, std::uint8_t dy);
    virtual std::uint32_t CheckChangeChildPosition(std::uint16_t childId, std::int16_t x, std::int16_t y);
    virtual std::uint32_t ChangeChildPosition(std::uint16_t childId, std::int16_t x, std::int16_t y);
    virtual std::uint32_t CheckChangeChildX(std::uint16_t childId, std::int16_t x);
    virtual std::uint32_t ChangeChildX(std::uint16_t childId, std::int16_t x);
    virtual std::uint32_t CheckChangeChildY(std::uint16_t childId, std::int16_t y);
    virtual std::uint32_t ChangeChildY(std::uint16_t childId, std::int16_t y);
    virtual bool AllChildrenExist() const;
    virtual void RenderChildren(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                                bool selectableContext);
    virtual void InvalidateChild(const VTObjectRef& entry);
    // A soft key mask's shortcut flag: its keys 6 to 10 show the shortcut
    // key regions.
    virtual bool HasShortcutFlag() const { return false; }

    const std::vector<VTObjectRef>& GetChildren() const { return m_children; }
    std::uint32_t GetDeclaredChildCount() const { return m_declaredChildCount; }
    void SetDeclaredChildCount(std::uint32_t count) { m_declaredChildCount = count; }
    std::uint32_t ParseChildren(const std::uint8_t*& cursor, std::uint32_t& remaining);
    // Children added in code (internal pools, tests).
    void AddChild(std::uint16_t objectId, std::int16_t x, std::int16_t y);

private:
    // Moves every entry of the child that exists; false when none matched.
    template <typename Move> bool MoveChild(std::uint16_t childId, Move move);
    bool ListsExistingChild(std::uint16_t childId) const;
    bool ChildCommand(const VTMessage& message, bool firstStage, std::uint32_t& result);

    std::vector<VTObjectRef> m_children;
    std::uint32_t m_declaredChildCount = 0;
};

// A record of an unknown type: kept so the pool can name it, never valid.
class VTInvalidObject : public VTObject {
public:
    std::uint32_t CheckReferences() override { return VT_RESULT_POOL_ERROR; }
};

// The process-wide macro chain starts idle; tests put it back between cases.
void VTMacroResetStateForTest();
