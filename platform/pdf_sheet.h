#pragma once

#include "printers.h"

#include <stdexcept>
#include <string>

namespace velano {

struct PdfSheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A one-page PDF of the page size in placement, holding the image at the placed
// rectangle as a JPEG (DCT) picture (the image's own JPEG bytes when it carries them).
// What both the virtual printer and CUPS receive.
std::string makeSheetPdf(const RgbRaster &image, const PagePlacement &placement, int jpegQuality = 95);

// A paper length in hundredths of a millimetre as PDF points (1/72 inch).
double toPoints(int hundredthsMm);

// The image as a baseline JPEG. Throws PdfSheetError when the encoder fails.
std::string encodeJpeg(const RgbRaster &image, int quality);

} // namespace velano
