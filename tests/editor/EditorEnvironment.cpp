// One toolkit initialisation for the program, a private home folder (documents, update
// preferences), no network, and recorders in place of the browser and the message boxes.
#include "EditorTestSupport.h"

namespace editortest
{

Outside& outside()
{
    // Built on first use and shared by the whole program, so the fixture has to clear it between
    // tests.
    static Outside recorded;
    return recorded;
}

juce::File testHome()
{
    // Evaluated once, so later calls return the same folder, while the random part keeps two test
    // programs running at once apart.
    static const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("tamlo-editor-test-" + juce::Uuid().toString());
    return home;
}

namespace
{
class EditorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        testHome().createDirectory();
        // The environment is set before the toolkit starts and before a test asks for the
        // documents folder.
        setEnv ("HOME", testHome().getFullPathName().toRawUTF8());
        setEnv ("XDG_CONFIG_HOME", nullptr);
        setEnv ("ORVEK_DISABLE_UPDATE_CHECKS", "1");
        setEnv ("VESKARO_STARTUP_TRACE", nullptr);

        orvektamlo::browserLauncher() = [] (const juce::String& address) { outside().opened.push_back (address); };
        orvektamlo::messageBoxPresenter() = [] (const juce::MessageBoxOptions& options,
                                                std::function<void (int)> onResult) {
            // The callback is stored, not run, so the code that showed the box gets no answer
            // until a test calls it.
            outside().boxes.push_back ({ options, std::move (onResult) });
        };

        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        testHome().deleteRecursively();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Registers during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorEnvironment());
} // namespace

} // namespace editortest
