// The list of files a tool read to make an output, written beside the
// output, the way compilers write dependency files: a build learns what an
// output depends on from the tool that made it, not by reading the inputs
// a second time. The text is UTF-8, one full path a line, each line ended
// by a line feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the list of an output goes: the output's path with ".inputs".
std::u16string InputListPath(const std::u16string& outputPath);

// The list's text: each path once, in the order given (a path holding a
// line feed or a NUL, which no Windows file name does, is left out).
std::string InputListText(const std::vector<std::u16string>& paths);

// The paths of a list's text, in order (empty lines are skipped). false,
// with nothing appended, for a
// text that is no whole list: one whose last line is not ended (a write
// cut short) or that holds a NUL.
bool ReadInputList(std::string_view text, std::vector<std::u16string>& paths);
