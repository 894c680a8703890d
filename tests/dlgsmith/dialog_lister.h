// An independent reader of binary dialog templates for the tests, written
// apart from Dlgsmith's reader: describes a template as text, optionally
// with the differences that Dlgsmith's writer makes by design taken out
// (the case of a face name, predefined classes written as their atoms).
#pragma once

#include <string>

#include "res_lister.h"

namespace dlglist {

// false when the template does not parse.
bool Describe(const std::string& data, bool normalise, std::string& text);
// The .res listing (see reslist::Normalised), with every dialog entry's data
// replaced by its normalised description.
std::string ListingWithDialogs(const std::string& resBytes, bool renumberImages = false);

}  // namespace dlglist
