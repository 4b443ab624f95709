#include "PoolSourceReader.hpp"

#include <cstdlib>

#include "PoolTypes.hpp"

namespace poolgen {
namespace {

bool ParseNumber(const std::string& text, std::int64_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

bool ParseRange(const std::string& text, IdRange& range)
{
    const std::size_t dash = text.find('-');
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), first) ||
        !ParseNumber(text.substr(dash + 1), last) || first < 0 || last > 65534 || first > last)
        return false;
    range = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
    return true;
}

bool SameSettings(const PoolSettings& a, const PoolSettings& b)
{
    auto same = [](const IdRange& x, const IdRange& y) { return x.first == y.first && x.last == y.last; };
    if (a.reserved.size() != b.reserved.size())
        return false;
    for (std::size_t i = 0; i < a.reserved.size(); ++i)
        if (!same(a.reserved[i], b.reserved[i]))
            return false;
    return a.file == b.file && a.folder == b.folder && a.nameSpace == b.nameSpace && same(a.assigned, b.assigned) &&
           a.inputStringLimit == b.inputStringLimit && a.readBackLimit == b.readBackLimit &&
           a.dataMaskWidth == b.dataMaskWidth;
}

} // namespace

std::string PoolSourceReader::Take(std::map<std::string, std::string>& attributes, const std::string& name)
{
    auto it = attributes.find(name);
    if (it == attributes.end())
        return {};
    std::string value = it->second;
    attributes.erase(it);
    return value;
}

std::int32_t PoolSourceReader::Number(const std::string& text, const SourcePlace& place)
{
    std::int64_t value = 0;
    if (!ParseNumber(text, value) || value < -32768 || value > 65535) {
        m_diagnostics.Error(place, "'" + text + "' is not a number");
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

SourceObject* PoolSourceReader::Owner()
{
    if (m_frames.empty() || m_frames.back().object < 0)
        return nullptr;
    return &m_pool.objects[static_cast<std::size_t>(m_frames.back().object)];
}

void PoolSourceReader::ReadSettings(const std::map<std::string, std::string>& given, const SourcePlace& place)
{
    std::map<std::string, std::string> attributes = given;
    PoolSettings settings;
    settings.place = place;
    settings.file = Take(attributes, "file");
    settings.folder = Take(attributes, "folder");
    settings.nameSpace = Take(attributes, "namespace");
    if (settings.file.size() < 5 || settings.file.find('.') != settings.file.size() - 4 ||
        settings.file.compare(settings.file.size() - 4, 4, ".iop") != 0 ||
        settings.file.find_first_of("/\\") != std::string::npos)
        m_diagnostics.Error(place, "file must name a pool file \"Name.iop\" without a folder");
    // A folder of the versioned content, or one below it ("PlatformVT/NumberPad"):
    // plain names only, so that no source can install outside the content.
    const std::string& folder = settings.folder;
    if (folder.empty() || folder.find_first_of("\\.") != std::string::npos || folder.front() == '/' ||
        folder.back() == '/' || folder.find("//") != std::string::npos)
        m_diagnostics.Error(place, "folder must name an install folder (names joined by '/')");
    if (settings.nameSpace.empty())
        m_diagnostics.Error(place, "namespace must name the namespace of the typed ids");
    if (!ParseRange(Take(attributes, "ids"), settings.assigned))
        m_diagnostics.Error(place, "ids must give the range of assigned ids, as \"first-last\" below 65535");
    const std::string reserved = Take(attributes, "reserved");
    for (std::size_t start = 0; start < reserved.size();) {
        std::size_t end = reserved.find(' ', start);
        if (end == std::string::npos)
            end = reserved.size();
        IdRange range;
        if (end > start && !ParseRange(reserved.substr(start, end - start), range))
            m_diagnostics.Error(place, "reserved must list ranges \"first-last\" separated by spaces");
        else if (end > start)
            settings.reserved.push_back(range);
        start = end + 1;
    }
    for (const char* limit : {"inputStringLimit", "readBackLimit"}) {
        const std::string text = Take(attributes, limit);
        if (text.empty())
            continue;
        const std::int32_t value = Number(text, place);
        (std::string(limit) == "readBackLimit" ? settings.readBackLimit : settings.inputStringLimit) =
            static_cast<std::uint32_t>(value > 0 ? value : 0);
    }
    if (const std::string width = Take(attributes, "dataMaskWidth"); !width.empty()) {
        const std::int32_t value = Number(width, place);
        if (value < 1 || value > 65535)
            m_diagnostics.Error(place, "dataMaskWidth must be a width in pixels");
        else
            settings.dataMaskWidth = static_cast<std::uint32_t>(value);
    }
    for (const auto& [name, value] : attributes)
        m_diagnostics.Error(place, "ObjectPool has no attribute '" + name + "'");
    if (!m_pool.settings)
        m_pool.settings = settings;
    else if (!SameSettings(*m_pool.settings, settings))
        m_diagnostics.Error(place, "ObjectPool differs from " + m_pool.settings->place.Text() +
                                       ": every source of one pool declares it alike");
}

void PoolSourceReader::StartObject(std::uint8_t type, const std::string& element,
                                   std::map<std::string, std::string> attributes, const SourcePlace& place)
{
    SourceObject object;
    object.element = element;
    object.type = type;
    object.place = place;
    object.name = Take(attributes, "name");
    if (object.name.empty())
        m_diagnostics.Error(place, element + " without a name");
    const std::string id = Take(attributes, "id");
    if (!id.empty()) {
        std::int64_t value = 0;
        if (!ParseNumber(id, value) || value < 0 || value > 65535)
            m_diagnostics.Error(place, "id '" + id + "' is not an object id");
        else
            object.givenId = static_cast<std::uint16_t>(value);
    }

    // Nested in a parent, the object is one of its children there.
    SourceObject* parent = Owner();
    const bool nested = !m_frames.empty() && m_frames.back().isObject;
    if (nested && parent != nullptr && HoldsPlacedChildren(parent->type)) {
        SourceChild child{object.name, 0, 0, place};
        child.x = Number(attributes.count("x") ? Take(attributes, "x") : "0", place);
        child.y = Number(attributes.count("y") ? Take(attributes, "y") : "0", place);
        parent->children.push_back(child);
    } else if (nested && parent != nullptr && HoldsListedChildren(parent->type)) {
        parent->children.push_back({object.name, 0, 0, place});
    } else if (nested) {
        m_diagnostics.Error(place, element + " cannot be nested in " + m_frames.back().element);
    }
    for (auto& [name, value] : attributes)
        object.attributes[name] = SourceAttribute{value, place, false};
    m_pool.objects.push_back(std::move(object));
    m_frames.push_back({element, static_cast<int>(m_pool.objects.size() - 1), true});
}

void PoolSourceReader::StartPart(const std::string& element, const std::map<std::string, std::string>& given,
                                 const SourcePlace& place)
{
    std::map<std::string, std::string> attributes = given;
    SourceObject* owner = Owner();
    const bool inObject = !m_frames.empty() && m_frames.back().isObject && owner != nullptr;
    if (element == "VTPlus" && m_frames.size() == 1) {
        m_pool.vtPlus.push_back({Take(attributes, "message"), place});
    } else if (element == "Child" && inObject &&
               (HoldsPlacedChildren(owner->type) || HoldsListedChildren(owner->type))) {
        SourceChild child{Take(attributes, "ref"), 0, 0, place};
        if (child.name.empty())
            m_diagnostics.Error(place, "Child without ref");
        if (HoldsPlacedChildren(owner->type)) {
            child.x = Number(attributes.count("x") ? Take(attributes, "x") : "0", place);
            child.y = Number(attributes.count("y") ? Take(attributes, "y") : "0", place);
        }
        owner->children.push_back(child);
    } else if (element == "Empty" && inObject && HoldsListedChildren(owner->type) && owner->type != 4) {
        // An input list's entry that names no object (0xFFFF): the list
        // keeps the place, the terminal shows nothing there.
        owner->children.push_back({std::string(), 0, 0, place});
    } else if (element == "OnEvent" && inObject) {
        owner->macros.push_back({Take(attributes, "event"), Take(attributes, "macro"), place});
    } else if (element == "Point" && inObject && owner->type == 16) {
        const std::int32_t x = Number(Take(attributes, "x"), place);
        const std::int32_t y = Number(Take(attributes, "y"), place);
        owner->points.emplace_back(x, y);
    } else if (element == "Row" && inObject && owner->type == 20) {
        m_rowText.clear();
    } else if (element == "Command" && inObject && owner->type == 28) {
        owner->commands.push_back({Take(attributes, "message"), place});
    } else {
        m_diagnostics.Error(place, "unexpected element " + element +
                                       (m_frames.empty() ? std::string() : " in " + m_frames.back().element));
        m_frames.push_back({element, -1, false});
        return;
    }
    for (const auto& [name, value] : attributes)
        m_diagnostics.Error(place, element + " has no attribute '" + name + "'");
    m_frames.push_back({element, m_frames.back().object, false});
}

void PoolSourceReader::OnStart(const std::string& element, const std::map<std::string, std::string>& attributes,
                               const SourcePlace& place)
{
    if (m_frames.empty()) {
        if (element != "ObjectPool")
            m_diagnostics.Error(place, "the root element must be ObjectPool, not " + element);
        else
            ReadSettings(attributes, place);
        m_frames.push_back({element, -1, false});
        return;
    }
    if (const std::optional<std::uint8_t> type = TypeOfElement(element);
        type && (m_frames.size() == 1 || m_frames.back().isObject))
        StartObject(*type, element, attributes, place);
    else
        StartPart(element, attributes, place);
}

void PoolSourceReader::OnText(const std::string& text)
{
    if (!m_frames.empty() && m_frames.back().element == "Row")
        m_rowText += text;
}

void PoolSourceReader::OnEnd(const std::string& element)
{
    if (element == "Row")
        if (SourceObject* owner = Owner(); owner != nullptr && owner->type == 20)
            owner->rows.push_back(m_rowText);
    if (!m_frames.empty())
        m_frames.pop_back();
}

} // namespace poolgen
