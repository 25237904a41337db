#pragma once
// A test with the built library loaded into a stand-in host that checks, when the test ends
// and before the host is replaced, that the library leaked nothing and used the interface
// correctly.

#include "OXHost.h"
#include "PluginTestDocuments.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class LoadedPluginTest : public ::testing::Test {
protected:
    void SetUp() override { newHost(); }
    void TearDown() override { expectClean(); }

    /// Replaces the host (only one may exist) by a new one that has loaded the library.
    void newHost()
    {
        if (m_host)
            expectClean();
        m_host.reset();
        m_host = std::make_unique<OXHost>();
        std::string error;
        ASSERT_TRUE(m_host->loadPlugin(OX_PLUGIN_PATH, error)) << error;
    }
    void expectClean()
    {
        m_host->checkLeaks();
        for (const std::string& p : m_host->problems())
            ADD_FAILURE() << "host problem: " << p;
    }
    OXHost& host() { return *m_host; }
    const OXHost& host() const { return *m_host; }

private:
    std::unique_ptr<OXHost> m_host;
};

/// A loaded-library test that starts and ends with the library's per-user store empty.
class StoreClearedPluginTest : public LoadedPluginTest {
protected:
    void SetUp() override
    {
        clearPluginStore();
        LoadedPluginTest::SetUp();
    }
    void TearDown() override
    {
        LoadedPluginTest::TearDown();
        clearPluginStore();
    }
};
