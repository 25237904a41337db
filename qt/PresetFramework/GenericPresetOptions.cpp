/*
 * Asks for a preset's name, author and description in a modal dialog and keeps the accepted
 * answers in a private `GenericPreset`. `exec` calls `initialize`, which makes the widgets on the
 * first run and fills them from the source preset. Every change of the name goes through
 * `updateButtons`, and accepting copies the widget texts into `result`. The getters read `result`,
 * not the widgets, so typed text shows there after `accept` has run.
 */
#include "GenericPresetOptions.h"

#include "GenericPreset.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace VL {

struct GenericPresetOptions::Private {
    QLineEdit* name = nullptr;
    QLineEdit* author = nullptr;
    QTextEdit* description = nullptr;
    QGridLayout* grid = nullptr;
    QDialogButtonBox* buttons = nullptr;
    GenericPreset result { nullptr };
    // Borrowed and read in `createFields`, so it must stay alive until the first `exec` has built
    // the fields.
    const GenericPreset* source;
    bool showDetails = true;

    explicit Private(const GenericPreset* from)
        : source(from)
    {
    }
};

GenericPresetOptions::GenericPresetOptions(
    const QString& title, const GenericPreset* source, QWidget* parent)
    : QDialog(parent)
    , d(std::make_unique<Private>(source))
{
    setModal(true);
    setWindowTitle(title);
}

GenericPresetOptions::~GenericPresetOptions() = default;

// The flag takes effect in `createFields`, which runs once; a later change does not add or remove
// fields.
void GenericPresetOptions::setShowDetails(bool show) { d->showDetails = show; }

bool GenericPresetOptions::showDetails() const { return d->showDetails; }

bool GenericPresetOptions::hasName() const { return d->result.isValid(); }

QString GenericPresetOptions::name() const { return d->result.name(); }

QString GenericPresetOptions::author() const { return d->result.author(); }

QString GenericPresetOptions::description() const { return d->result.description(); }

bool GenericPresetOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+Return still reaches the text edit. The
    // description is null when details are hidden.
    if (d->description && watched == d->description && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return && key->modifiers() == Qt::ControlModifier) {
            accept();
            // Returning true keeps the key press from the text edit, which would otherwise handle
            // it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int GenericPresetOptions::exec()
{
    // Must come first: `name` is null until the fields have been built.
    initialize();
    d->name->selectAll();
    d->name->setFocus(Qt::OtherFocusReason);
    return QDialog::exec();
}

void GenericPresetOptions::accept()
{
    // The name is null before the first `initialize`, and author and description stay null when
    // details are hidden; a missing field leaves its part of `result` as it was.
    if (d->name)
        d->result.setName(d->name->text());
    if (d->author)
        d->result.setAuthor(d->author->text());
    if (d->description)
        d->result.setDescription(d->description->toPlainText());
    // Comes after the texts are stored, so code reacting to the `accepted` signal already reads
    // the new values.
    QDialog::accept();
}

// Leaves `result` alone: after a cancelled second run the getters still return what was accepted
// before.
void GenericPresetOptions::reject() { QDialog::reject(); }

void GenericPresetOptions::updateButtons(const QString& text)
{
    if (!d->buttons)
        return;
    const qsizetype spaces = text.count(QLatin1Char(' '));
    // A text made of spaces has as many spaces as characters: three spaces give 3 == 3 and disable
    // OK, while "a b" gives 3 against 1 and enables it.
    if (QPushButton* ok = d->buttons->button(QDialogButtonBox::Ok))
        ok->setEnabled(!text.isEmpty() && text.size() != spaces);
}

void GenericPresetOptions::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

void GenericPresetOptions::createButtons()
{
    d->buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(d->buttons, &QDialogButtonBox::accepted, this, &GenericPresetOptions::accept);
    connect(d->buttons, &QDialogButtonBox::rejected, this, &GenericPresetOptions::reject);
}

void GenericPresetOptions::createFields()
{
    d->grid = new QGridLayout();
    d->grid->setColumnStretch(0, 0);
    d->grid->setColumnStretch(1, 1);
    d->grid->setRowStretch(0, 0);

    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignTop;
    d->name = new QLineEdit(this);
    d->name->setObjectName(QStringLiteral("name"));
    d->name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (d->source)
        d->name->setText(d->source->name());
    d->name->selectAll();
    d->name->setFocus(Qt::OtherFocusReason);
    // Connected after the source's name is set, so filling the field does not call
    // `updateButtons`; `initialize` makes that first check itself.
    connect(d->name, &QLineEdit::textChanged, this, &GenericPresetOptions::updateButtons);
    auto* nameLabel = new QLabel(tr("&Name:"), this);
    nameLabel->setBuddy(d->name);
    d->grid->addWidget(nameLabel, 0, 0, labelAlignment);
    d->grid->addWidget(d->name, 0, 1);
    // Leaves `author` and `description` null, which `accept` and `eventFilter` test for.
    if (!d->showDetails)
        return;

    d->grid->setRowStretch(1, 0);
    // The description's row takes the spare height when the dialog grows.
    d->grid->setRowStretch(2, 1);
    d->author = new QLineEdit(this);
    d->author->setObjectName(QStringLiteral("author"));
    d->author->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    d->description = new QTextEdit(this);
    d->description->setObjectName(QStringLiteral("description"));
    d->description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Tab moves on to the next widget instead of entering a tab character.
    d->description->setTabChangesFocus(true);
    d->description->installEventFilter(this);
    if (d->source) {
        d->author->setText(d->source->author());
        d->description->setPlainText(d->source->description());
    }
    auto* authorLabel = new QLabel(tr("A&uthor:"), this);
    authorLabel->setBuddy(d->author);
    auto* descriptionLabel = new QLabel(tr("&Description:"), this);
    descriptionLabel->setBuddy(d->description);
    d->grid->addWidget(authorLabel, 1, 0, labelAlignment);
    d->grid->addWidget(d->author, 1, 1);
    d->grid->addWidget(descriptionLabel, 2, 0, labelAlignment);
    d->grid->addWidget(d->description, 2, 1);
}

void GenericPresetOptions::initialize()
{
    if (!d->buttons)
        createButtons();
    // A second `exec` finds the grid in place and skips this, which keeps the typed texts and
    // avoids setting a second layout.
    if (!d->grid) {
        createFields();
        // Row 3 lies below the details, whose rows are 1 and 2, and stays free when they are
        // hidden; the buttons span both columns.
        d->grid->addWidget(d->buttons, 3, 0, 1, 2);
        setLayout(d->grid);
    }
    updateButtons(d->name->text());
}

} // namespace VL
