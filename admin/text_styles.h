#pragma once

#include <array>
#include <string>
#include <vector>

namespace velano::admin {

// The on-screen texts of the booth that have a style of their own: "Linia 1" to
// "Linia 3", "Odliczanie 1", "Odliczanie 2".
inline constexpr int kTextStyleCount = 5;

struct TextStyle {
    std::string fontName;
    int color = 255; // a Windows colour: 0x00BBGGRR
    int size = 64;
    int style = 3; // an index of textStyleKinds()
};

// The styles of one booth language, kept in that language's "defaults.txt".
struct TextStyles {
    std::array<TextStyle, kTextStyleCount> styles;
    int charsetIndex = 0; // an index of charsetNames()

    bool operator==(const TextStyles &other) const;
};

// The names of the five styled texts, the text styles and the character sets, in the
// order their indexes are stored.
const std::vector<std::string> &textStyleNames();
const std::vector<std::string> &textStyleKinds();
const std::vector<std::string> &charsetNames();
// The font charset of a character set index (0, 1, 238, 204); 0 outside the list.
int charsetOfIndex(int index);
// The keyboard layout an operator types that character set with: Russian for the
// Cyrillic set, Polish for the others.
std::string keyboardLayoutOfIndex(int index);

// Reads the style keys ("FontName", "Color", "Size", "Style" 1 to 5, "Charset")
// of a booth language folder; a missing key takes its
// default, which is written back.
TextStyles loadTextStyles(const std::string &languageFolder);
// Writes every style key in one go. std::invalid_argument for an empty folder.
void saveTextStyles(const std::string &languageFolder, const TextStyles &styles);

// A text of the booth pages that the operator may translate, with its Polish reference.
struct TranslationKey {
    std::string key;
    std::string reference;
};
// The keys in the order the translation list shows them.
const std::vector<TranslationKey> &translationKeys();
// The stored translation of a key in a booth language, read with the code page of the
// character set index ("" when there is none).
std::string storedTranslation(const std::string &languageFolder, const std::string &key, int charsetIndex);
// Writes a translation in the code page of the character set index (characters it lacks
// become "?") and returns it as read back. std::invalid_argument for an empty folder.
std::string saveTranslation(const std::string &languageFolder, const std::string &key, const std::string &text,
                            int charsetIndex);

} // namespace velano::admin
