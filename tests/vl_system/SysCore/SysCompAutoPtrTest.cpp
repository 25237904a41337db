/*
 * Checks when and in which order the owning pointer and the batch cleaner give components back.
 * Each test hands them components that write their tag to a shared log on cleanup, then compares
 * the log with the expected sequence, so a missing, doubled or early disposal shows as a different
 * list. Inner scopes end before the last comparison where the destructor's own disposal is under
 * test.
 */
#include "SysCompAutoPtr.h"

#include "SysCompBatchCleaner.h"
#include "VLBaseApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace VL {
namespace sys_comp_auto_ptr_test {

    // Disposal goes through the module's application. These components claim the
    // shared-data kind, whose factory is registered at start-up: the factory cleans them up
    // but, as they are not its own objects, does not pool them. Each cleanup is logged.
    class LoggedComponent : public SysComponent {
    public:
        explicit LoggedComponent(int tag, std::vector<int>& log)
            : m_tag(tag)
            , m_log(log)
        {
        }
        VLE_SYS_COMPONENT id() const override { return VLC_SHARED_DATA; }
        VLE_ERROR_CODE cleanup() override
        {
            m_log.push_back(m_tag);
            return VLE_SUCCESS;
        }

    private:
        int m_tag;
        std::vector<int>& m_log;
    };

    class DisposalTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A failed assertion here skips the test body, whose log would mean nothing without a
            // working disposal.
            ASSERT_FALSE(appInstance()->isStopped());
            // Precondition: the kind has a factory, so a disposal reaches the component.
            LoggedComponent probe(0, log);
            // The probe can live on the stack because the factory does not keep it. Its tag 0 is
            // then cleared, so each test starts with an empty log.
            ASSERT_EQ(appInstance()->dispose(&probe), VLE_DISPOSED);
            log.clear();
        }

        // Must stay declared before the components: they hold a reference to it, and members are
        // destroyed in reverse order.
        std::vector<int> log;
        LoggedComponent a { 1, log };
        LoggedComponent b { 2, log };
        LoggedComponent c { 3, log };
    };

    using SysCompAutoPtrTest = DisposalTest;
    using SysCompBatchCleanerTest = DisposalTest;

    TEST_F(SysCompAutoPtrTest, CopyMovesTheComponentSoItIsDisposedOnce)
    {
        {
            SysCompAutoPtr<SysComponent> first(&a);
            SysCompAutoPtr<SysComponent> second(first);
            EXPECT_TRUE(first.isNull());
            EXPECT_TRUE(second == &a);
            EXPECT_EQ(second->id(), VLC_SHARED_DATA);
            EXPECT_EQ(&*second, &a);
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(log, (std::vector<int> { 1 }));
    }

    TEST_F(SysCompAutoPtrTest, AssignmentDisposesTheHeldComponentFirst)
    {
        {
            SysCompAutoPtr<SysComponent> p(&a);
            p = &b;
            EXPECT_EQ(log, (std::vector<int> { 1 }));
            p = &b; // the held component again: kept, not given back
            EXPECT_EQ(log, (std::vector<int> { 1 }));

            SysCompAutoPtr<SysComponent> q(&c);
            // q gives back c (tag 3) before it takes b, and p is left null, so b has one owner.
            q = p;
            EXPECT_EQ(log, (std::vector<int> { 1, 3 }));
            EXPECT_TRUE(p.isNull());
            EXPECT_TRUE(q == &b);
            q = q;
            EXPECT_TRUE(q == &b);
            EXPECT_EQ(static_cast<SysComponent*>(q), &b);
        }
        // Only q still holds something at the end of the scope, so b adds a single 2.
        EXPECT_EQ(log, (std::vector<int> { 1, 3, 2 }));
    }

    TEST_F(SysCompBatchCleanerTest, DisposesInTheOrderAddedOrForgets)
    {
        {
            SysCompBatchCleaner cleaner;
            cleaner.addComponent(&b);
            // Null is ignored and not counted: four calls leave a count of 3.
            cleaner.addComponent(nullptr);
            cleaner.addComponent(&a);
            cleaner.addComponent(&c);
            EXPECT_EQ(cleaner.count(), 3u);

            SysCompBatchCleaner forgetting;
            // Component a is in both cleaners; forgetting it here must log nothing, or 1 would
            // come before 2 in the final list.
            forgetting.addComponent(&a);
            forgetting.clear(false);
            EXPECT_EQ(forgetting.count(), 0u);
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(log, (std::vector<int> { 2, 1, 3 }));
    }

    TEST_F(SysCompBatchCleanerTest, ClearWithDisposeEmptiesTheList)
    {
        SysCompBatchCleaner cleaner;
        cleaner.addComponent(&a);
        cleaner.addComponent(&b);
        cleaner.clear(true);
        EXPECT_EQ(cleaner.count(), 0u);
        EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
        // The cleaner is usable again after clearing, and a second 1 or 2 in the log would show
        // that old entries had stayed.
        cleaner.addComponent(&c);
        cleaner.clear(true);
        EXPECT_EQ(log, (std::vector<int> { 1, 2, 3 }));
    }

} // namespace
} // namespace VL
