#include "PoolCompiler.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "ObjectEncoder.hpp"
#include "PoolLayoutCheck.hpp"
#include "PoolTypes.hpp"

namespace poolgen {
namespace {

constexpr std::uint8_t kMacro = 28;

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

void Append(Bytes& out, const Bytes& record) { out.insert(out.end(), record.begin(), record.end()); }

} // namespace

std::string PoolCompiler::LanguageFileName(const std::string& poolFile, const std::string& code)
{
    return poolFile.substr(0, poolFile.find('.') + 1) + code + ".iop";
}

std::string PoolCompiler::VTPlusFileName(const std::string& poolFile)
{
    return poolFile.substr(0, poolFile.find('.') + 1) + "vtp";
}

const SourceObject* PoolCompiler::Find(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &m_pool.objects[it->second];
}

const LanguageTexts* PoolCompiler::English() const
{
    for (const LanguageTexts& texts : m_texts)
        if (texts.code == "en")
            return &texts;
    return nullptr;
}

bool PoolCompiler::CheckNames()
{
    for (std::size_t i = 0; i < m_pool.objects.size(); ++i) {
        const SourceObject& object = m_pool.objects[i];
        if (object.name.empty())
            continue;
        if (!IsIdentifier(object.name))
            m_diagnostics.Error(object.place, "name '" + object.name + "' is no C++ identifier");
        auto [it, added] = m_byName.emplace(object.name, i);
        if (!added)
            m_diagnostics.Error(object.place, "name '" + object.name + "' is taken by the " +
                                                  m_pool.objects[it->second].element + " at " +
                                                  m_pool.objects[it->second].place.Text());
    }
    return !m_diagnostics.Failed();
}

void PoolCompiler::AssignIds()
{
    const PoolSettings& settings = *m_pool.settings;
    std::map<std::uint16_t, const SourceObject*> taken;
    for (SourceObject& object : m_pool.objects) {
        if (!object.givenId)
            continue;
        const std::uint16_t id = *object.givenId;
        const auto reserved = std::find_if(settings.reserved.begin(), settings.reserved.end(),
                                           [id](const IdRange& range) { return range.Holds(id); });
        if (id == 0xFFFF)
            m_diagnostics.Error(object.place, "id 65535 stands for no object");
        else if (reserved != settings.reserved.end())
            m_diagnostics.Error(object.place, "id " + std::to_string(id) + " lies in the reserved range " +
                                                  std::to_string(reserved->first) + "-" +
                                                  std::to_string(reserved->last));
        else if (object.type == kMacro && id > 255)
            m_diagnostics.Error(object.place, "a macro's id is below 256");
        auto [it, added] = taken.emplace(id, &object);
        if (!added)
            m_diagnostics.Error(object.place, "id " + std::to_string(id) + " is taken by " + it->second->name +
                                                  " at " + it->second->place.Text());
        object.id = id;
    }

    // The rest in the order the sources list them, each the lowest free id:
    // macros below 256 (their references are one byte), the others from the
    // pool's range.
    std::uint32_t nextMacro = 0;
    std::uint32_t next = settings.assigned.first;
    for (SourceObject& object : m_pool.objects) {
        if (object.givenId)
            continue;
        std::uint32_t& cursor = object.type == kMacro ? nextMacro : next;
        const std::uint32_t last = object.type == kMacro ? 254 : settings.assigned.last;
        while (cursor <= last && taken.count(static_cast<std::uint16_t>(cursor)) != 0)
            ++cursor;
        if (cursor > last) {
            m_diagnostics.Error(object.place, std::string("no free id is left for ") + object.element + " " +
                                                  object.name);
            continue;
        }
        object.id = static_cast<std::uint16_t>(cursor);
        taken.emplace(object.id, &object);
    }
}

Bytes PoolCompiler::Message(const SourceMessage& message) const
{
    Bytes bytes;
    std::size_t start = 0;
    const std::string& text = message.text;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        std::size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string token = text.substr(start, end - start);
        start = end;
        if (token[0] == '@') {
            const SourceObject* object = Find(token.substr(1));
            if (object == nullptr) {
                m_diagnostics.Error(message.place, "'" + token + "' refers to no object of the pool");
                continue;
            }
            bytes.push_back(static_cast<std::uint8_t>(object->id));
            bytes.push_back(static_cast<std::uint8_t>(object->id >> 8));
        } else if (token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
                   std::isxdigit(static_cast<unsigned char>(token[1]))) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
        } else {
            m_diagnostics.Error(message.place, "'" + token + "' is neither a byte in two hexadecimal digits nor @Name");
        }
    }
    if (bytes.empty())
        m_diagnostics.Error(message.place, "an empty message");
    return bytes;
}

std::string PoolCompiler::Header() const
{
    std::vector<const SourceObject*> objects;
    for (const SourceObject& object : m_pool.objects)
        objects.push_back(&object);
    std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->id < b->id; });
    std::string out = "// Written by poolgen from the pool's sources: edit those, not this file.\n"
                      "#pragma once\n\n#include \"VTPoolWriter/PoolObject.hpp\"\n\n";
    out += "namespace " + m_pool.settings->nameSpace + " {\n\n";
    for (const SourceObject* object : objects)
        out += "inline constexpr kx3::PoolObject<kx3::VTType::" + object->element + "> " + object->name + "{" +
               std::to_string(object->id) + "};\n";
    out += "\n} // namespace " + m_pool.settings->nameSpace + "\n";
    return out;
}

bool PoolCompiler::Compile(CompiledPool& out)
{
    if (!m_pool.settings) {
        m_diagnostics.Error({"", 0}, "no source declares the pool (<ObjectPool>)");
        return false;
    }
    const LanguageTexts* english = English();
    if (english == nullptr) {
        m_diagnostics.Error(m_pool.settings->place, "the English texts (Text.en.xml) are missing");
        return false;
    }
    if (!CheckNames())
        return false;
    CheckDataMaskChildrenInside(m_pool, m_diagnostics);
    AssignIds();
    if (m_diagnostics.Failed())
        return false;

    std::vector<const SourceObject*> ordered;
    for (const SourceObject& object : m_pool.objects)
        ordered.push_back(&object);
    std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->id < b->id; });

    out = CompiledPool{};
    out.settings = *m_pool.settings;
    for (const SourceObject* object : ordered)
        Append(out.base, ObjectEncoder(*this, *object, *english, true).Encode());
    for (const LanguageTexts& texts : m_texts) {
        Bytes& file = out.languages[texts.code];
        for (const SourceObject* object : ordered)
            if (ObjectEncoder::IsLanguageDependent(*object))
                Append(file, ObjectEncoder(*this, *object, texts, false).Encode());
    }
    // A VT+ record: the message's length, 32 bits little-endian, then the message.
    for (const SourceMessage& message : m_pool.vtPlus) {
        const Bytes bytes = Message(message);
        for (int shift = 0; shift < 32; shift += 8)
            out.vtPlus.push_back(static_cast<std::uint8_t>(bytes.size() >> shift));
        Append(out.vtPlus, bytes);
    }
    out.header = Header();
    return !m_diagnostics.Failed();
}

} // namespace poolgen
