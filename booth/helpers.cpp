/*
 * Builds the commands for the two helper programs. The helper name is appended straight to the
 * program folder, so the folder must end with "/".
 */
#include "helpers.h"

#include "text.h"

namespace velano::booth {

HelperCommand signaturePadCommand(const std::string &programFolder, const std::string &selectedFrame)
{
    HelperCommand command;
    command.program = programFolder + kSignaturePadProgram;
    // Only the thumbnail's file name is passed, as the single argument.
    const std::string thumbnail = fileNameOf(selectedFrame);
    command.arguments = {thumbnail};
    command.commandLine = "\"" + command.program + "\" " + thumbnail;
    return command;
}

HelperCommand printHelperCommand(const std::string &programFolder)
{
    HelperCommand command;
    command.program = programFolder + kPrintHelperProgram;
    // No arguments; the logged line ends in one blank.
    command.commandLine = "\"" + command.program + "\" ";
    return command;
}

} // namespace velano::booth
