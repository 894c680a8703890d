// The lexers of the two Z languages for the Scintilla component: 89 for the
// assembly language (.zam, .zah, .dza) and 90 for the intermediate language
// (.zmp, .zmh). Both run on Lexilla's helper library; the style numbers are
// the ones the code views colour.
#ifndef ZT_IDE_SCILEXER_ZLEXERS_H
#define ZT_IDE_SCILEXER_ZLEXERS_H

namespace Scintilla {
class ILexer5;
}

namespace zlex {

constexpr int kLexerZasm = 89;
constexpr int kLexerZml = 90;

// Styles of lexer 89.
enum ZasmStyle {
  kAsmDefault = 0,
  kAsmBlockComment = 1,
  kAsmLineComment = 2,
  kAsmInclude = 3,       // 《path》 and the dot form of the include word
  kAsmLibrary = 4,       // 〈path〉 and the dot form of the library word
  kAsmChar = 6,          // 'c'
  kAsmString = 7,        // "text"
  kAsmWideChar = 8,      // ‘c’
  kAsmWideString = 9,    // “text”
  kAsmDataMark = 11,     // ︻ ︼
  kAsmConstMark = 12,    // ﹃ ﹄
  kAsmReservedMark = 13, // ﹁ ﹂
  kAsmExternMark = 16,   // ︽ ︾
  kAsmCodeMark = 17,     // ︷ ︸
  kAsmNumber = 18,
  kAsmInstruction = 19,
  kAsmFpuInstruction = 20,
  kAsmRegister = 21,
  kAsmDefinition = 22,
  kAsmMacro = 23,
  kAsmWordOperator = 24,
  kAsmOperator = 25,
};

// Keyword sets of lexer 89, in the order of the syntax-word file's lists.
enum ZasmKeywordSet {
  kAsmSetDefinitions = 0,  // definition and statement words
  kAsmSetInstructions = 1,
  kAsmSetFpuInstructions = 2,  // x87 and vector instructions
  kAsmSetRegisters = 3,
  kAsmSetWordOperators = 4,
  kAsmSetMacroWords = 5,   // the word that defines a macro; its name follows
  kAsmSetIncludeWords = 6, // after '.': the rest of the line is an included file
  kAsmSetLibraryWords = 7, // after '.': the rest of the line is a library
  kAsmSetCount = 8,
};

// Styles of lexer 90.
enum ZmlStyle {
  kZmlDefault = 0,
  kZmlBlockComment = 1,
  kZmlLineComment = 2,
  kZmlKeyword = 3,
  kZmlChar = 4,
  kZmlString = 5,
  kZmlNumber = 6,
  kZmlMacro = 7,
  kZmlOperator = 8,
};

// Keyword sets of lexer 90.
enum ZmlKeywordSet {
  kZmlSetStatements = 0,   // declaration and statement words
  kZmlSetTypes = 1,        // type-definition words
  kZmlSetPreprocessor = 2, // words after '.'; a macro's name follows the macro word
  kZmlSetOperatorWords = 3,
  kZmlSetCount = 4,
};

// A new lexer object for lexer number 89 or 90; null for any other number.
// The component owns it (and releases it when the lexer changes).
Scintilla::ILexer5* CreateLexer(int number);

}  // namespace zlex

#endif
