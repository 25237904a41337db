#pragma once
// A program's scratch home: a new folder in the temporary folder (TMPDIR, else /tmp) that HOME
// and the XDG folders point into, so that nothing the program runs touches the real home. The
// folder is removed when the program's tests end and again at exit (what was written after the
// tests, or a listing of the tests that ran none); only a program that is killed leaves it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace VL::Test {

class ScratchHomeEnvironment : public ::testing::Environment {
public:
    /// Makes "<prefix>.XXXXXX" and sets the environment; create it during static
    /// initialisation, before anything of Qt reads the environment. Ends the program when the
    /// folder cannot be made.
    explicit ScratchHomeEnvironment(const std::string& prefix)
    {
        std::error_code error;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        const std::string pattern = ((error ? "/tmp" : temp) / (prefix + ".XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            std::abort();
        m_dir = name.data();
        setenv("HOME", name.data(), 1);
        for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv(variable, (m_dir / variable).c_str(), 1);
    }
    ~ScratchHomeEnvironment() override { remove(); }
    ScratchHomeEnvironment(const ScratchHomeEnvironment&) = delete;
    ScratchHomeEnvironment& operator=(const ScratchHomeEnvironment&) = delete;

    void TearDown() override { remove(); }

private:
    void remove()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::filesystem::path m_dir;
};

} // namespace VL::Test
