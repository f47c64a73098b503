#include "editor/Editor.h"

#include "editor/EditorServices.h"
#include "engine/PresetRules.h"
#include "engine/Processor.h"

#include <algorithm>

namespace orvektamlo
{
namespace
{
const char* const presetPattern = "*.orvektamlo";
const char* const invalidPresetText = "This file is not a valid VESKARO EQ TAMLO preset.";

juce::File documentsFolder (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (name);
}

juce::Array<juce::File> gatherUserFiles (const juce::File& userFolder)
{
    juce::Array<juce::File> files;
    for (const auto& folder : { userFolder, documentsFolder ("ORVEK EQ Tamlo Presets") })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*",
                                                       juce::File::FollowSymlinks::yes))
            // The toolkit's own wildcard follows the platform's letter case; the list ignores it.
            if (file.getFileName().matchesWildcard (presetPattern, true))
                files.add (file);

    // Both folders merged in one order, by full path ignoring case on every platform.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
    return files;
}

// The name a user file is listed under, or nothing when the file cannot be a preset.
bool readListedName (const juce::File& file, juce::String& name)
{
    const auto xml = readPresetFileXml (file);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("ORVEK_TAMLO_PRESET"))
        return false;

    // The loader's own rule, so a row is listed under the name it loads as.
    name = presetNameForReading (*xml, file);
    return true;
}

juce::String presetBaseName (const Processor& processor)
{
    return processor.getPresetDisplayName().trimCharactersAtEnd (" *");
}
} // namespace

std::unique_ptr<juce::FileChooser> createPresetFileChooser (const juce::String& title, const juce::File& initial,
                                                            const juce::String& pattern)
{
    return std::make_unique<juce::FileChooser> (title, initial, pattern, true, false, nullptr);
}

void Editor::refreshPresetList()
{
    presetBox.clear (juce::dontSendNotification);
    presetEntries.clear();

    presetBox.addSectionHeading ("FACTORY");
    const auto factoryNames = Processor::getFactoryPresetNames();
    for (int i = 0; i < factoryNames.size(); ++i)
    {
        presetEntries.push_back ({ factoryNames[i], i, {} });
        presetBox.addItem (factoryNames[i], (int) presetEntries.size());
    }

    const auto files = gatherUserFiles (userPresetFolder);
    if (! files.isEmpty())
        presetBox.addSectionHeading ("USER");

    for (const auto& file : files)
    {
        juce::String name;
        if (! readListedName (file, name))
            continue;

        // An empty name keeps its row and ID; the combo box simply shows no item for it.
        presetEntries.push_back ({ name, -1, file });
        if (name.isNotEmpty())
            presetBox.addItem (name, (int) presetEntries.size());
    }

    showLoadedPresetName();
}

void Editor::showLoadedPresetName()
{
    shownPresetName = processor.getPresetDisplayName();
    presetBox.setText (shownPresetName, juce::dontSendNotification);
}

void Editor::loadPresetEntry (int index)
{
    if (index < 0 || index >= (int) presetEntries.size() || applyPresetEntry (index))
        return;

    // The box went to the row that was picked; it names what is loaded, and the row can be
    // picked again.
    showPresetMessage (invalidPresetText);
    showLoadedPresetName();
}

bool Editor::applyPresetEntry (int index)
{
    graph.endDrag();
    const auto entry = presetEntries[(size_t) index];
    const bool loaded = entry.factoryIndex >= 0 ? processor.loadFactoryPreset (entry.factoryIndex)
                                                : processor.loadPresetFile (entry.file);
    if (! loaded)
        return false;

    graph.closeCard();
    int band = 0;
    while (band < numBands && ! processor.isBandVisible (band))
        ++band;
    selectBand (band < numBands ? band : 0);
    refreshBandControls();
    graph.repaint();
    return true;
}

void Editor::stepPreset (int delta)
{
    const auto current = presetBaseName (processor);
    const auto n = (int) presetEntries.size();
    if (n == 0)
        return;

    int from = -1;
    for (int i = 0; i < n && from < 0; ++i)
        if (presetEntries[(size_t) i].name == current)
            from = i;

    if (from < 0)
        return loadPresetEntry (0);

    // A row that cannot be loaded is passed over from its own place in the list, with one
    // message for the step however many rows it passed.
    for (int step = 1; step < n; ++step)
    {
        if (applyPresetEntry (((from + step * delta) % n + n) % n))
        {
            if (step > 1)
                showPresetMessage (invalidPresetText);
            return;
        }
    }

    showPresetMessage (invalidPresetText);
    showLoadedPresetName();
}

juce::PopupMenu Editor::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&theme);
    menu.addSectionHeader ("PRESETS");
    menu.addItem (1, "Save preset as...");
    menu.addItem (2, "Load preset...");
    menu.addSeparator();
    menu.addItem (3, "Refresh user presets");
    menu.addItem (4, "Init / clear EQ");
    return menu;
}

void Editor::presetMenu()
{
    juce::Component::SafePointer<Editor> safe (this);
    createPresetMenu().showMenuAsync (juce::PopupMenu::Options()
                                          .withTargetComponent (&presetsButton)
                                          .withMinimumWidth (226)
                                          .withStandardItemHeight (30),
                                      [safe] (int result) {
                                          if (auto* editor = safe.getComponent())
                                              editor->handlePresetMenuResult (result);
                                      });
}

void Editor::handlePresetMenuResult (int itemId)
{
    switch (itemId)
    {
        case 1: saveUserPreset(); break;
        case 2: loadUserPreset(); break;
        case 3: refreshPresetList(); break;
        case 4: loadPresetEntry (0); break;
        default: break;
    }
}

void Editor::saveUserPreset()
{
    if (fileChooser != nullptr)
        return;

    if (userPresetFolder.createDirectory().failed())
    {
        showPresetMessage ("Could not create the user preset folder.");
        return;
    }

    const auto suggested = juce::File::createLegalFileName (presetBaseName (processor)) + ".orvektamlo";
    fileChooser = createPresetFileChooser ("Save VESKARO EQ TAMLO preset", userPresetFolder.getChildFile (suggested),
                                           presetPattern);

    juce::Component::SafePointer<Editor> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [safe] (const juce::FileChooser& chooser) {
                                  if (auto* editor = safe.getComponent())
                                      editor->handleSaveDialogResult (chooser.getResult());
                              });
}

void Editor::handleSaveDialogResult (const juce::File& chosen)
{
    if (chosen != juce::File())
    {
        graph.endDrag();
        const auto target = chosen.withFileExtension (".orvektamlo");

        // The dialog warned about the name as typed only; a file reached through the added or
        // changed extension is never replaced silently. The paths compare as the platform's
        // file system does: by letter case on Linux, without it on Windows.
        if (target != chosen && target.existsAsFile())
            showPresetMessage ("That .orvektamlo file already exists. Choose its full filename in Save As to "
                               "confirm replacing it.");
        else if (! processor.savePresetFile (target, target.getFileNameWithoutExtension()))
            showPresetMessage ("Could not save the preset file.");

        refreshPresetList();
    }

    releaseFileChooserLater();
}

void Editor::loadUserPreset()
{
    if (fileChooser != nullptr)
        return;

    fileChooser = createPresetFileChooser ("Load VESKARO EQ TAMLO preset", userPresetFolder, presetPattern);

    juce::Component::SafePointer<Editor> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe] (const juce::FileChooser& chooser) {
                                  if (auto* editor = safe.getComponent())
                                      editor->handleLoadDialogResult (chooser.getResult());
                              });
}

void Editor::handleLoadDialogResult (const juce::File& chosen)
{
    if (chosen != juce::File())
    {
        graph.endDrag();
        if (processor.loadPresetFile (chosen))
        {
            graph.closeCard();
            selectBand (0);
        }
        else
        {
            showPresetMessage (invalidPresetText);
        }

        refreshPresetList();
    }

    releaseFileChooserLater();
}

void Editor::releaseFileChooserLater()
{
    // The result handler runs inside the dialog's own callback, so the dialog goes afterwards.
    juce::Component::SafePointer<Editor> safe (this);
    juce::MessageManager::callAsync ([safe] {
        if (auto* editor = safe.getComponent())
            editor->fileChooser.reset();
    });
}

void Editor::showPresetMessage (const juce::String& text)
{
    presentNotice ("VESKARO EQ TAMLO Presets", text, this);
}

} // namespace orvektamlo
