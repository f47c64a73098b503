#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

// One freshly loaded instance per test.
class HostedPluginTest : public testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override { ASSERT_TRUE (reload()); }
    void TearDown() override { unload(); }

    // Replaces the instance with a freshly loaded one, for tables of cases in one test.
    bool reload()
    {
        unload();
        auto loaded = tamlohost::loadPlugin (sampleRate, blockSize);
        plugin = std::move (loaded.instance);
        EXPECT_NE (plugin, nullptr) << loaded.error;
        return plugin != nullptr;
    }

    void unload()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    juce::AudioProcessorParameter& parameter (int index) { return *plugin->getParameters()[index]; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
