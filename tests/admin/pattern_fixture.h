/*
 * Gives each pattern test a throw-away home (m_home) whose config.ini is seen two ways: ini and
 * setIni go through IniFile at the path resolvePath returns, while configText, exists and log read
 * straight from m_home. ini returns nothing when the section or key is absent. log joins the raw
 * bytes of every file in the logs folder, in whatever order the directory lists them, and returns
 * an empty string when that folder does not exist.
 */
#pragma once

// A throw-away installation for the pattern pages, with "config.ini" read and written
// as the editor and the booth see it.
#include "inifile.h"
#include "paths.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace velano::admin {

class PatternTest : public ::testing::Test {
protected:
    std::optional<std::string> ini(const std::string &section, const std::string &key) const
    {
        return IniFile(resolvePath("config.ini")).find(section, key);
    }
    void setIni(const std::string &section, const std::string &key, const std::string &value) const
    {
        IniFile(resolvePath("config.ini")).write(section, key, value);
    }
    std::string configText() const { return m_home.read("config.ini"); }
    bool exists(const std::string &relative) const { return std::filesystem::exists(m_home.file(relative)); }
    std::string log() const
    {
        std::string text;
        if (exists("logs"))
            for (const auto &entry : std::filesystem::directory_iterator(m_home.file("logs"))) {
                std::ifstream in(entry.path(), std::ios::binary);
                text.append(std::istreambuf_iterator<char>(in), {});
            }
        return text;
    }

    testing::TempHome m_home;
};

} // namespace velano::admin
