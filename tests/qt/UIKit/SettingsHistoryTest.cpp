#include "SettingsHistory.h"

#include "GridPreferences.h"
#include "Parameter.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <string>

namespace VL {

namespace settings_history_test {

    /// The grid page's record; the number is its checker size.
    struct GridBinding {
        using Type = GridPreferences;
        GridPreferences value;
        GridPreferences* bound() { return &value; }
        void set(int n) { value.checkerSize = n; }
        int get() const { return value.checkerSize; }
    };

    /// A settings tree with the number in a child's parameter, so that snapshots are deep.
    struct SettingsBinding {
        using Type = Settings;
        SysCompAutoPtr<Settings> root { VL_CreateSettings() };
        SettingsBinding()
        {
            Settings* child = VL_CreateSettings();
            EXPECT_EQ(VLE_SUCCESS, child->addParameter(0, "Number", VL_MakeParameter(0)));
            EXPECT_EQ(VLE_SUCCESS, root->addParameter(0, "Scale", VL_MakeParameter(1.5)));
            EXPECT_EQ(VLE_SUCCESS, root->addChild(1, "Curve", child));
        }
        Settings* bound() { return root; }
        void set(int n) { root->getParameter("Number")->setValue(n); }
        int get() const
        {
            int n = -1;
            static_cast<const Settings*>(root)->getParameter("Number")->getValue(n);
            return n;
        }
    };

    template <class Binding> class SettingsHistoryTest : public ::testing::Test {
    protected:
        Binding m_binding;
        SettingsHistory<typename Binding::Type> m_history;

        /// Runs a script: a digit sets the bound value and submits it, '=' submits the value
        /// unchanged, 'u' undoes, 'r' redoes, 's' suspends and 'S' resumes recording.
        /// Answers the result of the last undo or redo (true when there was none).
        bool run(const std::string& script)
        {
            bool last = true;
            for (const char op : script) {
                if (op >= '0' && op <= '9') {
                    m_binding.set(op - '0');
                    m_history.submitSettings();
                } else if (op == '=') {
                    m_history.submitSettings();
                } else if (op == 'u') {
                    last = m_history.undoSettings();
                } else if (op == 'r') {
                    last = m_history.redoSettings();
                } else if (op == 's' || op == 'S') {
                    m_history.setSuspended(op == 's');
                }
            }
            return last;
        }
    };

    using Bindings = ::testing::Types<GridBinding, SettingsBinding>;
    TYPED_TEST_SUITE(SettingsHistoryTest, Bindings);

    TYPED_TEST(SettingsHistoryTest, ScriptsShowTheExpectedValueAndButtons)
    {
        struct Case {
            const char* script;
            int shown;
            bool canUndo;
            bool canRedo;
            bool lastSucceeded;
        };
        // Every script starts right after binding the value 0.
        const Case cases[] = {
            { "", 0, false, false, true },
            { "=", 0, false, false, true }, // an unchanged submission records nothing
            { "u", 0, false, false, false },
            { "r", 0, false, false, false },
            { "1", 1, true, false, true },
            { "11", 1, true, false, true }, // equal to the current snapshot: one step
            { "123u", 2, true, true, true },
            { "123uu", 1, true, true, true },
            { "123uuu", 0, false, true, true },
            { "123uuuu", 0, false, true, false }, // a fourth undo is refused
            { "12u3", 3, true, false, true }, // the redo of 2 is gone
            { "12u3u", 1, true, true, true },
            { "12u3uu", 0, false, true, true },
            { "12u3uuu", 0, false, true, false },
            { "12uur", 1, true, true, true },
            { "12uurr", 2, true, false, true },
            { "12uurrr", 2, true, false, false },
            { "1u2", 2, true, false, true },
            { "1u2u", 0, false, true, true },
            // Suspended (a colour dialog previewing): nothing recorded until resumed, then the
            // final value as one step.
            { "s123", 3, false, false, true },
            { "s123S=", 3, true, false, true },
            { "s123S=u", 0, false, true, true },
            { "4s56S=u", 4, true, true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("script \"") + c.script + "\"");
            this->m_binding.set(0);
            this->m_history.setSuspended(false);
            this->m_history.init(this->m_binding.bound());
            EXPECT_EQ(this->run(c.script), c.lastSucceeded);
            EXPECT_EQ(this->m_binding.get(), c.shown);
            EXPECT_EQ(this->m_history.canUndo(), c.canUndo);
            EXPECT_EQ(this->m_history.canRedo(), c.canRedo);
        }
    }

    TYPED_TEST(SettingsHistoryTest, ThirtyFourSubmissionsLeaveThirtyTwoUndos)
    {
        this->m_binding.set(0);
        this->m_history.init(this->m_binding.bound());
        for (int i = 1; i <= 34; ++i) {
            this->m_binding.set(i);
            this->m_history.submitSettings();
        }
        int undos = 0;
        while (this->m_history.undoSettings())
            ++undos;
        EXPECT_EQ(undos, 32);
        // The first states (0 and 1) were overwritten; the oldest kept is the second.
        EXPECT_EQ(this->m_binding.get(), 2);
        EXPECT_FALSE(this->m_history.canUndo());
        int redos = 0;
        while (this->m_history.redoSettings())
            ++redos;
        EXPECT_EQ(redos, 32);
        EXPECT_EQ(this->m_binding.get(), 34);
    }

    TYPED_TEST(SettingsHistoryTest, AnUnboundHistoryDoesNothing)
    {
        this->m_binding.set(5);
        EXPECT_FALSE(this->run("=ur"));
        EXPECT_FALSE(this->m_history.canUndo());
        EXPECT_FALSE(this->m_history.canRedo());
        EXPECT_FALSE(this->m_history.undoSettings());
        EXPECT_FALSE(this->m_history.redoSettings());
        EXPECT_EQ(this->m_binding.get(), 5);
    }

} // namespace

} // namespace VL
