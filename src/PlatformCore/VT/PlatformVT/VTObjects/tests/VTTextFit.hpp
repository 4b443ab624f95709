#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTPointer.hpp"

namespace vtobjects_test {

// Whether every text a pool's masks show is drawn whole where it stands, as
// the terminal draws it with its own fonts: a line fits its box, a wrapped
// text its box's height, and a label on a button or key stays on its
// face. Texts left empty in the pool are the ones the pages fill at run
// time: the unit labels beside numbers are tried with the unit texts given.
class VTTextFit {
public:
    // Room a label leaves to its button's or key's edge on each side: the
    // face itself, since the terminal's keys put their labels at the very
    // edge of the face (x 0 on a key).
    static constexpr std::int32_t kFaceMargin = 0;

    explicit VTTextFit(VTObjectPool& pool) : m_pool(pool) { m_surface.Create(8, 8); }

    // Each failure as one line: mask, object, the text and what it needs.
    std::vector<std::string> Check(const std::vector<std::string>& filledTexts = {})
    {
        m_filled = filledTexts;
        m_failures.clear();
        for (std::uint32_t id = 0; id < 0xFFFF; ++id) {
            VTObject* object = m_pool.FindObject(static_cast<std::uint16_t>(id));
            if (object == nullptr)
                continue;
            const std::uint8_t type = object->GetType();
            if (type != VT_TYPE_DATA_MASK && type != VT_TYPE_ALARM_MASK && type != VT_TYPE_SOFT_KEY_MASK)
                continue;
            m_mask = object->GetObjectId();
            m_seen.clear();
            Walk(object, 0, 0, nullptr);
        }
        return m_failures;
    }

private:
    struct Face {
        std::int32_t left, right;
    };

    void Walk(VTObject* object, std::int32_t x, std::int32_t y, const Face* face)
    {
        if (object == nullptr || !m_seen.insert(object->GetObjectId()).second)
            return;
        const std::uint8_t type = object->GetType();
        if (type == VT_TYPE_OUTPUT_STRING) {
            CheckString(*static_cast<VTOutputString*>(object), x, face);
            return;
        }
        if (type == VT_TYPE_OBJECT_POINTER) {
            Walk(static_cast<VTPointer*>(object)->GetTarget(), x, y, face);
            return;
        }
        if (type == VT_TYPE_INPUT_LIST) {
            // Each item is drawn in the list's own box.
            for (std::uint16_t item : static_cast<VTInputList*>(object)->GetItems())
                Walk(m_pool.FindObject(item), x, y, face);
            return;
        }
        Face own{};
        if (type == VT_TYPE_BUTTON || type == VT_TYPE_KEY) {
            const auto* displayable = dynamic_cast<VTDisplayable*>(object);
            if (displayable != nullptr && displayable->GetWidth() > 0) {
                own = {x + kFaceMargin, x + displayable->GetWidth() - kFaceMargin};
                face = &own;
            }
        }
        if (const auto* parent = dynamic_cast<const VTParent*>(object))
            for (const VTObjectRef& child : parent->GetChildren()) {
                m_unitLabel = IsUnitLabel(*parent, child);
                Walk(m_pool.FindObject(child.objectId), x + child.x, y + child.y, face);
                m_unitLabel = false;
            }
    }

    // An empty string just right of a number on its row is where the page
    // writes the number's unit.
    bool IsUnitLabel(const VTParent& parent, const VTObjectRef& label) const
    {
        const auto* shown = dynamic_cast<const VTDisplayable*>(m_pool.FindObject(label.objectId));
        if (shown == nullptr || shown->GetType() != VT_TYPE_OUTPUT_STRING)
            return false;
        for (const VTObjectRef& other : parent.GetChildren()) {
            const auto* number = dynamic_cast<const VTDisplayable*>(m_pool.FindObject(other.objectId));
            if (number == nullptr ||
                (number->GetType() != VT_TYPE_OUTPUT_NUMBER && number->GetType() != VT_TYPE_INPUT_NUMBER))
                continue;
            const std::int32_t gap = label.x - (other.x + number->GetWidth());
            const bool sameRow = label.y < other.y + number->GetHeight() && other.y < label.y + shown->GetHeight();
            if (gap >= 0 && gap <= 16 && sameRow)
                return true;
        }
        return false;
    }

    void CheckString(VTOutputString& shown, std::int32_t x, const Face* face)
    {
        std::string text = shown.GetShownText();
        text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
        if (text.empty()) {
            if (!m_unitLabel)
                return;
            for (const std::string& filled : m_filled)
                CheckText(shown, filled, x, face);
            return;
        }
        CheckText(shown, text, x, face);
    }

    void CheckText(VTOutputString& shown, const std::string& text, std::int32_t x, const Face* face)
    {
        const auto* font = dynamic_cast<const VTFontAttribute*>(m_pool.GetFontAttributes(shown.GetFontAttributesId()));
        if (font == nullptr)
            return;
        const Font* drawn = m_surface.GetFont(font->GetSize(), font->GetFontType(), font->GetStyle());
        if (drawn == nullptr)
            return;
        const std::int32_t width = shown.GetWidth();
        const bool wrap = (shown.GetOptions() & VTOutputString::kOptionWrap) != 0;
        const std::string filtered =
            VTGALWin32::FilterText(text.c_str(), font->GetFontType(), shown.GetJustification() & 3, false);
        const std::int32_t cell = VTGALWin32::GetFontHeight(font->GetSize());
        std::int32_t lines = 0;
        std::int32_t widest = 0;
        bool wordCut = false;
        for (const char* rest = filtered.c_str();;) {
            const VTGALWin32::TextLine line =
                VTGALWin32::LayoutTextLine(drawn, font->GetFontType(), font->GetSize(), rest, width, wrap);
            ++lines;
            widest = std::max(widest, line.width);
            // A line that ends inside a word broke it.
            if (wrap && line.more && line.consumed > 0 && rest[line.consumed - 1] != ' ' &&
                rest[line.consumed - 1] != '\r' && rest[line.consumed] != '\0')
                wordCut = true;
            if (line.consumed <= 0 || !line.more || rest[line.consumed] == '\0')
                break;
            rest += line.consumed;
        }
        std::ostringstream problem;
        if (widest > width)
            problem << widest << " px wide in " << width;
        else if (wordCut)
            problem << "a word broken in a box of " << width << " px";
        else if (lines * cell > shown.GetHeight())
            problem << lines << " lines of " << cell << " px in " << shown.GetHeight();
        else if (face != nullptr) {
            const std::int32_t justification = shown.GetJustification() & 3;
            const std::int32_t left =
                justification == 1 ? x + width / 2 - widest / 2 : justification == 2 ? x + width - widest : x;
            if (left < face->left || left + widest > face->right)
                problem << "drawn " << left << " to " << left + widest << " on a face " << face->left - kFaceMargin
                        << " to " << face->right + kFaceMargin;
        }
        if (!problem.str().empty())
            m_failures.push_back("mask " + std::to_string(m_mask) + ", string " +
                                 std::to_string(shown.GetObjectId()) + " \"" + text + "\": " + problem.str());
    }

    VTObjectPool& m_pool;
    VTGALWin32 m_surface;
    std::vector<std::string> m_filled;
    std::vector<std::string> m_failures;
    std::set<std::uint16_t> m_seen;
    std::uint16_t m_mask = 0;
    bool m_unitLabel = false;
};

} // namespace vtobjects_test
