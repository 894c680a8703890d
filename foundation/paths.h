// Path helpers the tools share: '\' paths relative to a folder, and the
// default output names derived from a source path.
#pragma once

#include <string>
#include <string_view>

#include "foundation/wstring.h"

// The folder of a path, up to and including its last '\' or '/' (empty
// when it has none).
CWString FolderOf(const CWString& path);
// Moves `base` (a folder ending in '\') one level up: trailing separators
// are removed and the text is cut after its last remaining separator.
void MoveFolderUp(CWString& base);
// Joins a relative path (already '\'-normalised) to a base folder: a
// leading ".\" is dropped and each leading "..\" moves the base up a level.
CWString JoinRelativePath(CWString base, CWString path);
// The include form of a relative path: '/' becomes '\', a path beginning
// with '\' gets "." in front, one beginning with neither '\' nor '.' gets
// ".\" in front. Then joined to the base folder as JoinRelativePath does.
CWString ResolveRelativePath(const CWString& base, CWString path);

// Replaces the extension of the file name in `path` by `ext`, or appends
// "." and `ext`. Only a dot among the last four characters of the file name
// counts ("a.zmp" -> "a.obj", "abcde" -> "abcde.obj", "v.1\a" -> "v.1\a.obj").
std::u16string DeriveOutputPath(std::u16string_view path, std::u16string_view ext);
