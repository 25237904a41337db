/*
 * Builds a dialog that restyles the running application and keeps an editable copy of the style
 * sheet in use. The constructor makes the widgets first, then lets Qt connect the slots by object
 * name, then selects the current style and loads a first sheet. Picking a sheet goes through
 * loadStyleSheet, which fills the text field and the application together, while hand edits reach
 * the application only through Apply. The Apply button's enabled state is shared by the slots: an
 * edit turns it on, loading or applying turns it off.
 */
#include "StyleSheetEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

namespace VL {

namespace {

    /// A size policy of two kinds that keeps the widget's height-for-width flag.
    void setPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
    {
        QSizePolicy policy(horizontal, vertical);
        policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
        widget->setSizePolicy(policy);
    }

    /// A label of fixed width in the first row of the grid.
    void addLabel(QGridLayout* grid, const QString& objectName, const QString& text, int column)
    {
        // The grid is installed on the dialog, so parentWidget() is the dialog, which then owns
        // the label.
        auto* label = new QLabel(text, grid->parentWidget());
        label->setObjectName(objectName);
        setPolicy(label, QSizePolicy::Fixed, QSizePolicy::Preferred);
        grid->addWidget(label, 0, column);
    }

} // namespace

QString VL_ReducedStyleName(const QString& styleName)
{
    // The pattern must cover the whole name: "QFusionStyle" loses its first character and the
    // ending and gives "Fusion", while "fusion" does not match and comes back unchanged.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(".(.*)\\+?Style")));
    const QRegularExpressionMatch match = pattern.match(styleName);
    return match.hasMatch() ? match.captured(1) : styleName;
}

// These pointers do not own the widgets. The dialog is their Qt parent and deletes them in its
// base destructor, after this struct is gone.
struct StyleSheetEditor::Private {
    QComboBox* styleCombo = nullptr;
    QComboBox* styleSheetCombo = nullptr;
    QTextEdit* styleTextEdit = nullptr;
    QPushButton* applyButton = nullptr;

    void buildForm(StyleSheetEditor* dialog);
};

void StyleSheetEditor::Private::buildForm(StyleSheetEditor* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("StyleSheetEditor"));
    dialog->resize(445, 289);
    dialog->setWindowTitle(QStringLiteral("Style Editor"));

    auto* grid = new QGridLayout(dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);

    // This spacer and its twin in column 6 share the spare width, which keeps the labels and
    // combos centred.
    grid->addItem(
        new QSpacerItem(32, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum), 0, 0);
    addLabel(grid, QStringLiteral("label_7"), QStringLiteral("Style:"), 1);

    styleCombo = new QComboBox(dialog);
    styleCombo->setObjectName(QStringLiteral("styleCombo"));
    setPolicy(styleCombo, QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(styleCombo, 0, 2);

    grid->addItem(new QSpacerItem(10, 16, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    addLabel(grid, QStringLiteral("label_8"), QStringLiteral("Style Sheet:"), 4);

    styleSheetCombo = new QComboBox(dialog);
    styleSheetCombo->setObjectName(QStringLiteral("styleSheetCombo"));
    // Each entry is also a resource name once lower-cased: "Vantorel light" is read from
    // ":/qss/vantorel light.qss", space included.
    styleSheetCombo->addItems({ QStringLiteral("Default"), QStringLiteral("Coffee"),
        QStringLiteral("Weird"), QStringLiteral("Vantorel"), QStringLiteral("Vantorel light") });
    grid->addWidget(styleSheetCombo, 0, 5);
    grid->addItem(
        new QSpacerItem(32, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum), 0, 6);

    styleTextEdit = new QTextEdit(dialog);
    styleTextEdit->setObjectName(QStringLiteral("styleTextEdit"));
    grid->addWidget(styleTextEdit, 1, 0, 1, 7);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("hboxLayout"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addItem(new QSpacerItem(321, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    applyButton = new QPushButton(QStringLiteral("&Apply"), dialog);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    applyButton->setEnabled(false);
    buttons->addWidget(applyButton);
    grid->addLayout(buttons, 2, 0, 1, 7);
}

StyleSheetEditor::StyleSheetEditor(QWidget* parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    // Has to run first: the name-based connection searches the dialog's children, and the pointers
    // in d are null until here.
    d->buildForm(this);
    // The slots are named after their widgets and signals; a name that finds no signal is
    // reported by Qt as a warning.
    QMetaObject::connectSlotsByName(this);

    // A style made by the factory answers its key ("fusion"), which the pattern leaves as it
    // is; the framework's style, made directly, answers an empty name.
    const QString current = VL_ReducedStyleName(QApplication::style()->name());
    d->styleCombo->addItems(QStyleFactory::keys());
    for (int i = 0; i < d->styleCombo->count(); ++i) {
        // Ignoring case lets "fusion" find "Fusion". An empty name is contained in any text, so it
        // selects the first entry.
        if (d->styleCombo->itemText(i).contains(current, Qt::CaseInsensitive)) {
            d->styleCombo->setCurrentIndex(i);
            break;
        }
    }

    const QString initialSheet = QStringLiteral("Vantorel");
    // Exact matching finds index 3 and cannot stop at "Vantorel light". Setting an index from code
    // does not emit textActivated, hence the explicit load below.
    d->styleSheetCombo->setCurrentIndex(
        d->styleSheetCombo->findText(initialSheet, Qt::MatchExactly | Qt::MatchCaseSensitive));
    loadStyleSheet(initialSheet);
}

// Defined here because unique_ptr needs the complete Private to delete it.
StyleSheetEditor::~StyleSheetEditor() = default;

void StyleSheetEditor::loadStyleSheet(const QString& name)
{
    // A sheet that cannot be opened reads as empty: the application's sheet is cleared.
    QFile file(QStringLiteral(":/qss/") + name.toLower() + QStringLiteral(".qss"));
    QString styleSheet;
    // Latin-1 turns each byte into one character, so a multi-byte UTF-8 character would come out
    // as several.
    if (file.open(QIODevice::ReadOnly))
        styleSheet = QString::fromLatin1(file.readAll());

    d->styleTextEdit->setPlainText(styleSheet);
    qApp->setStyleSheet(styleSheet);
    // Must follow setPlainText, whose textChanged signal has just enabled the button through
    // on_styleTextEdit_textChanged.
    d->applyButton->setEnabled(false);
    emit styleSheetChanged(name);
}

void StyleSheetEditor::on_styleCombo_textActivated(const QString& name)
{
    // An unknown name makes no style, and the application keeps its own.
    QApplication::setStyle(name);
    d->applyButton->setEnabled(false);
}

void StyleSheetEditor::on_styleSheetCombo_textActivated(const QString& name)
{
    // Picking the entry already shown also lands here, which discards edits and restores the
    // stored sheet.
    loadStyleSheet(name);
}

void StyleSheetEditor::on_styleTextEdit_textChanged() { d->applyButton->setEnabled(true); }

void StyleSheetEditor::on_applyButton_clicked()
{
    qApp->setStyleSheet(d->styleTextEdit->toPlainText());
    d->applyButton->setEnabled(false);
}

} // namespace VL
