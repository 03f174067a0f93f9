#pragma once

// Pictures brought into the libraries by the pattern pages: the overlay or picture of an
// entry, a frame's background, identifier pictures and logos. Files are copied under their
// own names; a chosen file that already is the target is left as it is.
#include <optional>
#include <string>

namespace velano::admin {

// The result of a browse: the stored file's name, or the message key shown instead.
struct ImportResult {
    std::string fileName;
    std::string message; // "" when imported
    bool imported() const { return message.empty() && !fileName.empty(); }
};

// "Parametry" (Tparform): a frame's PNG, BMP or GIF, a background's or identifier's JPEG into
// the library folder. A file of another kind is not accepted (nullopt, nothing happens).
// PNG and JPEG pictures are saved through the picture library (JPEG quality 85); a BMP
// frame becomes a PNG of the same name whose pixels with red above "PIXR", green below
// "PIXG" and blue below "PIXB" are transparent; a GIF frame becomes a PNG of the same
// name with the GIF's own transparency.
std::optional<std::string> importNewEntryPicture(const std::string &prefix, const std::string &chosenFile);

// "Dodaj" for a background: the picture in the library folder is put centred on the
// smallest canvas of the page's proportions that holds it (margins white) and saved
// over itself as JPEG quality 85.
void fitBackgroundToPage(const std::string &prefix, const std::string &fileName, int pageWidthMm, int pageHeightMm);

// "Tło/Ramka" on the details page: identifiers give "message22", a file of the wrong kind
// "message2" (frames take PNG or GIF, stored as PNG; backgrounds JPEG).
ImportResult ChoosePicture(const std::string &prefix, const std::string &chosenFile);
// "Tło dla ramki": backgrounds give "message1", a file that is not a JPEG "message2".
ImportResult ChooseFrameBackground(const std::string &prefix, const std::string &chosenFile);
// "Opis" and "Maska" of an identifier: copied into "lang_pol/patterns/".
ImportResult ChooseIdentifierFile(const std::string &chosenFile);

// A logo copied into "PATTERNS/", with its picture's size for the first placement:
// 100 preview pixels wide, the height in proportion, at the top left corner.
struct ChosenLogo {
    std::string fileName;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int width = 0;
    int height = 0;
};
ChosenLogo ChooseLogo(const std::string &chosenFile);

} // namespace velano::admin
