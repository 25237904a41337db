#pragma once
// A small dialog that switches the whole application's Qt style and style sheet at run time:
// one of the built-in sheets (":/qss/" + lower-case entry name + ".qss"), or the current one
// edited in place and applied. Making it loads the "Vantorel" sheet into the application.
// GUI thread only.

#include <QDialog>

#include <memory>

class QString;

namespace VL {

/// The name the editor looks for among the Qt styles: `styleName` reduced by the pattern
/// ".(.*)\+?Style" when it matches the whole of it (its first group), else unchanged.
QString VL_ReducedStyleName(const QString& styleName);

/// The editor. Its widgets carry the object names "styleCombo", "styleSheetCombo",
/// "styleTextEdit" and "applyButton".
class StyleSheetEditor : public QDialog {
    Q_OBJECT

public:
    explicit StyleSheetEditor(QWidget* parent = nullptr);
    ~StyleSheetEditor() override;

    /// Puts the sheet of entry `name` into the text field and onto the application, disables
    /// Apply and emits `styleSheetChanged(name)`. A sheet that cannot be read counts as empty.
    void loadStyleSheet(const QString& name);

signals:
    /// The entry name as the sheet combo shows it ("Vantorel"), not the sheet's text.
    void styleSheetChanged(const QString& name);

public slots:
    /// Makes the Qt style of that name the application's (an unknown name changes nothing)
    /// and disables Apply.
    void on_styleCombo_textActivated(const QString& name);
    void on_styleSheetCombo_textActivated(const QString& name);
    void on_styleTextEdit_textChanged();
    /// The edited text onto the application; disables Apply and emits nothing.
    void on_applyButton_clicked();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
