#include "ModuleServices.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace VL {

namespace module_services_test {

    std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    std::wstring taken(wchar_t* array)
    {
        std::unique_ptr<wchar_t[]> owned(array);
        return owned ? std::wstring(owned.get()) : std::wstring(L"<null>");
    }

    /// This program's own file: in the tests the module is the program.
    std::string programPath()
    {
        char resolved[PATH_MAX];
        return realpath("/proc/self/exe", resolved) != nullptr ? resolved : "";
    }

    /// Sets an environment variable for a scope.
    class ScopedEnv {
    public:
        ScopedEnv(const char* name, const std::string& value)
            : m_name(name)
        {
            if (const char* old = std::getenv(name))
                m_old = old;
            setenv(name, value.c_str(), 1);
        }
        ~ScopedEnv()
        {
            if (m_old)
                setenv(m_name, m_old->c_str(), 1);
            else
                unsetenv(m_name);
        }

    private:
        const char* m_name;
        std::optional<std::string> m_old;
    };

    TEST(ModuleServicesTest, TheModuleIsFoundFromItsOwnCode)
    {
        // Only ASCII paths compare this way; the build folder has one.
        const std::string program = programPath();
        ASSERT_FALSE(program.empty());
        EXPECT_EQ(taken(VL_ModuleFileName()), widen(program));
        EXPECT_EQ(taken(VL_ModuleFolder()), widen(program.substr(0, program.rfind('/'))));
    }

    TEST(ModuleServicesTest, TheApplicationDataFolderFollowsTheUsersDataFolder)
    {
        const std::string folder = "/tmp/ondrix-test-data";
        {
            ScopedEnv env("XDG_DATA_HOME", folder);
            EXPECT_EQ(taken(VL_AppDataFolder()), widen(folder));
        }
        // 260 characters with the terminator: a longer folder is not cut short.
        const std::string fits = "/" + std::string(258, 'd');
        const std::string tooLong = fits + "e";
        {
            ScopedEnv env("XDG_DATA_HOME", fits);
            EXPECT_EQ(taken(VL_AppDataFolder()), widen(fits));
        }
        {
            ScopedEnv env("XDG_DATA_HOME", tooLong);
            EXPECT_EQ(taken(VL_AppDataFolder()), L"<null>");
        }
    }

} // namespace

} // namespace VL
