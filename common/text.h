#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velano {

// Files shared with an installation are Windows-1250 on disk; in memory all text is UTF-8.
// The bytes Windows-1250 leaves undefined (81 83 88 90 98) become the control characters
// of the same number, as Windows reads them, and go back to the same bytes when written.
std::string cp1250ToUtf8(std::string_view bytes);
// Characters Windows-1250 cannot hold become "?", as the Windows ANSI conversion does.
std::string utf8ToCp1250(std::string_view text);

// The Windows code page of a font charset (238 -> 1250, 204 -> 1251, 128 -> 932, ...;
// 1252 for the Western charsets and any other).
int codePageOfCharset(int charset);
// Language files written in another code page than Windows-1250 (a Russian admin
// language file in 1251): the store reads every file as Windows-1250, so such a text is
// turned back into its bytes and read with its own code page. toCodePage is the reverse:
// the text as the store must hold it so the file gets that code page's bytes (characters
// the code page lacks become "?").
std::string fromCodePage(std::string_view storedText, int codePage);
std::string toCodePage(std::string_view text, int codePage);

std::string trim(std::string_view text);
std::string toLowerAscii(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
bool containsNoCase(std::string_view haystack, std::string_view needle);
std::string replaceAll(std::string text, std::string_view from, std::string_view to);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// The lines of a text split at LF, each without its CR; a newline at the end ends the
// last line and starts no empty one.
std::vector<std::string> splitLines(std::string_view text);

// The value of a hexadecimal digit in either case, -1 for any other character.
int hexDigitValue(char c);

// Integer text as the system converts it: surrounding blanks allowed, an optional sign,
// decimal digits only; anything else (or an overflow) gives the fallback.
int parseInt(std::string_view text, int fallback = 0);
// Decimal text with "," or "." as the separator; invalid text gives the fallback.
double parseDecimal(std::string_view text, double fallback = 0.0);
// A decimal written the way "config.ini" stores it: comma separator, no trailing zeros.
std::string formatDecimal(double value);

// Truncation towards zero and rounding half away from zero, as the pattern geometry uses;
// values past the range of long long stop at its limits, NaN gives 0.
long long truncToInt(double value);
long long roundHalfAway(double value);

} // namespace velano
