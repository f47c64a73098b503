# Outside input and file writing, below every other area: engine, uikit, editor and updates
# include these; they include nothing of those (checked here, so the rule cannot slip).
set(tamlo_safeio_sources
    safeio/NumberText.h
    safeio/OutsideFile.cpp
    safeio/OutsideFile.h
    safeio/SafeFileWriter.cpp
    safeio/SafeFileWriter.h
    safeio/SafeJson.cpp
    safeio/SafeJson.h
    safeio/SafeXml.cpp
    safeio/SafeXml.h
    safeio/StrictUtf8.cpp
    safeio/StrictUtf8.h)
target_sources(VeskaroEqTamlo PRIVATE ${tamlo_safeio_sources})

foreach(source IN LISTS tamlo_safeio_sources)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${source} upward REGEX "#include \"(engine|uikit|editor|updates|resources)/")
    if(upward)
        message(FATAL_ERROR "${source} includes from an area above it: ${upward}")
    endif()
endforeach()
