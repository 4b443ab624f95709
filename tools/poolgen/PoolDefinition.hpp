#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A pool as its sources declare it, before ids are assigned and records
// built. Everything keeps the file and line it came from, so that every
// refusal names the place to mend.
namespace poolgen {

struct SourcePlace {
    std::string file;
    int line = 0;

    std::string Text() const { return file + ":" + std::to_string(line); }
};

struct SourceAttribute {
    std::string value;
    SourcePlace place;
    bool used = false;
};

// A child, a key of a soft key mask or an item of an input list.
struct SourceChild {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    SourcePlace place;
};

struct SourceMacroRef {
    std::string event;
    std::string macro;
    SourcePlace place;
};

// A command in the source's notation: hexadecimal bytes and @Name for the
// two bytes of an object's id.
struct SourceMessage {
    std::string text;
    SourcePlace place;
};

struct SourceObject {
    std::string element;
    std::uint8_t type = 0;
    std::string name;
    std::optional<std::uint16_t> givenId;
    std::uint16_t id = 0xFFFF;
    SourcePlace place;
    std::map<std::string, SourceAttribute> attributes;
    std::vector<SourceChild> children;
    std::vector<SourceMacroRef> macros;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    std::vector<std::string> rows;
    std::vector<SourceMessage> commands;
};

struct IdRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    bool Holds(std::uint32_t id) const { return id >= first && id <= last; }
};

// What the root element of every source of one pool says alike.
struct PoolSettings {
    std::string file;
    std::string folder;
    std::string nameSpace;
    IdRange assigned;
    std::vector<IdRange> reserved;
    // 0 where the source sets no bound.
    std::uint32_t inputStringLimit = 0;
    std::uint32_t readBackLimit = 0;
    // The width of the area the terminal draws a data mask of the pool in:
    // the 480 x 480 data mask for a working set's pool, wider for a pool of
    // the terminal's own drawn in a region of the whole screen.
    std::uint32_t dataMaskWidth = 480;
    SourcePlace place;
};

struct PoolDefinition {
    std::optional<PoolSettings> settings;
    std::vector<SourceObject> objects;
    std::vector<SourceMessage> vtPlus;
};

// A text of a language file, in UTF-8 as written.
struct SourceText {
    std::string text;
    SourcePlace place;
};

struct LanguageTexts {
    std::string code;
    std::string file;
    std::map<std::string, SourceText> texts;
};

// Errors stop the generator; notes (English texts standing in) do not.
class Diagnostics {
public:
    void Error(const SourcePlace& place, const std::string& message)
    {
        m_errors.push_back(place.Text() + ": error: " + message);
    }
    void Note(const std::string& message)
    {
        for (const std::string& note : m_notes)
            if (note == message)
                return;
        m_notes.push_back(message);
    }
    bool Failed() const { return !m_errors.empty(); }
    const std::vector<std::string>& Errors() const { return m_errors; }
    const std::vector<std::string>& Notes() const { return m_notes; }

private:
    std::vector<std::string> m_errors;
    std::vector<std::string> m_notes;
};

} // namespace poolgen
