// Settings store, language texts, scrambler and log from the command line.
#include "tool_command.h"

#include "inifile.h"
#include "langtext.h"
#include "log.h"
#include "paths.h"
#include "scrambler.h"
#include "settings.h"

#include <iostream>

namespace velano::tool {
namespace {

// These defaults are what an absent option means: section kOptions, plain values, the file store
// rather than the registry, the current user, and the booth product.
struct IniFlags {
    std::string section = kOptions;
    bool encoded = false;
    bool registry = false;
    bool currentUser = true;
    std::string product = kBoothProduct;
};

// Reads the shared options of "ini get" and "ini set". --machine is the only way to clear
// currentUser, and the default for each absent option is the same as in IniFlags.
IniFlags takeIniFlags(Args &args)
{
    IniFlags flags;
    flags.section = args.option("--section").value_or(kOptions);
    flags.product = args.option("--product").value_or(kBoothProduct);
    flags.encoded = args.flag("--encoded");
    flags.registry = args.flag("--registry");
    flags.currentUser = !args.flag("--machine");
    return flags;
}

// A lone "-" stands for the program folder, as the usage texts say, and any other word is used as
// the folder unchanged.
std::string folderArg(const std::string &word)
{
    return word == "-" ? std::string(kBlankLanguageFolder) : word;
}

Registration iniGet({"ini get",
                     "ini get KEY [--section S] [--default D] [--encoded] [--registry] [--product P] [--machine]",
                     [](Args &args) {
                         const IniFlags flags = takeIniFlags(args);
                         // Without --default the value asked for is the empty string.
                         const std::string defaultValue = args.option("--default").value_or("");
                         const std::string key = args.take("KEY");
                         args.finish();
                         // The store gives a default for a file it cannot read; the
                         // operator is told why instead.
                         if (!flags.registry)
                             IniFile(resolvePath("config.ini")).document();
                         // The flags are passed in the order the store takes them. The registry
                         // choice comes last and decides whether the file or the registry is read.
                         std::cout << getfieldbyini(key, defaultValue, flags.encoded, flags.section, flags.currentUser,
                                                    flags.product, flags.registry)
                                   << "\n";
                         return 0;
                     }});

Registration iniSet({"ini set", "ini set KEY VALUE [--section S] [--encoded] [--registry] [--product P] [--machine]",
                     [](Args &args) {
                         const IniFlags flags = takeIniFlags(args);
                         const std::string key = args.take("KEY");
                         const std::string value = args.take("VALUE");
                         args.finish();
                         // Nothing is printed on success, and the exit status is always 0 once the
                         // value has been handed to the store.
                         setfieldbyini(key, value, flags.encoded, flags.section, flags.currentUser, flags.product,
                                       flags.registry);
                         return 0;
                     }});

Registration langGet({"lang get",
                      "lang get FOLDER KEY DEFAULT [--var TEXT] [--admin]   (FOLDER - is the program folder)",
                      [](Args &args) {
                          // Without --var the substitution is the empty string; --admin picks the
                          // admin texts for both lookup and store.
                          const std::string substitution = args.option("--var").value_or("");
                          const bool admin = args.flag("--admin");
                          const std::string folder = folderArg(args.take("FOLDER"));
                          const std::string key = args.take("KEY");
                          const std::string defaultText = args.take("DEFAULT");
                          args.finish();
                          // The text found, or DEFAULT when getlangtext has none for the key, is
                          // printed on one line.
                          std::cout << getlangtext(folder, key, defaultText, substitution, admin) << "\n";
                          return 0;
                      }});

Registration langSet({"lang set", "lang set FOLDER KEY TEXT [--admin]", [](Args &args) {
                          const bool admin = args.flag("--admin");
                          const std::string folder = folderArg(args.take("FOLDER"));
                          const std::string key = args.take("KEY");
                          const std::string text = args.take("TEXT");
                          args.finish();
                          setlangtext(folder, key, text, admin);
                          return 0;
                      }});

Registration scrambleCommand({"scramble", "scramble TEXT", [](Args &args) {
                                  const std::string text = args.take("TEXT");
                                  args.finish();
                                  // scramble and unscramble are each other's counterparts. The
                                  // output is printed with a newline, so a malformed input to
                                  // unscramble shows as a blank line and still exits 0.
                                  std::cout << scramble(text) << "\n";
                                  return 0;
                              }});

Registration unscrambleCommand({"unscramble", "unscramble TEXT   (an empty line when malformed)", [](Args &args) {
                                    const std::string text = args.take("TEXT");
                                    args.finish();
                                    std::cout << unscramble(text) << "\n";
                                    return 0;
                                }});

Registration logCommand({"log", "log MESSAGE", [](Args &args) {
                             const std::string message = args.take("MESSAGE");
                             args.finish();
                             // The message goes to the booth's log only, with nothing printed.
                             addtolog(message);
                             return 0;
                         }});

} // namespace
} // namespace velano::tool
