// "tmp/podpis.dat" drawn onto a page: the first byte picks the pen width, the rest is
// the stroke list. Bad files fail with ComposeError; nothing may hang or overflow.
#include "compose.h"
#include "fuzz_support.h"
#include "inifile.h"
#include "signature.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velano;
    using namespace velano::imaging;
    if (size < 1)
        return 0;
    const std::string pen = formatDecimal(data[0] / 2550.0); // up to a tenth of the area
    const IniDocument config("[FRAMES1]\r\nPPX=3\r\nPPLY=2\r\nPPW=50\r\nPPH=33\r\ncolorpen=65280\r\nsizepenP=" + pen +
                             "\r\n");
    const PatternEntry entry("FRAMES", 1, config);
    const std::string file = fuzz::writeInput("tmp/podpis.dat", data + 1, size - 1);
    static Image page = Image::rgb(640, 420);
    try {
        drawSignature(page, entry, file, 300, DecimalRule::EitherSeparator, Rgb{0, 255, 0});
    } catch (const ComposeError &) {
    }
    return 0;
}
