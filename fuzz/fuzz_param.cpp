// "tmp/param.dat" as the print helper and the booth read it.
#include "fuzz_support.h"
#include "param_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = velano::fuzz::writeInput("tmp/param.dat", data, size);
    if (const auto job = velano::imaging::readPrintJob(path)) {
        // What was read is written and read back alike.
        velano::imaging::writePrintJob(path, *job);
        const auto again = velano::imaging::readPrintJob(path);
        if (!again || again->copies != job->copies)
            std::abort();
    }
    (void)velano::imaging::readPrintResult(path);
    return 0;
}
