target_sources(VeskaroEqTamlo PRIVATE
    engine/AudioPath.cpp
    engine/BandFilter.cpp
    engine/PlaybackSetup.cpp
    engine/PluginEntry.cpp
    engine/Processor.cpp
    engine/EditActions.cpp
    engine/FactoryPresets.cpp
    engine/PresetFile.cpp
    engine/HostState.cpp
    engine/SpanRows.cpp
    engine/WavefrontSpan.cpp)

# The wavefront kernels, one file per instruction set, chosen at run time. None may contract
# into FMA (every path must round alike). MinGW's GCC does not align the Win64 stack for 32- and
# 64-byte spills, so the assembler turns the AVX files' aligned moves into unaligned ones.
target_sources(VeskaroEqTamlo PRIVATE
    engine/SimdPath.cpp
    engine/WavefrontSse2.cpp
    engine/WavefrontAvx2.cpp
    engine/WavefrontAvx512.cpp
    engine/SpanRowsAvx2.cpp
    engine/SpanRowsAvx512.cpp)
set_source_files_properties(engine/WavefrontSse2.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
set(tamlo_avx_options -ffp-contract=off)
if(WIN32)
    list(APPEND tamlo_avx_options -Wa,-muse-unaligned-vector-move)
endif()
set_source_files_properties(engine/WavefrontAvx2.cpp engine/SpanRowsAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;${tamlo_avx_options}")
set_source_files_properties(engine/WavefrontAvx512.cpp engine/SpanRowsAvx512.cpp PROPERTIES COMPILE_OPTIONS "-mavx512f;${tamlo_avx_options}")
