/*
 * Reads the pad's command line. Area options are taken out, the rest count as parameters, and the
 * digits of the thumbnail's name pick the pattern entry.
 */
#include "pad_arguments.h"

#include "paths.h"
#include "text.h"

namespace velano::signpad {

int entryNumberFromFileName(const std::string &path)
{
    const std::string name = fileNameOf(path);
    long long number = 0;
    // Digits from anywhere in the name are joined: "img7_2.jpg" gives 72. Once the number passes
    // one million the function returns 0.
    for (char ch : name) {
        if (ch < '0' || ch > '9')
            continue;
        number = number * 10 + (ch - '0');
        if (number > 1'000'000)
            return 0;
    }
    return static_cast<int>(number);
}

PadArguments parsePadArguments(const std::vector<std::string> &given)
{
    PadArguments args;
    std::vector<std::string> params;
    for (const std::string &param : given) {
        if (!startsWith(param, kAreaOption)) {
            params.push_back(param);
            continue;
        }
        args.area = parseAreaArgument(param);
        // Each area option replaces the result of the one before it.
        if (!args.area)
            args.unreadArea = param;
    }
    args.count = static_cast<int>(params.size());
    if (!params.empty()) {
        args.thumbnail = params[0];
        args.entry = entryNumberFromFileName(params[0]);
    }
    // Parameters that are blank or only spaces keep the defaults.
    if (params.size() >= 2 && !trim(params[1]).empty())
        args.prefix = trim(params[1]);
    if (params.size() >= 5 && !trim(params[4]).empty())
        args.languageFolder = trim(params[4]);
    return args;
}

} // namespace velano::signpad
