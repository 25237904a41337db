#pragma once
// The preferences tests' main window, modal-loop answerer and temporary settings store.

#include "PreferencesDlg.h"
#include "VLPluginMainWndBase.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace VL::Test {

/// A main window whose `showPreferencies()` runs the framework's dialog over the pages that
/// `makePages` gives, and which records the guide-arrow switches it is asked for, with
/// whether the preferences dialog was still shown at that moment.
class PreferencesWindow : public VLPluginMainWndBase {
public:
    PreferencesWindow();

    std::function<PreferencePageList()> makePages;
    struct NoviceCall {
        bool enabled;
        bool dialogVisible;
    };
    std::vector<NoviceCall> noviceCalls;

    PreferencePageList preferencePages() override;
    void showPreferencies() override { VL_ShowPreferences(this); }
    void enableNoviceMode(bool enabled) override;
};

/// The framework's two pages, as a product returns them.
PreferencePageList frameworkPages();

/// The three ways to leave the dialog without OK: Cancel, the close button and Escape.
using DialogCloser = std::pair<const char*, std::function<void(PreferencesDlg&)>>;
const std::vector<DialogCloser>& closers();

/// Runs `action` on the preferences dialog once it is the active modal widget. A dialog the
/// action leaves open is rejected and the test fails: the modal loop always ends.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(PreferencesDlg&)> action);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool answered() const { return m_answered; }

private:
    void poll();

    std::function<void(PreferencesDlg&)> m_action;
    QTimer m_timer;
    bool m_answered = false;
    bool m_running = false;
};

/// The per-user store in a temporary folder of the test's own.
class PreferencesStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    /// A value of "Preferences"/`key` in the store (invalid when absent).
    static QVariant stored(const QString& key);
    static void store(const QString& key, const QVariant& value);

    QTemporaryDir m_dir;
};

} // namespace VL::Test
