#include "FDSRDataObjects/FDSRContextFields.hpp"

#include "BDC/BDC_ERID.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <cstddef>

namespace {

std::size_t NumberFormSize(const VariableNumber& number)
{
    if (!number.IsValid())
        return 4;
    const UnitOfMeasure* target = number.GetTargetUnitOfMeasure();
    return 4 + 8 + 4 + 4 + number.GetSourceUnitOfMeasure()->GetDomainId().size() + 4 +
           (target != nullptr ? target->GetDomainId().size() : 0);
}

}  // namespace

namespace FDSRContextFields {

static_assert(sizeof(float) == 4 && sizeof(double) == 8);

bool Writer::Go() const { return m_status == SC_SUCCESS; }

void Writer::Word(std::uint32_t value)
{
    if (Go())
        m_status = m_s.WriteUInt32(value);
}

void Writer::Flag(bool flag)
{
    const std::uint8_t byte = flag ? 1 : 0;
    if (Go())
        m_status = m_s.WriteBytes(&byte, 1);
}

void Writer::Float(float value)
{
    if (Go())
        m_status = m_s.WriteBytes(&value, sizeof value);
}

void Writer::Double(double value)
{
    if (Go())
        m_status = m_s.WriteBytes(&value, sizeof value);
}

void Writer::Id(const BDC_ERID& id)
{
    if (Go())
        m_status = BDC_SerializeERID(&m_s, id);
}

void Writer::Text(const std::string& text)
{
    if (Go())
        m_status = m_s.WriteString(text.size() > STRING_MAX_LENGTH ? text.substr(0, STRING_MAX_LENGTH) : text);
}

void Writer::Number(const VariableNumber& number)
{
    // The helper reports a buffer too small as a failed check; here it is an
    // answer like that of every other field.
    if (Go() && m_s.Remaining() < NumberFormSize(number))
        m_status = SC_BUFFER_TOO_SMALL;
    if (Go())
        m_status = VariableNumberIPCHelper::SerializeById(&m_s, number);
}

void Writer::DefinedValue(const DefinedTypeValue& value)
{
    if (Go())
        m_status = DefinedTypeValueIPCHelper::SerializeById(&m_s, value);
}

void Reader::Word(std::uint32_t& value)
{
    if (Ok())
        m_status = m_s.ReadUInt32(&value);
}

void Reader::Flag(bool& flag)
{
    std::uint8_t byte = 0;
    if (Ok() && (m_status = m_s.ReadUInt8(&byte)) == SC_SUCCESS)
        flag = byte != 0;
}

void Reader::Float(float& value)
{
    if (Ok())
        m_status = m_s.ReadBytes(&value, sizeof value);
}

void Reader::Double(double& value)
{
    if (Ok())
        m_status = m_s.ReadBytes(&value, sizeof value);
}

void Reader::Id(BDC_ERID& id)
{
    if (!Ok())
        return;
    // The word after the id bytes must be there too: a record cut inside it is
    // cut short like any other.
    m_status = m_s.Remaining() < ID_SIZE ? std::uint32_t(SC_BUFFER_TOO_SMALL) : BDC_DeserializeERID(&m_s, id);
}

void Reader::Text(std::string& text)
{
    if (!Ok())
        return;
    std::uint32_t length = 0;
    if ((m_status = m_s.ReadBytes(&length, 4, false)) != SC_SUCCESS)
        return;
    if (length > STRING_MAX_LENGTH) {
        m_status = SC_PARAMETER_ERROR;
        return;
    }
    m_status = m_s.ReadString(text);
}

void Reader::Number(VariableNumber& number)
{
    if (!Ok())
        return;
    VariableNumber read;
    const std::uint32_t status = VariableNumberIPCHelper::DeserializeStoredById(&m_s, &read);
    if (status == SC_BUFFER_TOO_SMALL) {
        m_status = status;
        return;
    }
    if (status != SC_SUCCESS)
        read.Reset();
    number = read;
}

void Reader::ValidNumber(VariableNumber& number)
{
    VariableNumber read;
    Number(read);
    if (Ok() && read.IsValid())
        number = read;
}

void Reader::DefinedValue(DefinedTypeValue& value)
{
    if (!Ok())
        return;
    DefinedTypeValue read;
    const std::uint32_t status = DefinedTypeValueIPCHelper::DeserializeStoredById(&m_s, &read);
    if (status == SC_BUFFER_TOO_SMALL) {
        m_status = status;
        return;
    }
    // A member this program does not know is written back as 0 and 0: it
    // reads as that already, so that a record reads the same before and
    // after a save.
    if (status != SC_SUCCESS || read.GetEnumerationMember() == nullptr)
        read.Clear();
    value = read;
}

bool CopyNumber(const VariableNumber& stored, VariableNumber* out, bool requireValid)
{
    if (out == nullptr || (requireValid && !stored.IsValid()))
        return false;
    *out = stored;
    return true;
}

bool StoreValidNumber(VariableNumber& stored, const VariableNumber& value)
{
    if (!value.IsValid())
        return false;
    stored = value;
    return true;
}

}  // namespace FDSRContextFields
