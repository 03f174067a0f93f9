#pragma once

#include "pattern_editor.h"

#include <QWidget>

#include <map>

class QFrame;
class QLabel;

namespace velano::admin {

class TMyShape;

// The design surface (PanelImage): the entry's page at the preview scale with, bottom to
// top, the background picture, the overlay picture, the photo areas, the caption, the
// logo, the code label and the signature panel.
class DesignSurface final : public QWidget {
    Q_OBJECT
public:
    explicit DesignSurface(QWidget *parent);

    // Shows an entry (after it was opened or reloaded); null shows the note that there is
    // no entry to edit.
    void showEntry(EditorEntry *entry);
    // The area shapes follow the model: new ones are made, freed ones removed.
    void syncAreas();
    void showOverlays();
    TMyShape *shape(int slot) const;

signals:
    // An area was selected or moved with the mouse.
    void areaChanged();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    EditorEntry *m_entry = nullptr;
    QPixmap m_background;
    QPixmap m_overlay;
    std::map<int, TMyShape *> m_shapes;
    QLabel *m_caption = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_code = nullptr;
    QFrame *m_signature = nullptr;
    QFrame *m_signatureLine = nullptr;
    QLabel *m_note = nullptr; // shown when there is no entry
};

} // namespace velano::admin
