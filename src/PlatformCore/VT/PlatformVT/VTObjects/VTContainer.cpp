/*
 * Reads, writes and runs a container: its record in the pool, its hidden flag and, where the group
 * flag is set, its opening and closing. A message passes PreProcessMessage, which validates, then
 * ProcessMessage, which applies the change and reports the area to redraw. Closing a group leaves
 * a focus request that the next completed Render turns into a focus change. Hiding depends on
 * order, since the position lookup answers for the children only while the hidden flag is still
 * clear.
 */
#include "VTObjects/VTContainer.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {
constexpr std::uint8_t kErrorHidden = 11;
// A container draws no background of its own.
constexpr std::uint8_t kNoBackground = 255;
// A 4-byte length followed by an 8-byte message. GetVTPCommandsSize counts this much for the
// record WriteVTPCommands adds.
constexpr std::uint32_t kVTPRecordSize = 12;
} // namespace

std::uint32_t VTContainer::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t childCount = 0;
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(height);
    reader.Read(m_hidden);
    reader.Read(childCount);
    reader.Read(macroCount);
    SetSize(width, height);
    StoreBackgroundColour(kNoBackground);
    SetDeclaredChildCount(childCount);
    SetMacroCount(macroCount);
    // The head fields are stored before this test, so after a short record they hold unreliable
    // values. The lists are not parsed then, because their counts come from the same head.
    if (reader.Failed())
        return reader.Result();
    const std::uint32_t result = ParseChildren(cursor, remaining);
    return result != 0 ? result : ParseMacros(cursor, remaining);
}

std::uint32_t VTContainer::GetSerializedSize() const
{
    return 8 + VTParent::GetSerializedSize() + VTObjectWithMacros::GetSerializedSize();
}

std::uint32_t VTContainer::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetWidth());
    writer.Write(GetHeight());
    writer.Write(m_hidden);
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Write(GetMacroCount());
    writer.Skip(VTParent::Emit(writer.At()));
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

std::uint32_t VTContainer::WriteVTPCommands(std::uint8_t* buffer)
{
    std::uint32_t written = VTParent::WriteVTPCommands(buffer);
    // The test must match the one in GetVTPCommandsSize, or the announced size and the bytes
    // written drift apart.
    if (m_group == 0)
        return written;
    VTRecordWriter writer(buffer + written);
    // The length 8 goes out as two 16-bit halves, low half first. The message is 1 + 2 + 1 + 1 + 2
    // + 1 = 8 bytes, so the record takes 12.
    writer.Write(std::uint16_t{8});
    writer.Write(std::uint16_t{0});
    writer.Write(std::uint8_t{VT_FUNC_CHANGE_ATTRIBUTE});
    writer.Write(GetObjectId());
    writer.Write(kAttributeGroup);
    writer.Write(std::uint8_t{1});
    writer.Write(std::uint16_t{0xFFFF});
    writer.Write(std::uint8_t{0xFF});
    return written + writer.Written();
}

std::uint32_t VTContainer::GetVTPCommandsSize() const
{
    return VTParent::GetVTPCommandsSize() + (m_group != 0 ? kVTPRecordSize : 0);
}

std::uint32_t VTContainer::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case kAttributeGroup:
        return value > 1 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    case kAttributeGroupCommand:
        // Values 0 to 4 are accepted here and deferred; SetAttribute tests the range again before
        // it acts.
        return value > kGroupClose ? VT_RESULT_INVALID_VALUE : VT_RESULT_DEFER;
    default:
        // Answered without error; nothing changes.
        return VT_RESULT_SECOND_STAGE;
    }
}

std::uint32_t VTContainer::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint8_t value = message.GetUCHAR(4);
    switch (attributeId) {
    case kAttributeGroup:
        return SetGroupFlag(value);
    case kAttributeGroupCommand: {
        if (value > kGroupClose)
            return VT_RESULT_INVALID_VALUE | VT_RESULT_RESPOND;
        // Commands 0 to 3 are the pool's to carry out, and without a pool they fail. Both outcomes
        // carry the respond flag, so the result is combined rather than replaced.
        if (value < kGroupClose) {
            VTObjectPool* pool = GetPool();
            const std::uint32_t result = pool != nullptr ? pool->OnContainerCommand(this, value) : VT_RESULT_OTHER_ERROR;
            return result | VT_RESULT_RESPOND;
        }
        // Set before the redraw is requested, so that the Render which follows finds it and moves
        // the focus.
        m_focusRequest = 1;
        OnChange(VT_CHANGE_NEW_AREA);
        if (VTObjectServices* services = VTGetObjectServices())
            services->CloseGroupsFrom(Self());
        return VT_RESULT_RESPOND;
    }
    default:
        return 0;
    }
}

std::uint32_t VTContainer::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_HIDE_SHOW:
        return message.GetUCHAR(3) > 1 ? VT_RESULT_INVALID_VALUE : CheckHideShow();
    case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
        // Refused in both stages, since the background is fixed when the record is parsed.
        return VT_RESULT_OTHER_ERROR;
    default:
        return VTParent::PreProcessMessage(message);
    }
}

std::uint32_t VTContainer::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case VT_FUNC_HIDE_SHOW: {
        const std::uint8_t flag = message.GetUCHAR(3);
        return flag > 1 ? VT_RESULT_INVALID_VALUE : SetShown(flag == 1);
    }
    case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
        return VT_RESULT_OTHER_ERROR;
    default:
        return VTParent::ProcessMessage(message);
    }
}

std::uint32_t VTContainer::SetGroupFlag(std::uint8_t flag)
{
    if (flag > 1)
        return VT_RESULT_INVALID_VALUE;
    // Setting the flag to the value it already has succeeds without a redraw.
    if (flag != m_group) {
        m_group = flag;
        OnChange(VT_CHANGE_NEW_AREA);
    }
    return 0;
}

bool VTContainer::HoldsCursor()
{
    VTObjectServices* services = VTGetObjectServices();
    VTObjectPool* pool = GetPool();
    // A null services pointer gives false, which is why SetShown can use the services unchecked
    // once this method has returned true.
    if (services == nullptr || pool == nullptr || services->GetActivePoolId() != GetPoolId())
        return false;
    const std::uint16_t focus = pool->GetFocusObjectId();
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The container having the focus itself does not count; the focus must be on something found
    // inside it. The lookup finds nothing once m_hidden is set.
    return focus != kNoId && focus != GetObjectId() && FindObjectPosition(focus, x, y);
}

// While hidden the container has no place on the screen to be found by, so
// the screen cannot tell whether showing it concerns what is drawn, nor
// which area to paint: the whole screen is drawn again.
void VTContainer::RedrawOnceShown()
{
    VTObjectServices* services = VTGetObjectServices();
    const VTObjectPool* pool = GetPool();
    // Nothing is repainted while the pool is still being transferred.
    if (services != nullptr && pool != nullptr && !pool->IsInTransfer())
        services->Invalidate(VT_CHANGE_FULL_REDRAW);
}

std::uint32_t VTContainer::SetShown(bool shown)
{
    const std::uint8_t hidden = shown ? 0 : 1;
    if (hidden != m_hidden) {
        if (hidden != 0) {
            // The old area and the cursor test both come before m_hidden changes. With the flag
            // set first, HoldsCursor would answer false and an operator input inside the container
            // would stay open.
            OnChange(VT_CHANGE_OLD_AREA);
            if (HoldsCursor())
                VTGetObjectServices()->CloseOperatorInput();
        }
        m_hidden = hidden;
        if (hidden != 0)
            OnChange(VT_CHANGE_NEW_AREA);
        else
            RedrawOnceShown();
    }
    // Raised even when the container was already in the requested state.
    OnEvent(shown ? VT_EVENT_ON_SHOW : VT_EVENT_ON_HIDE);
    return 0;
}

std::uint32_t VTContainer::OnEnterRelease()
{
    // Drops a request left by an earlier close, which would otherwise force the focus at the next
    // render.
    m_focusRequest = 0;
    OnChange(VT_CHANGE_NEW_AREA);
    if (VTObjectServices* services = VTGetObjectServices())
        services->OpenGroup(Self());
    return 0;
}

bool VTContainer::FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y)
{
    // A hidden container reports its children as not found, as they have no place on the screen.
    return m_hidden == 0 && VTParent::FindObjectPosition(objectId, x, y);
}

std::uint32_t VTContainer::CheckReferences()
{
    // Parse stores the byte as received, so a value such as 2 is caught here. Without a pool the
    // error is not recorded, but the result is still invalid.
    if (m_hidden <= 1)
        return 0;
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), VT_TYPE_CONTAINER, kErrorHidden);
    return VT_RESULT_INVALID_VALUE;
}

std::uint64_t VTContainer::GetAllowedChildTypes() const
{
    return VTTypeBit(0) | VTTypeBit(3) | VTTypeBits(6, 20) | VTTypeBit(27) | VTTypeBits(31, 33);
}

void VTContainer::Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                         bool selectableContext)
{
    // Returning here keeps a pending focus request for a later render.
    if (m_hidden != 0 || clip.IsEmpty())
        return;
    VTObjectServices* services = VTGetObjectServices();
    const bool newest = services != nullptr && services->IsNewestOpenGroup(Self());
    // A closed group is one selectable item; the open one lets its children
    // be selected.
    m_renderSelectable = selectableContext && m_group != 0 && !newest;
    VTDisplayable::Render(clip, list, x, y, selectableContext);
    // In a selectable context the children are selectable unless this is a closed group, which
    // takes the selection itself. Elsewhere they are selectable only inside the newest open group.
    // A plain container therefore passes its context on unchanged.
    const bool childContext = selectableContext ? !m_renderSelectable : (m_group != 0 && newest);
    VTRect own(x, y, GetWidth(), GetHeight());
    // Children are cut off at the container's own edges as well as at the caller's clip.
    own.Intersect(clip);
    RenderChildren(own, list, x, y, childContext);
    if (m_focusRequest != 0) {
        // Cleared before the focus moves, so one request acts once. It is also used up when there
        // are no services or the open group has no children.
        m_focusRequest = 0;
        if (services != nullptr) {
            const auto& children = GetChildren();
            if (!newest)
                services->ForceFocus(Self());
            else if (!children.empty())
                services->ForceFocus(VTPoolObjRef(GetPoolId(), children.front().objectId));
        }
    }
}
