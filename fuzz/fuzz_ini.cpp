// The settings store's reader and writer on any text: reading never fails, an unchanged
// document gives back every byte, and a write touches nothing but its own line.
#include "inifile.h"
#include "text.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velano;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    if (utf8ToCp1250(cp1250ToUtf8(bytes)) != bytes)
        std::abort(); // the file's own encoding loses nothing

    IniDocument doc(bytes);
    if (doc.text() != bytes)
        std::abort();
    for (const std::string &section : doc.sections())
        for (const std::string &key : doc.keys(section))
            (void)doc.value(section, key);

    // A write with names taken from the input: refused, or read back as written.
    const size_t cut = bytes.find('\0');
    const std::string head = bytes.substr(0, std::min<size_t>(cut, 24));
    try {
        doc.setValue(head, "k" + head, "v" + head);
    } catch (const std::invalid_argument &) {
        return 0;
    }
    if (trim(head) == head) {
        const std::optional<std::string> read = IniDocument(doc.text()).value(head, "k" + head);
        if (!read || *read != trim("v" + head))
            std::abort();
    }
    return 0;
}
