// The filter list of an open or save dialog ("text\0*.zmp;*.zmh\0...\0\0",
// pairs of a description and its patterns): the extension a save takes
// when the user typed a name without one. Portable; the document's Save As
// adds it after the dialog.
#pragma once

#include <string>
#include <string_view>

namespace zfw {

// The extension (".zmp") of the first pattern of filter `index` (counted
// from 1, as the dialog counts); empty when there is no such filter or its
// first pattern names no single extension ("*.*", "*").
std::u16string FilterExtension(std::u16string_view filters, unsigned index);

// `path` with that extension added when its file name has no extension;
// unchanged otherwise.
std::u16string WithFilterExtension(const std::u16string& path, std::u16string_view filters, unsigned index);

}  // namespace zfw
