#pragma once

#include "pad_arguments.h"
#include "pad_layout.h"
#include "pen_style.h"
#include "signature_canvas.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>

class QPushButton;

namespace velano {
class Shell;
}

namespace velano::signpad {

// Everything start-up has worked out for the window.
struct PadSetup {
    PadArguments args;
    PadLayout layout;
    SignatureKeys keys;
    unsigned background = 0;      // "SignBacgroundColor"
    unsigned lineColour = kWhite; // "SignLiniaColor"
    int lineWidth = 2;            // "SignLiniaWidth"
    QString clearPicture;         // full paths; empty when there is none
    QString closePicture;
    std::filesystem::path tmpFolder;
};

// The surface the guest signs on: shows the canvas and feeds it touch and mouse input.
class SignatureArea : public QWidget {
public:
    SignatureArea(SignatureCanvas &canvas, QWidget *parent);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawTo(QPoint point);

    SignatureCanvas &m_canvas;
    int m_touchId = -1; // the finger that draws; others are ignored
};

// The pad's window: the drawing area at the left, a column with the clear and close
// buttons at the right, a frame and a separator line; while it is up the desktop's
// panels are hidden again every 100 ms.
class PadWindow : public QWidget {
    Q_OBJECT
public:
    explicit PadWindow(Shell &shell);
    ~PadWindow() override;

    // Lays out the drawing area, lines and buttons, starts the stroke list and the shell
    // timer.
    void build(const PadSetup &setup);

    // Shows the panels again and writes the signature files; runs once, whatever closes
    // the pad first. False (and a log line) when the files could not be written.
    bool finish();
    bool finished() const { return m_finished; }
    bool saved() const { return m_saved; }
    const QString &saveError() const { return m_saveError; }

    SignatureCanvas *canvas() const { return m_canvas.get(); }
    SignatureArea *area() const { return m_area; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    const QTimer &shellTimer() const { return m_shellTimer; }

signals:
    // After finish(): the pad may end.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void clearSignature();

    Shell &m_shell;
    PadSetup m_setup;
    std::unique_ptr<SignatureCanvas> m_canvas;
    SignatureArea *m_area = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTimer m_shellTimer;
    bool m_finished = false;
    bool m_saved = false;
    QString m_saveError;
};

} // namespace velano::signpad
