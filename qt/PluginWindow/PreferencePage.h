#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class QWidget;

namespace VL {

/// One page of the preferences dialog, in the order of its buttons. The page must have an
/// `accept()` slot that applies its values; the dialog's stack takes the page over. A record
/// without a page is skipped.
struct PreferencePage {
    QWidget* page = nullptr;
    QString title; ///< text of the page button
    QPixmap icon; ///< the button's picture; only its height is used
    QString iconPath; ///< resource path of the same picture, for the button's style sheet
};

using PreferencePageList = QList<PreferencePage>;

} // namespace VL
