// What a form can hold of what the user types: the checks the properties
// pane makes before it stores a name or a text, so that what the form file
// and its companion code cannot carry is refused where it is typed, with the
// reason, instead of breaking the file or turning into '?' at the next save.
#pragma once

#include <string>

// Why a window, control, menu item or event-handler name cannot be used;
// empty when it can. A name is one word both of the form description and of
// the companion code (where it names a function or a parameter): letters,
// digits, '_' and characters beyond ASCII other than blanks, not starting
// with a digit, and writable in GBK.
std::u16string FormNameFault(const std::u16string& name);

// Why a text (a caption, a font name, a path) cannot be stored; empty when
// it can: any text that GBK can write and that holds no NUL character.
std::u16string FormTextFault(const std::u16string& text);

// True for the characters beyond ASCII that the form reader takes as blanks
// or separators (a name cannot hold them).
bool FormNameSeparator(char16_t c);
