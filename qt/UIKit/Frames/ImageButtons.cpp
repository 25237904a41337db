/*
 * Gives tool buttons their pictures in one of two ways: as a style sheet with an image per state,
 * or as a plain icon. The sheet path derives the variant names from one image name, loads each
 * image for its size and ends in `VL_SetImageButtonStyleSheet`; the ink path runs the same steps
 * again whenever the ink changes. Placing a button in a container goes through `VL_AddIconButton`,
 * and header buttons combine both: they are placed without an icon, then given a sheet.
 */
#include "ImageButtons.h"

#include "CachedPixmap.h"
#include "GlyphInk.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPixmap>
#include <QToolButton>

namespace VL {

namespace {

    // Counts calls, not buttons: a button whose ink changes twice after its first sheet adds
    // three. It is a plain int, so sheets must be set from one thread.
    int g_sheetsSet = 0;

    QPixmap imagePixmap(const QString& name)
    {
        return VL_LoadCachedPixmap(QStringLiteral(":/images/") + name);
    }

    /// What an image button is besides its sheet: auto-raised, fixed in size.
    void setupButton(QToolButton* button, const QString& toolTip, const QKeySequence& shortcut,
        bool checkable)
    {
        button->setAutoRaise(true);
        button->setCheckable(checkable);
        button->setToolTip(toolTip);
        button->setShortcut(shortcut);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

} // namespace

ImageVariantNames VL_ImageVariantNames(const QString& imageName)
{
    // For "save.png" the dot is at 4, so "save" and ".png" enclose the suffix: "save_hover.png".
    // The extension keeps its dot, which is why none is added below.
    const qsizetype dot = imageName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? imageName : imageName.left(dot);
    const QString extension = dot < 0 ? QString() : imageName.mid(dot);
    return { base + QStringLiteral("_hover") + extension,
        base + QStringLiteral("_pressed") + extension,
        base + QStringLiteral("_disabled") + extension };
}

QToolButton* VL_CreateImageToolButton(QWidget* parent, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset)
{
    return VL_SetupImageToolButton(
        new QToolButton(parent), imageName, toolTip, shortcut, checkable, checkedOffset);
}

QToolButton* VL_CreateInkImageToolButton(QWidget* parent, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset)
{
    auto* button = new QToolButton(parent);
    setupButton(button, toolTip, shortcut, checkable);
    VL_InkImageButtonStyleSheet(button, imageName, checkedOffset);
    return button;
}

QToolButton* VL_SetupImageToolButton(QToolButton* button, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset)
{
    setupButton(button, toolTip, shortcut, checkable);
    const ImageVariantNames variants = VL_ImageVariantNames(imageName);
    VL_SetImageButtonStyleSheet(
        button, imageName, variants.hover, variants.pressed, variants.disabled, checkedOffset);
    return button;
}

void VL_SetImageButtonStyleSheet(QToolButton* button, const QString& normal, const QString& hover,
    const QString& pressed, const QString& disabled, bool checkedOffset)
{
    // Each state's rule is filled on its own: one template of twelve placeholders would need
    // two passes, and the second would read the names the first put in.
    const auto rule = [](const char* text, const QString& name) {
        // The image is loaded only for its size, as the rule needs it in figures: a 16 x 24 image
        // gives "width: 16px; height: 24px". The three values go in with a single `arg` call, so a
        // percent sign followed by a digit in the name is not taken for a placeholder.
        const QPixmap pixmap = imagePixmap(name);
        return QString::fromLatin1(text).arg(
            QString::number(pixmap.width()), QString::number(pixmap.height()), name);
    };
    ++g_sheetsSet;
    button->setIconSize(imagePixmap(normal).size());
    // The order of the rules decides which picture shows. The state rules weigh the same, so the
    // later one wins when several match: a pressed button is also hovered and must show the
    // pressed image, and the disabled rule comes last to override a checked state.
    QString sheet = rule("QToolButton { width: %1px; height: %2px; padding: 0;"
                         "background-color: none; image: url(:/images/%3); }",
                        normal)
        + rule("QToolButton:hover { width: %1px; height: %2px; image: url(:/images/%3); }", hover)
        + rule("QToolButton:checked, QToolButton:pressed { width: %1px; height: %2px; "
               "image: url(:/images/%3);background-image: url(); }"
               "QToolButton:pressed { padding-top: 1.5px; }",
            pressed)
        + rule("QToolButton:disabled { width: %1px; height: %2px; image: url(:/images/%3);} ",
            disabled);
    // Qt draws a tool button's `image` only when its border is not the native one; without
    // this the button would show no picture at all.
    sheet += QStringLiteral("QToolButton { border: none; }");
    // The checked state shares the pressed image in any case; this adds only the downward shift
    // that a pressed button has.
    if (checkedOffset)
        sheet += QStringLiteral("QToolButton:checked { padding-top: 1.5px; }");
    button->setStyleSheet(sheet);
}

int VL_ImageButtonSheetsSet() { return g_sheetsSet; }

void VL_InkImageButtonStyleSheet(QToolButton* button, const QString& imageName, bool checkedOffset)
{
    // Each run starts from the captured plain name, not from the name inked last time, so ink
    // changes do not pile up. The state suffixes are put on the inked name, which keeps all four
    // images in the same ink.
    VL_FollowGlyphInk(button, [button, imageName, checkedOffset](const QString& ink) {
        const QString normal = VL_InkedImageName(imageName, ink);
        const ImageVariantNames variants = VL_ImageVariantNames(normal);
        VL_SetImageButtonStyleSheet(
            button, normal, variants.hover, variants.pressed, variants.disabled, checkedOffset);
    });
}

QToolButton* VL_TryCreateImageToolButton(QWidget* parent, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable)
{
    auto* button = new QToolButton(parent);
    if (!VL_AddIconButton(parent, button, imageName, toolTip, shortcut, checkable)) {
        // A refused button already belongs to `parent`, so it has to be deleted or it would linger
        // there without a place.
        delete button;
        return nullptr;
    }
    return button;
}

bool VL_AddIconButton(QWidget* container, QAbstractButton* button, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable)
{
    // The cast gives null both for a missing layout and for one of another kind. Only the second
    // is refused, and that happens before the button or the container is changed.
    auto* row = qobject_cast<QBoxLayout*>(container->layout());
    if (!row && container->layout())
        return false;
    if (!row)
        row = new QHBoxLayout(container);
    // Auto-raise exists only on tool buttons; other buttons go on without it.
    if (auto* toolButton = qobject_cast<QToolButton*>(button))
        toolButton->setAutoRaise(true);
    button->setCheckable(checkable);
    // Header buttons arrive with an empty name because their picture comes from the style sheet
    // set afterwards.
    if (!imageName.isEmpty()) {
        const QPixmap pixmap = imagePixmap(imageName);
        button->setIcon(QIcon(pixmap));
        button->setIconSize(pixmap.size());
    }
    button->setToolTip(toolTip);
    button->setShortcut(shortcut);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The column has no parent until `addLayout` hands it to the row, which then owns it and makes
    // the button a child of the container.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(1);
    column->addWidget(button);
    row->addLayout(column);
    return true;
}

bool VL_SetupHeaderImageButton(QFrame* container, QToolButton* button, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset)
{
    // Placing comes first, so that a refusal leaves the button without a sheet and the sheet count
    // unchanged.
    if (!VL_AddIconButton(container, button, QString(), toolTip, shortcut, checkable))
        return false;
    const ImageVariantNames variants = VL_ImageVariantNames(imageName);
    VL_SetImageButtonStyleSheet(
        button, imageName, variants.hover, variants.pressed, variants.disabled, checkedOffset);
    return true;
}

QFrame* VL_AddSeparatorLine(int orientation, QBoxLayout* layout, int spacing)
{
    // Made without a parent; adding it to the layout gives it one.
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    layout->addSpacing(spacing);
    layout->addWidget(line);
    layout->addSpacing(spacing);
    return line;
}

} // namespace VL
