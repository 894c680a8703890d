// Compiled resource files (.res): the entry writer shared with PE output, the
// entry list and its order, and the .res reader and writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace dlg {

class BinaryBuffer;
class ResourceEntry;

// The 32-byte empty entry every .res file starts with.
extern const uint8_t kEmptyResEntry[32];

// False (with the message in why) when the entry's type or name text holds
// U+0000: PE images count their names and can hold one, a .res header and a
// script end names there, so such an entry has no form in them.
bool HasTerminatedNameForm(const ResourceEntry& entry, std::u16string* why);
// An entry as messages name it: its resource's name, else its own.
std::u16string EntryTitle(const ResourceEntry& entry);
// Builds an entry's header in the buffer.
void WriteResEntryHeader(const ResourceEntry& entry, uint32_t dataSize, BinaryBuffer& header);
// Writes one entry at the file position (with its header in .res mode).
// Returns the data bytes written (with the padding that belongs to the
// entry), -1 when the entry has no binary form, -2 when writing failed.
int64_t WriteResEntry(ResourceEntry& entry, std::FILE* file, bool resMode);
// True when a is written first.
bool EntryLess(const ResourceEntry& a, const ResourceEntry& b);
// Builds the document's entry list from its resource set and sorts it.
void BuildEntryList();
void ClearEntryList();

// Writes the document to its path. false when the file could not be written.
bool WriteResFile();
// Reads a .res file and creates its resources; closes the file. true when
// the whole file was read.
bool LoadResFile(std::FILE* file);
// The same over bytes in memory.
bool LoadResData(std::string_view bytes);

}  // namespace dlg
