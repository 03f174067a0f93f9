/*
 * Sets up the settings-window tests. FakeUi stands in for the window layer: it answers questions
 * with values a test sets and records each call. AdminTest opens an AdminForm against that fake
 * over a temporary installation. Each open builds a new form but keeps the same FakeUi, so
 * recordings and answer settings carry across reopenings within one test. The helpers read and
 * write config.ini and the per-product registry values directly, so tests can seed stored settings
 * before opening and inspect what a save wrote.
 */
#pragma once

#include "admin_form.h"
#include "inifile.h"
#include "paths.h"
#include "registry.h"
#include "scrambler.h"
#include "settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace velano::admin {

// Answers the window's questions the way a test wants and records what was asked.
class FakeUi : public AdminUi {
public:
    bool showMessage(const std::string &key, const std::string &text, bool yesNo) override
    {
        messages.push_back(key);
        texts.push_back(text);
        // Plain messages, where yesNo is false, always answer false; only yes/no questions follow
        // answerYes.
        return yesNo && answerYes;
    }
    bool runGate(const std::string &folder, const std::string &product) override
    {
        // Stores folder and product joined by a bar, such as lang_pol_admin|Velano, giving one
        // string per gate call.
        gateCalls.push_back(folder + "|" + product);
        return gateAccepts;
    }
    void closeSoon() override { ++closeRequests; }
    void translateWindow(const std::string &folder, FormModel &) override
    {
        translated.push_back(folder);
        // The folder is recorded before the throw, so a failed translation still appears in
        // translated.
        if (failTranslation)
            throw std::runtime_error("translation broke");
    }
    bool writeAutostart(bool on) override
    {
        autostart.push_back(on);
        return autostartWorks;
    }
    void storePatterns(FormModel &) override { ++patternStores; }
    void startCamera(const std::string &page, FormModel &) override { cameras.push_back(page); }
    void openHelp(const std::string &path) override { helpOpened.push_back(path); }
    // The pages of the window are not here: their loads and stores do nothing.
    void loadPrinterNames(FormModel &) override {}
    void loadPatternLibrary(FormModel &) override {}
    void loadPatternList(FormModel &) override {}
    void loadGadgets(const std::string &, FormModel &) override {}
    void loadTextStyles(const std::string &, FormModel &) override {}
    void saveTextStyles(const std::string &, const FormModel &) override {}
    void adminLanguageChanged() override {}
    void releaseCameras() override {}

    // These records accumulate over the whole test, across every open, because the form is rebuilt
    // but the fake is not.
    std::vector<std::string> messages, texts, gateCalls, cameras, helpOpened, translated;
    std::vector<bool> autostart;
    bool answerYes = true, gateAccepts = true, failTranslation = false, autostartWorks = true;
    int closeRequests = 0, patternStores = 0;
};

// A throw-away installation with the settings window opened on it.
class AdminTest : public ::testing::Test {
protected:
    AdminForm &open(const std::string &title = "VelanoAdmin")
    {
        // The new form is built before the assignment destroys any earlier one, and both are wired
        // to the same ui.
        m_form = std::make_unique<AdminForm>(ui);
        // formCreate takes the title that picks the mode, so it must precede formActivate, which
        // loads settings and asks the gate.
        m_form->formCreate(title);
        m_form->formActivate();
        return *m_form;
    }
    AdminForm &openBooth() { return open("TomselAdmin"); }
    // Valid only after open has run at least once.
    AdminForm &form() { return *m_form; }
    ControlState &at(const std::string &control) { return m_form->model().at(control); }

    // "config.ini" as stored: value of a key, nullopt when absent.
    std::optional<std::string> ini(const std::string &key, const std::string &section = "options")
    {
        return IniFile(resolvePath("config.ini")).find(section, key);
    }
    void setIni(const std::string &key, const std::string &value, const std::string &section = "options")
    {
        IniFile(resolvePath("config.ini")).write(section, key, value);
    }
    // A scrambled registry value of a product, unscrambled.
    std::string reg(const std::string &key, const std::string &product)
    {
        const auto stored = registry().readString(RegistryHive::CurrentUser, productRegistryKey(product), key);
        return stored ? unscramble(*stored) : std::string("<none>");
    }
    std::string configBytes() { return home.read("config.ini"); }
    // Every line the programs logged in this installation.
    std::string log()
    {
        // Directory order is unspecified, so callers search the joined text instead of relying on
        // line order.
        std::string all;
        for (const auto &file : std::filesystem::directory_iterator(home.file("logs")))
            all += home.read("logs/" + file.path().filename().string());
        return all;
    }

    // Declared before ui and m_form, so the installation exists before any form opens. Members are
    // destroyed in reverse order, so the form goes before the fake it was given, and the home goes
    // last.
    testing::TempHome home;
    FakeUi ui;

private:
    std::unique_ptr<AdminForm> m_form;
};

} // namespace velano::admin
