#pragma once
// In-process host for the bridge's tests: the stand-in host's handle and descriptor procedures
// (the same ones `oxhost` hands to the library) behind a filter record that is made the bridge's
// current host call.

#include "OXHostCallState.h"
#include "OXHostDescriptor.h"
#include "OXHostDescriptorEngine.h"
#include "OXHostInterface.h"
#include "OXHostMemory.h"
#include "OXHostProblems.h"
#include "PSHostCallState.h"
#include "PSScriptingBridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

/// One selector call in progress with a record whose handle and descriptor procedures are the
/// stand-in host's. On tear-down it checks that nothing leaked and no token stayed open.
class InProcessHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memory.arm();
        descriptors.arm();
        call.begin(OX_SELECTOR_START);
        record.handleProcs = memory.handleProcs();
        descriptorParameters.readDescriptorProcs = descriptors.readProcs();
        descriptorParameters.writeDescriptorProcs = descriptors.writeProcs();
        descriptorParameters.recordInfo = 1;
        record.descriptorParameters = &descriptorParameters;
        VL::beginHostCall(OX_SELECTOR_START, &record, &data, &result);
        VL::hostCallState().dataBlock = dataBlock;
    }

    void TearDown() override
    {
        VL::clearScriptingBindings();
        if (descriptorParameters.descriptor != nullptr
            && memory.isLive(descriptorParameters.descriptor))
            memory.disposeHandle(descriptorParameters.descriptor);
        VL::endHostCall();
        call.end();
        descriptors.checkTokensAfterCall("the test");
        memory.reportLeaks({}, "after the test");
        for (const std::string& p : problems.list())
            ADD_FAILURE() << "host problem: " << p;
    }

    /// Hands `descriptor` over as the record's replayed descriptor.
    void giveDescriptor(const OXHostDescriptor& descriptor, int32_t playInfo)
    {
        descriptorParameters.descriptor = descriptors.makeHandle(descriptor);
        descriptorParameters.playInfo = playInfo;
    }

    /// Writes the bound values as Finish does and returns what the host received.
    OXHostDescriptor recordDescriptor()
    {
        EXPECT_EQ(VL::writeScriptingDescriptor(), 0);
        EXPECT_EQ(descriptorParameters.recordInfo, 0);
        const OXHandle written = descriptorParameters.descriptor;
        auto descriptor = descriptors.fromHandle(written);
        EXPECT_TRUE(descriptor.has_value());
        if (written != nullptr)
            memory.disposeHandle(written);
        descriptorParameters.descriptor = nullptr;
        return descriptor.value_or(OXHostDescriptor {});
    }

    OXHostCallState call;
    OXHostProblems problems;
    OXHostMemory memory { call, problems };
    OXHostDescriptorEngine descriptors { call, problems, memory };
    FilterRecord record {};
    OXDescriptorParameters descriptorParameters {};
    intptr_t data = 0;
    int16_t result = 0;
    uint8_t dataBlock[VL::kDataBlockSize] = {};
};

inline OXHostDescriptorItem floatItem(uint32_t key, double v)
{
    OXHostDescriptorItem item;
    item.key = key;
    item.type = OX_DESCRIPTOR_FLOAT;
    item.real = v;
    return item;
}

inline OXHostDescriptorItem integerItem(uint32_t key, int32_t v)
{
    OXHostDescriptorItem item;
    item.key = key;
    item.type = OX_DESCRIPTOR_INTEGER;
    item.integer = v;
    return item;
}

inline OXHostDescriptorItem booleanItem(uint32_t key, bool v)
{
    OXHostDescriptorItem item;
    item.key = key;
    item.type = OX_DESCRIPTOR_BOOLEAN;
    item.boolean = v;
    return item;
}

inline OXHostDescriptorItem textItem(uint32_t key, std::string v)
{
    OXHostDescriptorItem item;
    item.key = key;
    item.type = OX_DESCRIPTOR_TEXT;
    item.text = std::move(v);
    return item;
}

/// Descriptors print as their JSON when an expectation fails.
inline void PrintTo(const OXHostDescriptor& descriptor, std::ostream* os)
{
    *os << descriptor.toJson().toStdString();
}
inline void PrintTo(const OXHostDescriptorItem& item, std::ostream* os)
{
    PrintTo(OXHostDescriptor { { item } }, os);
}
