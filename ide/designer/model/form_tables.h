// The form description's vocabulary as tables: the keys of windows, of
// every control and of every control kind's own block, the window-type
// comments, the control kinds' titles and the event table. The writer, the
// parser and the property pages all read these same rows.
#pragma once

#include <cstdint>

#include "ide/designer/model/form_nodes.h"

// How a value is stored and written.
enum class FormValueClass : uint8_t {
  kInt,         // written when 0 or more, and -1 where leaving it out reads otherwise
  kPosition,    // written always (coordinates and size)
  kColour,      // written as 0x%X when below 0x1000000
  kText,        // written between double quotes when not empty
  kPath,        // a text made relative to the form file's folder first
};

// Why a number cannot stand in its field of a form's text (null when it
// can): the writer leaves out a negative integer and a colour from 0x1000000
// up as "not set". An integer field takes -1, its "not set" value, and no
// other negative number; the reader and the properties pane refuse the
// rest alike.
const char16_t* FormNumberFault(FormValueClass cls, int32_t value);

// A key of a window or of a control's common properties: the field is an
// int32_t or a CWString member of the node class.
template <class Node>
struct FormNodeKey {
  const char16_t* key;
  FormValueClass valueClass;
  int32_t Node::*number;   // for the integer classes
  CWString Node::*text;    // for kText and kPath
};

// Window keys in writing order (类型 is written first, by itself).
extern const FormNodeKey<CWndNode> kWindowKeys[];
extern const int kWindowKeyCount;
// Control common keys in writing order (类型 first, by itself).
extern const FormNodeKey<CControlNode> kControlKeys[];
extern const int kControlKeyCount;

// One field of a kind block. key is null for the fields that the form text
// does not carry (the menu's own properties, the kinds without a designer
// object).
struct FormKindField {
  const char16_t* key;
  FormValueClass valueClass;
  int32_t initial;   // for the integer classes
};

// One control kind: its type code, its title (the toolbox caption, used as
// the comment after 类型), its event range and its block.
struct FormKindInfo {
  int32_t type;
  const char16_t* title;        // null: no title
  int32_t firstEvent, lastEvent;  // 0, 0: no events
  const FormKindField* fields;  // null with fieldCount 0: no block or placeholder
  int fieldCount;
  bool placeholder;             // a one-byte block without fields
};

// The row of a control type (2 to 39), null for any other.
const FormKindInfo* FindFormKind(int32_t type);

// The comment after a window's 类型 (without the comment marks), null for
// a type without one.
const char16_t* WindowTypeComment(int32_t windowType);

// --- Events ------------------------------------------------------------------

struct FormEventInfo {
  const char16_t* name;   // "事件_" + kind word + "_" + event word
  int32_t code;
};
extern const FormEventInfo kFormEvents[];
extern const int kFormEventCount;

// The code of the event of that exact name, 0 when none.
int32_t FindEventCode(const char16_t* name);
// The name of the first event with that code, null when none.
const char16_t* FindEventName(int32_t code);
// The event codes of a kind (0 for the window, else a control type); 0 and
// 0 for a kind without events.
void GetEventCodeRange(int32_t kind, int32_t& first, int32_t& last);
