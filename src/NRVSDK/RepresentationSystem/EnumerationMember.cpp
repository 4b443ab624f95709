#include "RepresentationSystem/EnumerationMember.hpp"

EnumerationMember::EnumerationMember() = default;

EnumerationMember::~EnumerationMember() = default;
