#pragma once

#include <QString>

// The escapes of a macro's text, applied in this order:
// - "<H>" and two characters: the character with that hexadecimal code;
//   only 0-9 and A-F count as digits, any other character as 0.
// - caret escapes: "^^" is a caret, "^c" is (upper-cased c - 64) modulo
//   256, and a caret that ends the text is the character 192.
// A hex escape that yields a caret therefore starts a caret escape.
namespace MacroText {

QString expand(QStringView text);

} // namespace MacroText
