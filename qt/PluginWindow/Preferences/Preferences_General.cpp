/*
 * Edits three yes/no choices in check boxes that start from the current window's record. Toggling
 * a box changes nothing outside the page: `accept` carries the boxes into the window's record and
 * the store, and hands the guide arrows to `setShowGuidingArrows`, which works without a page too.
 * `loadPreferences` goes the other way, from the store into a record.
 */
#include "Preferences_General.h"

#include "AutoQSettings.h"
#include "PreferencesDlg.h"
#include "PreferencesRecord_p.h"
#include "VLPluginMainWndBase.h"
#include "VLPreferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace VL {

namespace {

    const QString kGroup = QStringLiteral("General");

} // namespace

Preferences_General::Preferences_General(QWidget* parent)
    : QWidget(parent)
    , m_quitByEsc(new QCheckBox(tr("&Quit the program by pressing Esc")))
    , m_guidingArrows(new QCheckBox(tr("&Show guiding arrows")))
    , m_highQuality(new QCheckBox(tr("&Use highest quality rendering when pressing Ok")))
    , m_reset(new QPushButton(QIcon(QStringLiteral(":/images/reset.png")), tr("&Reset to defaults")))
{
    const VLPluginMainWndParams record = VL_PreferenceRecord();
    m_quitByEsc->setChecked(record.quitByEsc);
    m_guidingArrows->setChecked(record.showGuidingArrows);
    m_highQuality->setChecked(record.highQualityOutput);
    m_reset->setStyleSheet(VL_DialogButtonStyleSheet());
    connect(m_reset, &QPushButton::clicked, this, &Preferences_General::reset);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(8);
    grid->setColumnMinimumWidth(0, 238);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignCenter;
    grid->addWidget(m_quitByEsc, 0, 0, 1, -1, left);
    grid->addWidget(m_guidingArrows, 1, 0, 1, -1, left);
    grid->addWidget(m_highQuality, 2, 0, 1, -1, left);
    grid->addWidget(m_reset, 3, 1, Qt::AlignBottom);
}

Preferences_General::~Preferences_General() = default;

void Preferences_General::loadPreferences(VLPluginMainWndParams& record)
{
    AutoQSettings store;
    const GeneralPreferences general = VL_LoadGeneralPreferences(store);
    record.quitByEsc = general.quitByEsc;
    record.showGuidingArrows = general.showGuidingArrows;
    record.highQualityOutput = general.highQualityOutput;
}

void Preferences_General::setShowGuidingArrows(bool show)
{
    {
        // Locals are destroyed in reverse order: the group closes while its store still exists,
        // and both are gone before the window is called below.
        AutoQSettings store;
        const PreferenceWriteGroup group(store, kGroup);
        // The window echoes the stored choice back when it opens: an unchanged value is not
        // written again, which would write and sync the whole store on the GUI thread.
        const QString key = QStringLiteral("Show guiding arrows");
        // An absent key reads as false, so the value alone could not tell a first `false` from a
        // stored one; `contains` makes sure that it is written.
        if (!store.contains(key) || store.value(key).toBool() != show)
            store.setValue(key, show);
    }
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        window->getParams().showGuidingArrows = show;
        window->enableNoviceMode(show);
    }
}

void Preferences_General::accept()
{
    // The arrows flag is not set here because `setShowGuidingArrows` sets it together with the
    // store and the window's display.
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        window->getParams().quitByEsc = m_quitByEsc->isChecked();
        window->getParams().highQualityOutput = m_highQuality->isChecked();
    }
    {
        AutoQSettings store;
        const PreferenceWriteGroup group(store, kGroup);
        store.setValue(QStringLiteral("Quit by pressing Esc"), m_quitByEsc->isChecked());
        store.setValue(QStringLiteral("High quality output"), m_highQuality->isChecked());
    }
    // Runs after the block above has closed its store, since it opens one of its own on the same
    // group.
    setShowGuidingArrows(m_guidingArrows->isChecked());
}

void Preferences_General::reset()
{
    m_quitByEsc->setChecked(true);
    m_guidingArrows->setChecked(true);
    m_highQuality->setChecked(true);
}

} // namespace VL
