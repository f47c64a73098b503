target_sources(VeskaroEqTamlo PRIVATE
    engine/AudioPath.cpp
    engine/BandFilter.cpp
    engine/PluginEntry.cpp
    engine/Processor.cpp
    engine/EditActions.cpp
    engine/FactoryPresets.cpp
    engine/PresetFile.cpp
    engine/HostState.cpp
    engine/SafeXml.cpp
    engine/SafeJson.cpp)
