#pragma once

#include <QApplication>

namespace velano::booth {

// The application-wide error handler: an exception that reaches the event loop is
// written to the booth log as "exprocedure:" + message + ", " + its class, and the
// booth goes on; nothing is shown on screen.
class BoothApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace velano::booth
