#pragma once
// The small modal dialog in which a preset gets its name, author and description, when a
// preset, gallery or colour group is added and when a preset's information is edited. The
// fields are made on the first `exec` and keep what was typed between runs of one dialog.

#include <QDialog>

#include <memory>

namespace VL {

class GenericPreset;

/// Made by the caller on its stack; the source preset (may be null) only fills the fields
/// and is not owned. GUI thread only.
class GenericPresetOptions : public QDialog {
    Q_OBJECT

public:
    GenericPresetOptions(const QString& title, const GenericPreset* source, QWidget* parent);
    ~GenericPresetOptions() override;

    /// False leaves only the name field; call before `exec`.
    void setShowDetails(bool show);
    bool showDetails() const;

    /// After acceptance: the values entered, exactly as typed. Author and description are
    /// empty when details were hidden; no name (`hasName` false) when the dialog was
    /// accepted through Ctrl+Return with an empty name.
    bool hasName() const;
    QString name() const;
    QString author() const;
    QString description() const;

    /// Ctrl+Return in the description accepts the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    /// Builds the dialog when needed, selects the whole name and focuses it, then runs.
    int exec() override;
    /// Stores the fields' texts as the result, then accepts.
    void accept() override;
    void reject() override;
    /// Enables OK only for a text that is not empty and not made of spaces alone.
    void updateButtons(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual void createButtons();
    virtual void createFields();
    virtual void initialize();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
