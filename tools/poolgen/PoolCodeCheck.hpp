#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "PoolDefinition.hpp"

// Finds the objects the user interface's code writes by number, where no
// typed id of the pool's header stands guard, and holds them against the
// compiled pool: an object that is missing, or of a type the command cannot
// change, is an error at the place in the code that writes it.
//
// What counts as written: the first object of the display commands below
// (their object-typed parameters, and the typed-id wrappers such as
// OutputString{...}) and the objects a disposition's lists are given (shown
// or hidden, enabled or disabled, a numeric value, with the object a
// pointer is set to, a string's variable reference with its variable),
// named as a number or as a constant the same file, its header, or else one
// constant of the whole code, defines; an element of a constant array (a
// C array or a std::array) stands for each of its elements, and the
// variable of a range-for over a braced list or such an array for each
// item. The string variables the generic pages (help, left-region popup,
// popup, warning and hazard) are constructed with count too, at their
// places among the constructor's arguments: given by name, as the page
// member a header declares and its initialiser list constructs, and as a
// field of the variable of a range-for over a constant table of braced
// struct elements ({"name", id}, in the order of the struct's fields); a
// class whose constructor hands its own parameters on to a generic page's
// string places counts as a generic page at those parameters' places. Ids
// the code computes otherwise, or hands to helper functions, are not
// followed.
namespace poolgen {

struct CodeCheckResult {
    // Ids written that the pool lacks, or has with another type, but the
    // list of known gaps names: reported, not refused.
    std::set<std::uint16_t> knownMissing;
    // Of those, the ones the pool has, with another type.
    std::set<std::uint16_t> listedAndWrong;
    // Listed as known gaps, yet in the pool as the code needs them: the
    // list can drop them.
    std::set<std::uint16_t> nowPresent;
    std::size_t writesChecked = 0;
};

// A C++ source as text, with the path it is reported under.
struct CodeFile {
    std::string path;
    std::string text;
};

// Every .cpp and .hpp below each directory, tests folders left out.
std::vector<CodeFile> ReadCodeFiles(const std::vector<std::string>& directories, Diagnostics& diagnostics);

// The ids of a list file: one per line, "#" starts a comment.
std::set<std::uint16_t> ReadIdList(const std::string& path, Diagnostics& diagnostics);

// pool: after compiling, every object with its id and type.
CodeCheckResult CheckCodeAgainstPool(const PoolDefinition& pool, const std::vector<CodeFile>& code,
                                     const std::set<std::uint16_t>& knownMissing, Diagnostics& diagnostics);

} // namespace poolgen
