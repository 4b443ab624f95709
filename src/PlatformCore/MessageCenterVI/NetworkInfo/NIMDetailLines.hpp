#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CNIMNode;

constexpr std::uint16_t NIM_NO_OBJECT = 0xFFFF;

// One detail of a node as the controllers page lists it: its label object
// and its text, or a pool text shown in place of the text.
struct NIMDetail {
    std::uint16_t label = NIM_NO_OBJECT;
    std::string text;
    std::uint16_t valueObject = NIM_NO_OBJECT;
    bool operator==(const NIMDetail&) const = default;
};

// One line of the details list: a label line (label set) or a value line.
struct NIMDetailLine {
    std::uint16_t label = NIM_NO_OBJECT;
    std::string text;
    std::uint16_t valueObject = NIM_NO_OBJECT;
    bool operator==(const NIMDetailLine&) const = default;
};

constexpr std::uint32_t NIM_DETAIL_WRAP = 58;

// The details of a node whose diagnostic read is done: its diagnostic
// addresses when it has them (those of the hidden view only while it is on)
// and its identification when the engine's names table knows it.
std::vector<NIMDetail> NIMNodeDetails(const CNIMNode& node, bool hiddenView);

// A detail as lines: the label line, then the text in pieces of 58
// characters, each without its leading blanks. A detail without a label
// gives its value lines only.
std::vector<NIMDetailLine> NIMWrapDetail(const NIMDetail& detail);

// A text received from the bus as it may go into a pool string: control
// characters become "?", and it ends within size characters.
std::string NIMShownText(const std::string& text, std::size_t size);
