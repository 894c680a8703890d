// What a project's settings must hold before anything is built from them,
// checked where they are typed (the project properties) and again by every
// build command: the folders and output names must name files, an output
// must not replace a file the build did not make, and the two build modes
// must not share their folder or program.
#pragma once

#include <string>
#include <vector>

struct CProjectInfo;

// The typed text of a folder or output field as the project should store
// it: a full path inside the project's folder becomes "<工程>.\…", any other
// full path and a "<工程>" path stay as typed. Empty (and *refusal set)
// for a relative path without the placeholder, which names no file.
std::u16string StoredSettingPath(const std::u16string& projectFilePath, const std::u16string& typed,
                                 const std::u16string& label, std::u16string* refusal);

// Whether the build may write its program (program) or debug data at path:
// nothing is there, or what is there is the build's own kind of file (a
// program image; a .zdb). Never a folder. (The build record names inputs
// too: it does not tell.)
bool IsBuildOutputOrFree(const std::u16string& path, bool program);
// Whether the build may replace or remove the list of what a compile read
// at path (an object's or a .res file's ".inputs"): nothing is there, or
// what is there is such a list (a whole list of full paths). In a folder
// the user keeps files in, a file of that name may be the user's own.
bool IsInputListOrFree(const std::u16string& path);
// The message refusing a compile to outputPath whose list of what it read
// would replace or remove such a file of the user's; empty when it may go.
std::u16string InputListRefusal(const std::u16string& outputPath);

// The first setting of the build mode (debug or release) that cannot be
// built, as a message for the user; empty when the mode can be built.
std::u16string BuildModeRefusal(const CProjectInfo& project, bool debug);
// The rules that bind both modes together (their intermediate folders and
// their programs are distinct), and the program kind; empty when they hold.
std::u16string BuildSharedRefusal(const CProjectInfo& project);

// The rules that bind the projects of a solution together: no two share an
// intermediate folder (their objects of one name would replace each
// other), a program, or the debug data of their debug programs (a DLL and
// an executable of one name in one folder). Empty when they hold.
std::u16string SolutionSharingRefusal(const CProjectInfo& project, const std::vector<const CProjectInfo*>& others);

// A folder or file renamed or moved from `from` to `to`: every folder and
// output setting of the project that names it or lies below it is changed
// to name the same item at its new place (kept as "<工程>.\…" inside the
// project's folder). True when a setting changed (the project needs saving).
bool CarrySettingsOnRename(CProjectInfo& project, const std::u16string& from, const std::u16string& to);
// Why the rename or move of `from` to `to` must not go for this project:
// the settings it would carry along could then not be built (an output
// moved into the code folder, a path too long for the project file), when
// they could before. Empty when the item may go (or the project does not
// name it).
std::u16string SettingsMoveRefusal(const CProjectInfo& project, const std::u16string& from, const std::u16string& to);
