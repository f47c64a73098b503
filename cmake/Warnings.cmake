# Never let fast-math style flags in: the audio guards rely on IEEE NaN and infinity.
foreach(flags CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_RELEASE CMAKE_C_FLAGS CMAKE_C_FLAGS_RELEASE)
    if("${${flags}}" MATCHES "fast-math|Ofast")
        message(FATAL_ERROR "${flags} contains a fast-math flag: the sample guards need NaN and Inf")
    endif()
endforeach()
