/*
 * Provides the shared fixture and helpers for the editor tests. SetUp builds a new processor and
 * empties the record of opened addresses and message boxes; a test then calls open() to get an
 * editor on that processor, since the editor pointer is null until then. Helpers set and read
 * parameters in their real units and deliver clicks through the message loop. Files go under the
 * folder from testHome(), apart from the optional snapshots.
 */
#pragma once

#include "support/MessagePump.h"

#include "editor/Editor.h"
#include "editor/EditorServices.h"
#include "engine/Processor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>


namespace editortest
{

// What the editor tried to open or show, captured by the test environment.
struct ShownBox
{
    juce::MessageBoxOptions options;
    // A test answers the box by calling this with the result it wants.
    std::function<void (int)> onResult;
};

struct Outside
{
    std::vector<juce::String> opened;
    std::vector<ShownBox> boxes;

    void clear() { opened.clear(); boxes.clear(); }
};

Outside& outside();

// The folder that stands in for the user's home for the whole test program.
juce::File testHome();

// A null value removes the variable; otherwise an existing value is overwritten.
inline void setEnv (const char* name, const char* value)
{
    if (value != nullptr)
        ::setenv (name, value, 1);
    else
        ::unsetenv (name);
}

inline void pumpMessages() { tamlotest::pumpPendingMessages(); }

// A button click as the toolkit delivers it: posted, then run by the message loop.
inline void click (juce::Button& button)
{
    // Only posts the click. Without the pump below, the button's action would not have run when
    // this returns.
    button.triggerClick();
    pumpMessages();
}

inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
}

// Does nothing unless the output variable is set. With it, the name "compact" ends up as
// editor/compact.png under that folder.
inline void writePng (const juce::Image& image, const juce::String& name)
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("TAMLO_TEST_OUTPUT", {});
    if (root.isEmpty())
        return;

    const auto file = juce::File (root).getChildFile ("editor").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so an old image has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// A fresh processor, a fresh preferences folder (so the window-size store starts empty) and
// empty preset folders for every test.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prefsDir = testHome().getChildFile ("prefs-" + juce::Uuid().toString());
        prefsDir.createDirectory();
        setEnv ("VESKARO_UI_PREFS_DIR", prefsDir.getFullPathName().toRawUTF8());
        documents().getChildFile ("VESKARO EQ TAMLO Presets").deleteRecursively();
        documents().getChildFile ("ORVEK EQ Tamlo Presets").deleteRecursively();
        outside().clear();
        processor = std::make_unique<orvektamlo::Processor>();
    }

    void TearDown() override
    {
        // The editor holds a reference to the processor and must be destroyed before it.
        editor.reset();
        processor.reset();
        // Runs messages still queued by the destroyed objects, so they do not spill into the next
        // test.
        pumpMessages();
    }

    orvektamlo::Editor& open (orvektamlo::Editor::UrlOpener opener = orvektamlo::Editor::defaultUrlOpener())
    {
        // On a second call the new editor is built before the old one is destroyed, so both exist
        // for a moment. Reset editor first where that matters.
        editor = std::make_unique<orvektamlo::Editor> (*processor, std::move (opener));
        return *editor;
    }

    static juce::File documents()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    juce::File userFolder() const { return documents().getChildFile ("VESKARO EQ TAMLO Presets"); }
    juce::File windowSizeFile() const { return prefsDir.getChildFile ("VeskaroEQTamloWindow.json"); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        // The id must exist: an unknown one gives a null pointer, which is dereferenced here.
        return *processor->parameters.getParameter (id);
    }

    // Takes the value in the parameter's own unit, for example 1000 for a frequency in Hz, and
    // converts it to the 0 to 1 range that the host call expects.
    void setParameter (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Reads the live value, which changes at once, while the parameter tree catches up at the next
    // flush.
    float value (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    juce::File prefsDir;
    std::unique_ptr<orvektamlo::Processor> processor;
    std::unique_ptr<orvektamlo::Editor> editor;
};

} // namespace editortest
