// The download server from the command line: serve files to a phone as the booth does
// after a visit (for a check of the network, and for tests).
#include "tool_command.h"

#include "clock.h"
#include "download_server.h"
#include "gallery_page_data.h"
#include "text.h"

#include <iostream>
#include <string>

namespace velano::tool {
namespace {

// Starts the server with the settings of "options" (switched on whatever "download_server"
// says; --address and --port replace theirs, port 0 takes a free one), publishes the files
// under one token and prints "url URL". With --page-folder and --page it also writes that
// send page's link script with the URL's QR code, and --notice adds the outbox's notice.
// Serves until standard input closes.
Registration serve({"download serve",
                    "download serve FILE... [--address A] [--port N] [--page-folder DIR --page NAME [--notice TEXT]]"
                    "   (serves until standard input closes)",
                    [](Args &args) {
                        sharing::DownloadSettings settings = sharing::DownloadSettings::read();
                        settings.enabled = true;
                        if (const auto address = args.option("--address"))
                            settings.address = *address;
                        if (const auto port = args.option("--port"))
                            settings.port = parseInt(*port, -1);
                        const auto folder = args.option("--page-folder");
                        const auto page = args.option("--page");
                        const std::string notice = args.option("--notice").value_or("");
                        std::vector<std::filesystem::path> files;
                        files.emplace_back(args.take("FILE"));
                        while (const auto more = args.takeOptional())
                            files.emplace_back(*more);
                        args.finish();
                        if (settings.port < 0 || settings.port > 65535)
                            throw UsageError("--port wants a number from 0 to 65535");
                        if (folder.has_value() != page.has_value())
                            throw UsageError("--page-folder and --page go together");

                        sharing::DownloadServer server(settings);
                        const std::string url = server.publish(files, clock().now());
                        if (folder)
                            booth::writeGalleryLinkScript(*folder, *page, url, notice);
                        std::cout << "url " << url << std::endl;
                        for (std::string line; std::getline(std::cin, line);) {
                        }
                        return 0;
                    }});

} // namespace
} // namespace velano::tool
