// Script verbs of the GUI programs' test hooks: the table that maps a step's
// verb to its handler, the shapes of the verbs' arguments, key chords and
// menu item texts. Portable, so that the parsing is tested natively; the
// Windows side that acts on windows is gui.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testhook {

// A step's argument, read by the verb's shape.
struct Args {
  std::vector<int> ints;                 // each "n" in order
  std::vector<std::u16string> words;     // each "word" in order
  std::u16string text;                   // "text": the rest of the line (may be empty)
  std::vector<std::u16string> path;      // "path": the rest of the line as menu item texts
  std::u16string raw;                    // the whole argument as written
};

// How a step runs a verb.
struct Verb {
  std::u16string name;
  // Space-separated parts: "n" (an integer), "word" (one word), "text" (the
  // rest of the line, possibly empty; last), "path" (the rest of the line,
  // not empty, split into item texts at "/" or, when present, " > "; last),
  // "any" (the argument unparsed, in raw; alone).
  std::u16string shape;
  std::function<void(const Args&)> run;
};

// Reads an argument by a shape. False with *error set when it does not fit.
bool ParseArgs(const std::u16string& shape, const std::u16string& arg, Args& out, std::u16string* error);

// Splits a menu path into item texts.
std::vector<std::u16string> SplitMenuPath(const std::u16string& path);

// A menu item's text as a person reads it: without the accelerator shown
// after a tab, without a "(&X)" mnemonic suffix, "&" marks removed ("&&"
// is "&"), spaces trimmed.
std::u16string PlainMenuText(const std::u16string& itemText);
// Whether a menu item's text is the one a path names ("..." at the end of
// either is ignored).
bool MenuTextMatches(const std::u16string& itemText, const std::u16string& wanted);

// One key press with its modifiers; vk is a Windows virtual-key code.
struct KeyChord {
  bool ctrl = false, shift = false, alt = false;
  int vk = 0;
};
// "Ctrl+N", "F7", "Shift+F5", "Alt+F4", "Enter", "Down", "a". False when the
// key name is unknown.
bool ParseKeyChord(const std::u16string& spec, KeyChord& out);
// Several chords separated by spaces ("Down Down Enter").
bool ParseKeyChords(const std::u16string& spec, std::vector<KeyChord>& out);

// The windows of an X server's tree as `xwininfo -root -tree` prints it
// (each level's topmost window first), in the printed order, each with the
// index of its parent's entry (-1 for the root's children).
struct XTreeWindow {
  unsigned long long id = 0;
  int parent = -1;
};
std::vector<XTreeWindow> ParseXTree(const std::string& text);
// Whether window `id` stands above `below` in that tree: both children of
// one parent, and `id` printed first. False when either is not there.
bool XAbove(const std::vector<XTreeWindow>& tree, unsigned long long id, unsigned long long below);

class VerbTable {
 public:
  enum class Result { Ran, Blank, Unknown, BadArgs };

  void Add(Verb verb);
  void Add(const std::u16string& name, const std::u16string& shape, std::function<void(const Args&)> run) {
    Add(Verb{name, shape, std::move(run)});
  }
  const Verb* Find(const std::u16string& name) const;
  const std::vector<Verb>& Verbs() const { return verbs_; }

  // Runs one script line ("verb argument"). Blank lines and lines starting
  // with "#" are Blank. *error tells why a line was Unknown or BadArgs.
  Result Run(const std::u16string& line, std::u16string* error) const;

 private:
  std::vector<Verb> verbs_;
};

}  // namespace testhook
