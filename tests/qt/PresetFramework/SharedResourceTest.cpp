// The registry that finds presets by identifier.

#include "SharedResource.h"

#include "GenericPreset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace VL {
namespace shared_resource_test {

    // Several presets share this identifier at once, so the tests tell them apart by address and
    // never by identifier.
    const QUuid kId = QUuid::fromString(QStringLiteral("{517b4212-e8b5-416d-8f45-a33bd17ad43f}"));
    const QUuid kOtherId
        = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000007}"));

    /// A preset with a fixed identifier that reports its destruction and, like gradient and
    /// pattern presets, unregisters itself when destroyed.
    class UidPreset : public GenericPreset {
    public:
        explicit UidPreset(const QUuid& id, bool* destroyed = nullptr)
            : GenericPreset(nullptr)
            , m_id(id)
            , m_destroyed(destroyed)
        {
        }
        ~UidPreset() override
        {
            // The call sits in this destructor's body because uuid() still reaches the override
            // and m_id is still alive here. A base class destructor would no longer reach this
            // override.
            SharedResource::unregisterResource(this);
            if (m_destroyed)
                *m_destroyed = true;
        }
        QUuid uuid() const override { return m_id; }

    private:
        QUuid m_id;
        // Points to a flag outside the preset, so the flag can be read after the deletion. May be
        // null when a test does not watch for it.
        bool* m_destroyed;
    };

    class SharedResourceTest : public testing::Test {
    protected:
        // The registry is static and outlives each test. Presets on a test's stack have already
        // unregistered themselves when this runs, so what is left to clear are the entries the
        // registry owns.
        void TearDown() override { SharedResource::clearDetachedRegistry(); }
    };

    TEST_F(SharedResourceTest, FindsTheLatestEntryOfAnIdentifier)
    {
        // Both presets unregister a second time when they go out of scope, so unregistering a
        // preset without an entry must do nothing.
        UidPreset first(kId);
        UidPreset second(kId);
        EXPECT_EQ(SharedResource::find(kId), nullptr);
        SharedResource::registerResource(&first, false);
        SharedResource::registerResource(&second, false);
        EXPECT_EQ(SharedResource::find(kId), &second);
        EXPECT_EQ(SharedResource::find(kOtherId), nullptr);
        EXPECT_EQ(SharedResource::find(QUuid()), nullptr);

        // Each preset takes only its own entry with it.
        SharedResource::unregisterResource(&second);
        EXPECT_EQ(SharedResource::find(kId), &first);
        SharedResource::unregisterResource(&first);
        EXPECT_EQ(SharedResource::find(kId), nullptr);
    }

    TEST(SharedResourceIdTest, MemoryImageIsLittleEndianInItsFirstThreeFields)
    {
        // {00112233-4455-6677-8899-aabbccddeeff} as it lies in memory: data1, data2 and data3
        // byte-swapped, data4 as written.
        const uint8_t image[16] = { 0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99,
            0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff };
        // The bytes 33 22 11 00 become 00112233, 55 44 becomes 4455 and 77 66 becomes 6677, while
        // the last eight bytes keep their order.
        EXPECT_EQ(SharedResource::uuidFromMemoryImage(image),
            QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
        const uint8_t zero[16] = {};
        EXPECT_TRUE(SharedResource::uuidFromMemoryImage(zero).isNull());
    }

    TEST_F(SharedResourceTest, NullPresetsAndIdentifiersAreNotEntered)
    {
        UidPreset nameless { QUuid() };
        SharedResource::registerResource(&nameless, false);
        SharedResource::registerResource(nullptr, true);
        SharedResource::unregisterResource(nullptr);
        EXPECT_EQ(SharedResource::find(QUuid()), nullptr);

        bool destroyed = false;
        // Passing true hands the preset over, and the test keeps no pointer to it, so a refused
        // preset has to be deleted by the call itself.
        SharedResource::registerResource(new UidPreset(QUuid(), &destroyed), true);
        EXPECT_TRUE(destroyed); // handed over and not enterable: not leaked
    }

    TEST_F(SharedResourceTest, OwnedEntriesLiveUntilTheRegistryIsCleared)
    {
        bool destroyed = false;
        auto* owned = new UidPreset(kId, &destroyed);
        SharedResource::registerResource(owned, true);
        EXPECT_EQ(SharedResource::find(kId), owned);

        // A plain entry is found before the owned one.
        UidPreset plain(kId);
        SharedResource::registerResource(&plain, false);
        EXPECT_EQ(SharedResource::find(kId), &plain);

        // Unregistering another preset with the identifier leaves the owned one alone.
        UidPreset stranger(kId);
        SharedResource::unregisterResource(&stranger);
        SharedResource::unregisterResource(&plain);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(SharedResource::find(kId), owned);

        // The owned preset unregisters itself while it is destroyed: no deadlock, no
        // second deletion.
        SharedResource::clearDetachedRegistry();
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(SharedResource::find(kId), nullptr);

        // The next owned entry starts a new owned registry.
        auto* again = new UidPreset(kOtherId);
        SharedResource::registerResource(again, true);
        EXPECT_EQ(SharedResource::find(kOtherId), again);
    }

    TEST_F(SharedResourceTest, DestroyedPresetLeavesNoEntry)
    {
        auto* preset = new UidPreset(kId);
        SharedResource::registerResource(preset, false);
        // The same preset is entered twice, yet its destructor unregisters it once. That one call
        // has to leave nothing behind, or find() would return a dangling pointer.
        SharedResource::registerResource(preset, false);
        delete preset;
        EXPECT_EQ(SharedResource::find(kId), nullptr);
    }

    TEST(SharedResourceThreadedTest, LookupsSeeConsistentEntries)
    {
        // Filled before the thread starts and unchanged until it is joined, so both threads can
        // walk the vector without a lock.
        std::vector<std::unique_ptr<UidPreset>> presets;
        for (int i = 0; i < 4; ++i)
            presets.push_back(std::make_unique<UidPreset>(kId));
        std::atomic<bool> done { false };
        std::atomic<int> strays { 0 };
        std::thread finder([&] {
            while (!done.load()) {
                GenericPreset* found = SharedResource::find(kId);
                // Null is a valid answer because the registry is empty between rounds. Any other
                // result must be the address of one of the four presets.
                bool known = found == nullptr;
                for (const auto& p : presets)
                    known = known || found == p.get();
                if (!known)
                    ++strays;
            }
        });
        // Each round takes the identifier from no entry to four and back, so the lookups meet
        // every stage in between.
        for (int round = 0; round < 2000; ++round) {
            for (const auto& p : presets)
                SharedResource::registerResource(p.get(), false);
            for (const auto& p : presets)
                SharedResource::unregisterResource(p.get());
        }
        // Must be set before join(), which would otherwise wait forever. The strays are counted in
        // the thread and checked only after it has ended.
        done = true;
        finder.join();
        EXPECT_EQ(strays.load(), 0);
        EXPECT_EQ(SharedResource::find(kId), nullptr);
    }

} // namespace
} // namespace VL
