#pragma once

#include <string>
#include <string_view>

namespace velano::sharing {

// The booth's URL encoder: the Polish letters, space, "#", "=", "?", "\" and "%" become
// "%" + two upper-case hex digits of their Windows-1250 byte; everything else (UTF-8
// text included) is copied unchanged.
std::string UrlEncodePl(std::string_view text);

// A value of an "application/x-www-form-urlencoded" body as the gateways expect it:
// space as "+", letters, digits and ! $ ' ( ) * - . @ _ unchanged, every other byte of
// the Windows-1250 text as "%" + two lower-case hex digits.
std::string formUrlEncode(std::string_view utf8Text);

// Bytes from an outside source as UTF-8: kept when they already are valid UTF-8,
// otherwise read as Windows-1250 (the installation's code page).
std::string textFromBytes(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

} // namespace velano::sharing
