#pragma once

#include <QWidget>

class QLabel;
class QTextEdit;

namespace VL {

/// The author and the description of the shown palette, in an area that slides down under
/// the palette toolbar. The panel places it by geometry and fills it. GUI thread only.
class PaletteDetails : public QWidget {
    Q_OBJECT
public:
    explicit PaletteDetails(QWidget* parent);

    /// Shows the author elided at the right to the label's width, again whenever the label
    /// is resized.
    void setAuthor(const QString& author);
    QString author() const { return m_authorText; }
    QLabel* authorLabel() const { return m_author; }
    /// Read-only, 70 pixels high.
    QTextEdit* descriptionEditor() const { return m_description; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideAuthor();

    QString m_authorText;
    QLabel* m_author;
    QTextEdit* m_description;
};

} // namespace VL
