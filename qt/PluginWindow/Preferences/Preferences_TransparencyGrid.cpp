/*
 * Edits the two colours and the cell size of the checker grid, with a preview that follows each
 * change. A scheme fills both pickers, and a colour that no longer fits the scheme clears the
 * scheme box. Changes also restart a shared timer; once they rest, `doSubmit` copies the widgets
 * into `g_grid` and records it in the history held by `UIKitStatics`, which Ctrl+Z and Ctrl+Y step
 * through. `gridMutex` guards that record and its history. Only `accept` carries the values into
 * the window's record and the store.
 */
#include "Preferences_TransparencyGrid.h"

#include "AutoQSettings.h"
#include "ColorHolder.h"
#include "ColorPickerCombo.h"
#include "Connection.h"
#include "PreferencesDlg.h"
#include "PreferencesRecord_p.h"
#include "SpinBoxCombo.h"
#include "TransparencyGridPreview.h"
#include "UIKitStatics.h"
#include "VLPluginMainWndBase.h"
#include "VLPreferences.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace VL {

namespace {

    constexpr int kSubmitDelay = 500; // milliseconds a change rests before it is recorded

    /// The record the shared history is bound to.
    GridPreferences g_grid;

    // Null without the statics, so callers test it; changes then still show in the preview but are
    // not scheduled for recording.
    QTimer* gridTimer()
    {
        UIKitStatics* statics = UIKitStatics::instance();
        return statics ? statics->gridTimer() : nullptr;
    }

    // Alpha is always 0xFF, as in the scheme table, so that `selectMatchingScheme` can compare
    // whole values with ==.
    QRgb opaque(const QColor& color) { return color.rgb() | 0xFF000000u; }

    /// The picker's colour under its label, in a column of its own.
    QWidget* pickerColumn(const QString& label, ColorPickerCombo* picker)
    {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(label), 0, Qt::AlignLeft);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(picker);
        layout->addLayout(row);
        return column;
    }

    /// The pickers' and the size box's connections to the page and the preview, taken away
    /// while the page sets the widgets itself.
    struct QuietWidgets {
        QuietWidgets(Preferences_TransparencyGrid* page, bool withSize)
            : color1(page->picker1(), SIGNAL(colorChanged()), page, SLOT(onColor1Changed()))
            , color2(page->picker2(), SIGNAL(colorChanged()), page, SLOT(onColor2Changed()))
        {
            // Only the size box's link to the preview is cut; its link to `resetSubmitTimer`
            // stays.
            if (withSize)
                size = std::make_unique<SignalDisabler>(page->sizeBox(),
                    SIGNAL(valueChanged(int)), page->preview(), SLOT(setCheckerSize(int)));
        }
        SignalDisabler color1;
        SignalDisabler color2;
        std::unique_ptr<SignalDisabler> size;
    };

} // namespace

const std::array<TransparencyScheme, 6>& VL_TransparencySchemes()
{
    // The order is that of the combo box, whose index is used directly as the index here. The
    // default colours must stay first, since `reset` selects index 0.
    static const std::array<TransparencyScheme, 6> schemes { {
        { QT_TRANSLATE_NOOP("Preferences_TransparencyGrid", "Light Grey"), kDefaultCheckerColor1,
            kDefaultCheckerColor2 },
        { QT_TRANSLATE_NOOP("Preferences_TransparencyGrid", "Medium Grey"), 0xFFC0C0C0,
            0xFF808080 },
        { QT_TRANSLATE_NOOP("Preferences_TransparencyGrid", "Dark Grey"), 0xFF808080, 0xFF404040 },
        { QT_TRANSLATE_NOOP("Preferences_TransparencyGrid", "Red"), 0xFFFFFFFF, 0xFFFFC0C0 },
        { QT_TRANSLATE_NOOP("Preferences_TransparencyGrid", "Green"), 0xFFFFFFFF, 0xFFC0FFC0 },
        { QT_TRANSLATE_NOOP("Preferences_TransparencyGrid", "Blue"), 0xFFFFFFFF, 0xFFC0C0FF },
    } };
    return schemes;
}

Preferences_TransparencyGrid::Preferences_TransparencyGrid(QWidget* parent)
    : QWidget(parent)
    , m_scheme(new QComboBox)
    , m_picker1(new ColorPickerCombo(TRgbQuad<double> { 0.7, 0.7, 0.7, 1.0 }, nullptr))
    , m_picker2(new ColorPickerCombo(TRgbQuad<double> { 0.7, 0.7, 0.7, 1.0 }, nullptr))
    , m_size(new SpinBoxCombo(nullptr, kMinCheckerSize, kMaxCheckerSize))
    , m_preview(new TransparencyGridPreview)
    , m_reset(new QPushButton(QIcon(QStringLiteral(":/images/reset.png")), tr("&Reset to defaults")))
{
    for (const TransparencyScheme& scheme : VL_TransparencySchemes())
        m_scheme->addItem(tr(scheme.name));
    m_scheme->setCurrentIndex(0);
    // Connected after the box is filled and set, so that filling it does not run
    // `onSchemeChanged`.
    connect(m_scheme, SIGNAL(currentIndexChanged(int)), this, SLOT(onSchemeChanged(int)));
    auto* schemeLabel = new QLabel(tr("Color &Scheme:"));
    schemeLabel->setBuddy(m_scheme);

    for (ColorPickerCombo* picker : { m_picker1, m_picker2 })
        picker->setFixedHeight(32);
    QWidget* column1 = pickerColumn(tr("Color 1:"), m_picker1);
    QWidget* column2 = pickerColumn(tr("Color 2:"), m_picker2);
    connect(m_picker1, SIGNAL(colorChanged()), this, SLOT(onColor1Changed()));
    connect(m_picker2, SIGNAL(colorChanged()), this, SLOT(onColor2Changed()));

    auto* sizeRow = new QWidget;
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->addWidget(m_size);
    sizeLayout->addStretch();
    auto* sizeLabel = new QLabel(tr("&Checker size:"));
    sizeLabel->setBuddy(m_size->spinBox());
    connect(m_size, SIGNAL(valueChanged(int)), m_preview, SLOT(setCheckerSize(int)));
    connect(m_size, SIGNAL(valueChanged(int)), this, SLOT(resetSubmitTimer()));

    m_reset->setStyleSheet(VL_DialogButtonStyleSheet());
    connect(m_reset, &QPushButton::clicked, this, &Preferences_TransparencyGrid::reset);

    const VLPluginMainWndParams record = VL_PreferenceRecord();
    m_picker1->colorHolder()->setColor(record.checkerColor1, true);
    m_picker2->colorHolder()->setColor(record.checkerColor2, true);
    // The size first: a scheme found below gives the preview the size box's value.
    m_size->setValue(record.checkerSize);
    // The box still stands on index 0, whatever the record holds, so the whole table is searched.
    // Colours 0xFFC0C0C0 and 0xFF808080 move it to 1, Medium Grey; a pair of no scheme moves it to
    // -1.
    selectMatchingScheme(true);

    if (UIKitStatics* statics = UIKitStatics::instance()) {
        // The history keeps working on `g_grid` through this address. The record is a global
        // rather than a member, so the address stays valid after the page is gone.
        QMutexLocker lock(&statics->gridMutex);
        g_grid = GridPreferences { m_size->value(), color1(), color2() };
        statics->gridHistory.init(&g_grid);
    }
    if (QTimer* timer = gridTimer())
        connect(timer, &QTimer::timeout, this, &Preferences_TransparencyGrid::doSubmit);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(8);
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnMinimumWidth(2, 220);
    grid->setRowMinimumHeight(0, 40);
    grid->setRowMinimumHeight(1, 70);
    grid->setRowMinimumHeight(2, 70);
    // Spare height goes to the row of the reset button, which keeps the rows above together at the
    // top.
    grid->setRowStretch(3, 1);
    grid->addWidget(schemeLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_scheme, 0, 1, Qt::AlignTop);
    grid->addWidget(m_preview, 0, 2, 3, 2);
    grid->addWidget(column1, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(column2, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(sizeLabel, 2, 0, Qt::AlignBottom);
    grid->addWidget(sizeRow, 2, 1, Qt::AlignBottom);
    grid->addWidget(m_reset, 3, 2, 1, 2, Qt::AlignBottom);
}

Preferences_TransparencyGrid::~Preferences_TransparencyGrid()
{
    // The timer is shared and not owned by the page: a change still waiting for its delay is
    // dropped with the page.
    if (QTimer* timer = gridTimer())
        timer->stop();
}

void Preferences_TransparencyGrid::loadPreferences(VLPluginMainWndParams& record)
{
    AutoQSettings store;
    const GridPreferences grid = VL_LoadGridPreferences(store);
    record.checkerSize = grid.checkerSize;
    // `fromRgba` keeps the alpha of the stored value; building a `QColor` straight from the number
    // would ignore it.
    record.checkerColor1 = QColor::fromRgba(grid.color1);
    record.checkerColor2 = QColor::fromRgba(grid.color2);
}

QRgb Preferences_TransparencyGrid::color1() const { return opaque(m_picker1->colorHolder()->color()); }
QRgb Preferences_TransparencyGrid::color2() const { return opaque(m_picker2->colorHolder()->color()); }

// With `exact` the first scheme with both colours is selected, or none. Otherwise the selection
// can only be cleared, never moved: with Red selected, changing colour 2 to 0xFFC0FFC0 gives the
// colours of Green, yet the box goes to -1. This keeps the box from jumping between schemes while
// a colour is being picked.
void Preferences_TransparencyGrid::selectMatchingScheme(bool exact)
{
    const auto& schemes = VL_TransparencySchemes();
    if (exact) {
        const auto match = std::find_if(schemes.begin(), schemes.end(),
            [&](const TransparencyScheme& s) { return s.color1 == color1() && s.color2 == color2(); });
        m_scheme->setCurrentIndex(
            match == schemes.end() ? -1 : static_cast<int>(match - schemes.begin()));
        return;
    }
    const int index = m_scheme->currentIndex();
    if (index >= 0 && index < static_cast<int>(schemes.size())
        && (schemes[index].color1 != color1() || schemes[index].color2 != color2()))
        m_scheme->setCurrentIndex(-1);
}

void Preferences_TransparencyGrid::onSchemeChanged(int index)
{
    const auto& schemes = VL_TransparencySchemes();
    // -1 comes from `selectMatchingScheme` clearing the box; the pickers must then keep the user's
    // own colours.
    if (index < 0 || index >= static_cast<int>(schemes.size()))
        return;
    // A picker's signal between the two assignments would compare a half-set pair with the new
    // scheme and clear the selection just made. The size box is not touched here, so its link may
    // stay.
    const QuietWidgets quiet(this, false);
    m_picker1->colorHolder()->setColor(QColor::fromRgba(schemes[index].color1), false);
    m_picker2->colorHolder()->setColor(QColor::fromRgba(schemes[index].color2), false);
    m_preview->setGrid(m_size->value(), schemes[index].color1, schemes[index].color2);
    resetSubmitTimer();
}

void Preferences_TransparencyGrid::onColor1Changed()
{
    // The preview is updated by hand and the scheme checked after it; neither waits for the submit
    // delay.
    m_preview->setColor1(color1());
    selectMatchingScheme(false);
    resetSubmitTimer();
}

void Preferences_TransparencyGrid::onColor2Changed()
{
    m_preview->setColor2(color2());
    selectMatchingScheme(false);
    resetSubmitTimer();
}

void Preferences_TransparencyGrid::reset()
{
    {
        const QuietWidgets quiet(this, true);
        m_size->setValue(16);
        // Reaches the pickers through `onSchemeChanged`. If the box already stands on 0 no signal
        // comes, and none is needed: colours that differ from the scheme would have cleared the
        // box before.
        m_scheme->setCurrentIndex(0);
        // Needed although a scheme change sets the preview too: the size box's link to it is cut
        // here, and an unchanged index runs nothing.
        m_preview->setGrid(16, kDefaultCheckerColor1, kDefaultCheckerColor2);
    }
    resetSubmitTimer();
}

// Each change starts the delay anew, so a burst becomes one history entry: changes at 0, 200 and
// 400 ms are recorded once, at 900 ms.
void Preferences_TransparencyGrid::resetSubmitTimer()
{
    if (QTimer* timer = gridTimer()) {
        timer->stop();
        timer->start(kSubmitDelay);
    }
}

void Preferences_TransparencyGrid::doSubmit()
{
    UIKitStatics* statics = UIKitStatics::instance();
    if (!statics)
        return;
    // Held over both the copy and the submit, so that no undo or redo step comes between them.
    QMutexLocker lock(&statics->gridMutex);
    // Stopped so that one rest gives one entry, even if the timer is a repeating one.
    if (QTimer* timer = gridTimer())
        timer->stop();
    // `submitSettings` takes no values: it works on the bound record, which must therefore be
    // filled first.
    g_grid = GridPreferences { m_size->value(), color1(), color2() };
    statics->gridHistory.submitSettings();
}

void Preferences_TransparencyGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Z && key != Qt::Key_Y) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Y and Z with other modifiers are taken without effect.
    event->accept();
    UIKitStatics* statics = UIKitStatics::instance();
    if (event->modifiers() != Qt::ControlModifier || !statics)
        return;
    // Stays locked through `showGridRecord`, which reads `g_grid` without locking it itself.
    QMutexLocker lock(&statics->gridMutex);
    SettingsHistory<GridPreferences>& history = statics->gridHistory;
    const bool stepped = key == Qt::Key_Z ? history.canUndo() && history.undoSettings()
                                          : history.canRedo() && history.redoSettings();
    if (stepped)
        showGridRecord();
}

void Preferences_TransparencyGrid::showGridRecord()
{
    // A change still waiting for its delay gives way to the restored record.
    if (QTimer* timer = gridTimer())
        timer->stop();
    const GridPreferences grid = g_grid;
    {
        const QuietWidgets quiet(this, true);
        m_size->setValue(grid.checkerSize);
        m_picker1->colorHolder()->setColor(QColor::fromRgba(grid.color1), false);
        m_picker2->colorHolder()->setColor(QColor::fromRgba(grid.color2), false);
        // Comes after both pickers are set, since it compares the pair; between them it could
        // clear a scheme that still fits.
        selectMatchingScheme(false);
        m_preview->setGrid(grid.checkerSize, grid.color1, grid.color2);
    }
}

void Preferences_TransparencyGrid::accept()
{
    // Without a window only the store outlives the page.
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    std::optional<VLPluginMainWndParams> fallback;
    if (!window)
        fallback.emplace(VL_PreferenceRecord());
    // With a window this is its live record, changed in place; otherwise a local copy that only
    // feeds the writes below.
    VLPluginMainWndParams& record = window ? window->getParams() : *fallback;
    record.checkerSize = std::clamp(m_size->value(), kMinCheckerSize, kMaxCheckerSize);
    record.checkerColor1 = m_picker1->colorHolder()->color();
    record.checkerColor2 = m_picker2->colorHolder()->color();
    {
        AutoQSettings store;
        const PreferenceWriteGroup group(store, QStringLiteral("Transparency"));
        store.setValue(QStringLiteral("Checker size"), record.checkerSize);
        // The colour is stored as one number with its alpha: 0xFFC0C0C0 is written as 4290822336,
        // which `loadPreferences` turns back into a colour.
        store.setValue(QStringLiteral("Color1"), static_cast<uint>(record.checkerColor1.rgba()));
        store.setValue(QStringLiteral("Color2"), static_cast<uint>(record.checkerColor2.rgba()));
    }
    // Comes last: the record already holds the new grid, and the block above has closed the store.
    if (window)
        window->updateGridTile();
}

} // namespace VL
