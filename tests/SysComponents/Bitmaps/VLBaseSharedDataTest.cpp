/*
 * Checks how holders of a share-counted buffer create, share, replace and release it. The evidence
 * is mostly arithmetic: the fixture notes the memory manager's live bytes, and a test then expects
 * growth by the buffer size plus one bookkeeping record, and by zero once the last share is gone.
 * Error paths are read from the return code together with the application's last error, so tests
 * reset that error before a step whose report matters. Later tests break a share count on purpose
 * to see where a release notices it, and run holders on two threads in step through barriers.
 */
#include "VLBaseSharedData.h"

#include "CCParams.h"
#include "DIBitmap.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLBaseApp.h"
#include "VLCreate.h"
#include "VLMemAlloc.h"
#include "W_SharedData.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace VL {
namespace vl_base_shared_data_test {

    // Every buffer, owned or foreign, costs one such record on top of its bytes, however many
    // holders share it. An owned buffer of 64 bytes therefore shows up as 64 + kRecordBytes.
    constexpr uint64_t kRecordBytes = sizeof(VLBaseSharedData::__RefData);

    uint64_t liveBytes() { return VL_GetMemoryManager()->getTotalBytes(); }

    // Yields the component behind a holder as a reference, which selects the attach overload that
    // shares another holder's buffer instead of the one taking a pointer and a size. The
    // conversion result is dereferenced unchecked, so the holder must have a component, as even a
    // default one is expected to.
    const SharedData& component(const W_SharedData& holder)
    {
        return *static_cast<const SharedData*>(holder);
    }

    /// Tests compare the memory manager's live bytes before and after, and read the
    /// application's last error; both start from a known state.
    class SharedDataTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            appInstance()->setLastError(VLE_SUCCESS, nullptr);
            m_baseline = liveBytes();
        }
        // The subtraction is unsigned: if more were freed than allocated since SetUp, the result
        // would wrap to a huge number, so a comparison with 0 catches a surplus free as well as a
        // leak.
        uint64_t grownBy() const { return liveBytes() - m_baseline; }

        uint64_t m_baseline = 0;
    };

    TEST_F(SharedDataTest, DefaultHolderHasNoBuffer)
    {
        W_SharedData holder;
        ASSERT_NE(static_cast<SharedData*>(holder), nullptr);
        EXPECT_EQ(holder.size(), 0u);
        EXPECT_EQ(holder.data(), nullptr);
        // Letting go while holding nothing counts as success, so callers need not test for a
        // buffer first.
        EXPECT_EQ(holder.detach(), VLE_SUCCESS);
        // The holder and its component are alive here, so this also pins down that they add
        // nothing to the live bytes; the sums in the other tests rely on it.
        EXPECT_EQ(grownBy(), 0u);
    }

    TEST_F(SharedDataTest, CreateKeepsALargeEnoughBufferUnlessForced)
    {
        struct Case {
            const char* name;
            uint64_t size;
            bool force;
            bool keeps;
            // Size after the call, which differs from the requested size when the old buffer is
            // kept: asking for 100 unforced leaves 200.
            uint64_t expectedSize;
        };
        constexpr Case kCases[] = {
            { "smaller", 100, false, true, 200 },
            { "same size", 200, false, true, 200 },
            { "smaller, forced", 100, true, false, 100 },
            { "larger", 300, false, false, 300 },
            { "size 0 changes nothing, even forced", 0, true, true, 200 },
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            {
                // A fresh 200-byte holder for each case, so one case's replacement cannot
                // influence the next.
                W_SharedData holder(200, false);
                const void* before = holder.data();
                ASSERT_NE(before, nullptr);
                EXPECT_EQ(holder.create(CCParams_SharedData(c.size, c.force)), VLE_SUCCESS);
                EXPECT_EQ(holder.size(), c.expectedSize);
                // The address is compared only for a kept buffer. A replacement may get any
                // address the allocator picks, so for those cases size and live bytes are the
                // evidence.
                if (c.keeps) {
                    EXPECT_EQ(holder.data(), before);
                }
                // The replaced buffer is gone: only the current one is live.
                EXPECT_EQ(grownBy(), c.expectedSize + kRecordBytes);
            }
            EXPECT_EQ(grownBy(), 0u);
        }
    }

    TEST_F(SharedDataTest, LastOfTwoHoldersFreesTheBuffer)
    {
        W_SharedData first(64, true);
        std::memset(first.data(), 0x5A, 64);
        W_SharedData second(first);
        ASSERT_EQ(second.data(), first.data());
        EXPECT_EQ(grownBy(), 64 + kRecordBytes);

        EXPECT_EQ(first.detach(), VLE_SUCCESS);
        EXPECT_EQ(first.data(), nullptr);
        ASSERT_EQ(second.size(), 64u);
        // Reads the last byte of the pattern written through the other holder, which has let go by
        // now: the contents must outlive the holder that created them.
        EXPECT_EQ(static_cast<unsigned char*>(second.data())[63], 0x5A);
        EXPECT_EQ(grownBy(), 64 + kRecordBytes);

        EXPECT_EQ(second.detach(), VLE_SUCCESS);
        EXPECT_EQ(grownBy(), 0u);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST_F(SharedDataTest, HolderGivenBackReleasesItsShare)
    {
        {
            W_SharedData holder(32, true);
            EXPECT_EQ(grownBy(), 32 + kRecordBytes);
        }
        EXPECT_EQ(grownBy(), 0u);
    }

    TEST_F(SharedDataTest, AssignmentSharesAndDropsTheOldBuffer)
    {
        W_SharedData target(100, true);
        W_SharedData source(50, true);
        // The target held the only share of its 100 bytes, so they must go at once. What remains
        // is one 50-byte buffer with one record, although two holders point to it.
        target = source;
        EXPECT_EQ(target.data(), source.data());
        EXPECT_EQ(target.size(), 50u);
        EXPECT_EQ(grownBy(), 50 + kRecordBytes);
    }

    TEST_F(SharedDataTest, ForeignBufferIsSharedButNeverFreed)
    {
        std::vector<char> foreign(16, 'x');
        {
            W_SharedData first;
            ASSERT_EQ(first.attach(foreign.data(), foreign.size()), VLE_SUCCESS);
            W_SharedData second(first);
            EXPECT_EQ(second.data(), foreign.data());
            EXPECT_EQ(second.size(), 16u);
            // Only the record is counted; the 16 bytes belong to the vector and must not appear in
            // the manager's total.
            EXPECT_EQ(grownBy(), kRecordBytes);
            // A new owned buffer replaces the foreign one without touching it.
            EXPECT_EQ(first.create(CCParams_SharedData(8, true)), VLE_SUCCESS);
            EXPECT_NE(first.data(), foreign.data());
        }
        EXPECT_EQ(grownBy(), 0u);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_SUCCESS); // no free was attempted
        EXPECT_EQ(foreign[15], 'x');
    }

    TEST_F(SharedDataTest, MissingDataIsReportedAndKeepsTheCurrentBuffer)
    {
        char buffer[10] = {};
        struct Case {
            const char* name;
            void* data;
            uint64_t size;
        };
        const Case cases[] = {
            { "null buffer", nullptr, 10 },
            { "size 0", buffer, 0 },
        };
        W_SharedData holder(24, true);
        const void* kept = holder.data();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Without this reset the second case could pass on the error left behind by the first.
            appInstance()->setLastError(VLE_SUCCESS, nullptr);
            EXPECT_EQ(holder.attach(c.data, c.size), VLE_NO_SHARED_DATA);
            EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_NO_SHARED_DATA);
            EXPECT_EQ(holder.data(), kept);
        }
    }

    TEST_F(SharedDataTest, AttachingToHoldersWithoutBuffers)
    {
        W_SharedData holder(24, true);
        const void* kept = holder.data();
        const W_SharedData empty;

        EXPECT_EQ(holder.attach(component(empty)), VLE_NO_SHARED_DATA);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_NO_SHARED_DATA);
        EXPECT_EQ(holder.data(), kept);

        appInstance()->setLastError(VLE_SUCCESS, nullptr);
        // Attaching to itself must not drop the only share before taking the new one, or the
        // buffer would be freed in between.
        EXPECT_EQ(holder.attach(component(holder)), VLE_SUCCESS); // itself
        EXPECT_EQ(holder.data(), kept);
        W_SharedData alsoEmpty;
        // Unlike the refused attach above, nothing would be lost here: both sides already agree on
        // having no record, so it succeeds and reports no error.
        EXPECT_EQ(alsoEmpty.attach(component(empty)), VLE_SUCCESS); // both on no record
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_SUCCESS);
        EXPECT_EQ(grownBy(), 24 + kRecordBytes);
    }

    TEST_F(SharedDataTest, CreateRejectsAnotherKindOfRecord)
    {
        VLBaseSharedData data;
        // The parameter record is of a kind meant for something else, so it must be refused before
        // any buffer is made.
        EXPECT_EQ(data.create(CCParams_Time()), VLE_BAD_ARGUMENT);
        EXPECT_EQ(data.size(), 0u);
    }

    // ---- A broken share count

    // The record is private to its holder; the count is broken from outside by naming the
    // member in an explicit instantiation, which access checking does not apply to.
    using RecordMember = VLBaseSharedData::__RefData* VLBaseSharedData::*;
    // Declared at namespace scope because a friend defined inside a template is otherwise found
    // only through its arguments, and this function has none.
    RecordMember recordMember();
    template <RecordMember Member> struct RecordAccess {
        // Instantiating the template is what defines the function, so only one member can be bound
        // this way; a second instantiation would define it again.
        friend RecordMember recordMember() { return Member; }
    };
    template struct RecordAccess<&VLBaseSharedData::m_record>;

    /// Counts the holder's record as held by no one, as a share given back twice leaves it.
    void breakShareCount(const SharedData* holder)
    {
        // The cast yields null for a component of another class, and the assertion then leaves
        // this helper only, not the calling test.
        auto* data = const_cast<VLBaseSharedData*>(dynamic_cast<const VLBaseSharedData*>(holder));
        ASSERT_NE(data, nullptr);
        VLBaseSharedData::__RefData* record = data->*recordMember();
        ASSERT_NE(record, nullptr);
        record->count.store(0);
    }

    /// Runs `act` on a 2 x 2 grey bitmap (and its format) whose buffer's share count is broken.
    void withBrokenBitmap(const std::function<void(DIBitmap&, const PixelFormat*)>& act)
    {
        // Declared before the bitmap so that it is destroyed after it.
        const SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, true));
        SysCompAutoPtr<DIBitmap> dib(VL_CreateDIB(Size(2, 2), format, nullptr, nullptr, 0, true));
        ASSERT_FALSE(dib.isNull());
        breakShareCount(dib->getSharedData());
        act(*dib, format);
    }

    // A broken share count means the buffer's owners are corrupt: each place that lets go of
    // a share stops a checked build there, naming its file, line and function; a release build
    // records it as the last error (11) and goes on.
    class SharedDataDeathTest : public SharedDataTest { };

    TEST_F(SharedDataDeathTest, BrokenShareCountStopsACheckedBuildWhereAShareIsLetGo)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Static so that the lambdas below can use it without capturing it. Its 8 bytes suffice
        // for two rows of 2 one-byte pixels even with each row padded to 4 bytes.
        static char buffer[8];
        struct Case {
            const char* name;
            std::function<void()> letGo;
            // Regular expression for the file and function expected in the message; the line
            // number is left open so that edits to that file do not break the test.
            const char* site;
        };
        const Case cases[] = {
            { "a holder destroyed",
                [] {
                    auto* holder = new VLBaseSharedData;
                    ASSERT_EQ(holder->create(CCParams_SharedData(8, true)), VLE_SUCCESS);
                    breakShareCount(holder);
                    delete holder;
                },
                "VLBaseSharedData\\.cpp:[0-9]+ in .*~VLBaseSharedData" },
            { "a new buffer created",
                [] {
                    W_SharedData holder(8, true);
                    breakShareCount(holder);
                    // The forced create lets go of the broken record and takes a new one, so the
                    // holder's own destruction afterwards meets a sound count.
                    EXPECT_EQ(holder.create(CCParams_SharedData(16, true)), VLE_SUCCESS);
                },
                "VLBaseSharedData\\.cpp:[0-9]+ in .*VLBaseSharedData::create" },
            { "a foreign buffer attached",
                [] {
                    W_SharedData holder(8, true);
                    breakShareCount(holder);
                    // The two attach overloads release separately, so the expected site includes
                    // the start of the parameter list to tell them apart.
                    EXPECT_EQ(holder.attach(buffer, sizeof buffer), VLE_SUCCESS);
                },
                "VLBaseSharedData\\.cpp:[0-9]+ in .*VLBaseSharedData::attach\\(void" },
            { "another holder's buffer attached",
                [] {
                    W_SharedData holder(8, true);
                    const W_SharedData other(8, true);
                    breakShareCount(holder);
                    EXPECT_EQ(holder.attach(component(other)), VLE_SUCCESS);
                },
                "VLBaseSharedData\\.cpp:[0-9]+ in .*VLBaseSharedData::attach\\(const" },
            { "a bitmap made again",
                [] {
                    withBrokenBitmap([](DIBitmap& dib, const PixelFormat* format) {
                        EXPECT_EQ(dib.create(CCParams_DIBitmap(
                                      Size(2, 2), format, nullptr, buffer, 0, false)),
                            VLE_SUCCESS);
                    });
                },
                "VLBaseDIB\\.cpp:[0-9]+ in .*VLBaseDIB::createLocked" },
            { "a bitmap given back",
                [] {
                    withBrokenBitmap([](DIBitmap& dib, const PixelFormat*) {
                        EXPECT_EQ(dib.cleanup(), VLE_SUCCESS);
                    });
                },
                "VLBaseDIB\\.cpp:[0-9]+ in .*VLBaseDIB::cleanup" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
#ifdef VL_CHECKED
            // The statement runs in a child process, so the stop and the broken count do not reach
            // this one. The pattern before the site accepts any directory prefix without spaces.
            EXPECT_DEATH(c.letGo(),
                std::string("VL_StopOnCorruption: [^ ]*") + c.site
                    + ".*: failed with code 11: a broken share count");
#else
            appInstance()->setLastError(VLE_SUCCESS, nullptr);
            c.letGo();
            EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_NO_SHARED_DATA);
#endif
        }
    }

    // ---- Holders on different threads

    class SharedDataThreadedTest : public SharedDataTest { };

    TEST_F(SharedDataThreadedTest, HoldersOnTwoThreadsShareOneBufferAndFreeItOnce)
    {
        constexpr int kRounds = 300;
        W_SharedData source(256, true);
        auto* bytes = static_cast<unsigned char*>(source.data());
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<unsigned char>(i);

        // Three parties: both workers and the test thread. Each must arrive exactly three times,
        // or the others wait forever.
        std::barrier sync(3);
        // Each worker writes only its own element, and they are read after the joins, so no lock
        // is needed.
        int mismatches[2] = { 0, 0 };
        auto work = [&](int index) {
            sync.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                const W_SharedData holder(source);
                const auto* seen = static_cast<const unsigned char*>(holder.data());
                // Byte i holds the value i, so round 299 reads byte 43 and expects 43. With 300
                // rounds each of the 256 bytes is looked at.
                if (seen == nullptr || seen[round % 256] != round % 256)
                    ++mismatches[index];
            }
            // Outlives the last barrier, so this share is released as the function returns, at
            // about the same moment as the other worker's.
            const W_SharedData last(source);
            sync.arrive_and_wait(); // both hold a share
            sync.arrive_and_wait(); // the source has let go: the two shares end together
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        // Runs between the second and third barriers, when no worker is copying from the source
        // any more and both hold a share; the buffer must therefore still be live on the next
        // line.
        EXPECT_EQ(source.detach(), VLE_SUCCESS);
        EXPECT_EQ(grownBy(), 256 + kRecordBytes);
        sync.arrive_and_wait();
        first.join();
        second.join();
        EXPECT_EQ(mismatches[0], 0);
        EXPECT_EQ(mismatches[1], 0);
        // Valid only after both joins, which guarantee that the workers' last shares have been
        // destroyed. A double free or a lost release would show here or in the last error.
        EXPECT_EQ(grownBy(), 0u);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST_F(SharedDataThreadedTest, HoldersAttachingToEachOtherAtOnceDoNotBlock)
    {
        // Each holder belongs to one thread, which keeps replacing its buffer and attaching
        // to the other's; holders that locked their own mutex first would wait for each
        // other forever.
        constexpr int kRounds = 500;
        {
            // Both start with a buffer, so neither ever meets an empty holder.
            W_SharedData a(8, true);
            W_SharedData b(8, true);
            std::barrier go(2);
            auto work = [&go](W_SharedData& mine, const W_SharedData& other) {
                go.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round) {
                    // Sizes cycle through 16 to 23 (round 7 asks for 23, round 8 for 16 again),
                    // and force makes a new buffer each time, so the other thread keeps meeting a
                    // record that is being replaced.
                    EXPECT_EQ(VLE_SUCCESS, mine.create(CCParams_SharedData(16 + round % 8, true)));
                    // Success each time also requires that a replacement never shows the other
                    // thread a moment without a buffer, since attaching to an empty holder is
                    // refused.
                    EXPECT_EQ(VLE_SUCCESS, mine.attach(component(other)));
                }
            };
            std::thread first(work, std::ref(a), std::cref(b));
            std::thread second(work, std::ref(b), std::cref(a));
            // A deadlock would show as a join that never returns, not as a failed expectation.
            first.join();
            second.join();
            // Which buffer each holder ends up with depends on how the threads interleaved, so
            // only its presence is checked.
            EXPECT_NE(a.data(), nullptr);
            EXPECT_NE(b.data(), nullptr);
        }
        EXPECT_EQ(grownBy(), 0u);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_SUCCESS);
    }

} // namespace
} // namespace VL
