#pragma once

#include <QString>
#include <QTimer>

#include <string>
#include <vector>

namespace velano::testing {

// Answers the modal windows a test's code opens in local event loops: the operator's
// keypad gets the queued codes typed and "OK" pressed; message boxes are recorded by
// name (their language key) and text and answered with "No" (or "OK").
class ModalAnswers {
public:
    struct Box {
        std::string key;
        QString text;
    };

    ModalAnswers();
    void queueCode(const std::string &code) { m_codes.push_back(code); }
    void answerYes(bool yes) { m_yes = yes; }
    const std::vector<Box> &boxes() const { return m_boxes; }
    bool sawBox(const std::string &key) const;

private:
    void poll();

    QTimer m_timer;
    std::vector<std::string> m_codes;
    std::vector<Box> m_boxes;
    bool m_yes = false;
};

// Types a code on a visible keypad and presses "OK".
void typeCode(QWidget *keypad, const std::string &code);

} // namespace velano::testing
