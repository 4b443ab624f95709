#include "OBDTool/OBDToolLists.hpp"

#include <cstdio>
#include <string>

#include "OBDTool/COBDToolVIObjects.hpp"
#include "OBDTool/OBDToolFormats.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIOutputString.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kRowFont = 4019;
constexpr std::uint8_t kRowButtonColour = 235;
constexpr std::uint16_t kActiveMark = 4304;
constexpr std::uint16_t kInactiveMark = 4305;

std::uint16_t Narrow(int value) { return static_cast<std::uint16_t>(value > 0 ? value : 0); }

VIObjectRef Ref(VIObject* object, int x, int y)
{
    return VIObjectRef(static_cast<std::int16_t>(object->GetObjectId()), static_cast<std::int16_t>(x),
                       static_cast<std::int16_t>(y));
}

VIInputButton* RowButton(VIObjectPool* pool, std::uint16_t width, std::uint16_t height, const VIChildList& children)
{
    return new OVIButton(pool, kNone, width, height, kRowButtonColour, kRowButtonColour, 0, 0, children);
}

// The visible row container the lister places: w x h, shown at creation.
VIContainer* RowContainer(VIListerDisplayEntry& entry, std::uint16_t width, std::uint16_t height,
                          const VIChildList& children)
{
    auto* row = new VIContainer(entry.GetRowPool(), kNone, width, height, 0, children);
    entry.SetRowContainer(row);
    return row;
}

std::uint32_t HideRowContainer(VIListerDisplayEntry& entry)
{
    VIContainer* row = entry.GetRowContainer();
    return row != nullptr ? row->HideShow(false) : 1;
}

std::string NodeText(const CNode* node)
{
    return node != nullptr ? OBDNodeText(node->GetNodeInfo().tla, node->GetNodeInfo().instance) : std::string(" ");
}

}  // namespace

void OBDSetFixedText(VIOutputString* string, const char* text, std::uint32_t length)
{
    if (string == nullptr)
        return;
    const std::string fixed = OBDFixedText(text != nullptr ? text : "", length);
    string->ChangeStringValue(fixed.data(), static_cast<std::uint32_t>(fixed.size()));
}

VIOutputString* OBDRowString(VIObjectPool* pool, std::uint16_t width, std::uint16_t height, std::uint8_t options,
                             std::uint8_t justification, std::uint32_t length)
{
    const std::string blanks(length, ' ');
    return new VIOutputString(pool, kNone, width, height, 1, kRowFont, options, kNone, justification, length,
                              blanks.c_str());
}

// --- Rows ---

std::uint32_t COBDAddressesDispEntry::CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t)
{
    VIObjectPool* pool = GetRowPool();
    if (pool == nullptr)
        return 1;
    m_number = OBDRowString(pool, 70, height, 1, 0, OBD_ROW_NUMBER_LENGTH);
    m_kind = OBDRowString(pool, 190, height, 1, 0, 1);
    m_value = OBDRowString(pool, Narrow(width - 210), height, 1, 2, OBD_ROW_VALUE_LENGTH);
    m_button = RowButton(pool, width, height, {Ref(m_number, 5, 10), Ref(m_kind, 60, 10), Ref(m_value, 200, 10)});
    SetSelectableId(static_cast<std::int16_t>(m_button->GetObjectId()));
    RowContainer(*this, width, height, {Ref(m_button, 0, 0)});
    return 0;
}

std::uint32_t COBDAddressesDispEntry::HideRow() { return HideRowContainer(*this); }

void COBDAddressesDispEntry::Fill(const CDiagAddress& record)
{
    if (m_number == nullptr)
        return;
    const OBDAddressRowChange change = OBDAddressRowChanges(m_shown, m_kindSent, record);
    if (change.number) {
        char number[16];
        std::snprintf(number, sizeof number, "%.3d", int(record.GetNumber()));
        OBDSetFixedText(m_number, number, OBD_ROW_NUMBER_LENGTH);
    }
    if (change.kind) {
        m_kind->ChangeVariableReference(OBDRowKindVariable(record.GetKind()));
        m_kindSent = true;
    }
    if (change.value) {
        const OBDRowValue value = OBDRowValueOf(record.GetText());
        m_value->ChangeVariableReference(value.variable);
        if (value.variable == OBD_NO_OBJECT) {
            // The empty text is one zero byte, as the terminal shows nothing
            // for it; any other text fills the string's length.
            if (value.text.size() == 1 && value.text[0] == '\0')
                m_value->ChangeStringValue(value.text.data(), 1);
            else
                OBDSetFixedText(m_value, value.text.c_str(), OBD_ROW_VALUE_LENGTH);
        }
    }
    m_shown = record;
}

std::uint32_t COBDNodesDispEntry::CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t)
{
    VIObjectPool* pool = GetRowPool();
    if (pool == nullptr)
        return 1;
    m_name = OBDRowString(pool, 100, height, 3, 0, OBD_ROW_NODE_LENGTH);
    m_mark = OBDRowString(pool, Narrow(width - 120), height, 3, 2, 1);
    VIInputButton* button = RowButton(pool, width, height, {Ref(m_name, 5, 10), Ref(m_mark, 105, 10)});
    SetSelectableId(static_cast<std::int16_t>(button->GetObjectId()));
    RowContainer(*this, width, height, {Ref(button, 0, 0)});
    return 0;
}

std::uint32_t COBDNodesDispEntry::HideRow() { return HideRowContainer(*this); }

std::uint32_t COBDDtcsDispEntry::CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t)
{
    VIObjectPool* pool = GetRowPool();
    if (pool == nullptr)
        return 1;
    m_node = OBDRowString(pool, 100, height, 3, 0, OBD_ROW_NODE_LENGTH);
    m_code = OBDRowString(pool, 140, height, 3, 2, OBD_ROW_CODE_LENGTH);
    m_active = OBDRowString(pool, 40, height, 3, 2, 1);
    m_count = OBDRowString(pool, 100, height, 3, 2, OBD_ROW_COUNT_LENGTH);
    m_button = RowButton(pool, width, height, {});
    SetSelectableId(static_cast<std::int16_t>(m_button->GetObjectId()));
    RowContainer(*this, width, height,
                 {Ref(m_button, 0, 0), Ref(m_node, 0, 2), Ref(m_code, 100, 2), Ref(m_active, 290, 2),
                  Ref(m_count, 330, 2)});
    return 0;
}

std::uint32_t COBDDtcsDispEntry::HideRow() { return HideRowContainer(*this); }

// --- Items ---

std::uint32_t COBDListItem::SetShown(VIListerDisplayEntry* entry, bool shown)
{
    m_shown = shown;
    return entry != nullptr ? entry->HideShow(shown) : 1;
}

std::uint32_t COBDAddressesVIItem::SetActivatedObject(VIListerDisplayEntry*, VIListerItem*, std::uint16_t)
{
    if (m_objects != nullptr)
        m_objects->PostRecord(0, GetData());
    return 1;
}

std::uint32_t COBDAddressesVIItem::FillRow(VIListerDisplayEntry* entry, void* data, bool)
{
    auto* row = dynamic_cast<COBDAddressesDispEntry*>(entry);
    if (row == nullptr || data == nullptr)
        return 0;
    row->Fill(*static_cast<const CDiagAddress*>(data));
    return 0;
}

std::uint32_t COBDNodesVIItem::SetActivatedObject(VIListerDisplayEntry*, VIListerItem*, std::uint16_t)
{
    if (m_objects != nullptr)
        m_objects->PostRecord(2, GetData());
    return 1;
}

std::uint32_t COBDNodesVIItem::FillRow(VIListerDisplayEntry* entry, void* data, bool)
{
    auto* row = dynamic_cast<COBDNodesDispEntry*>(entry);
    if (row == nullptr || row->Name() == nullptr || data == nullptr)
        return 0;
    const auto* node = static_cast<const CNode*>(data);
    OBDSetFixedText(row->Name(), NodeText(node).c_str(), OBD_ROW_NODE_LENGTH);
    row->Mark()->ChangeVariableReference(node->GetHasCodes() != 0 ? OBD_TEXT_HAS_CODES : OBD_NO_OBJECT);
    return 0;
}

std::uint32_t COBDDtcsVIItem::SetActivatedObject(VIListerDisplayEntry*, VIListerItem*, std::uint16_t)
{
    const CDTC* code = Code();
    if (m_node == nullptr || code == nullptr || m_objects == nullptr)
        return 1;
    if (code->GetData().details[0] == DTC_DETAILS_NOT_READ)
        m_objects->RequestCodeDetails(*code, *m_node);
    else
        m_objects->ShowCodeDetails(*code, m_node);
    return 1;
}

std::uint32_t COBDDtcsVIItem::FillRow(VIListerDisplayEntry* entry, void* data, bool)
{
    auto* row = dynamic_cast<COBDDtcsDispEntry*>(entry);
    if (row == nullptr || row->Node() == nullptr)
        return 0;
    if (const auto* code = static_cast<const CDTC*>(data)) {
        const CDTCData& d = code->GetData();
        char text[32];
        std::snprintf(text, sizeof text, "%d.%.2d", int(d.spn), int(d.fmi));
        OBDSetFixedText(row->Code(), text, OBD_ROW_CODE_LENGTH);
        row->Active()->ChangeVariableReference(d.active != 0 ? kActiveMark : kInactiveMark);
        std::snprintf(text, sizeof text, "%d", int(d.occurrences));
        OBDSetFixedText(row->Count(), text, OBD_ROW_COUNT_LENGTH);
    }
    OBDSetFixedText(row->Node(), NodeText(m_node).c_str(), OBD_ROW_NODE_LENGTH);
    return 0;
}

namespace {

// Both keys take the first item's form: with a node name when it has a node.
bool Keys(const COBDDtcsVIItem* first, const COBDDtcsVIItem* second, std::string* a, std::string* b)
{
    if (first == nullptr || second == nullptr || first->Code() == nullptr || second->Code() == nullptr)
        return false;
    const bool withNode = first->GetNode() != nullptr;
    const auto name = [withNode](const COBDDtcsVIItem* item) -> const char* {
        if (!withNode)
            return nullptr;
        return item->GetNode() != nullptr ? item->GetNode()->GetNodeInfo().tla : "";
    };
    *a = OBDCodeKey(*first->Code(), name(first));
    *b = OBDCodeKey(*second->Code(), name(second));
    return true;
}

}  // namespace

bool COBDDtcsVIItem::IsEqual(const VIListerItem* a, const VIListerItem* b) const
{
    std::string x, y;
    return Keys(dynamic_cast<const COBDDtcsVIItem*>(a), dynamic_cast<const COBDDtcsVIItem*>(b), &x, &y) && x == y;
}

bool COBDDtcsVIItem::IsLess(const VIListerItem* left, const VIListerItem* right) const
{
    std::string x, y;
    return Keys(dynamic_cast<const COBDDtcsVIItem*>(left), dynamic_cast<const COBDDtcsVIItem*>(right), &x, &y) &&
           x < y;
}

std::uint32_t COBDAddressesVIList::FilterScrollDown(std::uint16_t, std::uint16_t)
{
    if (m_objects != nullptr)
        m_objects->Post(1);
    return 0;
}

std::uint32_t COBDAddressesVIList::FilterScrollUp(std::uint16_t, std::uint16_t)
{
    if (m_objects != nullptr)
        m_objects->Post(1);
    return 0;
}
