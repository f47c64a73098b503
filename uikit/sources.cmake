target_sources(VeskaroEqTamlo PRIVATE
    uikit/PreferencesFolder.cpp
    uikit/RenderingEngine.cpp
    uikit/Theme.cpp
    uikit/ThemeButtons.cpp
    uikit/ThemeMenus.cpp
    uikit/ThemeSliders.cpp
    uikit/UiSettings.cpp
    uikit/WindowSizePreferences.cpp)
