// The syntax errors of the formula markup, as codes; their words are in the text tables
// (MarkupErrorText in output/lang_texts.h).
#pragma once

namespace tavrimesh {

enum class TMarkupError {
  TooDeep,              // nesting deeper than the builder allows
  ExpectedRoundClose,   // ")"
  ExpectedSquareClose,  // "]"
  ExpectedFigureClose,  // "}"
  ExpectedModuleClose,  // "|"
  ExpectedComma,        // ","
  ExpectedDigit,
  ExpectedNumber,
  ExpectedOpeningBracket,  // one of ( [ { | or 0 for none
  ExpectedClosingBracket,  // one of ) ] } | or 0 for none
  InvalidCharacter,
  UnfinishedString,  // a string that runs to the end of the markup
};

}  // namespace tavrimesh
