/*
 * Implements the pad window. SignatureArea turns mouse input and single-finger touch into pen
 * calls on a SignatureCanvas, and repaints only the rectangles the canvas reports as changed.
 * PadWindow owns that canvas. build() creates the area and the two buttons from a PadSetup and
 * starts the shell timer. paintEvent draws the frame and the separator. Any close runs finish()
 * once, which stops the timer, shows the panels again and saves the canvas. Input reaches the
 * canvas only after build(), because the area is created there.
 */
#include "pad_window.h"

#include "close_request.h"
#include "error_handler.h"

#include "shell.h"

#include <QCloseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTouchEvent>

#include <algorithm>

namespace velano::signpad {
namespace {

// Period of the timer that calls Shell::hidePanels, so a panel that comes back is hidden again
// within this time.
constexpr int kShellIntervalMs = 100;
constexpr int kAreaOffset = 2;    // the drawing area's place inside the frame
constexpr int kButtonMargin = 10; // above the clear button, below the close button
constexpr int kButtonHeight = 88; // a finger's target, whatever the picture's shape

// Windows colour integers keep red in the low byte, so 0x0000FF gives QColor(255, 0, 0).
QColor colourOf(unsigned windowsColour)
{
    const Rgb rgb = rgbFromWindowsColour(windowsColour);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// A touch-sized button (the column's width, kButtonHeight high) with the picture fitted
// inside it on a rounded plate, so even a flat, wide picture makes a finger-sized target.
// Plate, outline and caption take the colour that shows on the pad's background.
void dressButton(QPushButton &button, const QString &picture, const QString &caption, unsigned background)
{
    // With NoFocus, a tap never moves keyboard focus onto the button.
    button.setFlat(true);
    button.setFocusPolicy(Qt::NoFocus);
    const QColor ink = colourOf(contrastingColour(background));
    // One "r, g, b" string fills every %1 in the style sheet. The rgba(…, 40) plate is a faint
    // tint of the ink, and pressing raises it to 110.
    const QString rgb = QStringLiteral("%1, %2, %3").arg(ink.red()).arg(ink.green()).arg(ink.blue());
    button.setStyleSheet(QStringLiteral("QPushButton { border: 2px solid rgb(%1); border-radius: 14px;"
                                        " background: rgba(%1, 40); color: rgb(%1); font-weight: bold;"
                                        " font-size: 18px; }"
                                        "QPushButton:pressed { background: rgba(%1, 110); }")
                             .arg(rgb));
    QImage image;
    // A picture that is unset, fails to load or has no width falls back to the text caption. A
    // loaded picture is scaled, aspect kept, to fit 8 px inside the button: a 400×100 picture is
    // limited by the width, a 100×400 one by the 80 px height.
    if (!picture.isEmpty() && image.load(picture) && image.width() > 0) {
        const QSize icon = image.size().scaled(kButtonWidth - 8, kButtonHeight - 8, Qt::KeepAspectRatio);
        button.setIcon(QIcon(QPixmap::fromImage(image)));
        button.setIconSize(icon);
    } else {
        button.setText(caption);
    }
    // The fixed size is set last, so the target stays the same whether the button shows an icon or
    // text.
    button.setFixedSize(kButtonWidth, kButtonHeight);
}

} // namespace

// WA_AcceptTouchEvents lets event() receive touch events. paintEvent covers every pixel from the
// image, so WA_OpaquePaintEvent spares Qt from clearing first. Sizing the widget to the image
// makes widget coordinates equal canvas pixels.
SignatureArea::SignatureArea(SignatureCanvas &canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(canvas.image().size());
}

void SignatureArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The same rectangle serves as source and target because the widget and the image share their
    // origin.
    painter.drawImage(event->rect(), m_canvas.image(), event->rect());
}

void SignatureArea::drawTo(QPoint point)
{
    // Only the rectangle penMove reports is repainted; it is empty while the pen is up.
    update(m_canvas.penMove(point));
}

void SignatureArea::mousePressEvent(QMouseEvent *event)
{
    // Touch arrives as touch events; the pointer copies of them would draw twice.
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton)
        return;
    m_canvas.penDown(event->position().toPoint());
}

void SignatureArea::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a pressed pen are ignored, so hovering draws nothing.
    if (event->source() != Qt::MouseEventNotSynthesized || !m_canvas.drawing())
        return;
    drawTo(event->position().toPoint());
}

void SignatureArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton)
        return;
    m_canvas.penUp();
}

bool SignatureArea::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        for (const QEventPoint &point : touch->points()) {
            // The first Pressed point while no finger owns the pen claims it. Other fingers are
            // skipped until that one is released, so a second finger cannot draw a jump.
            if (m_touchId == -1 && point.state() == QEventPoint::Pressed) {
                m_touchId = point.id();
                m_canvas.penDown(mapFromGlobal(point.globalPosition()).toPoint());
                // Skipping the rest keeps the pressing point from also being handled as a move in
                // the same event.
                continue;
            }
            if (point.id() != m_touchId)
                continue;
            if (point.state() == QEventPoint::Updated)
                drawTo(mapFromGlobal(point.globalPosition()).toPoint());
            else if (point.state() == QEventPoint::Released) {
                m_canvas.penUp();
                m_touchId = -1;
            }
        }
        // TouchEnd and TouchCancel always end the stroke and free the owner, even without a
        // Released point (for instance after a cancel), so the next touch can claim the pen.
        if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
            m_canvas.penUp();
            m_touchId = -1;
        }
        // Accepting the touch and returning true consumes it here; the mouse handlers ignore any
        // synthesized copies anyway.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

// A top-level window without a parent. The timer is only connected here; it starts in build().
PadWindow::PadWindow(Shell &shell) : QWidget(nullptr), m_shell(shell)
{
    setWindowTitle(QString::fromLatin1(kPadTitle));
    m_shellTimer.setInterval(kShellIntervalMs);
    connect(&m_shellTimer, &QTimer::timeout, this, [this] { m_shell.hidePanels(); });
}

PadWindow::~PadWindow() = default;

void PadWindow::build(const PadSetup &setup)
{
    // The setup is copied first, and layout refers to that copy. The canvas is made before the
    // area because the area keeps a reference to it and takes its size from its image.
    m_setup = setup;
    const PadLayout &layout = m_setup.layout;

    m_canvas = std::make_unique<SignatureCanvas>(layout.drawWidth, layout.drawHeight, m_setup.background,
                                                 m_setup.keys.colorpen, m_setup.keys.sizepenP);
    m_area = new SignatureArea(*m_canvas, this);
    m_area->move(kAreaOffset, kAreaOffset);

    setFixedSize(layout.windowWidth(), layout.windowHeight());
    move(layout.left, layout.top);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colourOf(m_setup.background));
    setPalette(palette);

    // Centres the button in the column right of the drawing area: a column 20 px wider than the
    // button puts it at drawWidth + 10.
    const int buttonLeft = layout.drawWidth + (kButtonColumnWidth - kButtonWidth) / 2;
    m_clearButton = new QPushButton(this);
    dressButton(*m_clearButton, m_setup.clearPicture, QStringLiteral("Wyczyść"), m_setup.background);
    m_clearButton->move(buttonLeft, m_setup.lineWidth + kButtonMargin);
    connect(m_clearButton, &QPushButton::clicked, this, &PadWindow::clearSignature);

    m_closeButton = new QPushButton(this);
    dressButton(*m_closeButton, m_setup.closePicture, QStringLiteral("OK"), m_setup.background);
    // The close button sits at the bottom. With height 400 and lineWidth 2 it goes to 400 − 2 − 10
    // − 88 = 300.
    m_closeButton->move(buttonLeft, height() - m_setup.lineWidth - kButtonMargin - m_closeButton->height());
    m_closeButton->setVisible(m_setup.args.showCloseButton());
    // Going through QWidget::close makes the button take the same path as any other close:
    // closeEvent, then finish().
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_shellTimer.start();
}

void PadWindow::clearSignature()
{
    m_canvas->clear();
    // Clear refills every pixel, so the whole area is repainted.
    m_area->update();
}

void PadWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = colourOf(m_setup.lineColour);
    // A negative width counts as 0, which draws no lines.
    const int w = std::max(m_setup.lineWidth, 0);
    if (w == 0)
        return;
    // Frame along the window's edges, and the separator between area and buttons.
    painter.fillRect(0, 0, width(), w, line);
    painter.fillRect(0, height() - w, width(), w, line);
    painter.fillRect(0, 0, w, height(), line);
    painter.fillRect(width() - w, 0, w, height(), line);
    // The separator stands past the area: with w 2 and drawWidth 600 it starts at x = 607.
    painter.fillRect(w + m_setup.layout.drawWidth + 5, 0, w, height(), line);
}

bool PadWindow::finish()
{
    // Later calls return the first result without saving again.
    if (m_finished)
        return m_saved;
    m_finished = true;
    // The timer stops and the panels come back before saving, so the desktop is restored whatever
    // the save does.
    m_shellTimer.stop();
    m_shell.showPanels();
    if (!m_canvas) // closed before start-up got that far: nothing to keep
        return false;
    // Only std::exception is caught. Its message becomes saveError() and is logged, and m_saved
    // stays false.
    try {
        m_canvas->save(m_setup.tmpFolder);
        m_saved = true;
    } catch (const std::exception &error) {
        m_saveError = QString::fromStdString(error.what());
        logUnhandled(error);
    }
    return m_saved;
}

// The close is accepted even when saving failed; closed() is emitted only after finish() has run.
void PadWindow::closeEvent(QCloseEvent *event)
{
    finish();
    event->accept();
    emit closed();
}

} // namespace velano::signpad
