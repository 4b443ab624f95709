#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The comma-separated fields of an ASCII sentence, as the sentence consoles
// and the seed monitor send them: an empty text between two commas is no
// field, so the next text takes its place; each field holds at most 9
// characters.
template <std::size_t MaxFields>
class RS232_SentenceFields {
public:
    static constexpr std::size_t FIELD_SIZE = 10;

    enum class Overflow {
        Discard, // a sentence of more fields is no sentence
        Ignore,  // the fields beyond the last are not kept
    };

    // False when the sentence is to be dropped: a field of more than 9
    // characters, or more fields than kept with Discard.
    bool Split(const std::uint8_t* bytes, std::size_t length, Overflow overflow)
    {
        for (auto& field : m_fields)
            field.fill('\0');
        m_count = 0;
        m_endedByComma = false;
        std::size_t fieldLength = 0;
        bool full = false;
        for (std::size_t i = 0; i <= length; ++i) {
            const bool end = i == length || bytes[i] == ',';
            if (!end) {
                if (full)
                    continue;
                if (fieldLength == FIELD_SIZE - 1)
                    return false;
                if (fieldLength == 0 && m_count == MaxFields) {
                    if (overflow == Overflow::Discard)
                        return false;
                    full = true;
                    continue;
                }
                m_fields[m_count][fieldLength++] = static_cast<char>(bytes[i]);
                continue;
            }
            if (fieldLength > 0) {
                ++m_count;
                fieldLength = 0;
                if (i < length)
                    m_endedByComma = true;
            }
        }
        return true;
    }

    std::size_t Count() const { return m_count; }
    // Some field was closed by a comma.
    bool AnyEndedByComma() const { return m_endedByComma; }
    // "" for a field the sentence did not have.
    const char* operator[](std::size_t index) const { return index < m_count ? m_fields[index].data() : ""; }

private:
    std::array<std::array<char, FIELD_SIZE>, MaxFields> m_fields{};
    std::size_t m_count = 0;
    bool m_endedByComma = false;
};

// The leading decimal number of a field, 0 when it has none.
double RS232_FieldNumber(const char* field);
// The leading integer of a field, 0 when it has none.
long RS232_FieldInteger(const char* field);
