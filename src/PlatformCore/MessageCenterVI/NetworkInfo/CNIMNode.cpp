/*
 * Decodes and stores what is known about a network node: its 64-bit name, identification texts,
 * certification and protocols, plus diagnostic detail texts kept by slot. The setters split raw
 * values into fields, and the text methods turn those fields into display strings through the
 * tables below. Certification texts read NIM_NO_VALUE until SetCertification has run. Nothing here
 * locks, so callers that share a record must do so themselves.
 */
#include "NetworkInfo/CNIMNode.hpp"

#include <cstring>

namespace {

// Indexed by slot, so the order has to follow the slots; SlotLabel answers 0xFFFF past the end.
constexpr std::array<std::uint16_t, NIM_DETAIL_SLOTS> kSlotLabels = {
    9029, 9030, 9117, 9118, 9119, 9129, 9130, 9131, 9132, 9133, 9134,
    9135, 9136, 9137, 9138, 9139, 9140, 9141, 9142, 9143, 9144};

// Entry 0 stands for a protocol byte of 0; entries 1 to 4 belong to bits 0 to 3.
constexpr const char* kProtocolNames[] = {"No diagnostic protocol", "J1939-73", "ISO 14230 (KWP 2000 over K line)",
                                          "ISO 15765-3 (UDS on CAN)", "ISO 11783 Level 2"};

constexpr const char* kRevisions[] = {"First Revision (No suffix)", "Second Revision (Suffix A)",
                                      "Third Revision (Suffix B)", "Fourth Revision (Suffix C)"};

// Eight entries cover every value of the 3-bit laboratory type, so the masked index can't run past
// the table.
constexpr const char* kLaboratoryTypes[] = {"Non-Certified Laboratory/Self Certification",
                                            "EU Certified Laboratory",
                                            "NA Certified Laboratory",
                                            "Reserved",
                                            "Reserved",
                                            "Reserved",
                                            "Reserved",
                                            "Not available (Not certified)"};

struct CertifiedFunction {
    std::uint16_t mask;
    const char* name;
};
// Table order is the order of the names in the text: low-byte masks first, then the high byte.
// Bits 0x0400, 0x0200 and 0x0100 have no entry and are passed over.
constexpr CertifiedFunction kCertifiedFunctions[] = {
    {0x0080, "Minimum ECU"},           {0x0040, "TECU Class 1"},          {0x0020, "TECU Class 2"},
    {0x0010, "TECU Class 3"},          {0x0008, "Class 3 ECU"},           {0x0004, "Virtual Terminal"},
    {0x0002, "VT Working Set Master"}, {0x0001, "VT Working Set Member"}, {0x8000, "Task Controller"},
    {0x4000, "TC Working Set Master"}, {0x2000, "TC Working Set Member"}, {0x1000, "File Server"},
    {0x0800, "GPS Receiver"}};

std::string Number(unsigned value) { return std::to_string(value); }

}  // namespace

std::uint16_t COBDNodeDetails::SlotLabel(std::uint32_t slot)
{
    return slot < NIM_DETAIL_SLOTS ? kSlotLabels[slot] : 0xFFFF;
}

// Finds the slot whose entry in NIM_READ_ORDER equals the address; an address not listed there
// changes nothing.
void COBDNodeDetails::SetByAddress(std::uint8_t address, const char* text)
{
    for (std::uint32_t slot = 0; slot < NIM_DETAIL_SLOTS; ++slot) {
        if (NIM_READ_ORDER[slot] != address)
            continue;
        const std::size_t length = strnlen(text, NIM_DETAIL_TEXT_SIZE);
        // No terminator within the slot's size means the text doesn't fit: it is dropped whole,
        // and the slot keeps its earlier text.
        if (length >= NIM_DETAIL_TEXT_SIZE)
            return;
        std::memcpy(m_slots[slot].data(), text, length);
        m_slots[slot][length] = 0;
        return;
    }
}

std::string COBDNodeDetails::Slot(std::uint32_t slot) const
{
    return slot < NIM_DETAIL_SLOTS ? std::string(m_slots[slot].data()) : std::string();
}

CISONodeDetails::CISONodeDetails() { ecuIdentification.fill(NIM_NO_VALUE); }

// Cuts the name into bit fields from the low end; bit 48, between function and device class, is
// not stored. For 0xA000840000200005 this gives identity number 5, manufacturer code 1, function
// 132, industry group 2 and self-configurable 1.
void CISONodeDetails::SetName(std::uint64_t name)
{
    identityNumber = std::uint32_t(name & 0x1FFFFF);
    manufacturerCode = std::uint16_t(name >> 21 & 0x7FF);
    ecuInstance = std::uint8_t(name >> 32 & 0x7);
    functionInstance = std::uint8_t(name >> 35 & 0x1F);
    function = std::uint8_t(name >> 40 & 0xFF);
    deviceClass = std::uint8_t(name >> 49 & 0x7F);
    deviceClassInstance = std::uint8_t(name >> 56 & 0xF);
    industryGroup = std::uint8_t(name >> 60 & 0x7);
    selfConfigurable = std::uint8_t(name >> 63 & 1);
}

std::uint64_t CISONodeDetails::GetName() const
{
    // The masks keep an oversized field from spilling into its neighbours. Bit 48 always comes out
    // as 0, so a name that had it set does not round-trip exactly.
    return std::uint64_t(identityNumber & 0x1FFFFF) | std::uint64_t(manufacturerCode & 0x7FF) << 21 |
           std::uint64_t(ecuInstance & 0x7) << 32 | std::uint64_t(functionInstance & 0x1F) << 35 |
           std::uint64_t(function) << 40 | std::uint64_t(deviceClass & 0x7F) << 49 |
           std::uint64_t(deviceClassInstance & 0xF) << 56 | std::uint64_t(industryGroup & 0x7) << 60 |
           std::uint64_t(selfConfigurable & 1) << 63;
}

void CISONodeDetails::SetECUIdentification(const std::vector<std::string>& fields)
{
    // Missing or empty fields get the placeholder, so no old text survives a shorter list; fields
    // beyond NIM_ECU_FIELDS are ignored.
    for (std::uint32_t i = 0; i < NIM_ECU_FIELDS; ++i)
        ecuIdentification[i] = i < fields.size() && !fields[i].empty() ? fields[i] : std::string(NIM_NO_VALUE);
}

void CISONodeDetails::SetSoftwareIdentification(const std::vector<std::string>& fields)
{
    // The fields are kept as received, while the split entries are rebuilt from nothing on each
    // call.
    softwareIdentification = fields;
    software.clear();
    for (const std::string& field : fields) {
        if (field.empty())
            continue;
        std::vector<std::string> parts;
        std::size_t start = 0;
        // Splits at each '#': "A#B#C" gives main text "A" with sub-texts "B" and "C". A trailing
        // '#' adds no empty part, but "A##B" does yield an empty sub-text before "B".
        for (std::size_t hash = field.find('#'); hash != std::string::npos; hash = field.find('#', start)) {
            parts.push_back(field.substr(start, hash - start));
            start = hash + 1;
        }
        if (start < field.size())
            parts.push_back(field.substr(start));
        if (parts.empty())
            continue;
        NIMSoftwareEntry entry;
        entry.main = parts.front();
        entry.subTexts.assign(parts.begin() + 1, parts.end());
        software.push_back(std::move(entry));
    }
}

// Bit 12 and bits 40 to 47 are left undecoded, though the raw value keeps them. With low bits
// 0x293 the year is 19, the revision 2 and the laboratory type 1, shown as 2019, "Third Revision
// (Suffix B)" and "EU Certified Laboratory".
void CISONodeDetails::SetCertification(std::uint64_t value)
{
    certification = value;
    // Tells a received value of 0 from none received, which the fields alone could not show.
    certificationReceived = true;
    certificationYear = std::uint8_t(value & 0x3F);
    certificationRevision = std::uint8_t(value >> 6 & 0x7);
    laboratoryType = std::uint8_t(value >> 9 & 0x7);
    laboratoryId = std::uint16_t(value >> 13 & 0x7FF);
    certifiedFunctions = std::uint16_t(value >> 24 & 0xFFFF);
    referenceNumber = std::uint16_t(value >> 48 & 0xFFFF);
}

const NIMSoftwareEntry* CISONodeDetails::SoftwareEntry(std::uint32_t index) const
{
    // The pointer leads into the vector and is no longer valid after the next
    // SetSoftwareIdentification.
    return index < software.size() ? &software[index] : nullptr;
}

std::vector<std::string> CISONodeDetails::ProtocolNames() const
{
    if (protocolByte == 0)
        return {kProtocolNames[0]};
    std::vector<std::string> names;
    // 0x05 has bits 0 and 2 set and gives J1939-73 and ISO 15765-3. A byte with nothing but higher
    // bits set, such as 0x10, gives an empty list.
    for (std::uint32_t bit = 0; bit < 4; ++bit)
        if (protocolByte & (1u << bit))
            names.emplace_back(kProtocolNames[bit + 1]);
    return names;
}

std::string CISONodeDetails::EcuIdentificationText(std::uint32_t field) const
{
    // Fields are numbered from 1, so field 1 is element 0. The text is shortened just in the
    // returned copy.
    if (field < 1 || field > NIM_ECU_FIELDS)
        return NIM_NO_VALUE;
    return ecuIdentification[field - 1].substr(0, kEcuTextLimit);
}

std::string CISONodeDetails::CertificationYearText() const
{
    // The year field has 6 bits, so the result lies between 2000 and 2063.
    return certificationReceived ? Number(2000u + certificationYear) : NIM_NO_VALUE;
}

std::string CISONodeDetails::CertificationRevisionText() const
{
    if (!certificationReceived)
        return NIM_NO_VALUE;
    // The table names only the first four revisions.
    return certificationRevision < 4 ? kRevisions[certificationRevision] : Number(certificationRevision);
}

std::string CISONodeDetails::LaboratoryTypeText() const
{
    return certificationReceived ? kLaboratoryTypes[laboratoryType & 7] : NIM_NO_VALUE;
}

std::string CISONodeDetails::CertifiedFunctionsText() const
{
    if (!certificationReceived)
        return NIM_NO_VALUE;
    std::string text;
    // 0x8004 yields "Virtual Terminal/Task Controller". A received certification without a listed
    // function gives an empty text, not the placeholder.
    for (const CertifiedFunction& function : kCertifiedFunctions) {
        if ((certifiedFunctions & function.mask) == 0)
            continue;
        if (!text.empty())
            text += '/';
        text += function.name;
    }
    return text;
}

std::string CISONodeDetails::ReferenceNumberText() const
{
    return certificationReceived ? Number(referenceNumber) : NIM_NO_VALUE;
}

// Stores the value either way and reports whether it differed from the old one.
bool CNIMNode::SetMessageCount(std::uint32_t value)
{
    const bool changed = value != messageCount;
    messageCount = value;
    return changed;
}

void CNIMNode::SetName(const char* text)
{
    const std::size_t length = strnlen(text, kNameSize);
    // The size includes the terminator, so a name of kNameSize characters or more is refused and
    // the old one stays.
    if (length >= kNameSize)
        return;
    std::memcpy(name, text, length);
    name[length] = 0;
}
