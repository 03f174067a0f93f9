#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velano {

// The folder of the running program, or VELANO_HOME when set; always ends with "/".
std::string programFolder();
// The full path of the running program file (what the booth's log lines name).
std::string programFilePath();

// A stored relative path ("FRAMES\thumb\img1.jpg", "patterns/TMP") as a full path under
// the program folder. "\" becomes "/", and each component is matched without regard to
// case against what exists, because installations spell one folder several ways; a
// component that matches nothing keeps the spelling given, so new files get it. Names
// come from settings, pages and files, so a ".." component, which would climb out of
// the folder, throws std::invalid_argument.
std::filesystem::path resolvePath(std::string_view relative);
// The same below any base folder.
std::filesystem::path resolvePathUnder(const std::filesystem::path &base, std::string_view relative);

// True for a name that stays below the folder it is resolved in: relative ("/" or "\"
// first, or a drive letter, make it absolute) and without a ".." component.
bool staysInside(std::string_view name);

// Creates a folder (and its parents) when missing; the missing parts take the given spelling.
void ensureFolder(const std::filesystem::path &folder);
// Removes a file when it is there; a missing file or a failure is no error (what it
// held is rewritten or no longer needed).
void removeFile(const std::filesystem::path &path);

// The archive path in "arc" of the program folder: the file name given, or
// "Img" + local time "yyyymmddhhnnss" + "_" + kind + ".jpg". The folders are created
// unless createFolders is false (the visit flow names the file; its effects write it).
std::string ArchiveFileName(const std::string &kind, const std::string &fileName = "", bool createFolders = true);

} // namespace velano
