// The settings window's load and save from the command line, for provisioning booths
// from a script. The tool runs with the rights of the operator's shell account, so it
// does not ask for the access code.
#include "tool_command.h"

#include "admin_form.h"
#include "autostart.h"
#include "booth_autostart.h"
#include "catalogue.h"
#include "settings_reference.h"
#include "text_styles.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace velano::tool {
namespace {

using admin::AdminForm;

// Answers the window's questions without a screen: messages are recorded, the gate opens.
class ToolUi : public admin::AdminUi {
public:
    bool showMessage(const std::string &key, const std::string &, bool) override
    {
        messages.push_back(key);
        return false;
    }
    bool runGate(const std::string &, const std::string &) override { return true; }
    // What the window's "Zapisz" writes beside the settings: the booth's autostart entry
    // and the text styles of the language on the "Napisy" page (as stored, defaults for
    // the missing keys; the command line edits no style).
    bool writeAutostart(bool on) override { return admin::writeBoothAutostart(*m_autostart, on); }
    void saveTextStyles(const std::string &languageFolder, const admin::FormModel &) override
    {
        admin::saveTextStyles(languageFolder, admin::loadTextStyles(languageFolder));
    }

    // No window: nothing closes, and the pages' loads, stores and cameras do nothing.
    void closeSoon() override {}
    void translateWindow(const std::string &, admin::FormModel &) override {}
    void loadPrinterNames(admin::FormModel &) override {}
    void loadPatternLibrary(admin::FormModel &) override {}
    void loadPatternList(admin::FormModel &) override {}
    void loadGadgets(const std::string &, admin::FormModel &) override {}
    void loadTextStyles(const std::string &, admin::FormModel &) override {}
    void adminLanguageChanged() override {}
    void storePatterns(admin::FormModel &) override {}
    void startCamera(const std::string &, admin::FormModel &) override {}
    void releaseCameras() override {}
    void openHelp(const std::string &) override {}

    std::vector<std::string> messages;

private:
    std::unique_ptr<Autostart> m_autostart = makeAutostart();
};

std::string modeTitle(Args &args)
{
    const std::string mode = args.option("--mode").value_or("mirror");
    if (mode == "mirror")
        return "VelanoAdmin";
    if (mode == "booth")
        return "TomselAdmin";
    throw UsageError("--mode must be mirror or booth: " + mode);
}

void load(AdminForm &form, const std::string &title)
{
    form.formCreate(title);
    form.formActivate();
    if (!form.loaded())
        throw std::runtime_error("the settings could not be loaded (see the day's log)");
}

Registration loadCommand({"admin load", "admin load [--mode mirror|booth]   (every setting's control as NAME=VALUE)",
                          [](Args &args) {
                              const std::string title = modeTitle(args);
                              args.finish();
                              ToolUi ui;
                              AdminForm form(ui);
                              load(form, title);
                              for (const std::string &control : admin::catalogueControls())
                                  std::cout << control << "=" << form.valueOf(control) << "\n";
                              return 0;
                          }});

Registration saveCommand(
    {"admin save", "admin save [--mode mirror|booth] NAME=VALUE...   (prints saved, or the message key and exits 1)",
     [](Args &args) {
         const std::string title = modeTitle(args);
         std::vector<std::pair<std::string, std::string>> edits;
         const auto known = admin::catalogueControls();
         while (auto word = args.takeOptional()) {
             const size_t equals = word->find('=');
             if (equals == std::string::npos)
                 throw UsageError("expected NAME=VALUE: " + *word);
             const std::string name = word->substr(0, equals);
             if (std::find(known.begin(), known.end(), name) == known.end())
                 throw UsageError("unknown control: " + name);
             edits.emplace_back(name, word->substr(equals + 1));
         }
         ToolUi ui;
         AdminForm form(ui);
         load(form, title);
         for (const auto &[name, value] : edits) {
             try {
                 form.setValue(name, value);
             } catch (const std::invalid_argument &e) {
                 throw UsageError(e.what());
             }
         }
         if (!form.saveSettings()) {
             std::cout << (ui.messages.empty() ? "not saved" : ui.messages.back()) << "\n";
             return 1;
         }
         std::cout << "saved\n";
         return 0;
     }});

Registration referenceCommand({"admin reference",
                               "admin reference   (the settings reference in Markdown, docs/settings.md)",
                               [](Args &args) {
                                   args.finish();
                                   std::cout << admin::settingsReference();
                                   return 0;
                               }});

} // namespace
} // namespace velano::tool
