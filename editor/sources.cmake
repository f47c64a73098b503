target_sources(VeskaroEqTamlo PRIVATE
    editor/Editor.cpp)
