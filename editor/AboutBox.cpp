/*
 * Shows the editor's about box and opens a web page for two of its three buttons. showAbout starts
 * the box and returns; the choice arrives later through a callback, which passes it to
 * handleAboutResult.
 */
#include "editor/Editor.h"

#include "editor/EditorServices.h"

namespace orvektamlo
{

// The version macro is joined to the neighbouring literals by the compiler, so it must expand to a
// string literal.
juce::String Editor::aboutMessage()
{
    return "Free edition  |  Version " TAMLO_VERSION_STRING "\n"
           "\n"
           "Six bands. Stereo, Mid and Side. Gain Match.\n"
           "\n"
           "\n"
           "VESKARO KESTRIL includes:\n"
           "More bands, dynamic EQ, linear phase and a larger analyzer.\n"
           "\n"
           "VESKARO ZORBIK: a character channel strip for mixing and mastering.\n"
           "\n"
           "Tamlo remains free. Explore the paid plugins when you need more.";
}

void Editor::showAbout()
{
    // The box can outlive the editor, so the callback holds a pointer that turns null when the
    // editor is deleted.
    juce::Component::SafePointer<Editor> safe (this);
    presentMessageBox (juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::NoIcon)
                           .withTitle ("VESKARO EQ TAMLO")
                           .withMessage (aboutMessage())
                           .withButton ("Explore KESTRIL")
                           .withButton ("Explore ZORBIK")
                           .withButton ("Close")
                           .withAssociatedComponent (this),
                       [safe] (int result) {
                           if (auto* editor = safe.getComponent())
                               editor->handleAboutResult (result);
                       });
}

// Values other than 1 and 2 open nothing, which covers Close.
void Editor::handleAboutResult (int result)
{
    // Opened directly, not through the editor's URL opener.
    if (result == 1)
        openInBrowser (siteRoot() + "#purchase");
    else if (result == 2)
        openInBrowser (siteRoot());
}

} // namespace orvektamlo
