#pragma once

#include "text_styles.h"

#include <QLabel>
#include <QWidget>

#include <array>
#include <map>
#include <string>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velano::admin {

// A style's preview: the sample text in the style's font, colour and text style
// (plain, lowered, outlined or raised).
class StylePreview final : public QLabel {
    Q_OBJECT
public:
    explicit StylePreview(QWidget *parent);
    void setStyle(const TextStyle &style);
    QColor color() const { return m_color; }
    int kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_kind = 0;
};

// The styles and translations of the "Napisy" page for one booth language at a time:
// font, colour, size and text style of the five styled texts with their previews, the
// character set ("Strona kodowa") and the group "Tłumaczenia". Edits of a language stay
// when the operator looks at another one and are written by the next save.
class TextStylesPage final : public QWidget {
    Q_OBJECT
public:
    explicit TextStylesPage(QWidget *parent);

    // Shows the styles of a booth language folder ("" leaves the page disabled).
    void showLanguage(const std::string &folder);
    // Writes the styles of the language shown and of every other language edited since
    // the last save.
    void save();
    // Shows a sample text in the five previews as the admin's code page holds it.
    void showSample(const QString &sample, int adminCharset);
    void setTranslationsShown(bool shown);

    const std::string &folder() const { return m_folder; }
    TextStyles styles() const;
    StylePreview *preview(int n) const { return m_previews[n]; }

signals:
    // The operator changed a style or the character set.
    void edited();
    // "Strona kodowa" was chosen: the keyboard follows the character set.
    void charsetChosen(int index);
    // "Test": the window supplies the sample text.
    void testRequested();

private:
    void showStyles(const TextStyles &styles);
    void stylesEdited();
    void applyCharset();
    void showTranslationKey();
    void saveTranslation();
    QWidget *buildStyles();
    QGroupBox *buildTranslations();

    std::string m_folder;
    std::map<std::string, TextStyles> m_loaded; // as stored, per language
    std::map<std::string, TextStyles> m_edited; // edited and not saved, other languages
    std::array<QComboBox *, kTextStyleCount> m_fonts{};
    std::array<QPushButton *, kTextStyleCount> m_colors{};
    std::array<QSpinBox *, kTextStyleCount> m_sizes{};
    std::array<QComboBox *, kTextStyleCount> m_kinds{};
    std::array<StylePreview *, kTextStyleCount> m_previews{};
    std::array<int, kTextStyleCount> m_colorValues{};
    QComboBox *m_charset = nullptr;
    QGroupBox *m_translations = nullptr;
    QComboBox *m_keys = nullptr;
    QLabel *m_reference = nullptr;
    QLineEdit *m_translation = nullptr;
    QLabel *m_stored = nullptr;
    bool m_showing = false;
};

} // namespace velano::admin
