#pragma once

#include <cstdint>
#include <string>

class BDC_ERID;
class DefinedTypeValue;
class IPCSerialize;
class VariableNumber;

// The value forms of the documentation context records in "CD_FDSR.BIN",
// written and read in order through one serialiser. After the first failure
// nothing more is written or read and Status keeps that failure, so a payload
// is a plain list of its fields.
namespace FDSRContextFields {

// An id: the 16 bytes, then a zero word that the reader skips.
constexpr std::uint32_t ID_SIZE = 20;
// A number's portable form is at most flag, value, tag and two strings of 100.
constexpr std::uint32_t NUMBER_MAX_SIZE = 4 + 8 + 4 + (4 + 100) + (4 + 100);
constexpr std::uint32_t DEFINED_VALUE_SIZE = 8;
constexpr std::uint32_t STRING_MAX_LENGTH = 100;
constexpr std::uint32_t STRING_MAX_SIZE = 4 + STRING_MAX_LENGTH;

class Writer {
public:
    explicit Writer(IPCSerialize& s) : m_s(s) {}

    void Word(std::uint32_t value);
    void Flag(bool flag);
    void Float(float value);
    void Double(double value);
    void Id(const BDC_ERID& id);
    // A text longer than STRING_MAX_LENGTH is written cut to its first
    // STRING_MAX_LENGTH characters.
    void Text(const std::string& text);
    void Number(const VariableNumber& number);
    void DefinedValue(const DefinedTypeValue& value);

    // SC_SUCCESS, or the first failure (SC_BUFFER_TOO_SMALL).
    std::uint32_t Status() const { return m_status; }

private:
    bool Go() const;
    IPCSerialize& m_s;
    std::uint32_t m_status = 0;
};

// A failure is a form cut short or damaged, after which the rest of the record
// cannot be trusted. A well-formed value this program cannot resolve (a unit
// or defined type it does not know, as another catalogue may have written)
// reads as not valid.
class Reader {
public:
    explicit Reader(IPCSerialize& s) : m_s(s) {}

    void Word(std::uint32_t& value);
    // Any byte other than 0 reads as true.
    void Flag(bool& flag);
    void Float(float& value);
    void Double(double& value);
    void Id(BDC_ERID& id);
    // A stored length above STRING_MAX_LENGTH is damage.
    void Text(std::string& text);
    // The number as stored, valid or not.
    void Number(VariableNumber& number);
    // Takes the stored number only when it is valid.
    void ValidNumber(VariableNumber& number);
    // 0 and 0, a defined type this program does not have and a member it
    // does not know read as a value without representation.
    void DefinedValue(DefinedTypeValue& value);

    bool Ok() const { return m_status == 0; }
    std::uint32_t Status() const { return m_status; }

private:
    IPCSerialize& m_s;
    std::uint32_t m_status = 0;
};

// The accessor rules the contexts share: a copy out needs a destination (and,
// when asked, a valid number); a number is stored only when valid.
bool CopyNumber(const VariableNumber& stored, VariableNumber* out, bool requireValid);
bool StoreValidNumber(VariableNumber& stored, const VariableNumber& value);

}  // namespace FDSRContextFields
