// Draws every picture the pages and the signature pad use, below the folder given as the
// only argument (the installation root: "patterns/..." and "lang_pol/patterns/...").
#include "canvas.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velano_drawassets OUTPUT_ROOT\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the font database needs it
    try {
        const QString root = QString::fromLocal8Bit(argv[1]);
        velano::assets::drawActions(root);
        velano::assets::drawGadgets(root);
        velano::assets::drawButtons(root);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velano_drawassets: %s\n", e.what());
        return 1;
    }
    return 0;
}
