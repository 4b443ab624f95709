#include "NetworkInfo/NIMDetailLines.hpp"

#include "NetworkInfo/CNIMNode.hpp"
#include "VTNameDescription/DescribeISOName.hpp"

namespace {

constexpr std::uint32_t kAlwaysShownSlots = 9;
constexpr std::uint16_t kYesText = 9059;
constexpr std::uint16_t kNoText = 9089;
constexpr std::uint16_t kNothingCertifiedText = 9179;
constexpr std::uint16_t kEcuLabels[NIM_ECU_FIELDS] = {9168, 9169, 9185, 9186, 9170};

std::string Named(const std::string& name, unsigned number) { return name + " (" + std::to_string(number) + ")"; }

void Identification(const CNIMNode& node, std::vector<NIMDetail>& details)
{
    const CISONodeDetails& iso = node.iso;
    ISONameTexts texts;
    DescribeISOName(iso.GetName(), texts, true);
    auto add = [&](std::uint16_t label, std::string text, std::uint16_t value = NIM_NO_OBJECT) {
        details.push_back({label, std::move(text), value});
    };
    add(9167, texts.hexName);
    add(9120, Named(texts.industryGroup, iso.industryGroup));
    add(9121, Named(texts.deviceClass, iso.deviceClass));
    add(9122, std::to_string(iso.deviceClassInstance));
    add(9123, Named(texts.function, iso.function));
    add(9124, std::to_string(iso.functionInstance));
    add(9125, std::to_string(iso.ecuInstance));
    add(9126, Named(texts.manufacturer, iso.manufacturerCode));
    add(9127, std::to_string(iso.identityNumber));
    add(9128, "", iso.selfConfigurable ? kYesText : kNoText);
    for (std::uint32_t field = 1; field <= NIM_ECU_FIELDS; ++field)
        add(kEcuLabels[field - 1], iso.EcuIdentificationText(field));
    if (iso.software.empty())
        add(9171, NIM_NO_VALUE);
    for (const NIMSoftwareEntry& entry : iso.software) {
        add(9171, entry.main);
        for (const std::string& sub : entry.subTexts)
            add(9172, sub);
    }
    // One label for all the protocols, a line each.
    std::uint16_t protocolLabel = 9173;
    for (std::string& name : iso.ProtocolNames()) {
        add(protocolLabel, std::move(name));
        protocolLabel = NIM_NO_OBJECT;
    }
    add(9174, iso.CertificationYearText());
    add(9175, iso.CertificationRevisionText());
    add(9176, iso.LaboratoryTypeText());
    if (iso.certificationReceived)
        add(9177, Named(DescribeManufacturer(iso.laboratoryId), iso.laboratoryId));
    if (iso.NothingCertified())
        add(9178, "", kNothingCertifiedText);
    else
        add(9178, iso.CertifiedFunctionsText());
    add(9180, iso.ReferenceNumberText());
}

}  // namespace

std::vector<NIMDetail> NIMNodeDetails(const CNIMNode& node, bool hiddenView)
{
    std::vector<NIMDetail> details;
    if (node.detailsCapable) {
        const std::uint32_t slots = hiddenView ? NIM_DETAIL_SLOTS : kAlwaysShownSlots;
        for (std::uint32_t slot = 0; slot < slots; ++slot)
            details.push_back({COBDNodeDetails::SlotLabel(slot), node.obd.Slot(slot)});
    }
    if (node.inNamesTable)
        Identification(node, details);
    return details;
}

std::vector<NIMDetailLine> NIMWrapDetail(const NIMDetail& detail)
{
    std::vector<NIMDetailLine> lines;
    if (detail.label != NIM_NO_OBJECT)
        lines.push_back({detail.label, "", NIM_NO_OBJECT});
    const std::string& text = detail.text;
    if (text.size() < NIM_DETAIL_WRAP) {
        lines.push_back({NIM_NO_OBJECT, text, detail.valueObject});
        return lines;
    }
    const std::size_t pieces = text.size() / NIM_DETAIL_WRAP + 1;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        std::string part = text.substr(std::min(text.size(), piece * NIM_DETAIL_WRAP), NIM_DETAIL_WRAP);
        part.erase(0, part.find_first_not_of(' ') == std::string::npos ? part.size() : part.find_first_not_of(' '));
        lines.push_back({NIM_NO_OBJECT, std::move(part), NIM_NO_OBJECT});
    }
    return lines;
}

std::string NIMShownText(const std::string& text, std::size_t size)
{
    std::string shown = text.substr(0, size);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}
