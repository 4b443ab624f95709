#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The terminal's helpers for ISO 11783 NAMEs over the stack's node table. A
// NAME is handled here as its low and high 32-bit words.

enum VTHandleClass : std::uint32_t {
    VT_HANDLE_INTERNAL = 0,  // the display's own nodes, 0..14
    VT_HANDLE_EXTERNAL = 1,  // nodes on the buses, 15..253
    VT_HANDLE_NONE = 2,      // 254
    VT_HANDLE_GLOBAL = 3,    // 255
    VT_HANDLE_INVALID = 4,
};

// A node of the system's maker: may use the proprietary extensions.
bool VTCanIsMakerNode(std::uint32_t nodeHandle);
// A steering controller of the implement family the pools treat specially.
bool VTCanIsSpecificImplementNode(std::uint32_t nodeHandle);
// NAME (as a 64-bit number) of the node with that address on the receiving
// node's bus; 0 when unknown.
std::uint64_t VTCanGetNAMEByAddress(std::uint8_t sourceAddress, std::uint8_t receivingNode);
VTHandleClass VTCanClassifyHandle(std::uint32_t nodeHandle);
// The NAME's bytes in bus order as 16 upper-case hex digits (folder names of
// stored pools). Writes at most size bytes, always terminated when size > 0.
void VTCanFormatNAME(std::uint32_t low, std::uint32_t high, char* out, std::size_t size);
std::string VTCanFormatNAME(std::uint32_t low, std::uint32_t high);

// "?" and the code in decimal, replaced by the text of IndustryGroupFunction.sdm
// when it has one; true when it had.
bool VTCanGetManufacturerName(std::uint32_t code, std::string& out);

struct VTNameDescription {
    std::string manufacturer;
    std::string industry;
    std::string function;
    std::string vehicleSystem;
    std::string identity;
    std::string hex;
};
// Readable texts of a NAME from IndustryGroupFunction.sdm, each left as its
// number where the file has no text. preferSpecific looks the function up in
// the industry-and-system table before the global one. True when the
// manufacturer, industry, function and vehicle system texts were all found.
bool VTCanDescribeNAME(std::uint32_t low, std::uint32_t high, VTNameDescription& out, bool preferSpecific);
