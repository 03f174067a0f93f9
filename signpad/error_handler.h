#pragma once

#include <QApplication>

#include <exception>
#include <string>

namespace velano::signpad {

// The log line for an error nobody caught: "exprocedure:" + message + ", " + class name.
std::string exprocedureLine(const std::exception &error);

// Writes that line with addtolog, which never throws, so reporting an error never
// raises another.
void logUnhandled(const std::exception &error);
void logUnhandledUnknown();

// The pad's application: an error escaping an event handler is logged and the pad
// carries on with the next event.
class PadApplication : public QApplication {
public:
    PadApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace velano::signpad
