#pragma once

#include <QString>
#include <QToolButton>

#include <memory>

namespace VL {

class AbstractDropHandler;

/// A tool button that accepts drags of one MIME format and hands drops of it to its drop
/// handler (a move, when it has none). GUI thread only.
class DropToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit DropToolButton(const QString& format, QWidget* parent = nullptr);
    ~DropToolButton() override;

    /// Takes ownership; a previous handler is deleted.
    void setDropHandler(AbstractDropHandler* handler);
    AbstractDropHandler* dropHandler() const { return m_handler.get(); }
    const QString& format() const { return m_format; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Accepts a drag of the format as a move, ignores any other.
    bool acceptDrag(QDropEvent* event) const;

    std::unique_ptr<AbstractDropHandler> m_handler;
    QString m_format;
};

} // namespace VL
