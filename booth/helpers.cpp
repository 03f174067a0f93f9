#include "helpers.h"

#include "print_stage.h"

#include "paths.h"

namespace velano::booth {

std::string fileNameOf(const std::string &path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

HelperCommand signaturePadCommand(const std::string &selectedFrame)
{
    HelperCommand command;
    command.program = programFolder() + kSignaturePadProgram;
    const std::string thumbnail = fileNameOf(selectedFrame);
    command.arguments = {thumbnail};
    command.commandLine = "\"" + command.program + "\" " + thumbnail;
    return command;
}

HelperCommand printHelperCommand()
{
    HelperCommand command;
    command.program = programFolder() + kPrintHelperProgram;
    command.commandLine = "\"" + command.program + "\" ";
    return command;
}

std::string archiveFileName(const std::string &kind)
{
    return imaging::ArchiveFileName(kind);
}

} // namespace velano::booth
