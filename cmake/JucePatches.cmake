# Debian's JUCE 7.0.5 modules that need mending: each folder cmake/juce-patches/<module>/ holds
# commented unified diffs (paths a/<module>/..., applied in name order). The top CMakeLists.txt
# names the modules a build patches: juce_audio_plugin_client (the VST3 wrapper) in every build,
# juce_graphics and juce_gui_basics (Direct2D, DirectWrite) on Windows only. Such a module is
# copied into <build>/juce-patched/<module>, patched there, and the targets that find_package(JUCE)
# made for it are pointed at the copy. The installed files stay untouched; a module not named
# is used as installed.

set(TAMLO_JUCE_PATCH_DIR ${CMAKE_CURRENT_LIST_DIR}/juce-patches)

# The copy is made again whenever a patch or the installed module's version changes.
function(_tamlo_patch_juce_module module copy_root)
    # CONFIGURE_DEPENDS: a patch added to an existing build folder is picked up at its next build.
    file(GLOB patches CONFIGURE_DEPENDS ${TAMLO_JUCE_PATCH_DIR}/${module}/*.patch)
    list(SORT patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    set(fingerprint "${JUCE_VERSION}")
    foreach(patch IN LISTS patches)
        file(SHA256 ${patch} hash)
        string(APPEND fingerprint ";${patch}=${hash}")
    endforeach()
    set(stamp ${copy_root}/${module}.stamp)
    if(EXISTS ${stamp})
        file(READ ${stamp} previous)
        if(previous STREQUAL fingerprint)
            return()
        endif()
    endif()

    find_program(TAMLO_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE ${copy_root}/${module} ${stamp})
    file(COPY ${JUCE_MODULES_DIR}/${module} DESTINATION ${copy_root})
    foreach(patch IN LISTS patches)
        # JUCE's sources have CRLF line ends, the patches LF: the files a patch touches are
        # read with LF ends first (the compiler takes either).
        file(STRINGS ${patch} targets REGEX "^\\+\\+\\+ ")
        foreach(target IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ [^/]+/([^\t]+).*" "\\1" path "${target}")
            if(EXISTS ${copy_root}/${path})
                file(READ ${copy_root}/${path} text)
                string(REPLACE "\r\n" "\n" text "${text}")
                file(WRITE ${copy_root}/${path} "${text}")
            endif()
        endforeach()
        execute_process(COMMAND ${TAMLO_PATCH_PROGRAM} -p1 --batch --forward --no-backup-if-mismatch -i ${patch}
            WORKING_DIRECTORY ${copy_root} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
        if(failed)
            message(FATAL_ERROR "JUCE patch ${patch} does not apply to ${JUCE_MODULES_DIR}/${module}:\n${log}")
        endif()
    endforeach()
    file(WRITE ${stamp} "${fingerprint}")
    message(STATUS "JUCE module ${module}: patched copy in ${copy_root}")
endfunction()

# tamlo_use_patched_juce_modules(<module>...): points each named module at its patched copy.
# The copies' folder comes first in every module's include path, so a translation unit sees a
# patched module's headers only.
function(tamlo_use_patched_juce_modules)
    set(copy_root ${CMAKE_BINARY_DIR}/juce-patched)
    # The plug-in client's sources sit on targets of their own, one per plug-in format
    # (juce_audio_plugin_client_VST3, ...) and juce_audio_plugin_client_utils.
    get_property(juce_targets DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(module IN LISTS ARGN)
        if(NOT IS_DIRECTORY ${TAMLO_JUCE_PATCH_DIR}/${module} OR NOT TARGET ${module})
            message(FATAL_ERROR "cmake/juce-patches/${module}: no patches, or no such JUCE module")
        endif()
        _tamlo_patch_juce_module(${module} ${copy_root})
        set(targets ${juce_targets})
        list(FILTER targets INCLUDE REGEX "^${module}(_[A-Za-z0-9]+)?$")
        foreach(target IN LISTS targets)
            foreach(property INTERFACE_SOURCES INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
                get_target_property(files ${target} ${property})
                if(files)
                    list(TRANSFORM files REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${copy_root}/${module}/")
                    set_property(TARGET ${target} PROPERTY ${property} "${files}")
                endif()
            endforeach()
        endforeach()
        set_property(TARGET ${module} PROPERTY INTERFACE_JUCE_MODULE_PATH ${copy_root})
    endforeach()

    get_property(all_modules GLOBAL PROPERTY _juce_module_names)
    foreach(module IN LISTS all_modules)
        get_target_property(dirs ${module} INTERFACE_INCLUDE_DIRECTORIES)
        set_property(TARGET ${module} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${copy_root} ${dirs})
    endforeach()
endfunction()
