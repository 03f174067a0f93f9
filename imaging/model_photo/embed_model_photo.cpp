// Build step: writes the model photo as a PNG held in a C++ array.
//   velano-embed-model-photo OUTPUT.cpp NAMESPACE FUNCTION
#include "codecs.h"
#include "model_photo.h"

#include <fstream>
#include <iostream>

int main(int argc, char **argv)
{
    // Takes exactly three arguments: the output file, the namespace and the function name. A wrong
    // count exits with 2, apart from the 1 returned when writing fails.
    if (argc != 4) {
        std::cerr << "usage: velano-embed-model-photo OUTPUT.cpp NAMESPACE FUNCTION\n";
        return 2;
    }
    const std::string png = velano::imaging::encodePng(velano::imaging::drawModelPhoto(), 9);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Generated at build time by velano-embed-model-photo.\n#include <string_view>\n\nnamespace " << argv[2]
        << " {\nnamespace {\nconst unsigned char kPng[] = {";
    // Each byte is written as an unsigned decimal with a comma after it, with a line break before
    // bytes 0, 20, 40 and so on. A trailing comma is valid in a C++ initializer.
    for (size_t i = 0; i < png.size(); ++i)
        out << (i % 20 ? "" : "\n") << static_cast<unsigned>(static_cast<unsigned char>(png[i])) << ',';
    out << "\n};\n} // namespace\n\nstd::string_view " << argv[3]
        << "()\n{\n    return {reinterpret_cast<const char *>(kPng), sizeof kPng};\n}\n\n} // namespace " << argv[2]
        << "\n";
    // Closing flushes the stream, so the check that follows covers a failed open and the last
    // write too.
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
