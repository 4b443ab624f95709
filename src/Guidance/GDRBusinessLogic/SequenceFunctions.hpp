#pragma once

#include <cstdint>

// How the setup data keep a sequence's functions: the function bit as a
// member of the machine function types (representation 1019), a value code
// as a member of one of the headland value representations.

// The type member of a function bit; 0 when the bit is not a function.
std::uint32_t SequenceTypeMemberOfBit(std::uint32_t bit);
// The bit of a type member (bits 0x200000 and 0x400000 share one member,
// which reads back as 0x400000); 0 when the member is not a function type.
std::uint32_t SequenceBitOfTypeMember(std::uint32_t member);

struct SequenceValueMember {
    std::uint32_t representation;
    std::uint32_t member;
};
// The representation and member of a value code; false for a code the setup
// data have no member for.
bool SequenceValueMemberOfCode(std::uint32_t code, SequenceValueMember& out);
// The value code of a member; 14 (no value) when it is none of them.
std::uint32_t SequenceCodeOfValueMember(std::uint32_t member);
